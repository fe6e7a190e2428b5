// The test toolkit itself under Wine: the fake messenger does what the tests of the program rely
// on, and the driver reads windows, the system menu, the notification area and the screen
// correctly.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/FakeMessenger.h"

namespace {

using driver::CloseItem;
using driver::FakeMessenger;

std::string ImageName(HANDLE process) {
  char path[MAX_PATH] = "";
  DWORD size = sizeof path;
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) return "";
  const std::string full(path, size);
  return full.substr(full.find_last_of('\\') + 1);
}

bool ProcessGone(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return true;
  const bool ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

TEST(FakeMessengerTest, OpensFramelessAndFramedWindowsUnderTheMessengersName) {
  struct Case {
    const char* exe;
    const char* title;
    int width, height;
    bool framed;
  };
  const Case cases[] = {
      {"QQ.exe", "张三", 420, 360, false},
      {"QQ.exe", "QQ2009", 260, 520, true},
      {"TM.exe", "消息管理器", 500, 300, false},
      {"TM.exe", "张三的资料", 380, 420, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FakeMessenger messenger(c.exe);
    EXPECT_EQ(c.exe, ImageName(messenger.GetProcess().Handle()));
    HWND window = messenger.Open(c.title, c.width, c.height, c.framed);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, messenger.Window(0));
    EXPECT_EQ(nullptr, messenger.Window(1));
    EXPECT_TRUE(messenger.Exists(0));

    const driver::WindowInfo info = driver::Inspect(window);
    EXPECT_EQ("TXGuiFoundation", info.className);
    EXPECT_EQ(c.title, info.title);
    EXPECT_EQ(messenger.ProcessId(), info.processId);
    EXPECT_EQ(GetDesktopWindow(), info.parent);
    EXPECT_EQ(window, info.root);
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(c.width, info.client.cx);
    EXPECT_EQ(c.height, info.client.cy);
    EXPECT_EQ(c.framed, (info.style & WS_CAPTION) == WS_CAPTION);
    EXPECT_EQ(!c.framed, (info.style & WS_POPUP) != 0);
    EXPECT_EQ(c.framed, info.outer.cx > info.client.cx);
    EXPECT_EQ(CloseItem::Enabled, driver::CloseItemState(window));
  }
}

TEST(FakeMessengerTest, RaisesClosesAndGreysItsWindowsOnRequest) {
  FakeMessenger messenger;
  HWND first = messenger.Open("聊天一", 300, 200);
  HWND second = messenger.Open("聊天二", 300, 200, true);
  HWND third = messenger.Open("聊天三", 300, 200);
  ASSERT_TRUE(first && second && third);

  ASSERT_TRUE(messenger.BringToFront(0));
  EXPECT_TRUE(driver::WaitFor([&] { return GetForegroundWindow() == first; }, 2000));
  ASSERT_TRUE(messenger.BringToFront(1));
  EXPECT_TRUE(driver::WaitFor([&] { return GetForegroundWindow() == second; }, 2000));

  ASSERT_TRUE(messenger.GreyClose(1));
  EXPECT_EQ(CloseItem::Greyed, driver::CloseItemState(second));
  EXPECT_EQ(CloseItem::Enabled, driver::CloseItemState(first));

  EXPECT_TRUE(messenger.Close(0));  // on its own
  EXPECT_FALSE(messenger.Exists(0));
  EXPECT_FALSE(IsWindow(first));
  // Closed from outside the way a user's Close does it.
  EXPECT_TRUE(driver::Send(third, WM_SYSCOMMAND, SC_CLOSE, 0));
  EXPECT_FALSE(messenger.Exists(2));
  EXPECT_TRUE(messenger.Exists(1));
  EXPECT_EQ(second, messenger.Window(1));
}

TEST(FakeMessengerTest, HangsForAWhileThenAnswersAgain) {
  FakeMessenger messenger;
  HWND window = messenger.Open("会卡住的聊天", 300, 200);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(messenger.Hang(1500));
  EXPECT_FALSE(driver::Send(window, WM_NULL, 0, 0, nullptr, 300));
  EXPECT_EQ(CloseItem::NoAnswer, driver::CloseItemState(window, 300));
  EXPECT_TRUE(driver::WaitFor([&] { return driver::Send(window, WM_NULL, 0, 0, nullptr, 300); },
                              5000));
  EXPECT_TRUE(messenger.Exists(0));
}

// A window of the messenger put into a window of another process (here this test's) takes the
// keyboard focus from a real click, as the messenger's input box does.
TEST(FakeMessengerTest, ChatInsideAnotherProgramsWindowTakesTheFocusFromARealClick) {
  FakeMessenger messenger;
  HWND chat = messenger.Open("输入框", 300, 200);
  ASSERT_NE(nullptr, chat);
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 500,
                              400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, host);
  ASSERT_NE(nullptr, SetParent(chat, host));
  MoveWindow(chat, 20, 20, 300, 200, TRUE);
  SetForegroundWindow(host);
  ASSERT_TRUE(driver::WaitFor([&] { return GetForegroundWindow() == host; }, 2000));
  driver::Pump(200);
  ASSERT_EQ(host, driver::KeyboardFocus());

  ASSERT_TRUE(driver::RealClick(driver::MiddleOf(chat)));
  EXPECT_TRUE(driver::WaitFor([&] { return driver::KeyboardFocus() == chat; }, 2000))
      << "the keyboard focus is in " << driver::KeyboardFocus() << ", not in the chat " << chat;

  SetParent(chat, nullptr);  // back to the desktop before its host goes
  DestroyWindow(host);
  EXPECT_TRUE(messenger.Exists(0));
}

