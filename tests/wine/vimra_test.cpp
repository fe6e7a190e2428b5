// The real Vimra.exe under Wine with the fake messenger: start-up and run state, chat capture,
// tray menu, window visibility and the way out.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "resources/Pictures.h"
#include "tests/driver/Driver.h"
#include "tests/driver/FakeMessenger.h"
#include "tests/driver/VimraProgram.h"

namespace {

using driver::CloseItem;
using driver::FakeMessenger;

constexpr UINT kTrayNotify = WM_USER + 100;
constexpr int kTick = 100;

const char* const kCaption = "砚澜Vimra  V1.1.0.0";
const char* const kTipRunning = "砚澜Vimra 【运行】";
const char* const kTipPaused = "砚澜Vimra 【暂停】";
const char* const kStatusRunning = "运行，可以点击“暂停”来关闭工作。";
const char* const kStatusPaused = "暂停，可以点击“开始”来让程序工作。";

using driver::HasTrayTip;
using driver::Key;

bool FindTool(DWORD processId, const std::string& text) {
  for (const driver::BarTool& t : driver::BarTools(processId))
    if (t.text == text) return true;
  return false;
}

driver::TrayIcon TrayIconWithTip(const std::string& tip) {
  for (const driver::TrayIcon& icon : driver::TrayIcons())
    if (icon.tip == tip) return icon;
  return {};
}

// How red and how blue the picture of a tray icon is: counts of clearly red and clearly blue pixels.
std::pair<int, int> RedBlue(const RECT& area) {
  driver::Image image = driver::CaptureScreen(area);
  int red = 0, blue = 0;
  for (std::uint32_t p : image.pixels) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r > 150 && r > g + 60 && r > b + 60) ++red;
    if (b > 150 && b > r + 60 && b > g + 20) ++blue;
  }
  return {red, blue};
}

