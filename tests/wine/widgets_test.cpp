// The Win32 widgets as the real main form uses them: built from the stored layouts with the
// Win32 factory and checked through the Win32 API (styles, sizes, placement, Z order, parent
// windows, real mouse and keyboard input, menus, timers, the close path and message boxes).
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "forms/Layouts.h"
#include "ui/FormBuilder.h"
#include "ui/win32/Application.h"
#include "ui/win32/Bars.h"
#include "ui/win32/Factory.h"
#include "ui/win32/ImageList.h"
#include "ui/win32/PageControl.h"
#include "ui/win32/SystemError.h"
#include "ui/win32/Timer.h"

namespace {

using ui::win32::DockWindow;

ui::win32::Win32Application& App() {
  static ui::win32::Win32Application app(GetModuleHandleA(nullptr));
  return app;
}

// Accepts every handler name the layouts use; records which were bound and which ran (with
// the component that raised the event).
class RecordingHandlers : public ui::HandlerTable {
 public:
  bool HasHandler(const std::string&) const override { return true; }
  ui::NotifyEvent NotifyHandler(const std::string& name) override {
    bound.insert(name);
    return [this, name](ui::Component* sender) { calls.push_back({name, sender ? sender->Name() : ""}); };
  }
  ui::CloseQueryEvent CloseQueryHandler(const std::string& name) override {
    bound.insert(name);
    return [this, name](ui::Component* sender, bool& canClose) {
      calls.push_back({name, sender ? sender->Name() : ""});
      canClose = allowClose;
    };
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == name;
    return n;
  }
  std::set<std::string> bound;
  std::vector<std::pair<std::string, std::string>> calls;  // handler, sender
  bool allowClose = false;
};

// Handles messages for a while; a quit message (the application asked to end) is kept aside.
bool g_quitSeen = false;
void Pump(int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        g_quitSeen = true;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  } while (GetTickCount() < end);
}

// Runs `modal` (which shows a menu or a box with its own message loop); meanwhile `probe` is
// called from a timer every 50 ms until it returns true. After two seconds the modal state is
// ended so that a test can never hang.
std::function<bool()> g_probe;
int g_probeTries = 0;
void CALLBACK ProbeTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_probe) return;
  if (g_probe() || ++g_probeTries > 40) {
    if (g_probeTries > 40) EndMenu();
    g_probe = nullptr;
    KillTimer(nullptr, id);
  }
}
void DuringModal(std::function<bool()> probe, const std::function<void()>& modal) {
  g_probe = std::move(probe);
  g_probeTries = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 50, ProbeTimer);
  modal();
  KillTimer(nullptr, id);
  g_probe = nullptr;
}

// Where a menu shows that `open` opens (and that is then closed).
RECT MenuOpenedBy(const std::function<void()>& open) {
  RECT menuRect = {};
  DuringModal(
      [&] {
        HWND popup = FindWindowA("#32768", nullptr);
        if (!popup || !IsWindowVisible(popup)) return false;
        GetWindowRect(popup, &menuRect);
        EndMenu();
        return true;
      },
      open);
  return menuRect;
}

// The bottom left corner of an item on a dock, on the screen: where its drop-down menu opens.
POINT BelowSlot(const DockWindow& dock, const DockWindow::Slot& slot) {
  POINT below = {slot.rect.left, slot.rect.bottom};
  ClientToScreen(dock.Hwnd(), &below);
  return below;
}

