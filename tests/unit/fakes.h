// Fakes for running the main form natively: an application object, a component factory whose
// widgets only keep their state, and a window system of scripted windows that records calls.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forms/Main.h"
#include "forms/SystemCalls.h"
#include "ui/Components.h"
#include "ui/FormBuilder.h"

namespace fakes {

using ui::Handle;

struct Box {
  std::string text;
  std::string caption;
  int flags = 0;
};

class FakeApplication : public ui::Application {
 public:
  FakeApplication() { ui::SetApplication(this); }
  ~FakeApplication() override { ui::SetApplication(nullptr); }
  std::string Title() const override { return title; }
  void SetTitle(const std::string& t) override { title = t; }
  std::string ExeName() const override { return exeName; }
  Handle Icon() const override { return 0x1C0; }
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    boxes.push_back({text, caption, flags});
    return 1;
  }
  void ShowErrorBox(const std::string& text) override {
    errors.push_back(text);
    if (onErrorBox) onErrorBox();
  }
  void Terminate() override { terminated = true; }

  std::string title;
  std::string exeName = "C:\\Program Files\\Vimra\\Vimra.exe";
  std::vector<Box> boxes;
  std::vector<std::string> errors;
  std::function<void()> onErrorBox;  // runs while an error box is "open"
  bool terminated = false;
};

// ---------------------------------------------------------------------------------------------
class FakeForm : public ui::Form {
 public:
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  int Width() const override { return width; }
  int Height() const override { return height; }
  void SetWidth(int w) override { width = w; }
  void SetHeight(int h) override { height = h; }
  bool Visible() const override { return visible; }
  void Show() override {
    visible = true;
    concealed = false;
    ++raised;
  }
  void Hide() override {
    visible = false;
    concealed = false;
    ++hides;
    if (onHide) onHide();
  }
  void Restore() override { minimized = false; }
  Handle WindowHandle() override { return kHandle; }
  void Minimize() override { minimized = true; }
  void Conceal() override { concealed = true; }
  bool Concealed() const override { return concealed; }

  static constexpr Handle kHandle = 0x500;
  std::string caption;
  int width = 0, height = 0;
  bool visible = false;
  bool minimized = false;
  bool concealed = false;
  int raised = 0;
  int hides = 0;
  std::function<void()> onHide;  // runs when the window is hidden
  bool closed = false;

 protected:
  void CloseAllowed() override {
    closed = true;
    ui::GetApplication()->Terminate();
  }
};

class FakeTimer : public ui::Timer {
 public:
  int restarts = 0;      // fresh periods started
  std::string refusal;   // when set, starting fails with this text, as the platform's error

 protected:
  void Restart() override {
    if (!Enabled() || !IsLoaded()) return;  // the platform's timer exists once the layout is read
    if (!refusal.empty()) throw ui::Exception(refusal);
    ++restarts;
  }
};

class FakeImageList : public ui::ImageList {
 public:
  int Count() const override { return PictureWidth() == 32 ? 22 : 20; }
  Handle GetIcon(int index) override {
    Handle h = 0x7000 + static_cast<Handle>(index) * 0x10 + static_cast<Handle>(++serial_ % 16);
    live.push_back(h);
    return h;
  }
  void ReleaseIcon(Handle icon) override { live.erase(std::find(live.begin(), live.end(), icon)); }
  std::vector<Handle> live;  // icons made and not released yet

 private:
  int serial_ = 0;
};

class FakePopupMenu : public ui::BarPopupMenu {
 public:
  int opened = 0;
  ui::Point at;
  ui::BarItem* choice = nullptr;          // what the "user" picks
  std::function<void()> whileOpen;         // runs while the menu is open
 protected:
  ui::BarItem* TrackMenu(int x, int y) override {
    ++opened;
    at = {x, y};
    if (whileOpen) whileOpen();
    return choice;
  }
};