// A left double-click at a client point, as the messages of a real one arrive.
void DoubleClick(HWND window, POINT client) {
  LPARAM at = MAKELPARAM(client.x, client.y);
  driver::PostClick(window, client);
  driver::Post(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  driver::Post(window, WM_LBUTTONUP, 0, at);
}

SIZE OuterSize(HWND window) { return driver::Inspect(window).outer; }
bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

HWND ChildOfClass(HWND parent, const char* className) { return FindWindowExA(parent, nullptr, className, nullptr); }

std::vector<HWND> Children(HWND parent, const char* className) {
  std::vector<HWND> out;
  for (HWND h = FindWindowExA(parent, nullptr, className, nullptr); h; h = FindWindowExA(parent, h, className, nullptr))
    out.push_back(h);
  return out;
}

std::string TextOf(HWND h) {
  char buffer[256] = "";
  GetWindowTextA(h, buffer, sizeof buffer);
  return buffer;
}

// The window in front, for a failure message.
std::string Foreground() {
  HWND fg = GetForegroundWindow();
  if (!fg) return "no foreground window";
  driver::WindowInfo info = driver::Inspect(fg);
  return "foreground window of class " + info.className + " \"" + info.title + "\" (process " +
         std::to_string(info.processId) + (info.exists ? ")" : ", gone)");
}

// The running program, with what the capture tests read of its window.
class Vimra : public driver::VimraProgram {
 public:
  HWND Pages() const { return ChildOfClass(Main(), "VimraPageControl"); }
  std::vector<HWND> PageWindows() const { return Children(Pages(), "VimraPage"); }
  HWND UsagePanel() const { return ChildOfClass(Main(), "VimraGroupBox"); }
  bool Visible() const { return IsWindowVisible(Main()) != FALSE; }
  // The page the window has been put in, or null.
  HWND PageOf(HWND chat) const {
    HWND parent = GetAncestor(chat, GA_PARENT);
    char cls[64] = "";
    GetClassNameA(parent, cls, sizeof cls);
    return std::string(cls) == "VimraPage" ? parent : nullptr;
  }
  bool WaitCaptured(HWND chat, int ms = 3000) const {
    return driver::WaitFor([&] { return PageOf(chat) != nullptr; }, ms);
  }
  // Captured, and the capture's tick is over: the window has taken the chat's size. (The chat's
  // parent changes while the call that changes it still runs.)
  bool WaitFitted(HWND chat, SIZE client, int ms = 3000) const {
    return WaitCaptured(chat, ms) &&
           driver::WaitFor([&] { return OuterSize(Main()) == SIZE{client.cx + 10, client.cy + 155}; }, ms);
  }
};

// ---------------------------------------------------------------------------------------------
TEST(Executable, MainIconLoadsAtEverySizeAsPainted) {
  HMODULE exe = LoadLibraryExA(driver::BuildPath("app/Vimra.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, exe);
  for (int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    HICON icon = static_cast<HICON>(LoadImageA(exe, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
    ASSERT_NE(nullptr, icon);
    ICONINFO ii = {};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(size, GetDIBits(dc, ii.hbmColor, 0, size, pixels.data(), &bi, DIB_RGB_COLORS));
    ReleaseDC(nullptr, dc);
    // The opaque pixels are the painted ones, colour for colour.
    resources::Picture painted = resources::PaintAppIcon(size);
    int opaque = 0, differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if ((painted.pixels[i] >> 24) != 0xFF) continue;
      ++opaque;
      if ((pixels[i] & 0xFFFFFF) != (painted.pixels[i] & 0xFFFFFF)) ++differing;
    }
    EXPECT_GT(opaque, size * size / 4);
    EXPECT_EQ(0, differing);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

TEST(Startup, WindowCaptionTrayAndRunState) {
  Vimra vimra;
  HWND main = vimra.Main();
  ASSERT_NE(nullptr, main);
  driver::WindowInfo info = driver::Inspect(main);
  EXPECT_EQ(kCaption, info.title);
  HWND app = driver::TopWindow("VimraApplication", nullptr, vimra.Id());
  ASSERT_NE(nullptr, app);
  EXPECT_EQ(kCaption, TextOf(app));  // the application title

  EXPECT_EQ(625, info.outer.cx);
  EXPECT_EQ(425, info.outer.cy);
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 625) / 2, info.rect.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 425) / 2, info.rect.top);
  EXPECT_FALSE(info.style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(info.style & WS_MINIMIZEBOX);
  EXPECT_TRUE(info.style & WS_SYSMENU);
  EXPECT_TRUE(info.style & WS_THICKFRAME);

  ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, 5000));
  EXPECT_TRUE(FindTool(vimra.Id(), kStatusRunning));
  driver::WaitFor([&] { return vimra.UsagePanel() && IsWindowVisible(vimra.UsagePanel()); }, 3000);
  EXPECT_TRUE(IsWindowVisible(vimra.UsagePanel()));
  driver::Screenshot("main_window_started");
  auto running = RedBlue(TrayIconWithTip(kTipRunning).rect);
  EXPECT_GT(running.first, running.second);  // the red picture

  ASSERT_TRUE(vimra.ClickItem("暂停"));
  ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipPaused); }, 3000));
  EXPECT_FALSE(HasTrayTip(kTipRunning));
  EXPECT_TRUE(FindTool(vimra.Id(), kStatusPaused));
  driver::Pump(300);
  auto paused = RedBlue(TrayIconWithTip(kTipPaused).rect);
  EXPECT_GT(paused.second, paused.first);  // the blue picture
  driver::Screenshot("main_window_paused", main);

  ASSERT_TRUE(vimra.ClickItem("开始"));
  ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, 3000));
  EXPECT_TRUE(FindTool(vimra.Id(), kStatusRunning));

  // The drop-down of "关于": its arrow opens the menu, Esc closes it.
  ASSERT_TRUE(vimra.ClickItem("关于", true));
  HWND menu = driver::WaitForTopWindow("#32768", nullptr, vimra.Id(), 3000);
  EXPECT_NE(nullptr, menu);
  driver::Pump(300);
  driver::Screenshot("about_menu_open");
  Key(VK_ESCAPE);
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(menu); }, 3000));

  ASSERT_TRUE(vimra.Exit());
  EXPECT_TRUE(driver::WaitFor([] { return !HasTrayTip(kTipRunning) && !HasTrayTip(kTipPaused); }, 3000));
}