void Key(BYTE vk) {
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

// Real mouse input at a screen point: every event carries the position, so none can land where
// the pointer was before.
void ClickAt(POINT screen, bool twice = false) {
  auto send = [&](DWORD flags) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = (screen.x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
    in.mi.dy = (screen.y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
  };
  send(0);
  Pump(50);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    send(MOUSEEVENTF_LEFTDOWN);
    send(MOUSEEVENTF_LEFTUP);
    Pump(30);
  }
  Pump(150);
}

POINT Centre(HWND hwnd, const RECT& r) {
  POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(hwnd, &p);
  return p;
}

RECT WindowRectIn(HWND h, HWND parent) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Text(HWND h) {
  char text[256] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    built_ = ui::BuildForm(ui::LoadLayouts(MainFormLayouts()), factory_, handlers_);
    form_ = built_.form.get();
    hwnd_ = reinterpret_cast<HWND>(form_->WindowHandle());
    App().SetMainForm(form_);
    g_quitSeen = false;
  }
  void TearDown() override {
    App().SetMainForm(nullptr);
    built_.Destroy();
    Pump(20);
  }
  void ShowInFront() {
    form_->Show();
    SetForegroundWindow(hwnd_);
    Pump(150);
  }
  ui::win32::Win32BarManager& Bars() { return *built_.Get<ui::win32::Win32BarManager>("dxbrmngr"); }
  ui::win32::Win32PageControl& Pages() { return *built_.Get<ui::win32::Win32PageControl>("cxpgcntrlMain"); }
  // The slot of an item on a dock.
  const DockWindow::Slot& SlotOf(DockWindow& dock, const std::string& item) {
    for (const auto& s : dock.Slots())
      if (s.item->Name() == item) return s;
    throw std::runtime_error("no slot for " + item);
  }

  ui::win32::Win32Factory factory_;
  RecordingHandlers handlers_;
  ui::BuiltForm built_;
  ui::Form* form_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(Widgets, FormWindowHasTheLayoutsFrameAndSizeAndIsCentredOnlyAtItsFirstShowing) {
  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  EXPECT_EQ(0, style & WS_MAXIMIZEBOX);
  EXPECT_EQ(static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME),
            style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(nullptr, GetParent(hwnd_));
  EXPECT_FALSE(IsWindowVisible(hwnd_)) << "made hidden";
  RECT r;
  GetWindowRect(hwnd_, &r);
  EXPECT_EQ(625, r.right - r.left);
  EXPECT_EQ(425, r.bottom - r.top);
  EXPECT_TRUE(handlers_.bound.count("FormCloseQuery"));
  EXPECT_TRUE(handlers_.bound.count("cxpgcntrlMainDblClick"));

  form_->Show();
  EXPECT_TRUE(form_->Visible());
  GetWindowRect(hwnd_, &r);
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 625) / 2, r.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 425) / 2, r.top);

  SetWindowPos(hwnd_, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  form_->SetWidth(700);
  form_->SetHeight(480);
  form_->Hide();
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  form_->Show();
  GetWindowRect(hwnd_, &r);
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(20, r.top);
  EXPECT_EQ(700, r.right - r.left);
  EXPECT_EQ(480, r.bottom - r.top);

  // Minimised, the size is the one the window comes back with.
  ShowWindow(hwnd_, SW_MINIMIZE);
  form_->SetHeight(500);
  EXPECT_EQ(700, form_->Width());
  EXPECT_EQ(500, form_->Height());
  form_->Show();  // the capture's show leaves a minimised window minimised
  EXPECT_TRUE(IsIconic(hwnd_));
  form_->Restore();  // the user's Show command brings it back
  EXPECT_FALSE(IsIconic(hwnd_));
  GetWindowRect(hwnd_, &r);
  EXPECT_EQ(500, r.bottom - r.top);
  EXPECT_EQ(10, r.left);

  // A size the window already has moves nothing (the capture sets it at every tick).
  int moves = 0;
  form_->OnMessage = [&moves](unsigned msg, std::uintptr_t, std::intptr_t, std::intptr_t&) {
    if (msg == WM_WINDOWPOSCHANGING) ++moves;
    return false;
  };
  form_->SetWidth(700);
  form_->SetHeight(500);
  EXPECT_EQ(0, moves);
  form_->SetWidth(720);
  EXPECT_EQ(1, moves);
  EXPECT_EQ(720, form_->Width());
  form_->OnMessage = nullptr;
}

TEST_F(Widgets, DocksAndPageControlShareTheClientAreaWithTheUsagePanelOnTop) {
  built_.Get<ui::GroupBox>("cxgrpbxMain")->SetVisible(true);
  form_->Show();
  RECT client;
  GetClientRect(hwnd_, &client);
  HWND top = Bars().TopDock()->Hwnd(), bottom = Bars().BottomDock()->Hwnd(), pages = Pages().Hwnd();
  RECT t = WindowRectIn(top, hwnd_), b = WindowRectIn(bottom, hwnd_), p = WindowRectIn(pages, hwnd_);
  EXPECT_EQ(57, t.bottom);
  EXPECT_EQ(0, t.top);
  EXPECT_EQ(client.right, t.right);
  EXPECT_EQ(22, b.bottom - b.top);
  EXPECT_EQ(client.bottom, b.bottom);
  EXPECT_EQ(57, p.top);
  EXPECT_EQ(b.top, p.bottom);
  EXPECT_EQ(client.right, p.right);

  // The AD strip: the panel hosted by the borderless bar at 202, full dock height.
  HWND ad = reinterpret_cast<HWND>(dynamic_cast<ui::win32::Widget*>(built_.Find("pnlAD"))->ContainerWindow());
  EXPECT_EQ(top, GetParent(ad));
  RECT a = WindowRectIn(ad, top);
  EXPECT_EQ(202, a.left);
  EXPECT_EQ(411, a.right - a.left);
  EXPECT_EQ(57, a.bottom - a.top);

  // The usage panel lies above the page control.
  HWND group = reinterpret_cast<HWND>(dynamic_cast<ui::win32::Widget*>(built_.Find("cxgrpbxMain"))->ContainerWindow());
  EXPECT_TRUE(IsWindowVisible(group));
  bool pagesBelow = false;
  for (HWND h = GetWindow(group, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT)) pagesBelow |= h == pages;
  EXPECT_TRUE(pagesBelow);
  RECT g = WindowRectIn(group, hwnd_);
  EXPECT_EQ(152, g.left);
  EXPECT_EQ(105, g.top);
  EXPECT_EQ(305, g.right - g.left);
  EXPECT_EQ(170, g.bottom - g.top);
  built_.Get<ui::GroupBox>("cxgrpbxMain")->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(group));
}

