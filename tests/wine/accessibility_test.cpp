// The real Vimra.exe as an assistive tool sees it from another process under Wine: the bars and
// the page control answer WM_GETOBJECT with accessible objects whose children are the items and
// tabs, with names, roles, states and places, whose default actions do what a click does, and
// whose changes come as WinEvents; the page control leads on to the chat on show; the entries of
// its menus carry their captions as text.
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/FakeMessenger.h"
#include "tests/driver/VimraProgram.h"

namespace {

const char* const kTipRunning = "砚澜Vimra 【运行】";
const char* const kTipPaused = "砚澜Vimra 【暂停】";
const char* const kStatusPaused = "暂停，可以点击“开始”来让程序工作。";

using driver::HasTrayTip;

struct ComApartment {
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

VARIANT Child(long id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::string Gbk(BSTR text) {
  if (!text) return "(null)";
  char out[512] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, nullptr);
  SysFreeString(text);
  return out;
}

std::string Name(IAccessible* acc, long id) {
  BSTR name = nullptr;
  acc->get_accName(Child(id), &name);
  return Gbk(name);
}

long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* acc, long id) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED((acc->*get)(Child(id), &v)) || v.vt != VT_I4) return -1;
  return v.lVal;
}
long Role(IAccessible* acc, long id) { return Number(&IAccessible::get_accRole, acc, id); }
long State(IAccessible* acc, long id) { return Number(&IAccessible::get_accState, acc, id); }

std::vector<std::string> ChildNames(IAccessible* acc) {
  long count = 0;
  acc->get_accChildCount(&count);
  std::vector<std::string> names;
  for (long id = 1; id <= count; ++id) names.push_back(Name(acc, id));
  return names;
}

// The window's own answer to WM_GETOBJECT, taken as a tool takes it.
bool AnswersGetObject(HWND window, IAccessible** out) {
  LRESULT answer = 0;
  if (!driver::Send(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT), &answer, 3000) || answer <= 0)
    return false;
  return SUCCEEDED(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(out)));
}

IAccessible* ClientObject(HWND window) {
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acc))))
    return nullptr;
  return acc;
}

// Walks the accessible tree down from `acc` (the client object of `self`) as a tool does:
// children through AccessibleChildren, and a child that is another window's object entered
// through that window's client object. True when `target`'s object is reached; `path` then holds
// the windows entered on the way, outermost first, and the target.
bool Walk(IAccessible* acc, HWND self, HWND target, int depth, std::vector<HWND>* path) {
  long count = 0;
  if (depth > 10 || FAILED(acc->get_accChildCount(&count)) || count <= 0) return false;
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  if (FAILED(AccessibleChildren(acc, 0, count, children.data(), &got))) return false;
  bool found = false;
  for (long i = 0; i < got; ++i) {
    VARIANT& v = children[static_cast<std::size_t>(i)];
    Ref<IAccessible> child;
    if (!found && v.vt == VT_DISPATCH && v.pdispVal &&
        SUCCEEDED(v.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child.p)))) {
      HWND window = nullptr;
      WindowFromAccessibleObject(child.p, &window);
      if (window == target) {
        path->push_back(window);
        found = true;
      } else if (window && window != self) {
        Ref<IAccessible> client{ClientObject(window)};
        found = client.p && Walk(client.p, window, target, depth + 1, path);
        if (found) path->insert(path->begin(), window);
      } else {
        found = Walk(child.p, self, target, depth + 1, path);
      }
    }
    VariantClear(&v);
  }
  return found;
}

// The windows a tool passes from the main window's client object to `target`; empty when it is
// not reached.
std::vector<HWND> PathTo(HWND main, HWND target) {
  std::vector<HWND> path;
  Ref<IAccessible> client{ClientObject(main)};
  if (client.p && Walk(client.p, main, target, 0, &path)) path.insert(path.begin(), main);
  return path;
}

std::vector<HWND> Children(HWND parent, const char* className) {
  std::vector<HWND> out;
  for (HWND h = FindWindowExA(parent, nullptr, className, nullptr); h; h = FindWindowExA(parent, h, className, nullptr))
    out.push_back(h);
  return out;
}

// The WinEvents of one process that arrive while the test waits.
struct WinEvent {
  DWORD event;
  HWND hwnd;
  LONG object;
  LONG child;
};
std::vector<WinEvent> g_events;
void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  g_events.push_back({event, hwnd, object, child});
}
struct EventHook {
  EventHook(DWORD processId, DWORD first, DWORD last) {
    g_events.clear();
    hook = SetWinEventHook(first, last, nullptr, Record, processId, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~EventHook() {
    if (hook) UnhookWinEvent(hook);
  }
  bool Seen(DWORD event, HWND hwnd, LONG child) const {
    for (const WinEvent& e : g_events)
      if (e.event == event && e.hwnd == hwnd && e.object == OBJID_CLIENT && e.child == child) return true;
    return false;
  }
  HWINEVENTHOOK hook = nullptr;
};

class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, vimra.Main());
    ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipRunning); }, 5000));
    std::vector<HWND> docks = Children(vimra.Main(), "VimraDock");
    ASSERT_EQ(2u, docks.size());
    std::sort(docks.begin(), docks.end(),
              [](HWND a, HWND b) { return driver::Inspect(a).rect.top < driver::Inspect(b).rect.top; });
    top = docks[0];
    bottom = docks[1];
  }
  ComApartment com;
  driver::VimraProgram vimra;
  HWND top = nullptr;
  HWND bottom = nullptr;
};

