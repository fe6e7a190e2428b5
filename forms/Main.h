// The main form: chat tabs, run state, tray icon and menu, web links, About box, auto-start,
// version check and advertising strip.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "forms/BaseToolbar.h"
#include "forms/ReleaseGuard.h"
#include "forms/SystemCalls.h"

enum TRunState { rsPaused, rsRunning };

constexpr unsigned WM_TRAYNOTIFY = winapi::kWM_USER + 100;
constexpr unsigned TRAY_ICON_ID = 100;

class TfrmMain : public TfrmBaseToolbar {
 public:
  // Starts one version check on a worker thread with the given base address.
  using VersionCheckStarter = std::function<void(const std::string& webAddress)>;

  // Builds the form from its layouts and runs FormCreate.
  TfrmMain(winapi::SystemCalls& sys, ui::ComponentFactory& factory, VersionCheckStarter startVersionCheck);
  ~TfrmMain() override;

  // The last giving back of the captured chats, before our windows go, on every way out: stops
  // the capture for good, gives back every chat that still sits in one of our pages and whose
  // messenger answers, and tries again for up to `boundMs` in all while one does not answer.
  // Runs once, on whichever thread comes first; may be called by a thread that failed while the
  // GUI thread goes on.
  void ReleaseChatWindows(unsigned boundMs);
  // A failure ends the program: the tray icon goes, then the chats as ReleaseChatWindows gives
  // them back. On whichever thread failed.
  void LeaveAfterFailure(unsigned boundMs);

  // HandlerTable: the handlers the layouts may name.
  bool HasHandler(const std::string& name) const override;
  ui::NotifyEvent NotifyHandler(const std::string& name) override;
  ui::CloseQueryEvent CloseQueryHandler(const std::string& name) override;

  // Start-up and run state.
  void FormCreate(ui::Component* Sender);
  void FormDestroy(ui::Component* Sender);
  void dxblbtnStartClick(ui::Component* Sender);
  void dxblbtnStopClick(ui::Component* Sender);
  void SetRunState(TRunState State);

  // Chat capture.
  void tmrRunTimer(ui::Component* Sender);
  void FitChatWindow(ui::Handle chat);
  void cxpgcntrlMainDblClick(ui::Component* Sender);

  // Tray and closing.
  void WMTrayNotify(std::uintptr_t wParam, std::intptr_t lParam);
  void dxbrbtnShowMainWindowClick(ui::Component* Sender);
  void FormCloseQuery(ui::Component* Sender, bool& CanClose);

  // Web links, About box and auto-start.
  void dxblbtnYanlanWebClick(ui::Component* Sender);
  void dxbrbtnHelpForQQClick(ui::Component* Sender);
  void dxbrbtnBBSClick(ui::Component* Sender);
  void cxLabel9Click(ui::Component* Sender);
  void dxblbtnAboutClick(ui::Component* Sender);
  void dxbrbtnAutoRunClick(ui::Component* Sender);

  // Online services.
  void dxbrbtnUpdateClick(ui::Component* Sender);
  void tmrADTimer(ui::Component* Sender);
  void NavigateBrowser(ui::WebBrowser* browser, std::string address);

  // Read by tests and the platform.
  bool MayClose() const { return mayClose; }
  bool ShownByUser() const { return shownByUser; }
  const winapi::TrayIconData& TrayRecord() const { return nid; }

 protected:
  void BindFields(const ui::BuiltForm& built) override;

 public:
  ui::BarLargeButton* dxblbtnStart = nullptr;
  ui::PageControl* cxpgcntrlMain = nullptr;
  ui::BarLargeButton* dxblbtnStop = nullptr;
  ui::BarLargeButton* dxblbtnAbout = nullptr;
  ui::Bar* dxbrmngrBar3 = nullptr;
  ui::BarLargeButton* dxblbtnYanlanWeb = nullptr;
  ui::BarStatic* dxbrstcState = nullptr;
  ui::Component* skncntrlr = nullptr;
  ui::Timer* tmrRun = nullptr;
  ui::ImageList* cxmglst = nullptr;
  ui::ImageList* cxmglstSmall = nullptr;
  ui::BarPopupMenu* dxbrpmnTrayPop = nullptr;
  ui::BarButton* dxbrbtnShowMainWindow = nullptr;
  ui::BarButton* dxbrbtnExitMainWindos = nullptr;
  ui::BarButton* dxbrbtnHelpForQQ = nullptr;
  ui::BarButton* dxbrbtnBBS = nullptr;
  ui::GroupBox* cxgrpbxMain = nullptr;
  ui::Label* cxLabel1 = nullptr;
  ui::Label* cxLabel2 = nullptr;
  ui::Label* cxLabel3 = nullptr;
  ui::Panel* pnlAD = nullptr;
  ui::WebBrowser* wbAD = nullptr;
  ui::Bar* dxbrmngrBar2 = nullptr;
  ui::BarContainerItem* dxbrcntrlcntnrtmAD = nullptr;
  ui::Timer* tmrAD = nullptr;
  ui::BarPopupMenu* dxbrpmnPop = nullptr;
  ui::BarButton* dxbrbtnAutoRun = nullptr;
  ui::Label* cxLabel4 = nullptr;
  ui::BarButton* dxbrbtnUpdate = nullptr;
  ui::Label* cxLabel5 = nullptr;
  ui::Label* cxLabel6 = nullptr;
  ui::Label* cxLabel7 = nullptr;
  ui::Label* cxLabel8 = nullptr;
  ui::Label* cxLabel9 = nullptr;