// ---------------------------------------------------------------------------------------------
class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, vimra.Main());
    ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, 5000));
  }
  // Opens a window of the messenger and brings it to the front; a chat is then captured before the
  // next one comes (the capture sees only the window in front, ten times a second).
  HWND OpenChat(const std::string& title, int w = 600, int h = 500, bool framed = false, bool wait = true) {
    return OpenChatOf(qq, opened, title, w, h, framed, wait);
  }
  // The same with another messenger, whose windows `count` counts.
  HWND OpenChatOf(FakeMessenger& messenger, int& count, const std::string& title, int w = 600, int h = 500,
                  bool framed = false, bool wait = true) {
    HWND chat = messenger.Open(title, w, h, framed);
    int n = count++;
    messenger.BringToFront(n);
    if (wait) {
      // Wine may still be handing the activation of our window over from X when the messenger
      // raises its chat; the messenger then raises it once more, as a user would click it.
      for (int attempt = 0; attempt < 3 && !vimra.WaitCaptured(chat, 1000); ++attempt) messenger.BringToFront(n);
      if (!vimra.PageOf(chat)) {
        HWND fg = GetForegroundWindow();
        char cls[64] = "";
        GetClassNameA(fg, cls, sizeof cls);
        printf("not captured; the foreground window is of class %s\n", cls);
      }
    }
    return chat;
  }
  FakeMessenger qq{"QQ.exe"};
  Vimra vimra;
  int opened = 0;
};

TEST_F(Capture, ChatsBecomeTabsAndTheWindowFitsTheActiveOne) {
  // Sizes that keep the whole window on the 1280 x 800 desktop for the screenshot.
  HWND a = OpenChat("张三", 540, 420);
  ASSERT_TRUE(vimra.WaitCaptured(a)) << "the chat was not put into a page";
  HWND pageA = vimra.PageOf(a);
  EXPECT_EQ(vimra.Main(), GetAncestor(a, GA_ROOT));
  EXPECT_EQ(nullptr, GetParent(a));  // a popup keeps no parent of its own
  EXPECT_EQ("张三", TextOf(pageA));  // the tab's caption
  EXPECT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{550, 575}; }, 2000));
  EXPECT_EQ(CloseItem::Greyed, driver::CloseItemState(vimra.Main()));
  EXPECT_FALSE(IsWindowVisible(vimra.UsagePanel()));

  HWND b = OpenChat("李四", 580, 430);
  ASSERT_TRUE(vimra.WaitCaptured(b));
  HWND pageB = vimra.PageOf(b);
  EXPECT_NE(pageA, pageB);
  EXPECT_EQ(2u, vimra.PageWindows().size());
  EXPECT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{590, 585}; }, 2000));
  EXPECT_TRUE(IsWindowVisible(pageB));
  EXPECT_FALSE(IsWindowVisible(pageA));
  driver::Pump(300);
  // Wine never draws a chat of another process inside a page of ours (a bare host doing the same
  // cross-process SetParent shows the same): where the chat is, the picture shows leftover pixels
  // of our own window. It shows the window's size and tabs; the chats' placement is what the
  // checks above prove, through the window system.
  const std::string shot = driver::Screenshot("two_chats_captured_placed_not_drawn_by_wine");
  printf("%s: the window with two captured chats; Wine never draws a captured chat inside its page, "
         "so leftover pixels show where the chats are placed\n",
         shot.c_str());

  qq.BringToFront(0);  // the first chat again: its tab becomes active
  EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(pageA) && !IsWindowVisible(pageB); }, 2000));
  EXPECT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{550, 575}; }, 2000));
  EXPECT_EQ(2u, vimra.PageWindows().size());
  EXPECT_EQ(pageA, vimra.PageOf(a));
}

