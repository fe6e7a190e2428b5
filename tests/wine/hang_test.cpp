// A messenger that stops answering freezes none of the user's actions: the real Vimra.exe under
// Wine with two fake messengers, QQ.exe (whose chat hangs) and TM.exe (whose chat keeps
// answering), one chat of each in the program's tabs. What the user does arrives as posted
// messages and real mouse clicks; a posted click on 暂停 shows whether the program still handles
// them while the messenger hangs, a real one whether the user's input still reaches it. A chat
// takes the keyboard focus as a messenger's input box does, from a real click into it.
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/FakeMessenger.h"
#include "tests/driver/VimraProgram.h"

namespace {

using driver::FakeMessenger;
using driver::HasTrayTip;

constexpr UINT kTrayNotify = WM_USER + 100;
constexpr WPARAM kTrayIconId = 100;
constexpr int kTick = 100;
constexpr int kHangMs = 7000;
constexpr int kAfterHangMs = 2000;  // once the messenger answers again, everything is in place by then
constexpr int kPromptMs = 1000;     // what the user does takes effect within this

const char* const kTipRunning = "砚澜Vimra 【运行】";
const char* const kTipPaused = "砚澜Vimra 【暂停】";
const char* const kHungTitle = "张三";   // QQ's chat, which hangs
const char* const kOtherTitle = "李四";  // TM's chat, which keeps answering
const SIZE kHungSize = {540, 420};
const SIZE kOtherSize = {560, 430};

std::string TextOf(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string Describe(HWND window) {
  if (!window) return "none";
  const driver::WindowInfo info = driver::Inspect(window);
  if (!info.exists) return "a window that is gone";
  return info.className + " \"" + info.title + "\"";
}

// Whether a window is out of the user's sight: hidden, minimised, wholly off every screen or fully
// transparent.
bool OutOfSight(HWND window) {
  if (!IsWindowVisible(window) || IsIconic(window)) return true;
  RECT r;
  GetWindowRect(window, &r);
  if (!MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return true;
  BYTE alpha = 255;
  DWORD flags = 0;
  return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
         GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha == 0;
}

HWND OpenMenu(DWORD processId) {
  for (HWND menu : driver::TopWindows("#32768", nullptr, processId))
    if (IsWindowVisible(menu)) return menu;
  return nullptr;
}

struct ComApartment {
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

// Where tab `index` (0 = first) shows on the screen, as the page control tells an assistive tool.
RECT TabOnScreen(HWND pages, long index) {
  RECT r = {};
  IAccessible* tabs = nullptr;
  if (FAILED(AccessibleObjectFromWindow(pages, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&tabs))))
    return r;
  VARIANT child;
  child.vt = VT_I4;
  child.lVal = index + 1;
  long x = 0, y = 0, w = 0, h = 0;
  if (SUCCEEDED(tabs->accLocation(&x, &y, &w, &h, child))) r = RECT{x, y, x + w, y + h};
  tabs->Release();
  return r;
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------------------------------------
// Two messengers with a chat each in the program's tabs; QQ's will hang.
class HungChat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, vimra.Main());
    ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, 5000));
    // What the user clicks while the messenger hangs is read now: reading it then would wait on
    // the program's answer.
    for (const driver::BarTool& tool : driver::BarTools(vimra.Id())) {
      if (tool.text == "暂停") pauseItem = tool;
      if (tool.text == "开始") startItem = tool;
    }
    ASSERT_TRUE(pauseItem.window && startItem.window) << "暂停 or 开始 not found";
    pages = FindWindowExA(vimra.Main(), nullptr, "VimraPageControl", nullptr);
    ASSERT_NE(nullptr, pages);
    TakeIn(qq, kHungTitle, kHungSize);
    TakeIn(tm, kOtherTitle, kOtherSize);
    ASSERT_TRUE(PageOf(hung) && PageOf(other));
    for (HWND chat : {hung, other}) {
      tabs.push_back(TabOnScreen(pages, static_cast<long>(tabs.size())));
      ASSERT_FALSE(IsRectEmpty(&tabs.back())) << "the place of the tab of " << TextOf(chat);
    }
  }

  // The messenger opens a chat (`hung` for QQ, `other` for TM) and brings it to the front; it is
  // captured and fitted.
  void TakeIn(FakeMessenger& messenger, const char* title, SIZE size) {
    HWND chat = messenger.Open(title, size.cx, size.cy);
    (&messenger == &qq ? hung : other) = chat;
    if (!chat) return;
    // Wine may still be handing the activation over when the messenger raises its chat; the
    // messenger raises it again then, as a user would click it.
    for (int attempt = 0; attempt < 3 && !PageOf(chat); ++attempt) {
      messenger.BringToFront(0);
      driver::WaitFor([&] { return PageOf(chat) != nullptr; }, 1000);
    }
    EXPECT_TRUE(driver::WaitFor([&] { return Fitted(chat); }, 3000)) << title << " not taken in; " << State();
  }

  // The page that holds a chat, or null.
  HWND PageOf(HWND chat) const {
    HWND parent = GetAncestor(chat, GA_PARENT);
    char name[64] = "";
    GetClassNameA(parent, name, sizeof name);
    return std::string(name) == "VimraPage" ? parent : nullptr;
  }
  HWND ActivePage() const {
    for (HWND page = FindWindowExA(pages, nullptr, "VimraPage", nullptr); page;
         page = FindWindowExA(pages, page, "VimraPage", nullptr))
      if (GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE) return page;
    return nullptr;
  }
  // The chat's tab is the active one and the window has its size.
  bool Fitted(HWND chat) const {
    const HWND page = PageOf(chat);
    const driver::WindowInfo main = driver::Inspect(vimra.Main()), info = driver::Inspect(chat);
    return page && ActivePage() == page && main.outer.cx == info.outer.cx + 10 &&
           main.outer.cy == info.outer.cy + 155;
  }
  // A tab chosen before the hang: a real click on it, as the user's.
  void ShowTab(HWND chat) {
    ASSERT_TRUE(driver::RealClick(Middle(tabs[chat == hung ? 0 : 1])));
    ASSERT_TRUE(driver::WaitFor([&] { return Fitted(chat); }, 3000)) << TextOf(chat) << " not shown; " << State();
  }
  // The user clicks into a chat to type: it takes the keyboard focus.
  void ClickInto(HWND chat) {
    ASSERT_TRUE(driver::RealClick(driver::MiddleOf(chat)));
    ASSERT_TRUE(driver::WaitFor([&] { return driver::KeyboardFocus() == chat; }, 2000))
        << "the click did not give " << TextOf(chat) << " the focus; " << State();
  }
  void Hang(int ms) {
    ASSERT_TRUE(qq.Hang(ms));
    hangEnd = GetTickCount() + static_cast<DWORD>(ms);
    driver::Pump(3 * kTick);  // the ticks now meet the hung chat
  }
  int UntilHangEnds() const { return static_cast<int>(hangEnd - GetTickCount()); }

  // The tray menu as a right click on the icon opens it; null when it does not open within
  // kPromptMs.
  HWND OpenTrayMenu() {
    driver::Post(vimra.Main(), kTrayNotify, kTrayIconId, WM_RBUTTONUP);
    HWND menu = nullptr;
    driver::WaitFor([&] { return (menu = OpenMenu(vimra.Id())) != nullptr; }, kPromptMs);
    return menu;
  }
  // Chooses entry n of the open tray menu (0 显示, 1 退出; both of one height) with a real click.
  // The mouse, not the keyboard: while a chat of the hung messenger holds the focus, the keys go to
  // that messenger's thread, and a menu opened without taking the focus from it never sees them.
  void ChooseInTrayMenu(HWND menu, int n) {
    RECT r;
    GetWindowRect(menu, &r);
    ASSERT_TRUE(driver::RealClick(POINT{(r.left + r.right) / 2, r.top + (r.bottom - r.top) * (2 * n + 1) / 4}));
  }
  // Closes the open tray menu the same way: a real click beside it, on the empty end of the tab
  // strip.
  void CloseTrayMenu() {
    RECT r;
    GetWindowRect(pages, &r);
    ASSERT_TRUE(driver::RealClick(POINT{r.right - 10, r.bottom - 8}));
  }

  // A posted click on 暂停 and then on 开始 each take effect within kPromptMs.
  void ExpectPauseAndStartTakeEffect() {
    driver::PostClick(pauseItem.window, Middle(pauseItem.rect));
    EXPECT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipPaused); }, kPromptMs))
        << "a click on 暂停 waited for the hung messenger; " << State();
    driver::PostClick(startItem.window, Middle(startItem.rect));
    EXPECT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, kPromptMs))
        << "a click on 开始 waited for the hung messenger; " << State();
  }

  // Where each chat is, which window is in front and where the keyboard goes, for a failure.
  std::string State() const {
    auto where = [&](HWND chat) -> std::string {
      if (!IsWindow(chat)) return "gone";
      if (HWND page = PageOf(chat))
        return std::string("in its page") + (page == ActivePage() ? " (the active tab)" : " (a hidden tab)") +
               (IsWindowVisible(chat) ? ", visible" : ", not visible");
      if (GetAncestor(chat, GA_PARENT) == GetDesktopWindow())
        return IsWindowVisible(chat) ? "on the desktop, visible" : "on the desktop, hidden";
      return "in " + Describe(GetAncestor(chat, GA_PARENT));
    };
    const HWND main = vimra.Main();
    const driver::WindowInfo info = driver::Inspect(main);
    std::string window = !info.exists             ? "gone"
                         : !IsWindowVisible(main) ? "hidden"
                         : IsIconic(main)         ? "minimised"
                                                  : "visible " + std::to_string(info.outer.cx) + "x" +
                                                        std::to_string(info.outer.cy);
    const HWND active = ActivePage();
    return "window " + window + "; active tab " + (active ? "\"" + TextOf(active) + "\"" : std::string("none")) +
           "; " + kHungTitle + " " + where(hung) + "; " + kOtherTitle + " " + where(other) + "; in front " +
           Describe(GetForegroundWindow()) + "; keyboard focus " + Describe(driver::KeyboardFocus()) +
           "; tray menu " + (OpenMenu(vimra.Id()) ? "open" : "closed") + "; tray tip " +
           (HasTrayTip(kTipRunning) ? "running" : HasTrayTip(kTipPaused) ? "paused" : "gone") + "; " + When();
  }
  std::string When() const {
    if (!hangEnd) return "before the hang";
    const int left = UntilHangEnds();
    return left > 0 ? "the hang ends in " + std::to_string(left) + " ms"
                    : std::to_string(-left) + " ms after the hang's end";
  }

  ComApartment com;
  FakeMessenger qq{"QQ.exe"};
  FakeMessenger tm{"TM.exe"};
  driver::VimraProgram vimra;
  driver::BarTool pauseItem, startItem;
  HWND hung = nullptr, other = nullptr, pages = nullptr;
  std::vector<RECT> tabs;  // on the screen: the hung chat's, then the other's
  DWORD hangEnd = 0;
};