TEST_F(Accessibility, TopBarListsItsButtonsAndItsDefaultActionPauses) {
  Ref<IAccessible> answered;
  ASSERT_TRUE(AnswersGetObject(top, &answered.p)) << "the dock does not answer WM_GETOBJECT itself";
  EXPECT_EQ(ROLE_SYSTEM_TOOLBAR, Role(answered.p, CHILDID_SELF));

  Ref<IAccessible> bar{ClientObject(top)};
  ASSERT_NE(nullptr, bar.p);
  EXPECT_EQ((std::vector<std::string>{"开始", "暂停", "网站", "关于", "AD"}), ChildNames(bar.p));
  const long roles[] = {ROLE_SYSTEM_PUSHBUTTON, ROLE_SYSTEM_PUSHBUTTON, ROLE_SYSTEM_PUSHBUTTON,
                        ROLE_SYSTEM_SPLITBUTTON, ROLE_SYSTEM_WINDOW};
  for (long id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(roles[id - 1], Role(bar.p, id));
    EXPECT_EQ(0, State(bar.p, id) & STATE_SYSTEM_UNAVAILABLE);
  }

  // The split button is an object of its own, with its drop-down part.
  Ref<IDispatch> split;
  ASSERT_EQ(S_OK, bar->get_accChild(Child(4), &split.p));
  Ref<IAccessible> about;
  ASSERT_EQ(S_OK, split->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&about.p)));
  EXPECT_EQ("关于", Name(about.p, CHILDID_SELF));
  EXPECT_EQ((std::vector<std::string>{"关于"}), ChildNames(about.p));
  EXPECT_EQ(ROLE_SYSTEM_BUTTONDROPDOWN, Role(about.p, 1));
  EXPECT_TRUE(State(about.p, 1) & STATE_SYSTEM_HASPOPUP);

  // "暂停" is where its tool tip says, on the screen.
  RECT tool = {};
  for (const driver::BarTool& t : driver::BarTools(vimra.Id()))
    if (t.text == "暂停") tool = t.rect;
  MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&tool), 2);
  long x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(S_OK, bar->accLocation(&x, &y, &w, &h, Child(2)));
  EXPECT_EQ(tool.left, x);
  EXPECT_EQ(tool.top, y);
  EXPECT_EQ(tool.right - tool.left, w);
  EXPECT_EQ(tool.bottom - tool.top, h);

  BSTR action = nullptr;
  ASSERT_EQ(S_OK, bar->get_accDefaultAction(Child(2), &action));
  EXPECT_EQ("按下", Gbk(action));

  EventHook events(vimra.Id(), EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
  ASSERT_EQ(S_OK, bar->accDoDefaultAction(Child(2)));
  ASSERT_TRUE(driver::WaitFor([] { return HasTrayTip(kTipPaused); }, 3000)) << "the default action did not pause";

  // The status text in the bottom bar follows, and its change is announced.
  Ref<IAccessible> status{ClientObject(bottom)};
  ASSERT_NE(nullptr, status.p);
  EXPECT_EQ((std::vector<std::string>{"软件论坛", "软件详情", kStatusPaused}), ChildNames(status.p));
  EXPECT_EQ(ROLE_SYSTEM_STATICTEXT, Role(status.p, 3));
  EXPECT_TRUE(driver::WaitFor([&] { return events.Seen(EVENT_OBJECT_NAMECHANGE, bottom, 3); }, 2000));
}

TEST_F(Accessibility, MenuEntriesReadBackAsTheirCaptions) {
  struct Case {
    const char* menu;
    std::vector<std::string> texts;
  };
  for (const Case& c :
       {Case{"tray", {"显示(&S)", "退出(&E)"}}, Case{"关于", {"开机自动运行", "检测新版本..."}}}) {
    SCOPED_TRACE(c.menu);
    if (c.menu == std::string("tray")) {
      ASSERT_NE(nullptr, vimra.OpenTrayMenu());
    } else {
      SetForegroundWindow(vimra.Main());
      ASSERT_TRUE(vimra.ClickItem(c.menu, true));
      ASSERT_NE(nullptr, driver::WaitForTopWindow("#32768", nullptr, vimra.Id(), 3000));
    }
    driver::Pump(200);
    EXPECT_EQ(c.texts, driver::OpenMenuTexts(vimra.Main()));
    driver::Key(VK_ESCAPE);
    EXPECT_TRUE(driver::WaitFor([&] { return driver::OpenMenuTexts(vimra.Main()).empty(); }, 3000));
  }
}