// Titles as the window system reads them back into 36 bytes: the tab's caption is exactly that.
TEST_F(Capture, TitlesBecomeTabCaptionsAsRead) {
  const std::string k35 = "张三李四王五赵六钱七孙八周九吴十郑A";          // 35 bytes
  const std::string kLong = "张三李四王五赵六钱七孙八周九吴十郑A的资料";  // a profile mark after byte 35
  const std::string kSplit = "A张三李四王五赵六钱七孙八周九吴十郑冯";    // byte 36 inside a character
  struct Case {
    std::string title;
    int width, height;
  };
  const Case cases[] = {{k35, 540, 420}, {kLong, 540, 420}, {kSplit, 540, 420}, {"", 540, 420},
                        {"王五", 520, 1}, {"王五", 1, 400}};
  std::vector<HWND> pages, chats;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    HWND chat = OpenChat(c.title, c.width, c.height);
    chats.push_back(chat);
    ASSERT_TRUE(vimra.WaitCaptured(chat));
    char read[37] = "";
    GetWindowTextA(chat, read, 36);
    EXPECT_EQ(std::string(read), TextOf(vimra.PageOf(chat)));
    EXPECT_LE(TextOf(vimra.PageOf(chat)).size(), 35u);
    pages.push_back(vimra.PageOf(chat));
  }
  EXPECT_EQ(k35, TextOf(pages[0]));
  EXPECT_EQ(k35, TextOf(pages[1]));
  // Two chats of the same title have a tab each.
  EXPECT_NE(pages[4], pages[5]);
  std::string where;  // for a failure: where each chat is now
  for (HWND chat : chats) where += !IsWindow(chat) ? " gone" : vimra.PageOf(chat) ? " in a page" : " out";
  EXPECT_EQ(std::size(cases), vimra.PageWindows().size()) << "chats:" << where << "; " << Foreground();
}

TEST_F(Capture, MessengerEndingAbruptlyLeavesNoStaleTab) {
  HWND a = OpenChat("张三", 540, 420);
  HWND b = OpenChat("李四", 540, 420);
  ASSERT_TRUE(vimra.WaitCaptured(a));
  ASSERT_TRUE(vimra.WaitCaptured(b));
  ASSERT_TRUE(qq.ExitAbruptly());
  // With the messenger gone Wine may leave no window in front, and a tick with none does nothing;
  // the user's next click on our window brings it to the front.
  SetForegroundWindow(vimra.Main());
  ASSERT_TRUE(driver::WaitFor([&] { return GetForegroundWindow() == vimra.Main(); }, 3000)) << Foreground();
  // The active tab goes at the next window update, the other one once it becomes active.
  EXPECT_TRUE(driver::WaitFor([&] { return vimra.PageWindows().empty(); }, 3000))
      << vimra.PageWindows().size() << " tabs left; " << Foreground();
  EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(vimra.UsagePanel()) != FALSE; }, 2000)) << Foreground();
  EXPECT_TRUE(vimra.Answers());
}

TEST_F(Capture, MessengerWindowsThatAreNoChatsStayOut) {
  HWND main = OpenChat("QQ2009", 300, 600, false, false);
  HWND profile = OpenChat("张三的资料", 600, 500, false, false);
  HWND manager = OpenChat("消息管理器", 700, 500, false, false);
  HWND small = OpenChat("王五", 519, 399, false, false);
  driver::Pump(8 * kTick);
  for (HWND h : {main, profile, manager, small}) {
    EXPECT_EQ(nullptr, vimra.PageOf(h)) << TextOf(h);
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(h, GA_PARENT));
  }
  EXPECT_TRUE(vimra.PageWindows().empty());
}

TEST_F(Capture, OtherWindowsKeepTheForegroundWhileAChatTabIsActive) {
  HWND chat = OpenChat("张三", 540, 420);
  ASSERT_TRUE(vimra.WaitCaptured(chat));
  HWND messengerMain = OpenChat("QQ2009", 300, 600, false, false);
  driver::Pump(2 * kTick);
  qq.BringToFront(1);
  driver::Pump(10 * kTick);
  EXPECT_EQ(messengerMain, GetForegroundWindow());
  EXPECT_TRUE(vimra.Visible());
}

TEST_F(Capture, ClosedChatLosesItsTabAndDoubleClickClosesTheActiveChat) {
  HWND a = OpenChat("张三");
  HWND b = OpenChat("李四");
  ASSERT_TRUE(vimra.WaitCaptured(a));
  ASSERT_TRUE(vimra.WaitCaptured(b));
  ASSERT_TRUE(qq.Close(1));  // the messenger closes the active chat
  EXPECT_TRUE(driver::WaitFor([&] { return vimra.PageWindows().size() == 1; }, 2000));
  EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(vimra.PageOf(a)); }, 2000));

  // A double-click on the tab strip asks the active chat to close, through the messenger.
  HWND pages = vimra.Pages();
  RECT r;
  GetClientRect(pages, &r);
  DoubleClick(pages, POINT{30, r.bottom - 8});
  EXPECT_TRUE(driver::WaitFor([&] { return !qq.Exists(0); }, 3000));
  EXPECT_TRUE(driver::WaitFor([&] { return vimra.PageWindows().empty(); }, 2000));
  EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(vimra.UsagePanel()) != FALSE; }, 2000));
  EXPECT_EQ(CloseItem::Enabled, driver::CloseItemState(vimra.Main()));
  EXPECT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{625, 425}; }, 2000));
}