 private:
  bool OnFormMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result);
  void ReAddTrayIcon();
  void RemoveTrayIcon();
  bool Leave();
  int GiveBackAnswering();
  void FitAnsweringChat(ui::Handle chat);
  bool TakeIn(ui::Handle chat, const std::string& title);
  // Whether the thread of a chat in one of our pages answers now; input separated from a thread
  // found hung is joined again once it answers.
  bool ChatAnswers(ui::Handle chat);
  std::uint32_t ChatThread(ui::Handle chat);
  // The chat that sits in a page, or 0.
  ui::Handle ChatIn(ui::TabSheet* page);
  // Whether a page's window may be shown, hidden or moved now without waiting on the chat in it.
  bool PageMayChange(ui::TabSheet* page, ui::PageControl::PageChange change);
  // Whether the activation may move to or from our window now (shown, hidden, raised, activated,
  // minimised, restored): every chat of ours that holds the focus or the foreground answers.
  bool WindowMayChange();
  // Whether our window may also show or hide the chat on show now (shown, minimised, restored):
  // the activation may move, and that chat answers.
  bool WindowMayShowOrHide();
  // Hides the window; while that would wait, takes it out of sight at once and hides it later.
  void HideWindow();
  // Carries out what the user asked of the window while it could not be done.
  void SettleWindow();
  // Something put off waits for a chat to answer.
  bool Unsettled() const;
  enum class WindowRequest { kNone, kShow, kHide, kMinimize, kRestore };

  winapi::TrayIconData nid;
  bool mayClose = false;
  bool paused_ = false;  // the capture is paused
  bool shownByUser = false;

  winapi::SystemCalls& sys_;
  VersionCheckStarter startVersionCheck_;
  unsigned taskbarCreated_ = 0;  // the shell's "TaskbarCreated" message
  int trayImage_ = -1;           // picture of cxmglstSmall in the tray; -1: the application's icon
  bool adReportOpen_ = false;    // a refusal of the advertising strip is being reported
  // Chat windows that would not become the child of a page (another DPI awareness, higher
  // rights), oldest first; each is forgotten once it is gone.
  std::vector<ui::Handle> refused_;
  ui::Handle lastFront_ = 0;  // the window in front at the last tick
  ui::Handle shownChat_ = 0;  // the chat last fitted in the active tab, not minimised
  ReleaseGuard releaseGuard_{sys_};  // the ticks and the last giving back of the chats
  bool leaving_ = false;         // Exit was chosen: waiting for chats whose messenger does not answer
  std::uint64_t leaveDeadline_ = 0;
  std::atomic<bool> trayRemoved_{false};
  WindowRequest windowRequest_ = WindowRequest::kNone;  // put off; the latest request wins
  std::vector<ui::Handle> separated_;  // chats whose thread's input was separated from ours
  std::map<ui::Handle, std::uint32_t> chatThreads_;  // the thread of each chat in our pages
  std::vector<std::pair<std::uint32_t, bool>> tickProbes_;  // threads asked in the running tick, and their answer
  std::atomic<int> chatsLeft_{0};  // chats the last giving back had to leave in our pages
  bool systemMenuDefault_ = false;  // the window menu has been reverted and not changed since
  bool ticking_ = false;  // a tick runs on this thread (a message handled while it waits may start another)
};

// Built-in texts and addresses of the main form.
extern const char* const ForumThreadAddress;
// The maker's contacts; its "Web:" line names the host of the built-in web address.
extern const std::string AboutContactText;