class AccessibleChats : public Accessibility {
 protected:
  // Opens two chats of the fake messenger and waits until Vimra has captured both; the second is
  // then the one on show.
  void CaptureChats() {
    const char* const titles[] = {"张三", "李四"};
    for (int n = 0; n < 2; ++n) {
      HWND chat = qq.Open(titles[n], 540, 420);
      ASSERT_NE(nullptr, chat);
      // Captured once it has been in front; the messenger raises it again if the first time was lost.
      auto captured = [&] { return GetAncestor(chat, GA_ROOT) == vimra.Main(); };
      for (int attempt = 0; attempt < 3 && !captured(); ++attempt) {
        qq.BringToFront(n);
        driver::WaitFor(captured, 1000);
      }
      ASSERT_TRUE(captured()) << titles[n];
      chats.push_back(chat);
    }
    pages = FindWindowExA(vimra.Main(), nullptr, "VimraPageControl", nullptr);
    ASSERT_NE(nullptr, pages);
  }
  driver::FakeMessenger qq{"QQ.exe"};
  std::vector<HWND> chats;
  HWND pages = nullptr;
};

TEST_F(AccessibleChats, PageControlListsTheChatsAsTabsWithTheActiveOneSelected) {
  ASSERT_NO_FATAL_FAILURE(CaptureChats());
  Ref<IAccessible> answered;
  ASSERT_TRUE(AnswersGetObject(pages, &answered.p)) << "the page control does not answer WM_GETOBJECT itself";

  Ref<IAccessible> tabs{ClientObject(pages)};
  ASSERT_NE(nullptr, tabs.p);
  EXPECT_EQ(ROLE_SYSTEM_PAGETABLIST, Role(tabs.p, CHILDID_SELF));
  // The tabs, then the window of the page on show.
  EXPECT_EQ((std::vector<std::string>{"张三", "李四", "李四"}), ChildNames(tabs.p));
  const long tab = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
  for (long id : {1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ROLE_SYSTEM_PAGETAB, Role(tabs.p, id));
    EXPECT_EQ(tab | (id == 2 ? STATE_SYSTEM_SELECTED : 0), State(tabs.p, id) & (tab | STATE_SYSTEM_SELECTED));
  }
  EXPECT_EQ(ROLE_SYSTEM_WINDOW, Role(tabs.p, 3));
  VARIANT selection;
  VariantInit(&selection);
  ASSERT_EQ(S_OK, tabs->get_accSelection(&selection));
  EXPECT_EQ(VT_I4, selection.vt);
  EXPECT_EQ(2, selection.lVal);

  // The first tab's default action makes its chat the active page, as a click on it does.
  EventHook events(vimra.Id(), EVENT_OBJECT_SELECTION, EVENT_OBJECT_SELECTION);
  ASSERT_EQ(S_OK, tabs->accDoDefaultAction(Child(1)));
  EXPECT_TRUE(driver::WaitFor([&] { return State(tabs.p, 1) & STATE_SYSTEM_SELECTED; }, 2000));
  EXPECT_FALSE(State(tabs.p, 2) & STATE_SYSTEM_SELECTED);
  EXPECT_TRUE(IsWindowVisible(GetAncestor(chats[0], GA_PARENT)));
  EXPECT_FALSE(IsWindowVisible(GetAncestor(chats[1], GA_PARENT)));
  EXPECT_TRUE(driver::WaitFor([&] { return events.Seen(EVENT_OBJECT_SELECTION, pages, 1); }, 2000));
}

// A tool walking the tree from the main window reaches the chat the user is reading, through the
// page control and the page on show, and only that chat; after a switch of tabs, the other one.
TEST_F(AccessibleChats, WalkFromTheMainWindowReachesTheChatOnShow) {
  ASSERT_NO_FATAL_FAILURE(CaptureChats());
  for (int shown : {1, 0}) {
    SCOPED_TRACE(shown);
    if (shown == 0) {
      Ref<IAccessible> tabs{ClientObject(pages)};
      ASSERT_NE(nullptr, tabs.p);
      ASSERT_EQ(S_OK, tabs->accDoDefaultAction(Child(1)));
      ASSERT_TRUE(driver::WaitFor([&] { return IsWindowVisible(GetAncestor(chats[0], GA_PARENT)); }, 2000));
    }
    HWND page = GetAncestor(chats[static_cast<std::size_t>(shown)], GA_PARENT);
    EXPECT_EQ((std::vector<HWND>{vimra.Main(), pages, page, chats[static_cast<std::size_t>(shown)]}),
              PathTo(vimra.Main(), chats[static_cast<std::size_t>(shown)]));
    EXPECT_TRUE(PathTo(vimra.Main(), chats[static_cast<std::size_t>(1 - shown)]).empty())
        << "a chat on a page not on show was reached";
  }
}

}  // namespace