// While a messenger hangs, what the user does still arrives as posted messages and is handled at
// once, and the ticks go on taking in the chats of another messenger.
TEST_F(Capture, HungMessengerDoesNotFreezeTheProgram) {
  HWND a = OpenChat("张三");
  ASSERT_TRUE(vimra.WaitFitted(a, SIZE{600, 500}));
  driver::Pump(3 * kTick);  // the tick that took it in is over
  ASSERT_TRUE(qq.Hang(8000));
  const DWORD hangEnd = GetTickCount() + 8000;
  driver::Pump(3 * kTick);  // the ticks now meet the hung messenger's chat

  ASSERT_TRUE(vimra.ClickItem("暂停"));
  EXPECT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipPaused); }, 1000)) << "a click waited for the messenger";
  ASSERT_TRUE(vimra.ClickItem("开始"));
  EXPECT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, 1000));
  driver::Post(vimra.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
  EXPECT_TRUE(driver::WaitFor([&] { return !vimra.Visible(); }, 1000)) << "the close box waited for the messenger";

  FakeMessenger tm{"TM.exe"};
  int tmOpened = 0;
  HWND b = OpenChatOf(tm, tmOpened, "李四", 540, 420);
  EXPECT_TRUE(vimra.WaitCaptured(b)) << "the ticks stopped while the messenger hung";
  EXPECT_TRUE(driver::WaitFor([&] { return vimra.Visible(); }, 1000));  // shown for its chat tab
  ASSERT_LT(GetTickCount(), hangEnd) << "the hang ended before the checks: they proved nothing";

  // Once it answers again, its chat is where it was, in its tab.
  driver::Pump(static_cast<int>(hangEnd - GetTickCount()) + 300);
  EXPECT_NE(nullptr, vimra.PageOf(a));
  EXPECT_EQ(2u, vimra.PageWindows().size());
  qq.BringToFront(0);
  EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(vimra.PageOf(a)) != FALSE; }, 2000));
}

// Exit during a long hang: the tray icon and the window go at once, the chat of the messenger that
// answers comes back at once, the hung one as soon as its messenger answers again; then the
// program ends.
TEST_F(Capture, ExitDuringAHangGivesEveryChatBackAndEnds) {
  HWND a = OpenChat("张三", 540, 420);
  ASSERT_TRUE(vimra.WaitFitted(a, SIZE{540, 420}));
  FakeMessenger tm{"TM.exe"};
  int tmOpened = 0;
  HWND b = OpenChatOf(tm, tmOpened, "李四", 560, 430);
  ASSERT_TRUE(vimra.WaitFitted(b, SIZE{560, 430}));
  // The user clicks the first tab: the chat that will hang is the one on show.
  RECT strip;
  GetClientRect(vimra.Pages(), &strip);
  driver::PostClick(vimra.Pages(), POINT{30, strip.bottom - 8});
  ASSERT_TRUE(vimra.WaitFitted(a, SIZE{540, 420}));
  driver::Pump(3 * kTick);
  ASSERT_TRUE(IsWindowVisible(a));
  ASSERT_TRUE(qq.Hang(20000));
  const DWORD hangEnd = GetTickCount() + 20000;
  driver::Pump(3 * kTick);

  ASSERT_NE(nullptr, vimra.OpenTrayMenu());
  driver::Pump(200);
  Key('E');  // 退出(&E)
  EXPECT_TRUE(driver::WaitFor([&] { return !HasTrayTip(kTipRunning) && !vimra.Visible(); }, 1000))
      << "the tray icon or the window stayed";
  auto onDesktop = [](HWND chat) { return GetAncestor(chat, GA_PARENT) == GetDesktopWindow(); };
  EXPECT_TRUE(driver::WaitFor([&] { return onDesktop(b); }, 1000)) << "the answering messenger's chat waited";
  EXPECT_TRUE(driver::WaitFor([&] { return IsWindowVisible(b) != FALSE; }, 1000));
  // The hung one stays safe in its page while the program, hidden, waits for it.
  driver::Pump(1000);
  EXPECT_TRUE(vimra.GetProcess().Running());
  EXPECT_EQ(vimra.Main(), GetAncestor(a, GA_ROOT));
  ASSERT_LT(GetTickCount(), hangEnd) << "the hang ended before the checks: they proved nothing";

  EXPECT_TRUE(driver::WaitFor([&] { return onDesktop(a); }, static_cast<int>(hangEnd - GetTickCount()) + 2000))
      << "the hung messenger's chat was not given back after the hang";
  EXPECT_LT(static_cast<int>(GetTickCount() - hangEnd), 2000);
  EXPECT_TRUE(vimra.GetProcess().Wait(3000)) << "the program did not end";
  EXPECT_TRUE(qq.Exists(0));
  EXPECT_TRUE(IsWindowVisible(a));
}