class FakeTabSheet : public ui::TabSheet {
 public:
  FakeTabSheet(ui::PageControl* owner, Handle window) : ui::TabSheet(owner), window_(window) {}
  Handle WindowHandle() override { return window_; }

 private:
  Handle window_;
};

class FakePageControl : public ui::PageControl {
 public:
  int added = 0;    // tabs that appeared
  int removed = 0;  // tabs that went
  int activations = 0;  // pages shown and hidden on a change of the active page
  int settled = 0;      // the platform's share of Settle ran

 protected:
  std::unique_ptr<ui::TabSheet> MakePage() override {
    return std::make_unique<FakeTabSheet>(this, 0x9000 + static_cast<Handle>(++serial_));
  }
  void PageAdded(ui::TabSheet*) override { ++added; }
  void PageRemoving(ui::TabSheet*) override { ++removed; }
  void ActiveChanged(ui::TabSheet*, ui::TabSheet*) override { ++activations; }
  void SettleWindows() override { ++settled; }

 private:
  int serial_ = 0;
};

class FakeBrowser : public ui::WebBrowser {
 public:
  long Navigate(const std::u16string& url, const VariantI4& optional) override {
    urls.push_back(url);
    variants.push_back(optional.value);
    if (results.empty()) return 0;
    long r = results.front();
    results.pop_front();
    return r;
  }
  std::vector<std::u16string> urls;
  std::vector<int> variants;
  std::deque<long> results;  // results of the next navigations (then 0)
};

class FakeFactory : public ui::ComponentFactory {
 public:
  std::unique_ptr<ui::Form> CreateForm(const ui::LayoutObject&) override { return std::make_unique<FakeForm>(); }
  std::unique_ptr<ui::Component> Create(const ui::LayoutObject& o) override {
    const std::string& c = o.className;
    if (c == "TdxBarManager") return std::make_unique<ui::BarManager>();
    if (c == "TdxBar") return std::make_unique<ui::Bar>();
    if (c == "TdxBarLargeButton") return std::make_unique<ui::BarLargeButton>();
    if (c == "TdxBarButton") return std::make_unique<ui::BarButton>();
    if (c == "TdxBarStatic") return std::make_unique<ui::BarStatic>();
    if (c == "TdxBarControlContainerItem") return std::make_unique<ui::BarContainerItem>();
    if (c == "TdxBarPopupMenu") return std::make_unique<FakePopupMenu>();
    if (c == "TcxPageControl") return std::make_unique<FakePageControl>();
    if (c == "TcxGroupBox") return std::make_unique<ui::GroupBox>();
    if (c == "TcxLabel") return std::make_unique<ui::Label>();
    if (c == "TPanel") return std::make_unique<ui::Panel>();
    if (c == "TWebBrowser") return std::make_unique<FakeBrowser>();
    if (c == "TTimer") {
      auto timer = std::make_unique<FakeTimer>();
      auto refused = timerRefusals.find(o.name);
      if (refused != timerRefusals.end()) timer->refusal = refused->second;
      return timer;
    }
    if (c == "TcxImageList") return std::make_unique<FakeImageList>();
    return std::make_unique<ui::Component>();
  }
  // Timers (by component name) that the platform refuses to start, with the error's text.
  std::map<std::string, std::string> timerRefusals;
};

// ---------------------------------------------------------------------------------------------
struct FakeWindow {
  std::string className;
  std::string title;  // the whole title; reads are cut as Windows cuts them
  int clientWidth = 0, clientHeight = 0;
  int frameWidth = 0, frameHeight = 0;  // outer size = client size + frame
  Handle parent = 0;
  int x = 0, y = 0;  // outer position in the parent
  bool iconic = false;         // minimised
  bool refusesParent = false;  // SetParent fails on it (another DPI awareness, higher rights)
  bool parentedWithoutAnswer = false;  // SetParent moves it but returns NULL (no answer from its thread)
  Handle thread = 0;  // the thread that owns it (0: a thread of its own)
};