TEST_F(Widgets, BarItemsAreLaidOutAndFollowTheirChanges) {
  DockWindow& top = *Bars().TopDock();
  DockWindow& bottom = *Bars().BottomDock();
  // The four large buttons in order within the first bar, before the AD bar; only "about" is split.
  const char* large[] = {"dxblbtnStart", "dxblbtnStop", "dxblbtnYanlanWeb", "dxblbtnAbout"};
  int x = 0;
  for (const char* name : large) {
    const DockWindow::Slot& s = SlotOf(top, name);
    EXPECT_GE(s.rect.left, x) << name;
    EXPECT_EQ(32, s.pictureSize) << name;
    EXPECT_EQ(std::string(name) == "dxblbtnAbout", s.arrow.right > s.arrow.left) << name;
    x = s.rect.right;
  }
  EXPECT_LE(x, 202);
  EXPECT_EQ(202, SlotOf(top, "dxbrcntrlcntnrtmAD").rect.left);
  ASSERT_EQ(3u, bottom.Slots().size());
  EXPECT_EQ(2u, bottom.Bars().at(0).groupLines.size());

  // A longer status text widens its slot; the hint that equalled the caption follows it.
  auto* status = built_.Get<ui::BarItem>("dxbrstcState");
  int width = SlotOf(bottom, "dxbrstcState").rect.right - SlotOf(bottom, "dxbrstcState").rect.left;
  status->SetCaption(status->Caption() + "已暂停，聊天窗口不再收集");
  RECT now = SlotOf(bottom, "dxbrstcState").rect;
  EXPECT_GT(now.right - now.left, width);
  EXPECT_EQ(status->Caption(), status->Hint());
}

TEST_F(Widgets, ClicksOnTheDocksRunEnabledItemsOnly) {
  ShowInFront();
  DockWindow& top = *Bars().TopDock();
  auto* stop = built_.Get<ui::BarItem>("dxblbtnStop");
  POINT at = Centre(top.Hwnd(), SlotOf(top, "dxblbtnStop").rect);

  stop->SetEnabled(false);
  ClickAt(at);
  stop->Click();
  EXPECT_EQ(0, handlers_.Count("dxblbtnStopClick"));

  stop->SetEnabled(true);
  ClickAt(at);
  EXPECT_EQ(1, handlers_.Count("dxblbtnStopClick"));
  // The button part of the split button clicks; the static text has no handler.
  ClickAt(Centre(top.Hwnd(), SlotOf(top, "dxblbtnAbout").rect));
  ClickAt(Centre(Bars().BottomDock()->Hwnd(), SlotOf(*Bars().BottomDock(), "dxbrstcState").rect));
  ASSERT_EQ(2u, handlers_.calls.size());
  EXPECT_EQ("dxblbtnAboutClick", handlers_.calls[1].first);
}

TEST_F(Widgets, PopupMenusOpenKeepMessagesFlowingAndCloseOrChoose) {
  ShowInFront();
  struct Case {
    const char* menu;
    std::vector<BYTE> keys;
    const char* chosen;  // sender of the handler run, "" for none
  };
  const Case cases[] = {
      {"dxbrpmnPop", {VK_ESCAPE}, ""},
      {"dxbrpmnPop", {VK_DOWN, VK_RETURN}, "dxbrbtnAutoRun"},
      {"dxbrpmnTrayPop", {'E'}, "dxbrbtnExitMainWindos"},
      {"dxbrpmnTrayPop", {'S'}, "dxbrbtnShowMainWindow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " -> " + c.chosen);
    handlers_.calls.clear();
    auto* menu = built_.Get<ui::win32::Win32PopupMenu>(c.menu);
    bool seenOpen = false;
    DuringModal(
        [&] {
          HWND popup = FindWindowA("#32768", nullptr);
          if (!popup || !IsWindowVisible(popup) || !menu->IsOpen()) return false;
          seenOpen = GetMenuItemCount(menu->MenuHandle()) == 2;
          for (BYTE k : c.keys) Key(k);
          return true;
        },
        [&] { menu->Popup(400, 300); });
    EXPECT_TRUE(seenOpen);
    EXPECT_FALSE(menu->IsOpen());
    // Windows' remedy for menus of the notification area: a WM_NULL to the owner afterwards.
    bool nullPosted = false;
    for (MSG msg; PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE);) {
      nullPosted |= msg.message == WM_NULL;
      DispatchMessageA(&msg);
    }
    EXPECT_TRUE(nullPosted);
    if (*c.chosen) {
      ASSERT_EQ(1u, handlers_.calls.size());
      EXPECT_EQ(c.chosen, handlers_.calls[0].second);
    } else {
      EXPECT_TRUE(handlers_.calls.empty());
    }
  }

  // The arrow part of the split button opens its drop-down menu below the button.
  DockWindow& top = *Bars().TopDock();
  const DockWindow::Slot& about = SlotOf(top, "dxblbtnAbout");
  POINT below = BelowSlot(top, about);
  RECT menuRect = MenuOpenedBy(
      [&] { SendMessageA(top.Hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(about.arrow.left + 3, about.arrow.top + 10)); });
  EXPECT_EQ(below.x, menuRect.left);
  EXPECT_EQ(below.y, menuRect.top);
  EXPECT_EQ(0, handlers_.Count("dxblbtnAboutClick"));
}