// ---------------------------------------------------------------------------------------------
// What the user does while QQ's chat hangs, with or without having clicked into that chat first.
enum class Action {
  kNothing,
  kTrayMenu,            // a right click on the tray icon: the menu opens; a click beside it closes it
  kShowAfterCloseBox,   // the close box, then the tray icon's 显示
  kMinimiseAndRestore,  // the minimise button, then the task-bar button
  kClickHungTab,        // a click on the hung chat's tab while the other chat is on show
  kRealClickOtherTab,   // a real mouse click on the other chat's tab while the hung one is on show
};

struct HangCase {
  const char* name;
  Action action;
  bool clickedIntoChat;  // the user clicked into the chat that hangs before it hung
  bool otherOnShow;      // the other chat's tab is active when the hang begins
  bool otherAfter;       // ... and after the hang (else the hung chat's)
};
// In every case the window ends shown and not minimised.

void PrintTo(const HangCase& c, std::ostream* os) { *os << c.name; }

class HungChatAction : public HungChat, public ::testing::WithParamInterface<HangCase> {
 protected:
  void Act(Action action) {
    const HWND main = vimra.Main();
    switch (action) {
      case Action::kNothing:
        break;
      case Action::kTrayMenu: {
        HWND menu = OpenTrayMenu();
        EXPECT_NE(nullptr, menu) << "the tray menu did not open; " << State();
        if (!menu) break;
        driver::Pump(200);  // the menu tracks the mouse
        driver::Screenshot(std::string("tray_menu_during_a_hang") + (GetParam().clickedIntoChat ? "_focus_in_the_chat" : ""));
        CloseTrayMenu();
        EXPECT_TRUE(driver::WaitFor([&] { return OpenMenu(vimra.Id()) == nullptr; }, kPromptMs))
            << "a click beside the tray menu did not close it; " << State();
        break;
      }
      case Action::kShowAfterCloseBox:
        driver::Post(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        driver::WaitFor([&] { return !IsWindowVisible(main); }, kPromptMs);
        driver::Post(main, kTrayNotify, kTrayIconId, WM_LBUTTONDOWN);
        break;
      case Action::kMinimiseAndRestore:
        driver::Post(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        driver::WaitFor([&] { return IsIconic(main) != FALSE; }, kPromptMs);
        driver::Post(main, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
      case Action::kClickHungTab: {
        POINT at = Middle(tabs[0]);
        ScreenToClient(pages, &at);
        driver::PostClick(pages, at);
        break;
      }
      case Action::kRealClickOtherTab:
        EXPECT_TRUE(driver::RealClick(Middle(tabs[1])));
        break;
    }
  }
};

TEST_P(HungChatAction, TakesEffectAndLeavesEveryChatWhereItPutIt) {
  const HangCase& c = GetParam();
  ShowTab(hung);
  if (c.clickedIntoChat) ClickInto(hung);
  if (c.otherOnShow) ShowTab(other);
  driver::Pump(3 * kTick);
  Hang(kHangMs);

  Act(c.action);
  ExpectPauseAndStartTakeEffect();
  ASSERT_GT(UntilHangEnds(), 0) << "the hang ended before the checks: they proved nothing";
  printf("during the hang: %s\n", State().c_str());  // what has taken effect so far, for the record

  // Once the messenger answers again, what the user asked for has happened.
  const HWND shown = c.otherAfter ? other : hung;
  const HWND main = vimra.Main();
  auto inPlace = [&] {
    return PageOf(hung) && PageOf(other) && Fitted(shown) && IsWindowVisible(shown) && !IsIconic(main) &&
           HasTrayTip(kTipRunning);
  };
  driver::Pump(UntilHangEnds());
  if (OpenMenu(vimra.Id())) CloseTrayMenu();  // one that opened only now (reported above)
  driver::WaitFor(inPlace, kAfterHangMs);
  driver::Pump(3 * kTick);  // and it stays so
  EXPECT_TRUE(inPlace()) << "expected both chats in their pages, " << TextOf(shown)
                         << "'s tab active and fitted, the window shown and the program running; " << State();
}

// Before a click on the hung chat's tab the user shows the other chat with a real click on its tab,
// which takes the focus from a chat clicked into before.
INSTANTIATE_TEST_SUITE_P(
    Table, HungChatAction,
    ::testing::Values(
        //       name                           action                        clicked into  other on show  other after
        HangCase{"Nothing",                     Action::kNothing,             false,        false,         false},
        HangCase{"NothingWithFocus",            Action::kNothing,             true,         false,         false},
        HangCase{"TrayMenu",                    Action::kTrayMenu,            false,        false,         false},
        HangCase{"TrayMenuWithFocus",           Action::kTrayMenu,            true,         false,         false},
        HangCase{"ShowAfterCloseBox",           Action::kShowAfterCloseBox,   false,        false,         false},
        HangCase{"ShowAfterCloseBoxWithFocus",  Action::kShowAfterCloseBox,   true,         false,         false},
        HangCase{"MinimiseAndRestore",          Action::kMinimiseAndRestore,  false,        false,         false},
        HangCase{"MinimiseAndRestoreWithFocus", Action::kMinimiseAndRestore,  true,         false,         false},
        HangCase{"ClickHungTab",                Action::kClickHungTab,        false,        true,          false},
        HangCase{"ClickHungTabWithFocus",       Action::kClickHungTab,        true,         true,          false},
        HangCase{"RealClickOtherTab",           Action::kRealClickOtherTab,   false,        false,         true},
        HangCase{"RealClickOtherTabWithFocus",  Action::kRealClickOtherTab,   true,         false,         true}),
    [](const ::testing::TestParamInfo<HangCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Real clicks on the program's window take effect while the chat that holds the focus hangs. Wine,
// as Windows, joins the input of our GUI thread and of the messenger's thread once the chat is in
// our page; while the messenger, holding the focus, does not read its input, the user's clicks on
// our window wait behind it unless the program takes its input apart from that messenger's.
TEST_F(HungChat, RealClicksOnTheWindowTakeEffectWithTheFocusInTheHungChat) {
  ShowTab(hung);
  ClickInto(hung);
  driver::Pump(3 * kTick);
  Hang(kHangMs);

  auto click = [](const driver::BarTool& item) {
    POINT at = Middle(item.rect);
    ClientToScreen(item.window, &at);
    return driver::RealClick(at);
  };
  ASSERT_TRUE(click(pauseItem));
  EXPECT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipPaused); }, kPromptMs))
      << "a real click on 暂停 waited for the hung messenger; " << State();
  ASSERT_TRUE(click(startItem));
  EXPECT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, kPromptMs))
      << "a real click on 开始 waited for the hung messenger; " << State();
  ASSERT_GT(UntilHangEnds(), 0) << "the hang ended before the checks: they proved nothing";

  driver::Pump(UntilHangEnds());
  EXPECT_TRUE(driver::WaitFor([&] { return Fitted(hung) && PageOf(other) && HasTrayTip(kTipRunning); }, kAfterHangMs))
      << State();
}