// A thread of the program fails (here one that the test starts in it at an invalid address): the
// capture stops, every chat goes back to the desktop where the user saw it, nothing moves it
// afterwards, and the program ends.
TEST_F(Capture, FailureOnAnotherThreadLeavesEveryChatWhereItWas) {
  HWND a = OpenChat("张三", 540, 420);
  HWND b = OpenChat("李四", 580, 430);
  ASSERT_TRUE(vimra.WaitCaptured(a));
  ASSERT_TRUE(vimra.WaitCaptured(b));
  driver::Pump(3 * kTick);
  const RECT before[] = {driver::Inspect(a).rect, driver::Inspect(b).rect};

  HANDLE thread = CreateRemoteThread(vimra.GetProcess().Handle(), nullptr, 0,
                                     reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<std::uintptr_t>(1)),
                                     nullptr, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  CloseHandle(thread);
  EXPECT_TRUE(vimra.GetProcess().Wait(5000)) << "the program did not end";
  driver::Pump(5 * kTick);
  const HWND chats[] = {a, b};
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    driver::WindowInfo info = driver::Inspect(chats[n]);
    ASSERT_TRUE(info.exists);
    EXPECT_EQ(GetDesktopWindow(), info.parent);
    EXPECT_EQ(before[n].left, info.rect.left);
    EXPECT_EQ(before[n].top, info.rect.top);
    EXPECT_EQ(before[n].right, info.rect.right);
    EXPECT_EQ(before[n].bottom, info.rect.bottom);
  }
}

TEST_F(Capture, FramedChatKeepsItsSizeOverManyTicks) {
  HWND framed = OpenChat("赵六", 600, 500, true);
  ASSERT_TRUE(vimra.WaitCaptured(framed));
  driver::Pump(300);
  SIZE before = driver::Inspect(framed).client;
  driver::Pump(20 * kTick);
  SIZE after = driver::Inspect(framed).client;
  EXPECT_EQ(600, after.cx);
  EXPECT_EQ(500, after.cy);
  EXPECT_EQ(before.cx, after.cx);
  EXPECT_EQ(before.cy, after.cy);
}

TEST_F(Capture, PauseStopsTheCapture) {
  ASSERT_TRUE(vimra.ClickItem("暂停"));
  ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipPaused); }, 3000));
  HWND a = OpenChat("张三", 600, 500, false, false);
  driver::Pump(8 * kTick);
  EXPECT_EQ(nullptr, vimra.PageOf(a));
  ASSERT_TRUE(vimra.ClickItem("开始"));
  qq.BringToFront(0);
  EXPECT_TRUE(vimra.WaitCaptured(a));
}