TEST_F(Widgets, MenuEntriesCarryTheirCaptionsAsTextAndAreStillDrawnByUs) {
  ShowInFront();
  struct Case {
    const char* menu;
    std::vector<std::string> texts;
  };
  for (const Case& c : {Case{"dxbrpmnPop", {"开机自动运行", "检测新版本..."}},
                        Case{"dxbrpmnTrayPop", {"显示(&S)", "退出(&E)"}}}) {
    SCOPED_TRACE(c.menu);
    auto* menu = built_.Get<ui::win32::Win32PopupMenu>(c.menu);
    std::vector<std::string> texts;
    std::vector<int> heights;
    bool ownerDrawn = true;
    DuringModal(
        [&] {
          HWND popup = FindWindowA("#32768", nullptr);
          if (!popup || !IsWindowVisible(popup) || !menu->IsOpen()) return false;
          HMENU h = menu->MenuHandle();
          for (int i = 0; i < GetMenuItemCount(h); ++i) {
            char text[64] = "";
            GetMenuStringA(h, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            texts.push_back(text);
            MENUITEMINFOA mi = {};
            mi.cbSize = sizeof mi;
            mi.fMask = MIIM_FTYPE | MIIM_DATA;
            GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &mi);
            ownerDrawn = ownerDrawn && (mi.fType & MFT_OWNERDRAW) && mi.dwItemData;
            RECT r = {};
            GetMenuItemRect(nullptr, h, static_cast<UINT>(i), &r);
            heights.push_back(r.bottom - r.top);
          }
          EndMenu();
          return true;
        },
        [&] { menu->Popup(400, 300); });
    EXPECT_EQ(c.texts, texts);
    EXPECT_TRUE(ownerDrawn);
    EXPECT_EQ(std::vector<int>(c.texts.size(), 28), heights) << "measured as our own entries, room for the pictures";
  }
}