TEST(FakeMessengerTest, ExitsAbruptlyAndItsWindowsGoWithIt) {
  FakeMessenger messenger;
  HWND window = messenger.Open("突然退出", 300, 200);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(messenger.ExitAbruptly(3));
  EXPECT_EQ(3u, messenger.GetProcess().ExitCode());
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(window); }, 3000));
}

TEST(ProcessTest, EndsItsProcessWhenItGoes) {
  DWORD id = 0;
  {
    driver::Process messenger(driver::BuildPath("fixtures/QQ.exe"));
    id = messenger.Id();
    ASSERT_TRUE(driver::WaitForTopWindow("FakeQQControl", nullptr, id, 10000));
    EXPECT_TRUE(messenger.Running());
  }
  EXPECT_TRUE(ProcessGone(id));
  EXPECT_THROW(driver::Process(driver::BuildPath("fixtures/no such program.exe")),
               std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
TEST(CloseItemTest, ReadsWindowsOfThisProcessDirectly) {
  struct Case {
    DWORD style;
    bool grey;
    CloseItem expected;
  };
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, false, CloseItem::Enabled},
      {WS_OVERLAPPEDWINDOW, true, CloseItem::Greyed},
      {WS_POPUP, false, CloseItem::NoMenu},
  };
  for (const Case& c : cases) {
    HWND window = CreateWindowExA(0, "STATIC", "own", c.style, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    if (c.grey) EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_STREQ(driver::ToString(c.expected), driver::ToString(driver::CloseItemState(window)));
    DestroyWindow(window);
  }
}

// ---------------------------------------------------------------------------------------------
TEST(TrayIconsTest, SeesAnIconWithItsTipUntilItIsDeleted) {
  HWND owner = CreateWindowExA(0, "STATIC", "tray owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  NOTIFYICONDATAA icon = {};
  icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
  icon.hWnd = owner;
  icon.uID = 5;
  icon.uFlags = NIF_ICON | NIF_TIP;
  icon.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  std::strcpy(icon.szTip, "砚澜Vimra 托盘测试");
  auto shown = [] {
    for (const driver::TrayIcon& i : driver::TrayIcons())
      if (i.tip == "砚澜Vimra 托盘测试") return true;
    return false;
  };
  ASSERT_FALSE(shown());
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon));
  EXPECT_TRUE(driver::WaitFor(shown, 3000));
  const std::vector<driver::TrayIcon> icons = driver::TrayIcons();
  ASSERT_FALSE(icons.empty());
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_GT(icons.front().rect.left, desktop.right / 2);  // bottom right of the desktop
  EXPECT_GT(icons.front().rect.top, desktop.bottom - 40);
  driver::Screenshot("driver_tray");

  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon));
  EXPECT_TRUE(driver::WaitFor([&] { return !shown(); }, 3000));
  DestroyWindow(owner);
}

// ---------------------------------------------------------------------------------------------
TEST(ScreenshotTest, CapturesTheDesktopAndWhatAWindowPaints) {
  FakeMessenger messenger;
  HWND window = messenger.Open("截图", 200, 120);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(messenger.BringToFront(0));
  Sleep(200);  // painted

  const driver::Image desktop = driver::CaptureScreen();
  RECT area;
  GetWindowRect(GetDesktopWindow(), &area);
  EXPECT_EQ(area.right - area.left, desktop.width);
  EXPECT_EQ(area.bottom - area.top, desktop.height);
  // fakeqq paints its first window 0x4a90d9 with the title in the middle.
  GetWindowRect(window, &area);
  EXPECT_EQ(0xFF4A90D9u, desktop.At(area.left + 5, area.top + 5));
  EXPECT_EQ(0xFF4A90D9u, desktop.At(area.right - 5, area.bottom - 5));

  const std::string whole = driver::Screenshot("driver_desktop");
  const std::string part = driver::Screenshot("driver_window", window);
  EXPECT_NE("", whole);
  EXPECT_NE("", part);
  EXPECT_TRUE(GetFileAttributesA(part.c_str()) != INVALID_FILE_ATTRIBUTES);
}

}  // namespace