struct Call {
  std::string what;
  Handle window = 0;
  Handle other = 0;
  int a = 0, b = 0, c = 0, d = 0;
};

struct NotifyCall {
  unsigned message;
  winapi::TrayIconData data;
};

struct ShellCall {
  Handle owner;
  std::string operation, file;
  int show;
};

class FakeSystem : public winapi::SystemCalls {
 public:
  // Scripted windows.
  Handle AddWindow(const FakeWindow& w) {
    Handle h = nextHandle_;
    nextHandle_ += 0x10;
    windows[h] = w;
    return h;
  }
  Handle AddChat(const std::string& title, int cw = 600, int ch = 500) {
    return AddWindow({"TXGuiFoundation", title, cw, ch});
  }
  void Destroy(Handle h) { windows.erase(h); }
  void Reuse(Handle h, const FakeWindow& w) { windows[h] = w; }

  Handle GetForegroundWindow() override { return foreground; }
  bool IsWindow(Handle h) override { return h != 0 && windows.count(h) != 0; }
  int GetClassNameA(Handle h, char* buf, int max) override { return Read(h, buf, max, true); }
  int GetWindowTextA(Handle h, char* buf, int max) override { return Read(h, buf, max, false); }
  bool GetClientRect(Handle h, ui::Rect* r) override {
    auto it = windows.find(h);
    if (it == windows.end()) return false;
    *r = ui::Rect{0, 0, it->second.clientWidth, it->second.clientHeight};
    return true;
  }
  bool GetWindowRect(Handle h, ui::Rect* r) override {
    auto it = windows.find(h);
    if (it == windows.end()) return false;
    const FakeWindow& w = it->second;
    *r = ui::Rect{w.x, w.y, w.x + w.clientWidth + w.frameWidth, w.y + w.clientHeight + w.frameHeight};
    return true;
  }
  Handle GetAncestorParent(Handle h) override { return IsWindow(h) ? windows[h].parent : 0; }
  Handle SetParent(Handle child, Handle parent) override {
    calls.push_back({"SetParent", child, parent});
    if (whileSetParentWaits) {
      std::function<void()> sent = std::move(whileSetParentWaits);
      whileSetParentWaits = nullptr;
      sent();
    }
    if (!IsWindow(child) || windows[child].refusesParent) return 0;
    Handle old = windows[child].parent;
    windows[child].parent = parent;
    if (windows[child].parentedWithoutAnswer) return 0;
    return old != 0 ? old : kDesktop;
  }
  void MoveWindowAsync(Handle h, int x, int y, int w, int hgt) override {
    calls.push_back({"MoveWindowAsync", h, 0, x, y, w, hgt});
    if (!IsWindow(h)) return;
    FakeWindow& fw = windows[h];
    fw.x = x;
    fw.y = y;
    fw.clientWidth = w - fw.frameWidth;
    fw.clientHeight = hgt - fw.frameHeight;
  }
  Handle GetSystemMenu(Handle h, bool revert) override {
    calls.push_back({revert ? "RevertSystemMenu" : "GetSystemMenu", h});
    if (revert) {
      closeGreyed = false;
      return 0;
    }
    return kSystemMenu;
  }
  int EnableMenuItem(Handle menu, unsigned item, unsigned flags) override {
    calls.push_back({"EnableMenuItem", menu, 0, static_cast<int>(item), static_cast<int>(flags)});
    if (menu == kSystemMenu && item == winapi::kSC_CLOSE) closeGreyed = (flags & winapi::kMF_GRAYED) != 0;
    return 0;
  }
  void PostCloseCommand(Handle h) override {
    calls.push_back({"PostCloseCommand", h});
    if (closeDestroys) Destroy(h);
  }
  bool ReleaseToDesktop(Handle h) override {
    calls.push_back({"ReleaseToDesktop", h});
    if (!IsWindow(h) || releaseRefused.count(h)) return false;
    windows[h].parent = 0;
    return true;
  }
  bool GetCursorPos(ui::Point* p) override {
    calls.push_back({"GetCursorPos"});
    *p = cursor;
    return true;
  }
  bool SetForegroundWindow(Handle h) override {
    calls.push_back({"SetForegroundWindow", h});
    return true;
  }
  int MessageBoxA(Handle owner, const std::string& text, const std::string& caption, int flags) override {
    calls.push_back({"MessageBoxA", owner});
    boxes.push_back({text, caption, flags});
    return 1;
  }
  unsigned RegisterWindowMessageA(const std::string& name) override { return name == "TaskbarCreated" ? 0xC123 : 0xC200; }