TEST_F(Widgets, PagesHostWindowsAndFollowActivationRemovalClicksAndResizing) {
  ShowInFront();
  ui::win32::Win32PageControl& pc = Pages();
  RECT client;
  GetClientRect(pc.Hwnd(), &client);
  RECT strip = pc.TabStripRect(), area = pc.PageRect();
  EXPECT_EQ(client.bottom, strip.bottom) << "tabs along the bottom";
  EXPECT_LT(area.bottom, strip.top);

  std::vector<ui::TabSheet*> pages;
  for (const char* caption : {"张三", "李四", "王五"}) {
    pages.push_back(pc.AddPage());
    pages.back()->SetCaption(caption);
    pages.back()->SetImageIndex(21);
  }
  std::vector<HWND> windows;
  for (ui::TabSheet* p : pages) windows.push_back(reinterpret_cast<HWND>(p->WindowHandle()));
  for (HWND w : windows) EXPECT_EQ(pc.Hwnd(), GetParent(w));
  EXPECT_TRUE(GetWindowLongA(windows[0], GWL_STYLE) & WS_CLIPCHILDREN);
  EXPECT_EQ(0, pc.ActivePageIndex());
  EXPECT_TRUE(IsWindowVisible(windows[0]));
  EXPECT_FALSE(IsWindowVisible(windows[1]));
  EXPECT_EQ(3u, pc.TabRects().size());

  // Another top-level window of this process put into a page reports the page as its parent.
  HWND chat = CreateWindowExA(0, "STATIC", "chat", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  SetParent(chat, windows[1]);
  EXPECT_EQ(windows[1], GetAncestor(chat, GA_PARENT));
  EXPECT_EQ(hwnd_, GetAncestor(chat, GA_ROOT));

  // A click on a tab activates its page.
  ClickAt(Centre(pc.Hwnd(), pc.TabRects()[1]));
  EXPECT_EQ(1, pc.ActivePageIndex());
  EXPECT_TRUE(IsWindowVisible(windows[1]));
  EXPECT_FALSE(IsWindowVisible(windows[0]));

  // Freeing the active page activates the next one, then the previous one; the window goes.
  pc.FreePage(pages[1]);
  EXPECT_FALSE(IsWindow(windows[1]));
  EXPECT_EQ(pages[2], pc.ActivePage());
  EXPECT_TRUE(IsWindowVisible(windows[2]));
  pc.FreePage(pages[2]);
  EXPECT_EQ(pages[0], pc.ActivePage());
  EXPECT_TRUE(IsWindowVisible(windows[0]));

  // Pages follow the control's size.
  form_->SetWidth(800);
  Pump(50);
  RECT page = WindowRectIn(windows[0], pc.Hwnd());
  GetClientRect(pc.Hwnd(), &client);
  EXPECT_EQ(pc.PageRect().right, page.right);
  EXPECT_GT(client.right, 700);
}

TEST_F(Widgets, DoubleClickOnTheTabStripOnlyCallsTheHandler) {
  ShowInFront();
  ui::win32::Win32PageControl& pc = Pages();
  ui::TabSheet* page = pc.AddPage();
  HWND pageWindow = reinterpret_cast<HWND>(page->WindowHandle());
  RECT strip = pc.TabStripRect();
  POINT onStrip = {strip.right - 40, (strip.top + strip.bottom) / 2};
  ClientToScreen(pc.Hwnd(), &onStrip);
  RECT inside;
  GetClientRect(pageWindow, &inside);

  ClickAt(Centre(pageWindow, inside), true);
  EXPECT_EQ(0, handlers_.Count("cxpgcntrlMainDblClick"));
  ClickAt(onStrip, true);
  EXPECT_EQ(1, handlers_.Count("cxpgcntrlMainDblClick"));
}

TEST_F(Widgets, LabelsFitTheirTextAndTheLinkClicks) {
  built_.Get<ui::GroupBox>("cxgrpbxMain")->SetVisible(true);
  ShowInFront();
  auto label = [&](const char* name) {
    return reinterpret_cast<HWND>(dynamic_cast<ui::win32::Widget*>(built_.Find(name))->ContainerWindow());
  };
  HWND first = label("cxLabel1"), link = label("cxLabel9");
  RECT r = WindowRectIn(first, GetParent(first));
  EXPECT_EQ(8, r.left);
  EXPECT_EQ(24, r.top);
  EXPECT_GT(r.right - r.left, 150) << "sized to its text";
  EXPECT_LT(r.bottom - r.top, 24);

  // The link ends inside the usage panel: as the label lies and as its text measures in the
  // form's font.
  HWND panel = GetParent(link);
  RECT inside, placed = WindowRectIn(link, panel);
  GetClientRect(panel, &inside);
  EXPECT_EQ(208, placed.left);
  EXPECT_LE(placed.right, inside.right);
  const ui::LayoutObject& layout = *form_->Layout();
  HFONT font = CreateFontA(static_cast<int>(layout.Integer("Font.Height")), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH, layout.String("Font.Name").c_str());
  HDC dc = GetDC(nullptr);
  HGDIOBJ former = SelectObject(dc, font);
  const std::string caption = built_.Get<ui::Label>("cxLabel9")->caption;
  SIZE text = {};
  GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  SelectObject(dc, former);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  EXPECT_GT(text.cx, 0);
  EXPECT_LE(placed.left + text.cx, inside.right) << caption << " is " << text.cx << " px wide";

  RECT lr;
  GetClientRect(link, &lr);
  ClickAt(Centre(link, lr));
  EXPECT_EQ(1, handlers_.Count("cxLabel9Click"));
  ClickAt(Centre(first, RECT{0, 0, 20, 10}));
  EXPECT_EQ(1u, handlers_.calls.size());
}

TEST_F(Widgets, TimersTickOnlyWhileEnabled) {
  auto* run = built_.Get<ui::Timer>("tmrRun");  // 100 ms, off in the layout
  Pump(250);
  EXPECT_EQ(0, handlers_.Count("tmrRunTimer"));
  run->SetEnabled(true);
  Pump(450);
  int ticks = handlers_.Count("tmrRunTimer");
  EXPECT_GE(ticks, 2);
  EXPECT_LE(ticks, 6);
  run->SetEnabled(false);
  Pump(250);
  EXPECT_EQ(ticks, handlers_.Count("tmrRunTimer"));
}

// The Win32 timer set on a window of another process (the desktop's), where the system refuses
// timers: the system's own refusal, through the real start of the timer.
class TimerOnAForeignWindow : public ui::win32::Win32Timer {
 public:
  bool foreign = true;

 protected:
  HWND OwnerWindow() override { return foreign ? GetDesktopWindow() : Win32Timer::OwnerWindow(); }
};

TEST_F(Widgets, ATimerTheSystemRefusesIsReportedAndLeftStopped) {
  TimerOnAForeignWindow timer;
  int ticks = 0;
  timer.OnTimer = [&](ui::Component*) { ++ticks; };
  timer.SetInterval(50);
  const std::string refusal = ui::win32::SystemErrorText(ERROR_ACCESS_DENIED);

  // Refused while the form loads: the error box tells the system's text, the timer is off.
  std::string shown;
  DuringModal(
      [&] {
        HWND box = FindWindowA("#32770", nullptr);
        if (!box || !IsWindowVisible(box)) return false;
        shown = Text(GetDlgItem(box, 0xFFFF));
        SendMessageA(box, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] { timer.Loaded(); });
  EXPECT_EQ(ui::ErrorBoxText(refusal), shown);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(timer.Running());

  // Started where the system allows it, it ticks.
  timer.foreign = false;
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Running());
  Pump(300);
  EXPECT_GT(ticks, 0);

  // A new period the system refuses: the error is raised and the interval reads as before, but
  // the old period was stopped before the new one was asked for, so the ticks stop.
  timer.foreign = true;
  try {
    timer.SetInterval(60);
    ADD_FAILURE() << "no error";
  } catch (const ui::Exception& e) {
    EXPECT_EQ(refusal, e.what());
  }
  EXPECT_EQ(50, timer.Interval());
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Running());
  const int before = ticks;
  Pump(300);
  EXPECT_EQ(before, ticks);
}

TEST_F(Widgets, CloseGoesThroughTheQueryAndOtherMessagesToTheFormsHandler) {
  form_->OnMessage = [](unsigned msg, std::uintptr_t wp, std::intptr_t, std::intptr_t& result) {
    if (msg != WM_USER + 100) return false;
    result = static_cast<std::intptr_t>(wp) * 2;
    return true;
  };
  EXPECT_EQ(42, SendMessageA(hwnd_, WM_USER + 100, 21, 0));
  EXPECT_EQ(TRUE, SendMessageA(App().AppWindow(), WM_QUERYENDSESSION, 0, 0));

  struct Case {
    HWND target;
    bool allow;
  };
  for (const Case& c : {Case{hwnd_, false}, Case{App().AppWindow(), false}, Case{hwnd_, true}}) {
    handlers_.allowClose = c.allow;
    handlers_.calls.clear();
    g_quitSeen = false;
    SendMessageA(c.target, WM_CLOSE, 0, 0);
    Pump(30);
    EXPECT_EQ(1, handlers_.Count("FormCloseQuery"));
    EXPECT_EQ(c.allow, g_quitSeen);
    EXPECT_TRUE(IsWindow(hwnd_));
  }
}

