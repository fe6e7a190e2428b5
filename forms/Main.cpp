#include "forms/Main.h"

#include <algorithm>
#include <cstring>

#include "data/dmMain.h"
#include "forms/Layouts.h"
#include "forms/Registry.h"

using ui::Component;
using ui::Handle;

const char* const ForumThreadAddress = "http://bbs.example/thread-10235-1-1.html";
const std::string AboutContactText = std::string("◆砚澜工作室联系方式：\r"
                                                 "E-mail: vimra@vimra.example\r"
                                                 "Web:    ") + DefaultWebHost;

namespace {

const char* const kProductName = "砚澜Vimra";
const char* const kTipStopped = "砚澜Vimra 【停止】";
const char* const kTipPaused = "砚澜Vimra 【暂停】";
const char* const kTipRunning = "砚澜Vimra 【运行】";
const char* const kStatusRunning = "运行，可以点击“暂停”来关闭工作。";
const char* const kStatusPaused = "暂停，可以点击“开始”来让程序工作。";
const char* const kRunKey = "SOFTWARE\\Microsoft\\windows\\CurrentVersion\\Run";

constexpr int kTitleBufferSize = 37;  // 36 offered: 35 bytes of text and the NUL
constexpr int kTitleOffered = 36;
const char* const kChatClass = "TXGuiFoundation";
const char* const kMessengerMainTitles[] = {"QQ2008", "QQ2009", "QQ2010", "TM2008", "TM2009"};
const char* const kProfileMark = "的资料";
const char* const kMessageManagerMark = "消息管理器";
constexpr int kChatLeastWidth = 520;
constexpr int kChatLeastHeight = 400;
constexpr int kChatTabImage = 21;
constexpr int kIdleWidth = 625;
constexpr int kIdleHeight = 425;
constexpr int kExtraWidth = 10;
constexpr int kExtraHeight = 155;
constexpr std::size_t kRefusedKept = 32;  // refused chat windows remembered at most
// Exit waits this long for a chat whose messenger does not answer; the end of a session and a
// failure, which cannot wait as long, give back what answers within the short bound.
constexpr unsigned kExitWaitMs = 30000;
constexpr unsigned kShortWaitMs = 3000;
constexpr unsigned kRetryMs = 100;

// The tip is always written as one 64-byte block: the text, then zero bytes.
void WriteTip(winapi::TrayIconData& nid, const char* text) {
  std::memset(nid.szTip, 0, sizeof nid.szTip);
  std::strncpy(nid.szTip, text, sizeof nid.szTip - 1);
}

bool IsChatCandidate(const std::string& className, const std::string& title) {
  if (className != kChatClass) return false;
  for (const char* t : kMessengerMainTitles)
    if (title == t) return false;
  if (title.find(kProfileMark) != std::string::npos) return false;
  if (title.find(kMessageManagerMark) != std::string::npos) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TfrmMain::TfrmMain(winapi::SystemCalls& sys, ui::ComponentFactory& factory, VersionCheckStarter startVersionCheck)
    : sys_(sys), startVersionCheck_(std::move(startVersionCheck)) {
  CreateFromLayouts(factory, MainFormLayouts());
}

TfrmMain::~TfrmMain() { Destroy(); }

void TfrmMain::BindFields(const ui::BuiltForm& b) {
  TfrmBaseToolbar::BindFields(b);
  dxblbtnStart = b.Get<ui::BarLargeButton>("dxblbtnStart");
  cxpgcntrlMain = b.Get<ui::PageControl>("cxpgcntrlMain");
  dxblbtnStop = b.Get<ui::BarLargeButton>("dxblbtnStop");
  dxblbtnAbout = b.Get<ui::BarLargeButton>("dxblbtnAbout");
  dxbrmngrBar3 = b.Get<ui::Bar>("dxbrmngrBar3");
  dxblbtnYanlanWeb = b.Get<ui::BarLargeButton>("dxblbtnYanlanWeb");
  dxbrstcState = b.Get<ui::BarStatic>("dxbrstcState");
  skncntrlr = b.Get<ui::Component>("skncntrlr");
  tmrRun = b.Get<ui::Timer>("tmrRun");
  cxmglst = b.Get<ui::ImageList>("cxmglst");
  cxmglstSmall = b.Get<ui::ImageList>("cxmglstSmall");
  dxbrpmnTrayPop = b.Get<ui::BarPopupMenu>("dxbrpmnTrayPop");
  dxbrbtnShowMainWindow = b.Get<ui::BarButton>("dxbrbtnShowMainWindow");
  dxbrbtnExitMainWindos = b.Get<ui::BarButton>("dxbrbtnExitMainWindos");
  dxbrbtnHelpForQQ = b.Get<ui::BarButton>("dxbrbtnHelpForQQ");
  dxbrbtnBBS = b.Get<ui::BarButton>("dxbrbtnBBS");
  cxgrpbxMain = b.Get<ui::GroupBox>("cxgrpbxMain");
  cxLabel1 = b.Get<ui::Label>("cxLabel1");
  cxLabel2 = b.Get<ui::Label>("cxLabel2");
  cxLabel3 = b.Get<ui::Label>("cxLabel3");
  pnlAD = b.Get<ui::Panel>("pnlAD");
  wbAD = b.Get<ui::WebBrowser>("wbAD");
  dxbrmngrBar2 = b.Get<ui::Bar>("dxbrmngrBar2");
  dxbrcntrlcntnrtmAD = b.Get<ui::BarContainerItem>("dxbrcntrlcntnrtmAD");
  tmrAD = b.Get<ui::Timer>("tmrAD");
  dxbrpmnPop = b.Get<ui::BarPopupMenu>("dxbrpmnPop");
  dxbrbtnAutoRun = b.Get<ui::BarButton>("dxbrbtnAutoRun");
  cxLabel4 = b.Get<ui::Label>("cxLabel4");
  dxbrbtnUpdate = b.Get<ui::BarButton>("dxbrbtnUpdate");
  cxLabel5 = b.Get<ui::Label>("cxLabel5");
  cxLabel6 = b.Get<ui::Label>("cxLabel6");
  cxLabel7 = b.Get<ui::Label>("cxLabel7");
  cxLabel8 = b.Get<ui::Label>("cxLabel8");
  cxLabel9 = b.Get<ui::Label>("cxLabel9");
  b.form->OnMessage = [this](unsigned m, std::uintptr_t w, std::intptr_t l, std::intptr_t& r) {
    return OnFormMessage(m, w, l, r);
  };
  // A page is shown, hidden or moved only while the chat in it answers; what is put off then is
  // made by a later tick.
  if (cxpgcntrlMain)
    cxpgcntrlMain->CanChangePage = [this](ui::TabSheet* page, ui::PageControl::PageChange change) {
      return PageMayChange(page, change);
    };
}

// ---------------------------------------------------------------------------------------------
namespace {

using Notify = void (TfrmMain::*)(Component*);
struct NotifyEntry {
  const char* name;
  Notify handler;
};
const NotifyEntry kNotifyHandlers[] = {
    {"FormCreate", &TfrmMain::FormCreate},
    {"FormDestroy", &TfrmMain::FormDestroy},
    {"dxblbtnStartClick", &TfrmMain::dxblbtnStartClick},
    {"dxblbtnStopClick", &TfrmMain::dxblbtnStopClick},
    {"tmrRunTimer", &TfrmMain::tmrRunTimer},
    {"cxpgcntrlMainDblClick", &TfrmMain::cxpgcntrlMainDblClick},
    {"dxbrbtnShowMainWindowClick", &TfrmMain::dxbrbtnShowMainWindowClick},
    {"dxblbtnYanlanWebClick", &TfrmMain::dxblbtnYanlanWebClick},
    {"dxbrbtnHelpForQQClick", &TfrmMain::dxbrbtnHelpForQQClick},
    {"dxbrbtnBBSClick", &TfrmMain::dxbrbtnBBSClick},
    {"cxLabel9Click", &TfrmMain::cxLabel9Click},
    {"dxblbtnAboutClick", &TfrmMain::dxblbtnAboutClick},
    {"dxbrbtnAutoRunClick", &TfrmMain::dxbrbtnAutoRunClick},
    {"dxbrbtnUpdateClick", &TfrmMain::dxbrbtnUpdateClick},
    {"tmrADTimer", &TfrmMain::tmrADTimer},
};
const char* const kCloseQueryHandler = "FormCloseQuery";

}  // namespace

bool TfrmMain::HasHandler(const std::string& name) const {
  if (name == kCloseQueryHandler) return true;
  for (const NotifyEntry& e : kNotifyHandlers)
    if (name == e.name) return true;
  return false;
}

ui::NotifyEvent TfrmMain::NotifyHandler(const std::string& name) {
  for (const NotifyEntry& e : kNotifyHandlers)
    if (name == e.name) {
      Notify h = e.handler;
      return [this, h](Component* sender) { (this->*h)(sender); };
    }
  return nullptr;
}

ui::CloseQueryEvent TfrmMain::CloseQueryHandler(const std::string& name) {
  if (name != kCloseQueryHandler) return nullptr;
  return [this](Component* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
}

bool TfrmMain::OnFormMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result) {
  if (message == WM_TRAYNOTIFY) {
    ui::Guarded([&] { WMTrayNotify(wParam, lParam); });
    result = 0;
    return true;
  }
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    ui::Guarded([&] { ReAddTrayIcon(); });
    result = 0;
    return true;
  }
  // A click on our window activates it, which takes the focus from a chat inside it; minimising
  // and restoring move the activation and hide or show the chat on show. While such a chat does
  // not answer, the click leaves the activation as it is, and minimise and restore are made by a
  // later tick.
  if (message == winapi::kWM_MOUSEACTIVATE) {
    if (WindowMayChange()) return false;
    result = winapi::kMA_NOACTIVATE;
    return true;
  }
  if (message == winapi::kWM_SYSCOMMAND) {
    const unsigned command = static_cast<unsigned>(wParam) & 0xFFF0u;
    if (command != winapi::kSC_MINIMIZE && command != winapi::kSC_RESTORE) return false;
    if (Form().Concealed()) {
      // Out of sight until it is hidden: a restore asks for it back, a minimise changes nothing.
      if (command == winapi::kSC_RESTORE && !leaving_) {
        shownByUser = true;  // as 显示
        windowRequest_ = WindowRequest::kShow;
      }
      result = 0;
      return true;
    }
    if (WindowMayShowOrHide()) {
      windowRequest_ = WindowRequest::kNone;
      return false;  // the system minimises or restores it now
    }
    windowRequest_ = command == winapi::kSC_MINIMIZE ? WindowRequest::kMinimize : WindowRequest::kRestore;
    result = 0;
    return true;
  }
  if (message == winapi::kWM_QUERYENDSESSION) {
    result = 1;  // a log-off or shut-down may go ahead
    return true;
  }
  if (message == winapi::kWM_ENDSESSION) {
    if (wParam != 0) {
      // Windows ends the session: leave as Exit does, and do the clean-up now, since the
      // process may not get to run again once this message is answered.
      ui::Guarded([&] {
        RemoveTrayIcon();
        ReleaseChatWindows(kShortWaitMs);
        mayClose = true;
        Form().Close();
      });
    }
    result = 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Start-up, run state, shutdown.

void TfrmMain::FormCreate(Component*) {
  ui::Application& app = *ui::GetApplication();
  WebAddress = DefaultWebAddress;
  shownByUser = true;
  Form().SetCaption(std::string(kProductName) + "  V" + sys_.GetFileVersionString(app.ExeName()));
  app.SetTitle(Form().Caption());
  taskbarCreated_ = sys_.RegisterWindowMessageA("TaskbarCreated");

  nid.cbSize = sizeof(winapi::TrayIconData);
  nid.hWnd = Form().WindowHandle();
  nid.uID = TRAY_ICON_ID;
  nid.hIcon = app.Icon();
  WriteTip(nid, kTipStopped);
  nid.uCallbackMessage = WM_TRAYNOTIFY;
  nid.uFlags = winapi::kNIF_MESSAGE | winapi::kNIF_ICON | winapi::kNIF_TIP;
  if (!sys_.Shell_NotifyIconA(winapi::kNIM_ADD, nid))
    ShowMessageBox("初始化托盘出错！", kProductName, winapi::kMB_ICONINFORMATION);

  dxblbtnStart->Click();
}

void TfrmMain::dxblbtnStartClick(Component*) {
  paused_ = false;
  tmrRun->SetEnabled(true);
  SetRunState(rsRunning);
}

void TfrmMain::dxblbtnStopClick(Component*) {
  paused_ = true;
  // The ticks go on only while something the user asked for waits for a chat to answer.
  tmrRun->SetEnabled(Unsettled());
  SetRunState(rsPaused);
}

bool TfrmMain::Unsettled() const {
  return windowRequest_ != WindowRequest::kNone || !separated_.empty() ||
         (cxpgcntrlMain && cxpgcntrlMain->RequestedPage() != nullptr);
}

void TfrmMain::SetRunState(TRunState State) {
  int image = State == rsRunning ? 11 : 16;
  ui::TempIcon icon(*cxmglstSmall, image);
  WriteTip(nid, State == rsRunning ? kTipRunning : kTipPaused);
  dxbrstcState->SetCaption(State == rsRunning ? kStatusRunning : kStatusPaused);
  nid.hIcon = icon.Get();
  trayImage_ = image;
  sys_.Shell_NotifyIconA(winapi::kNIM_MODIFY, nid);
}

void TfrmMain::ReAddTrayIcon() {
  // The shell's notification area started afresh: our icon is gone from it. Not after Exit.
  if (nid.cbSize == 0 || trayRemoved_) return;
  auto add = [this](Handle icon) {
    nid.hIcon = icon;
    if (!sys_.Shell_NotifyIconA(winapi::kNIM_ADD, nid)) sys_.Shell_NotifyIconA(winapi::kNIM_MODIFY, nid);
  };
  if (trayImage_ < 0) {
    add(ui::GetApplication()->Icon());
  } else {
    ui::TempIcon icon(*cxmglstSmall, trayImage_);
    add(icon.Get());
  }
}

void TfrmMain::FormDestroy(Component*) {
  RemoveTrayIcon();
  // After Exit the waiting is over: one last try. Any other way out gets the short bound.
  ReleaseChatWindows(leaving_ ? 0 : kShortWaitMs);
  // A chat whose messenger still does not answer goes down with our page whatever we do, and
  // destroying our windows one by one would wait on that messenger without bound: the process
  // ends here at once instead. So it does while another thread's release may still be running.
  if (chatsLeft_ != 0) sys_.EndProcess(0);
}

void TfrmMain::RemoveTrayIcon() {
  if (trayRemoved_.exchange(true)) return;
  sys_.Shell_NotifyIconA(winapi::kNIM_DELETE, nid);
}

void TfrmMain::LeaveAfterFailure(unsigned boundMs) {
  RemoveTrayIcon();
  ReleaseChatWindows(boundMs);
}

void TfrmMain::ReleaseChatWindows(unsigned boundMs) {
  const std::uint64_t deadline = sys_.TickCount() + boundMs;
  // A tick that runs on the GUI thread while another thread gets here is let finish first.
  switch (releaseGuard_.BeginLastRelease(std::chrono::milliseconds(std::max(boundMs, kShortWaitMs)))) {
    case ReleaseGuard::Claim::kFirst:
      break;
    case ReleaseGuard::Claim::kDone:
      return;
    case ReleaseGuard::Claim::kBusy:
      chatsLeft_ = -1;  // not known: our pages may still hold chats
      return;
  }
  int left = GiveBackAnswering();
  while (left > 0 && sys_.TickCount() < deadline) {
    sys_.Wait(kRetryMs);
    left = GiveBackAnswering();
  }
  chatsLeft_ = left;
  releaseGuard_.EndLastRelease();
}

// Gives back every captured chat that still sits in one of our pages and whose messenger answers
// now; returns how many stay in our pages (their messenger does not answer, or the system refused
// to take them out). Never waits on a messenger that does not answer.
int TfrmMain::GiveBackAnswering() {
  if (!cxpgcntrlMain) return 0;
  int left = 0;
  for (int i = 0; i < cxpgcntrlMain->PageCount(); ++i) {
    ui::TabSheet* page = cxpgcntrlMain->Pages(i);
    Handle chat = static_cast<Handle>(page->Tag);
    if (chat == 0 || !sys_.IsWindow(chat)) continue;
    // Only a window that still sits in our page is ours to give back (a handle may be reused).
    if (sys_.GetAncestorParent(chat) != page->WindowHandle()) continue;
    if (!sys_.Answers(chat) || !sys_.ReleaseToDesktop(chat)) ++left;
  }
  return left;
}

// Exit: the tray icon goes and the capture stops at once; every chat whose messenger answers goes
// back now, and the others as soon as theirs answers again, while the program, hidden, waits for
// them for up to kExitWaitMs (its ticks then only give back chats). Returns whether the program
// may end now.
bool TfrmMain::Leave() {
  if (releaseGuard_.Stopped()) return true;  // the last giving back has run or runs elsewhere
  if (!leaving_) {
    leaving_ = true;
    leaveDeadline_ = sys_.TickCount() + kExitWaitMs;
    RemoveTrayIcon();
    tmrRun->SetEnabled(true);  // also after Pause
  }
  ReleaseGuard::Tick tick(releaseGuard_);
  if (!tick) return false;
  return GiveBackAnswering() == 0 || sys_.TickCount() >= leaveDeadline_;
}

// ---------------------------------------------------------------------------------------------
// Chat capture.

void TfrmMain::tmrRunTimer(Component*) {
  ReleaseGuard::Tick tick(releaseGuard_);
  if (!tick) return;  // the chats are being given back: nothing is captured or fitted any more
  // While a tick waits on a messenger, messages other threads send us are handled (a tray click
  // among them, which may open the menu and run the timer inside it): no tick runs inside another.
  if (ticking_) return;
  struct TickMark {
    bool& on;
    explicit TickMark(bool& b) : on(b) { on = true; }
    ~TickMark() { on = false; }
  } mark(ticking_);
  tickProbes_.clear();
  if (leaving_) {
    SettleWindow();  // hidden once no chat on show would wait for it
    if (GiveBackAnswering() == 0 || sys_.TickCount() >= leaveDeadline_) Form().Close();
    return;
  }
  // What the user asked for while a chat did not answer is made as soon as it does, and input
  // separated from a thread is joined again once it answers.
  cxpgcntrlMain->Settle();
  SettleWindow();
  if (!separated_.empty()) {
    separated_.erase(std::remove_if(separated_.begin(), separated_.end(), [this](Handle w) { return !sys_.IsWindow(w); }),
                     separated_.end());
    const std::vector<Handle> separated = separated_;
    for (Handle chat : separated) ChatAnswers(chat);
  }
  if (paused_) {
    if (!Unsettled()) tmrRun->SetEnabled(false);
    return;  // nothing is captured or fitted while paused
  }

  Handle h = sys_.GetForegroundWindow();
  // A chat's tab is brought to the front when the chat comes to the front, not at every tick
  // while it stays there: a tab the user clicked meanwhile stays (our window keeps out of the
  // activation while a chat on show does not answer, and the chat then stays in front).
  const bool cameToFront = h != lastFront_;
  lastFront_ = h;
  if (!sys_.IsWindow(h)) return;

  char classBuffer[kTitleBufferSize] = {};
  char titleBuffer[kTitleBufferSize] = {};
  sys_.GetClassNameA(h, classBuffer, kTitleOffered);
  sys_.GetWindowTextA(h, titleBuffer, kTitleOffered);
  const std::string className(classBuffer);
  const std::string title(titleBuffer);

  // A chat window that would not be taken in is left where it is, as any other window.
  if (!refused_.empty()) {
    refused_.erase(std::remove_if(refused_.begin(), refused_.end(), [this](Handle w) { return !sys_.IsWindow(w); }),
                   refused_.end());
  }
  const bool refused = std::find(refused_.begin(), refused_.end(), h) != refused_.end();

  bool captured = false;
  if (!refused && IsChatCandidate(className, title)) {
    ui::Rect client;
    sys_.GetClientRect(h, &client);
    if (client.right < kChatLeastWidth && client.bottom < kChatLeastHeight) return;

    ui::TabSheet* known = nullptr;
    for (int i = 0; i < cxpgcntrlMain->PageCount() && !known; ++i)
      if (static_cast<Handle>(cxpgcntrlMain->Pages(i)->Tag) == h) known = cxpgcntrlMain->Pages(i);
    if (known) {
      if (cameToFront) cxpgcntrlMain->SetActivePage(known);  // or asked for, while a chat it reaches does not answer
      if (cxpgcntrlMain->ActivePage() == known) {
        FitChatWindow(h);
        return;
      }
      // Another tab is on show (the user's choice): the window update below fits its chat.
    } else {
      // Taking it in waits on its messenger, and on the activation while a chat that holds the
      // input does not answer: not then; a later tick tries again.
      if (!sys_.Answers(h) || !WindowMayChange()) return;
      captured = TakeIn(h, title);
      // Exit may have been chosen, or the session ended, while SetParent waited on the
      // messenger: the window stays hidden and the chats go back with the others.
      if (leaving_ || releaseGuard_.Stopped()) return;
    }
  }

  // Window update.
  ui::Form& form = Form();
  if (cxpgcntrlMain->ActivePageIndex() == -1) {
    cxgrpbxMain->SetVisible(true);
    // Reverting makes the window menu anew; one that is already the default is left as it is.
    if (!systemMenuDefault_) sys_.GetSystemMenu(form.WindowHandle(), true);
    systemMenuDefault_ = true;
    form.SetWidth(kIdleWidth);
    form.SetHeight(kIdleHeight);
    if (!shownByUser) HideWindow();
  } else {
    cxgrpbxMain->SetVisible(false);
    sys_.EnableMenuItem(sys_.GetSystemMenu(form.WindowHandle(), false), winapi::kSC_CLOSE,
                        winapi::kMF_BYCOMMAND | winapi::kMF_GRAYED);
    systemMenuDefault_ = false;
    ui::TabSheet* active = cxpgcntrlMain->ActivePage();
    Handle chat = static_cast<Handle>(active->Tag);
    const bool exists = sys_.IsWindow(chat);
    // Showing our window shows the chat in it, which waits on its messenger: not while that does
    // not answer; a later tick shows and fits it.
    if (exists && !(ChatAnswers(chat) && WindowMayChange())) return;
    // Shown and raised when it is not on the screen, and when it has just taken in a new chat;
    // a window that is already there is not raised again at every tick, which would take the
    // foreground from every other program (the messenger's own main window included) ten times
    // a second.
    if (captured || !form.Visible()) {
      if (windowRequest_ == WindowRequest::kHide) windowRequest_ = WindowRequest::kNone;
      form.Show();
    }
    if (exists) {
      FitAnsweringChat(chat);
    } else {
      chatThreads_.erase(chat);  // the handle may come back as another window's
      cxpgcntrlMain->FreePage(active);
    }
  }
}

// Puts a chat whose messenger answers into a new page and asks for that page to be shown;
// returns whether it was taken in.
bool TfrmMain::TakeIn(Handle chat, const std::string& title) {
  // The page is made active only once it holds the chat: a refused chat leaves no tab and the
  // active tab as it was.
  ui::TabSheet* page = cxpgcntrlMain->AddPage(false);
  page->SetCaption(title);
  page->SetImageIndex(kChatTabImage);
  // Tagged first: a last giving back that begins while SetParent waits on the messenger (the end
  // of the session, handled meanwhile) finds this chat with the others.
  page->Tag = static_cast<std::intptr_t>(chat);
  const Handle pageWindow = page->WindowHandle();
  const bool parented = sys_.SetParent(chat, pageWindow) != 0;
  if (releaseGuard_.Stopped()) {
    // The last giving back began meanwhile and may have passed this chat over: it goes back too,
    // and nothing else is done.
    if (sys_.GetAncestorParent(chat) == pageWindow && !(sys_.Answers(chat) && sys_.ReleaseToDesktop(chat)))
      ++chatsLeft_;
    return false;
  }
  // A chat that did become the child of the page is taken in whatever SetParent answers (a freed
  // page would take it down with it).
  if (parented || sys_.GetAncestorParent(chat) == pageWindow) {
    cxpgcntrlMain->SetActivePageIndex(page->PageIndex());  // or asked for, as a tab click is
    return true;
  }
  page->Tag = 0;
  cxpgcntrlMain->FreePage(page);
  if (refused_.size() >= kRefusedKept) refused_.erase(refused_.begin());
  refused_.push_back(chat);
  return false;
}

void TfrmMain::FitChatWindow(Handle chat) {
  // A chat whose messenger does not answer is left as it is until a later tick.
  if (ChatAnswers(chat) && WindowMayChange()) FitAnsweringChat(chat);
}

std::uint32_t TfrmMain::ChatThread(Handle chat) {
  // A window's thread never changes: asked once per chat.
  auto known = chatThreads_.find(chat);
  if (known == chatThreads_.end()) known = chatThreads_.emplace(chat, sys_.ThreadOf(chat)).first;
  return known->second;
}

bool TfrmMain::ChatAnswers(Handle chat) {
  // Within one tick a thread is asked once, through whichever of its chats comes first.
  const std::uint32_t thread = ticking_ ? ChatThread(chat) : 0;
  if (thread != 0) {
    for (const auto& probe : tickProbes_)
      if (probe.first == thread) return probe.second;
  }
  const bool answers = sys_.Answers(chat);
  if (thread != 0) tickProbes_.emplace_back(thread, answers);
  auto it = std::find(separated_.begin(), separated_.end(), chat);
  if (answers && it != separated_.end()) {
    separated_.erase(it);
    sys_.JoinInput(chat);
  } else if (!answers && it == separated_.end() && sys_.IsWindow(chat) && sys_.SeparateInput(chat)) {
    separated_.push_back(chat);
  }
  // What is put off now is made by a later tick, also while paused.
  if (!answers && paused_ && !tmrRun->Enabled()) tmrRun->SetEnabled(true);
  return answers;
}

Handle TfrmMain::ChatIn(ui::TabSheet* page) {
  const Handle chat = page ? static_cast<Handle>(page->Tag) : 0;
  // Only a chat that still sits in the page is reached through it (a handle may be reused).
  if (chat == 0 || !sys_.IsWindow(chat) || sys_.GetAncestorParent(chat) != page->WindowHandle()) return 0;
  return chat;
}

bool TfrmMain::PageMayChange(ui::TabSheet* page, ui::PageControl::PageChange change) {
  const Handle chat = ChatIn(page);
  if (chat == 0) return true;
  // Showing or moving a page waits on the chat in it; hiding it only when the focus moves out
  // of the chat.
  if (change == ui::PageControl::PageChange::kHide && !sys_.HoldsInput(chat)) return true;
  return ChatAnswers(chat);
}

bool TfrmMain::WindowMayChange() {
  if (!cxpgcntrlMain) return true;
  // A chat the user clicked into, or another window of its thread, holds the input, and the
  // activation moving from or to it waits on that thread.
  std::vector<std::uint32_t> holders = sys_.InputThreads();
  for (int i = 0; i < cxpgcntrlMain->PageCount() && !holders.empty(); ++i) {
    const Handle chat = static_cast<Handle>(cxpgcntrlMain->Pages(i)->Tag);
    if (chat == 0) continue;
    auto holder = std::find(holders.begin(), holders.end(), ChatThread(chat));
    if (holder == holders.end() || ChatIn(cxpgcntrlMain->Pages(i)) != chat) continue;
    // One chat of a thread tells whether the thread answers.
    if (!ChatAnswers(chat)) return false;
    holders.erase(holder);
  }
  return true;
}

bool TfrmMain::WindowMayShowOrHide() {
  const Handle chat = ChatIn(cxpgcntrlMain ? cxpgcntrlMain->ActivePage() : nullptr);
  return (chat == 0 || ChatAnswers(chat)) && WindowMayChange();
}

void TfrmMain::HideWindow() {
  if (WindowMayChange()) {
    windowRequest_ = WindowRequest::kNone;
    Form().Hide();
  } else {
    windowRequest_ = WindowRequest::kHide;
    Form().Conceal();
  }
}

void TfrmMain::SettleWindow() {
  if (windowRequest_ == WindowRequest::kNone) return;
  // Hidden at once where no chat holds the focus; everything else also shows or hides the chat on
  // show.
  if (!(windowRequest_ == WindowRequest::kHide ? WindowMayChange() : WindowMayShowOrHide())) return;
  const WindowRequest request = windowRequest_;
  windowRequest_ = WindowRequest::kNone;
  switch (request) {
    case WindowRequest::kShow:
      Form().Restore();
      Form().Show();
      break;
    case WindowRequest::kHide:
      Form().Hide();
      break;
    case WindowRequest::kMinimize:
      Form().Minimize();
      break;
    case WindowRequest::kRestore:
      Form().Restore();
      break;
    case WindowRequest::kNone:
      break;
  }
}

void TfrmMain::FitAnsweringChat(Handle chat) {
  // A chat minimised with its own button is an icon in its page: the window is not fitted to the
  // icon. The chat comes back in its page (asked of the messenger without waiting for it), and
  // when it was the one the user saw in the active tab, our window goes out of the way instead.
  // A chat that was already an icon when its tab became active only comes back.
  if (sys_.IsIconic(chat)) {
    sys_.ShowWindowAsync(chat, winapi::kSW_RESTORE);
    if (chat == shownChat_) Form().Minimize();
    shownChat_ = 0;
    return;
  }
  shownChat_ = chat;
  // The chat window keeps its outer size (a framed one would otherwise shrink by its frame at
  // every fit); for the messenger's frameless chat windows that is their client size.
  ui::Rect outer;
  sys_.GetWindowRect(chat, &outer);
  const int width = outer.Width();
  const int height = outer.Height();
  sys_.MoveWindowAsync(chat, 0, 0, width, height);
  Form().SetWidth(width + kExtraWidth);
  Form().SetHeight(height + kExtraHeight);
}

void TfrmMain::cxpgcntrlMainDblClick(Component*) {
  // The tab the user chose, also one whose showing is put off.
  ui::TabSheet* page = cxpgcntrlMain->RequestedPage() ? cxpgcntrlMain->RequestedPage() : cxpgcntrlMain->ActivePage();
  if (!page) return;
  sys_.PostCloseCommand(static_cast<Handle>(page->Tag));  // posted: nothing waits
}

// ---------------------------------------------------------------------------------------------
// Tray menu, window visibility and closing.

void TfrmMain::WMTrayNotify(std::uintptr_t, std::intptr_t lParam) {
  switch (lParam) {
    case winapi::kWM_LBUTTONDOWN:
    case winapi::kWM_LBUTTONDBLCLK:
      dxbrbtnShowMainWindow->Click();
      break;
    case winapi::kWM_RBUTTONUP: {
      ui::Point p;
      sys_.GetCursorPos(&p);
      // In front first, so that the menu closes when the user clicks elsewhere; not while that
      // would take the focus from a chat that does not answer: the menu opens all the same.
      if (WindowMayChange()) sys_.SetForegroundWindow(Form().WindowHandle());
      dxbrpmnTrayPop->Popup(p.x, p.y);
      break;
    }
    default:
      break;
  }
}

void TfrmMain::dxbrbtnShowMainWindowClick(Component* Sender) {
  const std::string& name = Sender->Name();
  if (name == "dxbrbtnShowMainWindow") {
    shownByUser = true;
    // Asked for by the user: a minimised window comes back too; while a chat on show does not
    // answer, as soon as it does.
    windowRequest_ = WindowRequest::kShow;
    SettleWindow();
  }
  if (name == "dxbrbtnExitMainWindos") {
    mayClose = true;
    Form().Close();
  }
}

void TfrmMain::FormCloseQuery(Component*, bool& CanClose) {
  CanClose = mayClose;
  shownByUser = false;
  if (mayClose) RemoveTrayIcon();  // Exit: the icon goes first
  HideWindow();
  if (CanClose) CanClose = Leave();
}

// ---------------------------------------------------------------------------------------------
// Web links, About box, auto-start.

void TfrmMain::dxblbtnYanlanWebClick(Component*) {
  sys_.ShellExecuteA(Form().WindowHandle(), "OPEN", WebAddress, winapi::kSW_SHOWMAXIMIZED);
}

void TfrmMain::dxbrbtnHelpForQQClick(Component*) {
  sys_.ShellExecuteA(Form().WindowHandle(), "OPEN", ForumThreadAddress, winapi::kSW_SHOWMAXIMIZED);
}

void TfrmMain::dxbrbtnBBSClick(Component*) {
  sys_.ShellExecuteA(Form().WindowHandle(), "OPEN", ForumThreadAddress, winapi::kSW_SHOW);
}

void TfrmMain::cxLabel9Click(Component*) { dxbrbtnHelpForQQ->Click(); }

void TfrmMain::dxblbtnAboutClick(Component*) {
  const std::string text = Form().Caption() + "\r\n" + AboutContactText;
  sys_.MessageBoxA(Form().WindowHandle(), text, kProductName, winapi::kMB_OK);
}

void TfrmMain::dxbrbtnAutoRunClick(Component*) {
  TRegistry registry(sys_);
  registry.RootKey = winapi::kHKEY_LOCAL_MACHINE;
  // A key that cannot be opened is reported like a refused write: the user must not believe
  // that auto-start is on.
  if (!registry.OpenKey(kRunKey)) throw ERegistryException(ui::Format("Failed to set data for '%s'", kProductName));
  // Quoted, so that a path with blanks names this program and nothing else.
  registry.WriteString(kProductName, "\"" + sys_.GetModuleFileNameA() + "\"");
  registry.CloseKey();
}

// ---------------------------------------------------------------------------------------------
// Online services.

void TfrmMain::dxbrbtnUpdateClick(Component*) {
  if (startVersionCheck_) startVersionCheck_(WebAddress);
}

void TfrmMain::tmrADTimer(Component*) {
  const std::string address = ui::Format("%sad/vimraad.asp", WebAddress.c_str());
  try {
    NavigateBrowser(wbAD, address);
  } catch (const std::exception& e) {
    // The timer goes on: the request is repeated every period until one is taken. A report of an
    // earlier refusal that is still open is not joined by another one.
    if (adReportOpen_) return;
    adReportOpen_ = true;
    ui::GetApplication()->HandleException(e);
    adReportOpen_ = false;
    return;
  }
  tmrAD->SetEnabled(false);
}

void TfrmMain::NavigateBrowser(ui::WebBrowser* browser, std::string address) {
  const ui::WebBrowser::VariantI4 empty{0};
  const std::u16string url = sys_.AnsiToUtf16(address);
  long result = browser->Navigate(url, empty);
  if (result < 0) throw ui::Exception(sys_.SysErrorMessage(result));
}