  bool Shell_NotifyIconA(unsigned message, const winapi::TrayIconData& data) override {
    notify.push_back({message, data});
    if (message == winapi::kNIM_ADD) {
      if (failAdd || trayIconPresent) return false;
      trayIconPresent = true;
      return true;
    }
    if (message == winapi::kNIM_DELETE) {
      bool had = trayIconPresent;
      trayIconPresent = false;
      return had;
    }
    return trayIconPresent;
  }
  void ShellExecuteA(Handle owner, const std::string& op, const std::string& file, int show) override {
    shell.push_back({owner, op, file, show});
  }
  std::string GetModuleFileNameA() override { return modulePath; }
  std::string GetFileVersionString(const std::string& path) override {
    versionAskedFor = path;
    return fileVersion;
  }
  std::u16string AnsiToUtf16(const std::string& text) override { return std::u16string(text.begin(), text.end()); }
  std::string SysErrorMessage(long code) override { return "Error " + std::to_string(code); }

  long RegCreateKeyExA(Handle root, const std::string& subKey, unsigned access, Handle* key) override {
    registry.push_back("create " + std::to_string(root) + " " + subKey + " " + std::to_string(access));
    if (refuseOpen) return 5;
    *key = 0x3300;
    openKeys++;
    return 0;
  }
  long RegSetValueExA(Handle key, const std::string& name, unsigned type, const std::string& data) override {
    registry.push_back("set " + std::to_string(key) + " " + name + " " + std::to_string(type) + " " + data);
    if (refuseWrite) return 5;
    values[name] = data;
    return 0;
  }
  long RegCloseKey(Handle key) override {
    registry.push_back("close " + std::to_string(key));
    openKeys--;
    return 0;
  }

  bool IsIconic(Handle h) override { return IsWindow(h) && windows[h].iconic; }
  bool ShowWindowAsync(Handle h, int command) override {
    calls.push_back({"ShowWindowAsync", h, 0, command});
    if (!IsWindow(h)) return false;
    if (asyncApplies && command == winapi::kSW_RESTORE) windows[h].iconic = false;
    return true;
  }
  bool Answers(Handle h) override { return IsWindow(h) && hung.count(h) == 0; }
  bool HoldsInput(Handle h) override { return h != 0 && (h == foreground || h == focus); }
  std::vector<std::uint32_t> InputThreads() override {
    std::vector<std::uint32_t> threads;
    for (Handle holder : {foreground, focus})
      if (holder != 0 && holder != FakeForm::kHandle && IsWindow(holder)) threads.push_back(ThreadOf(holder));
    return threads;
  }
  // A window's thread: its own unless the script gives it one.
  std::uint32_t ThreadOf(Handle h) override {
    calls.push_back({"ThreadOf", h});
    if (!IsWindow(h)) return 0;
    return static_cast<std::uint32_t>(windows[h].thread != 0 ? windows[h].thread : h);
  }
  bool SeparateInput(Handle h) override {
    calls.push_back({"SeparateInput", h});
    return IsWindow(h) && !inputSeparationRefused;
  }
  void JoinInput(Handle h) override { calls.push_back({"JoinInput", h}); }
  std::uint64_t TickCount() override { return now; }
  void Wait(unsigned ms) override {
    now += ms;
    if (onWait) onWait();
  }
  void EndProcess(unsigned exitCode) override { calls.push_back({"EndProcess", 0, 0, static_cast<int>(exitCode)}); }