TEST_F(Widgets, MessageBoxesBelongToTheApplicationAndErrorsNeverEscapeAWindowProcedure) {
  struct Seen {
    std::string title, text;
    HWND owner = nullptr;
  } seen;
  auto probe = [&] {
    HWND box = FindWindowA("#32770", nullptr);
    if (!box || !IsWindowVisible(box)) return false;
    seen = {Text(box), Text(GetDlgItem(box, 0xFFFF)), GetWindow(box, GW_OWNER)};
    SendMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
  };
  App().SetTitle("砚澜Vimra");

  int answer = 0;
  DuringModal(probe, [&] { answer = App().MessageBox("内容", "", MB_OK); });
  EXPECT_EQ(IDOK, answer);
  EXPECT_EQ("", seen.title);
  EXPECT_EQ("内容", seen.text);
  EXPECT_EQ(App().AppWindow(), seen.owner);

  form_->OnMessage = [](unsigned msg, std::uintptr_t, std::intptr_t, std::intptr_t&) -> bool {
    if (msg == WM_USER + 7) throw ui::Exception("坏了");
    return false;
  };
  DuringModal(probe, [&] { SendMessageA(hwnd_, WM_USER + 7, 0, 0); });
  EXPECT_EQ("砚澜Vimra", seen.title);
  EXPECT_EQ("坏了.", seen.text);
}

TEST_F(Widgets, ImageListsHoldThePaintedPicturesAsIcons) {
  struct Case {
    const char* name;
    int count;
    int size;
  };
  for (const Case& c : {Case{"cxmglst", 22, 32}, Case{"cxmglstSmall", 20, 24}}) {
    auto* list = built_.Get<ui::win32::Win32ImageList>(c.name);
    EXPECT_EQ(c.count, list->Count());
    EXPECT_EQ(c.count, ImageList_GetImageCount(list->ListHandle()));
    EXPECT_EQ(0u, list->GetIcon(c.count));
    ui::TempIcon icon(*list, c.count - 1);
    ICONINFO ii = {};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(icon.Get()), &ii)) << c.name;
    BITMAP bm = {};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(c.size, bm.bmWidth) << c.name;
    EXPECT_EQ(c.size, bm.bmHeight) << c.name;
    EXPECT_EQ(32, bm.bmBitsPixel) << c.name;
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
  }
}

// ---------------------------------------------------------------------------------------------
VARIANT Child(long id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

long StateOf(IAccessible* acc, long id) {
  VARIANT v;
  VariantInit(&v);
  return SUCCEEDED(acc->get_accState(Child(id), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

IAccessible* ClientObject(HWND window) {
  IAccessible* acc = nullptr;
  AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                             reinterpret_cast<void**>(&acc));
  return acc;
}

TEST_F(Widgets, AccessibleActionsArePostedClicksAndObjectsLetGoWithTheWindow) {
  ShowInFront();
  DockWindow& top = *Bars().TopDock();
  IAccessible* bar = ClientObject(top.Hwnd());
  ASSERT_NE(nullptr, bar);
  auto* stop = built_.Get<ui::BarItem>("dxblbtnStop");

  stop->SetEnabled(false);
  EXPECT_TRUE(StateOf(bar, 2) & STATE_SYSTEM_UNAVAILABLE);
  ASSERT_EQ(S_OK, bar->accDoDefaultAction(Child(2)));
  Pump(100);
  EXPECT_EQ(0, handlers_.Count("dxblbtnStopClick")) << "a disabled item ran its handler";
  stop->SetEnabled(true);
  EXPECT_FALSE(StateOf(bar, 2) & STATE_SYSTEM_UNAVAILABLE);
  ASSERT_EQ(S_OK, bar->accDoDefaultAction(Child(2)));
  EXPECT_EQ(0, handlers_.Count("dxblbtnStopClick")) << "ran inside the call: the tool would wait for what it opens";
  Pump(100);
  EXPECT_EQ(1, handlers_.Count("dxblbtnStopClick"));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, bar->accDoDefaultAction(Child(5))) << "the advertising strip has no action";
  IDispatch* hosted = nullptr;  // the panel it hosts is a window with an object of its own
  ASSERT_EQ(S_OK, bar->get_accChild(Child(5), &hosted));
  ASSERT_NE(nullptr, hosted);
  hosted->Release();
  EXPECT_EQ(E_INVALIDARG, bar->accDoDefaultAction(Child(6)));

  // Hit test and navigation name the same children; the split button is an object of its own.
  POINT centre = Centre(top.Hwnd(), SlotOf(top, "dxblbtnStop").rect);
  VARIANT v;
  ASSERT_EQ(S_OK, bar->accHitTest(centre.x, centre.y, &v));
  EXPECT_EQ(VT_I4, v.vt);
  EXPECT_EQ(2, v.lVal);
  ASSERT_EQ(S_OK, bar->accNavigate(NAVDIR_NEXT, Child(3), &v));
  ASSERT_EQ(VT_DISPATCH, v.vt);
  IAccessible* about = nullptr;
  ASSERT_EQ(S_OK, v.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&about)));
  v.pdispVal->Release();

  // The drop-down part opens the menu below the button, without clicking it.
  POINT below = BelowSlot(top, SlotOf(top, "dxblbtnAbout"));
  RECT menuRect = MenuOpenedBy([&] {
    EXPECT_EQ(S_OK, about->accDoDefaultAction(Child(1)));
    Pump(300);
  });
  EXPECT_EQ(below.x, menuRect.left);
  EXPECT_EQ(below.y, menuRect.top);
  EXPECT_EQ(0, handlers_.Count("dxblbtnAboutClick"));

  // A tool that still holds the objects once the widgets are gone is told so.
  built_.Destroy();
  long count = 0;
  BSTR name = nullptr;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, bar->get_accChildCount(&count));
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, bar->get_accName(Child(1), &name));
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, bar->accDoDefaultAction(Child(2)));
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, about->get_accName(Child(CHILDID_SELF), &name));
  EXPECT_EQ(nullptr, name);
  about->Release();
  bar->Release();
}