// ---------------------------------------------------------------------------------------------
TEST_F(Capture, CloseBoxHidesToTheTrayAndAChatBringsTheWindowBack) {
  driver::Post(vimra.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
  ASSERT_TRUE(driver::WaitFor([&] { return !vimra.Visible(); }, 2000));
  driver::Pump(8 * kTick);
  EXPECT_FALSE(vimra.Visible());  // stays hidden while no chat tab is active
  EXPECT_TRUE(vimra.GetProcess().Running());
  EXPECT_TRUE(HasTrayTip(kTipRunning));

  HWND a = OpenChat("张三");
  ASSERT_TRUE(vimra.WaitCaptured(a));
  EXPECT_TRUE(driver::WaitFor([&] { return vimra.Visible(); }, 2000));

  // A WM_CLOSE from another program only hides it until the next tick shows it again.
  driver::Post(vimra.Main(), WM_CLOSE);
  EXPECT_TRUE(driver::WaitFor([&] { return vimra.Visible(); }, 2000));
  EXPECT_TRUE(vimra.GetProcess().Running());

  // Without a chat tab it goes back to the tray...
  ASSERT_TRUE(qq.Close(0));
  EXPECT_TRUE(driver::WaitFor([&] { return !vimra.Visible(); }, 3000));
  // ...until the user shows it: then it stays.
  driver::Post(vimra.Main(), kTrayNotify, 100, WM_LBUTTONDOWN);
  ASSERT_TRUE(driver::WaitFor([&] { return vimra.Visible(); }, 2000));
  driver::Pump(8 * kTick);
  EXPECT_TRUE(vimra.Visible());

  // The menu entry does the same.
  driver::Post(vimra.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return !vimra.Visible(); }, 2000));
  ASSERT_NE(nullptr, vimra.OpenTrayMenu());
  driver::Pump(200);
  Key('S');
  ASSERT_TRUE(driver::WaitFor([&] { return vimra.Visible(); }, 2000));
  driver::Pump(8 * kTick);
  EXPECT_TRUE(vimra.Visible());
}

TEST_F(Capture, TrayMenuOffersShowAndExitAndExitGivesTheChatsBack) {
  HWND a = OpenChat("张三", 540, 420);
  HWND b = OpenChat("李四", 540, 420);
  ASSERT_TRUE(vimra.WaitCaptured(a));
  ASSERT_TRUE(vimra.WaitCaptured(b));

  // The pointer on the icon, as when the user right-clicks it.
  RECT icon = TrayIconWithTip(kTipRunning).rect;
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = ((icon.left + icon.right) / 2) * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  move.mi.dy = ((icon.top + icon.bottom) / 2) * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof move);
  driver::Pump(100);
  HWND menu = vimra.OpenTrayMenu();
  ASSERT_NE(nullptr, menu);
  driver::Pump(300);
  driver::Screenshot("tray_menu_open");
  // It opens at the pointer: one of its corners is where the pointer is.
  RECT at = driver::Inspect(menu).rect;
  InflateRect(&at, 3, 3);
  POINT pointer = {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  EXPECT_TRUE(PtInRect(&at, pointer)) << at.left << "," << at.top << " " << at.right << "," << at.bottom;
  Key(VK_ESCAPE);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(menu); }, 3000));
  // A second right click opens it again.
  menu = vimra.OpenTrayMenu();
  ASSERT_NE(nullptr, menu);
  driver::Pump(200);
  Key('E');
  ASSERT_TRUE(vimra.GetProcess().Wait(5000)) << "Exit did not end the program";
  EXPECT_FALSE(HasTrayTip(kTipRunning));
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    HWND chat = n == 0 ? a : b;
    EXPECT_TRUE(qq.Exists(n));
    EXPECT_TRUE(IsWindow(chat));
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(chat, GA_PARENT));
    EXPECT_TRUE(IsWindowVisible(chat));
  }
}

// ---------------------------------------------------------------------------------------------
// Chats given back at Exit while our window is minimised land on the screen, hidden ones stay hidden.
struct MinimisedExitCase {
  const char* name;
  bool move;  // the main window is moved to `at` first
  POINT at;
};

void PrintTo(const MinimisedExitCase& c, std::ostream* os) { *os << c.name; }

class ExitWhileMinimised : public Capture, public ::testing::WithParamInterface<MinimisedExitCase> {};

RECT WorkArea(const RECT& rect) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

bool Inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