// ---------------------------------------------------------------------------------------------
// 退出 while the chat that holds the focus hangs: the tray menu opens, and 退出 takes the icon
// and the window away at once, gives the answering messenger's chat back at once and the hung
// one as soon as its messenger answers; then the program ends.
TEST_F(HungChat, ExitWithTheFocusInTheHungChat) {
  ShowTab(hung);
  ClickInto(hung);
  driver::Pump(3 * kTick);
  Hang(8000);

  HWND menu = OpenTrayMenu();
  ASSERT_NE(nullptr, menu) << "the tray menu did not open; " << State();
  driver::Pump(200);  // the menu tracks the mouse
  ChooseInTrayMenu(menu, 1);  // 退出
  const DWORD chosen = GetTickCount();
  auto promptly = [&] { return std::max(0, static_cast<int>(chosen + kPromptMs - GetTickCount())); };
  EXPECT_TRUE(driver::WaitFor([] { return !HasTrayTip(kTipRunning) && !HasTrayTip(kTipPaused); }, promptly()))
      << "the tray icon stayed; " << State();
  EXPECT_TRUE(driver::WaitFor([&] { return OutOfSight(vimra.Main()); }, promptly()))
      << "the window stayed in sight; " << State();
  // What the user sees at once: the window is gone from the screen (hidden, or fully transparent
  // until it can be hidden).
  driver::Screenshot("exit_with_the_focus_in_a_hung_chat");
  auto onDesktop = [](HWND chat) {
    return GetAncestor(chat, GA_PARENT) == GetDesktopWindow() && IsWindowVisible(chat);
  };
  EXPECT_TRUE(driver::WaitFor([&] { return onDesktop(other); }, promptly()))
      << "the answering messenger's chat was not given back; " << State();
  ASSERT_GT(UntilHangEnds(), 0) << "the hang ended before the checks: they proved nothing";

  EXPECT_TRUE(driver::WaitFor([&] { return onDesktop(hung); }, UntilHangEnds() + kAfterHangMs))
      << "the hung messenger's chat was not given back after the hang; " << State();
  EXPECT_TRUE(vimra.GetProcess().Wait(UntilHangEnds() + kAfterHangMs + 1000)) << "the program did not end; " << State();
  EXPECT_TRUE(qq.Exists(0));
  EXPECT_TRUE(tm.Exists(0));
}

}  // namespace