// What an accessible method without an answer hands out is cleared first, as COM asks (a tool
// may free whatever it finds there); once the window has gone every method says so.
TEST_F(Widgets, AccessibleMethodsClearWhatTheyHandOutAndAnswerNotConnectedOnceTheWindowHasGone) {
  ShowInFront();
  IAccessible* bar = ClientObject(Bars().TopDock()->Hwnd());
  ASSERT_NE(nullptr, bar);
  const BSTR stale = reinterpret_cast<BSTR>(static_cast<std::uintptr_t>(0x5A5A5A50));
  auto text = [stale](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    return [stale, get](IAccessible* a, bool* cleared) {
      BSTR out = stale;
      HRESULT hr = (a->*get)(Child(1), &out);
      *cleared = out == nullptr;
      return hr;
    };
  };
  struct Case {
    const char* method;
    HRESULT whileAlive;
    std::function<HRESULT(IAccessible*, bool*)> call;  // sets *cleared when every out-parameter was
  };
  const Case cases[] = {
      {"get_accValue", DISP_E_MEMBERNOTFOUND, text(&IAccessible::get_accValue)},
      {"get_accDescription", DISP_E_MEMBERNOTFOUND, text(&IAccessible::get_accDescription)},
      {"get_accHelp", DISP_E_MEMBERNOTFOUND, text(&IAccessible::get_accHelp)},
      {"get_accKeyboardShortcut", DISP_E_MEMBERNOTFOUND, text(&IAccessible::get_accKeyboardShortcut)},
      {"get_accHelpTopic", DISP_E_MEMBERNOTFOUND,
       [stale](IAccessible* a, bool* cleared) {
         BSTR file = stale;
         long topic = 77;
         HRESULT hr = a->get_accHelpTopic(&file, Child(1), &topic);
         *cleared = file == nullptr && topic == 0;
         return hr;
       }},
      {"GetTypeInfoCount", S_OK,
       [](IAccessible* a, bool* cleared) {
         UINT count = 77;
         HRESULT hr = a->GetTypeInfoCount(&count);
         *cleared = count == 0;
         return hr;
       }},
      {"GetTypeInfo", E_NOTIMPL,
       [stale](IAccessible* a, bool* cleared) {
         ITypeInfo* info = reinterpret_cast<ITypeInfo*>(stale);
         HRESULT hr = a->GetTypeInfo(0, 0, &info);
         *cleared = info == nullptr;
         return hr;
       }},
      {"GetIDsOfNames", E_NOTIMPL,
       [](IAccessible* a, bool* cleared) {
         OLECHAR name[] = L"accName";
         LPOLESTR names[] = {name, name};
         DISPID ids[] = {77, 77};
         HRESULT hr = a->GetIDsOfNames(IID_NULL, names, 2, 0, ids);
         *cleared = ids[0] == DISPID_UNKNOWN && ids[1] == DISPID_UNKNOWN;
         return hr;
       }},
      {"Invoke", E_NOTIMPL,
       [](IAccessible* a, bool* cleared) {
         VARIANT result;
         result.vt = VT_I4;
         result.lVal = 77;
         EXCEPINFO error;
         std::memset(&error, 0x5A, sizeof error);
         UINT badArgument = 77;
         DISPPARAMS none = {};
         HRESULT hr = a->Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, &error,
                                &badArgument);
         *cleared = result.vt == VT_EMPTY && error.wCode == 0 && error.scode == 0 && !error.bstrSource &&
                    !error.bstrDescription && !error.bstrHelpFile && badArgument == 0;
         return hr;
       }},
      {"put_accName", E_NOTIMPL,
       [](IAccessible* a, bool* cleared) {
         *cleared = true;  // nothing handed out
         return a->put_accName(Child(1), nullptr);
       }},
  };
  for (bool alive : {true, false}) {
    if (!alive) built_.Destroy();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.method) + (alive ? " while the window lives" : " after the window went"));
      bool cleared = false;
      EXPECT_EQ(alive ? c.whileAlive : CO_E_OBJNOTCONNECTED, c.call(bar, &cleared));
      EXPECT_TRUE(cleared);
    }
  }
  bar->Release();
}