TEST_P(ExitWhileMinimised, EveryChatLandsOnTheScreenAndHiddenOnesStayHidden) {
  const MinimisedExitCase& c = GetParam();
  HWND hidden = OpenChat("张三", 540, 420);
  HWND shown = OpenChat("李四", 540, 420);
  ASSERT_TRUE(vimra.WaitCaptured(hidden));
  ASSERT_TRUE(vimra.WaitCaptured(shown));
  ASSERT_TRUE(qq.Hide(0));  // the messenger hides a chat to use it again later
  ASSERT_TRUE(driver::WaitFor([&] { return !(GetWindowLongA(hidden, GWL_STYLE) & WS_VISIBLE); }, 2000));
  if (c.move)
    SetWindowPos(vimra.Main(), nullptr, c.at.x, c.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{550, 575}; }, 2000));
  driver::Pump(3 * kTick);
  const RECT page = driver::Inspect(shown).rect;  // where the pages stand in the restored window

  driver::Post(vimra.Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return IsIconic(vimra.Main()) != FALSE; }, 2000));
  driver::Pump(5 * kTick);
  ASSERT_TRUE(vimra.Exit());
  driver::Pump(300);
  driver::Screenshot(std::string("exit_while_minimised_") + c.name);

  const RECT work = WorkArea(page);
  for (HWND chat : {hidden, shown}) {
    SCOPED_TRACE(chat == hidden ? "hidden" : "shown");
    driver::WindowInfo info = driver::Inspect(chat);
    ASSERT_TRUE(info.exists);
    EXPECT_EQ(GetDesktopWindow(), info.parent);
    EXPECT_EQ(540, info.outer.cx);
    EXPECT_EQ(420, info.outer.cy);
    EXPECT_TRUE(Inside(info.rect, work)) << info.rect.left << "," << info.rect.top;
    if (Inside(page, work)) {
      EXPECT_EQ(page.left, info.rect.left);
      EXPECT_EQ(page.top, info.rect.top);
    }
    EXPECT_EQ(chat == shown, info.visible);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ExitWhileMinimised,
                         // Wine itself brings the restored place of a window minimised off every
                         // screen back onto the screen; the native table covers that rule.
                         ::testing::Values(MinimisedExitCase{"WhereItWas", false, {}},
                                           MinimisedExitCase{"PartlyOffTheScreen", true, {1000, 500}},
                                           MinimisedExitCase{"OffEveryScreen", true, {-3000, -2000}}),
                         [](const ::testing::TestParamInfo<MinimisedExitCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
TEST_F(Capture, ChatMinimisedWithItsOwnButtonMinimisesTheWindowInstead) {
  HWND chat = OpenChat("张三", 540, 420);
  ASSERT_TRUE(vimra.WaitCaptured(chat));
  ASSERT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{550, 575}; }, 2000));

  ASSERT_TRUE(qq.Minimize(0));
  EXPECT_TRUE(driver::WaitFor([&] { return IsIconic(vimra.Main()) != FALSE; }, 3000)) << "our window stays up";
  EXPECT_TRUE(driver::WaitFor([&] { return !IsIconic(chat); }, 2000)) << "the chat stays an icon";
  driver::Pump(5 * kTick);
  EXPECT_TRUE(IsIconic(vimra.Main()));
  EXPECT_FALSE(IsIconic(chat));
  EXPECT_NE(nullptr, vimra.PageOf(chat));

  // The tray's Show brings the window back at the chat's size.
  driver::Post(vimra.Main(), kTrayNotify, 100, WM_LBUTTONDOWN);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsIconic(vimra.Main()) && vimra.Visible(); }, 2000));
  EXPECT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{550, 575}; }, 2000))
      << OuterSize(vimra.Main()).cx << "x" << OuterSize(vimra.Main()).cy;
  driver::Pump(5 * kTick);
  EXPECT_FALSE(IsIconic(vimra.Main()));
  SIZE client = driver::Inspect(chat).client;
  EXPECT_EQ(540, client.cx);
  EXPECT_EQ(420, client.cy);
  EXPECT_EQ(vimra.Main(), GetAncestor(chat, GA_ROOT));
  driver::Screenshot("chat_back_after_minimise", vimra.Main());

  // Once more, and back through the task-bar button (which restores the window).
  ASSERT_TRUE(qq.Minimize(0));
  EXPECT_TRUE(driver::WaitFor([&] { return IsIconic(vimra.Main()) != FALSE; }, 3000));
  driver::Post(vimra.Main(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsIconic(vimra.Main()); }, 2000));
  EXPECT_TRUE(driver::WaitFor([&] { return OuterSize(vimra.Main()) == SIZE{550, 575}; }, 2000));
  EXPECT_FALSE(IsIconic(chat));
}

}  // namespace