  int Count(const std::string& what) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; }));
  }

  static constexpr Handle kSystemMenu = 0x5E0;
  static constexpr Handle kDesktop = 0x10;
  std::map<Handle, FakeWindow> windows;
  Handle foreground = 0;
  Handle focus = 0;  // the focus of our GUI thread's input, when another window than the foreground has it
  ui::Point cursor{1262, 790};
  bool closeGreyed = false;
  bool closeDestroys = true;
  bool failAdd = false;
  bool trayIconPresent = false;
  bool refuseOpen = false;
  bool refuseWrite = false;
  bool asyncApplies = true;
  bool inputSeparationRefused = false;  // SeparateInput fails (the threads were not joined)  // the messenger's thread carries out ShowWindowAsync at once
  int openKeys = 0;
  std::string modulePath = "C:\\Program Files\\Vimra\\Vimra.exe";
  std::string fileVersion = "1.1.0.0";
  std::string versionAskedFor;
  std::vector<Call> calls;
  std::vector<NotifyCall> notify;
  std::vector<ShellCall> shell;
  std::vector<Box> boxes;
  std::vector<std::string> registry;
  std::map<std::string, std::string> values;
  std::set<Handle> hung;         // windows whose messenger does not answer
  std::set<Handle> releaseRefused;  // windows the system will not take out of our page
  std::uint64_t now = 1000;      // the clock, in milliseconds; moved by Wait and by the tests
  std::function<void()> onWait;  // runs after each Wait
  // Runs once, inside the next SetParent, as a message another thread sends us while the call
  // waits on the messenger.
  std::function<void()> whileSetParentWaits;

 private:
  int Read(Handle h, char* buf, int max, bool cls) {
    auto it = windows.find(h);
    if (it == windows.end() || max <= 0) return 0;
    const std::string& s = cls ? it->second.className : it->second.title;
    int n = std::min(static_cast<int>(s.size()), max - 1);
    std::memcpy(buf, s.data(), static_cast<std::size_t>(n));
    buf[n] = '\0';
    return n;
  }
  Handle nextHandle_ = 0x10010;
};

// The main form on fakes, created as the program creates it.
struct MainFixture {
  FakeApplication app;
  FakeSystem sys;
  FakeFactory factory;
  std::vector<std::string> versionChecks;
  std::unique_ptr<TfrmMain> form;

  void Create() {
    sys.windows[FakeForm::kHandle] = FakeWindow{"TfrmMain", "", 615, 396};
    form = std::make_unique<TfrmMain>(sys, factory, [this](const std::string& address) {
      versionChecks.push_back(address);
    });
  }
  FakeForm& Window() const { return static_cast<FakeForm&>(form->Form()); }
  FakeTimer& RunTimer() const { return static_cast<FakeTimer&>(*form->tmrRun); }
  FakeTimer& AdTimer() const { return static_cast<FakeTimer&>(*form->tmrAD); }
  FakePopupMenu& TrayMenu() const { return static_cast<FakePopupMenu&>(*form->dxbrpmnTrayPop); }
  FakeBrowser& Browser() const { return static_cast<FakeBrowser&>(*form->wbAD); }
  FakeImageList& SmallImages() const { return static_cast<FakeImageList&>(*form->cxmglstSmall); }
  ui::PageControl& Pages() const { return *form->cxpgcntrlMain; }
  FakePageControl& PageControl() const { return static_cast<FakePageControl&>(*form->cxpgcntrlMain); }
  void Tick() { form->tmrRun->Tick(); }
  // Brings a window to the foreground and lets one capture tick see it.
  void Foreground(Handle h) {
    sys.foreground = h;
    Tick();
  }
};

}  // namespace fakes