// A tool's calls on the object of the page on show never wait for the GUI thread: the object is
// served by COM's threads of the process, so that nothing a tool asks through it about the chat
// in the page (which may hang) is asked on the GUI thread.
TEST_F(Widgets, TheObjectOfThePageOnShowIsServedOffTheGuiThread) {
  ShowInFront();
  ui::win32::Win32PageControl& pc = Pages();
  for (const char* caption : {"张三", "李四"}) pc.AddPage()->SetCaption(caption);
  pc.SetActivePageIndex(1);
  HWND page = reinterpret_cast<HWND>(pc.Pages(1)->WindowHandle());
  IAccessible* tabs = ClientObject(pc.Hwnd());
  ASSERT_NE(nullptr, tabs);
  IStream* toTool = nullptr;
  ASSERT_EQ(S_OK, CoMarshalInterThreadInterfaceInStream(__uuidof(IAccessible), tabs, &toTool));
  tabs->Release();

  // The tool, in an apartment of its own: the page's object from the tab list (which the GUI
  // thread serves), then, once asked to, the page's window from that object.
  HANDLE gotPage = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE ask = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  long count = 0;
  HRESULT gotChild = E_FAIL;
  HWND seen = nullptr;
  std::thread tool([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* list = nullptr;
    IDispatch* child = nullptr;
    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(toTool, __uuidof(IAccessible), reinterpret_cast<void**>(&list)))) {
      list->get_accChildCount(&count);
      gotChild = list->get_accChild(Child(3), &child);
      list->Release();
    }
    SetEvent(gotPage);
    WaitForSingleObject(ask, 10000);
    IAccessible* object = nullptr;
    if (child && SUCCEEDED(child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object)))) {
      WindowFromAccessibleObject(object, &seen);
      object->Release();
    }
    if (child) child->Release();
    SetEvent(answered);
    CoUninitialize();
  });
  auto pumpUntil = [](HANDLE event, int ms) {
    for (int waited = 0; waited < ms && WaitForSingleObject(event, 0) != WAIT_OBJECT_0; waited += 20) Pump(20);
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
  };
  const bool listAnswered = pumpUntil(gotPage, 5000);
  // The GUI thread now handles nothing while the tool asks.
  SetEvent(ask);
  const bool inTime = WaitForSingleObject(answered, 3000) == WAIT_OBJECT_0;
  pumpUntil(answered, 10000);  // lets a tool that waits for the GUI thread end
  tool.join();
  CloseHandle(gotPage);
  CloseHandle(ask);
  CloseHandle(answered);
  ASSERT_TRUE(listAnswered);
  EXPECT_EQ(3, count);
  EXPECT_EQ(S_OK, gotChild);
  EXPECT_TRUE(inTime) << "the page's object waited for the GUI thread";
  EXPECT_EQ(page, seen);
}

struct SeenEvent {
  DWORD event;
  HWND hwnd;
  LONG child;
  bool operator==(const SeenEvent& o) const { return event == o.event && hwnd == o.hwnd && child == o.child; }
};
std::vector<SeenEvent> g_events;
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT) g_events.push_back({event, hwnd, child});
}

TEST_F(Widgets, WinEventsTellNameSelectionAndTabChanges) {
  ShowInFront();
  HWND bottom = Bars().BottomDock()->Hwnd(), pc = Pages().Hwnd();
  g_events.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_NAMECHANGE, nullptr, RecordEvent,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(nullptr, hook);
  auto* state = built_.Get<ui::BarItem>("dxbrstcState");
  state->SetCaption("暂停");
  state->SetCaption("暂停");  // no change, no event
  ui::TabSheet* first = Pages().AddPage();  // a first page becomes the active one
  Pages().AddPage();
  Pages().Pages(1)->SetCaption("李四");
  Pages().SetActivePageIndex(1);
  Pages().Pages(1)->SetCaption("李四 (2)");  // the active page: its tab and its window
  Pages().FreePage(first);
  Pump(200);
  UnhookWinEvent(hook);
  std::vector<SeenEvent> mine;
  for (const SeenEvent& e : g_events)
    if (e.hwnd == bottom || e.hwnd == pc) mine.push_back(e);
  // The page control's children are the tabs and the active page's window after them: a page
  // becoming active changes that last child too.
  const std::vector<SeenEvent> expected = {
      {EVENT_OBJECT_NAMECHANGE, bottom, 3},
      {EVENT_OBJECT_REORDER, pc, CHILDID_SELF},  // a tab
      {EVENT_OBJECT_REORDER, pc, CHILDID_SELF},  // its page's window
      {EVENT_OBJECT_SELECTION, pc, 1},
      {EVENT_OBJECT_REORDER, pc, CHILDID_SELF},
      {EVENT_OBJECT_NAMECHANGE, pc, 2},
      {EVENT_OBJECT_REORDER, pc, CHILDID_SELF},
      {EVENT_OBJECT_SELECTION, pc, 2},
      {EVENT_OBJECT_NAMECHANGE, pc, 2},
      {EVENT_OBJECT_NAMECHANGE, pc, 3},
      {EVENT_OBJECT_REORDER, pc, CHILDID_SELF},
  };
  EXPECT_EQ(expected.size(), mine.size());
  for (std::size_t i = 0; i < std::min(expected.size(), mine.size()); ++i)
    EXPECT_TRUE(expected[i] == mine[i]) << i << ": " << std::hex << mine[i].event << " child " << mine[i].child;
}

}  // namespace
