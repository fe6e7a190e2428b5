// The capture tick, the fit and the close request on fakes.
#include <gtest/gtest.h>

#include "fakes.h"

using fakes::FakeForm;
using fakes::FakeWindow;
using fakes::MainFixture;
using ui::Handle;

namespace {

class Capture : public ::testing::Test {
 protected:
  void SetUp() override { f.Create(); }
  Handle Page(int i) const { return f.Pages().Pages(i)->WindowHandle(); }
  std::intptr_t Tag(int i) const { return f.Pages().Pages(i)->Tag; }
  MainFixture f;
};

struct ClassifyCase {
  const char* name;
  const char* className;
  std::string title;
  int clientWidth, clientHeight;
  bool captured;
  bool windowUpdate;  // the tick reaches the window update
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, DecidesByClassTitleAndSize) {
  const ClassifyCase& c = GetParam();
  MainFixture f;
  f.Create();
  f.Window().width = 1;
  Handle h = f.sys.AddWindow({c.className, c.title, c.clientWidth, c.clientHeight});
  f.Foreground(h);
  EXPECT_EQ(c.captured ? 1 : 0, f.Pages().PageCount());
  if (c.captured) {
    EXPECT_EQ(f.Pages().Pages(0)->WindowHandle(), f.sys.windows[h].parent);
    // The caption is the title as read: at most 35 bytes.
    EXPECT_EQ(c.title.substr(0, 35), f.Pages().Pages(0)->Caption());
  } else {
    EXPECT_EQ(0, f.sys.Count("SetParent"));
  }
  // The window update sizes the window (625 x 425 without an active tab, the chat's size
  // plus the bars with one); an early end leaves the width as it was.
  EXPECT_EQ(c.windowUpdate, f.Window().width != 1);
}

const std::string k35 = "张三李四王五赵六钱七孙八周九吴十郑A";                 // 35 bytes
const std::string k40 = "张三李四王五赵六钱七孙八周九吴十郑ABCDEF";          // 40 bytes
const std::string kProfileBeyond = "张三李四王五赵六钱七孙八周九吴十郑A的资料";  // mark after byte 35

INSTANTIATE_TEST_SUITE_P(
    Table, Classify,
    ::testing::Values(
        ClassifyCase{"Chat", "TXGuiFoundation", "张三", 600, 500, true, true},
        ClassifyCase{"OtherClass", "TXGuiFoundationX", "张三", 600, 500, false, true},
        ClassifyCase{"ClassCaseMatters", "txguifoundation", "张三", 600, 500, false, true},
        ClassifyCase{"MainQQ2008", "TXGuiFoundation", "QQ2008", 600, 500, false, true},
        ClassifyCase{"MainQQ2009", "TXGuiFoundation", "QQ2009", 600, 500, false, true},
        ClassifyCase{"MainQQ2010", "TXGuiFoundation", "QQ2010", 600, 500, false, true},
        ClassifyCase{"MainTM2008", "TXGuiFoundation", "TM2008", 600, 500, false, true},
        ClassifyCase{"MainTM2009", "TXGuiFoundation", "TM2009", 600, 500, false, true},
        ClassifyCase{"ContainsQQ2009", "TXGuiFoundation", "与QQ2009群聊", 600, 500, true, true},
        ClassifyCase{"TrailingBlank", "TXGuiFoundation", "QQ2009 ", 600, 500, true, true},
        ClassifyCase{"LowerCase", "TXGuiFoundation", "qq2009", 600, 500, true, true},
        ClassifyCase{"Profile", "TXGuiFoundation", "张三的资料", 600, 500, false, true},
        ClassifyCase{"MessageManager", "TXGuiFoundation", "消息管理器", 600, 500, false, true},
        ClassifyCase{"MessageManagerInside", "TXGuiFoundation", "QQ消息管理器 - 张三", 600, 500, false, true},
        ClassifyCase{"TooSmall", "TXGuiFoundation", "张三", 519, 399, false, false},
        ClassifyCase{"WideEnough", "TXGuiFoundation", "张三", 520, 1, true, true},
        ClassifyCase{"HighEnough", "TXGuiFoundation", "张三", 1, 400, true, true},
        ClassifyCase{"NegativeSize", "TXGuiFoundation", "张三", -600, -500, false, false},
        ClassifyCase{"Exactly35Bytes", "TXGuiFoundation", k35, 600, 500, true, true},
        ClassifyCase{"LongerTitle", "TXGuiFoundation", k40, 600, 500, true, true},
        ClassifyCase{"ProfileMarkBeyondByte35", "TXGuiFoundation", kProfileBeyond, 600, 500, true, true},
        ClassifyCase{"EmptyTitle", "TXGuiFoundation", "", 600, 500, true, true}),
    [](const ::testing::TestParamInfo<ClassifyCase>& i) { return std::string(i.param.name); });

TEST_F(Capture, NoForegroundWindowOrAGoneOneChangesNothing) {
  f.Window().width = 1;
  f.Foreground(0);
  f.Foreground(0x4242);  // no such window
  EXPECT_EQ(1, f.Window().width);
  EXPECT_TRUE(f.sys.calls.empty());
}

TEST_F(Capture, NewChatBecomesTheActiveTabAndTheWindowFitsIt) {
  f.form->Form().Hide();
  Handle chat = f.sys.AddChat("张三", 600, 500);
  f.Foreground(chat);

  ASSERT_EQ(1, f.Pages().PageCount());
  ui::TabSheet* page = f.Pages().Pages(0);
  EXPECT_EQ(0, f.Pages().ActivePageIndex());
  EXPECT_EQ(static_cast<std::intptr_t>(chat), page->Tag);
  EXPECT_EQ("张三", page->Caption());
  EXPECT_EQ(21, page->ImageIndex());
  EXPECT_EQ(page->WindowHandle(), f.sys.windows[chat].parent);
  // Window update with an active tab.
  EXPECT_FALSE(f.form->cxgrpbxMain->Visible());
  EXPECT_TRUE(f.sys.closeGreyed);
  EXPECT_TRUE(f.Window().visible);
  EXPECT_EQ(610, f.Window().width);
  EXPECT_EQ(655, f.Window().height);
  EXPECT_EQ(0, f.sys.windows[chat].x);
  EXPECT_EQ(0, f.sys.windows[chat].y);
}

TEST_F(Capture, FrameIsKeptAcrossFits) {
  FakeWindow framed{"TXGuiFoundation", "李四", 600, 500};
  framed.frameWidth = 8;
  framed.frameHeight = 27;
  Handle chat = f.sys.AddWindow(framed);
  f.Foreground(chat);
  f.sys.foreground = FakeForm::kHandle;
  for (int i = 0; i < 20; ++i) f.Tick();
  EXPECT_EQ(600, f.sys.windows[chat].clientWidth);
  EXPECT_EQ(500, f.sys.windows[chat].clientHeight);
  EXPECT_EQ(608 + 10, f.Window().width);
  EXPECT_EQ(527 + 155, f.Window().height);
}

TEST_F(Capture, RefoundChatIsActivatedAndFittedNotReparented) {
  Handle a = f.sys.AddChat("张三");
  Handle b = f.sys.AddChat("李四", 700, 520);
  f.Foreground(a);
  f.Foreground(b);
  ASSERT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(1, f.Pages().ActivePageIndex());
  int parents = f.sys.Count("SetParent");
  int menus = f.sys.Count("GetSystemMenu");

  f.Foreground(a);
  EXPECT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(0, f.Pages().ActivePageIndex());
  EXPECT_EQ(parents, f.sys.Count("SetParent"));
  EXPECT_EQ(610, f.Window().width);
  // A captured chat in the foreground skips the window update.
  EXPECT_EQ(menus, f.sys.Count("GetSystemMenu"));
}

TEST_F(Capture, SameTitleTwiceGivesTwoTabsFoundByHandle) {
  Handle a = f.sys.AddChat("王五", 600, 500);
  Handle b = f.sys.AddChat("王五", 640, 520);
  f.Foreground(a);
  f.Foreground(b);
  f.Foreground(a);
  ASSERT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(f.Pages().Pages(0)->Caption(), f.Pages().Pages(1)->Caption());
  EXPECT_EQ(0, f.Pages().ActivePageIndex());
  f.Foreground(b);
  EXPECT_EQ(1, f.Pages().ActivePageIndex());
  EXPECT_EQ(650, f.Window().width);
}

TEST_F(Capture, CapturedChatGrownTooSmallIsLeftAlone) {
  Handle a = f.sys.AddChat("张三");
  Handle b = f.sys.AddChat("李四");
  f.Foreground(a);
  f.Foreground(b);
  f.sys.windows[a].clientWidth = 300;
  f.sys.windows[a].clientHeight = 200;
  f.Foreground(a);
  EXPECT_EQ(1, f.Pages().ActivePageIndex());
}

TEST_F(Capture, ActiveTabOfAGoneChatIsFreedAndTheNextActivated) {
  Handle a = f.sys.AddChat("A");
  Handle b = f.sys.AddChat("B");
  Handle c = f.sys.AddChat("C");
  f.Foreground(a);
  f.Foreground(b);
  f.Foreground(c);
  f.Foreground(b);  // B active
  f.sys.Destroy(b);
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  ASSERT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(static_cast<std::intptr_t>(c), f.Pages().ActivePage()->Tag);  // the next one

  f.sys.Destroy(c);
  f.Tick();
  ASSERT_EQ(1, f.Pages().PageCount());
  EXPECT_EQ(static_cast<std::intptr_t>(a), f.Pages().ActivePage()->Tag);  // else the previous one
}

TEST_F(Capture, AtMostOnePageFreedPerTick) {
  Handle a = f.sys.AddChat("A");
  Handle b = f.sys.AddChat("B");
  f.Foreground(a);
  f.Foreground(b);
  f.sys.Destroy(a);
  f.sys.Destroy(b);
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  EXPECT_EQ(1, f.Pages().PageCount());
  f.Tick();
  EXPECT_EQ(0, f.Pages().PageCount());
}

TEST_F(Capture, ChatClosedBehindAnotherTabKeepsItsTabUntilActive) {
  Handle a = f.sys.AddChat("A");
  Handle b = f.sys.AddChat("B");
  f.Foreground(a);
  f.Foreground(b);
  f.sys.Destroy(a);
  f.sys.foreground = FakeForm::kHandle;
  for (int i = 0; i < 5; ++i) f.Tick();
  EXPECT_EQ(2, f.Pages().PageCount());
  f.Pages().SetActivePageIndex(0);  // the user clicks the empty tab
  f.Tick();
  EXPECT_EQ(1, f.Pages().PageCount());
  EXPECT_EQ(static_cast<std::intptr_t>(b), f.Pages().ActivePage()->Tag);
}

TEST_F(Capture, LastTabFreedRestoresTheIdleWindow) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    MainFixture g;
    g.Create();
    if (!shown) {
      bool can = true;
      g.form->FormCloseQuery(&g.form->Form(), can);  // the close box clears the mark
    }
    Handle a = g.sys.AddChat("A");
    g.Foreground(a);
    EXPECT_TRUE(g.Window().visible);
    g.sys.Destroy(a);
    g.sys.foreground = FakeForm::kHandle;
    g.Tick();  // frees the tab
    EXPECT_EQ(-1, g.Pages().ActivePageIndex());
    g.Tick();  // window update without an active tab
    EXPECT_TRUE(g.form->cxgrpbxMain->Visible());
    EXPECT_FALSE(g.sys.closeGreyed);
    EXPECT_EQ(625, g.Window().width);
    EXPECT_EQ(425, g.Window().height);
    EXPECT_EQ(shown, g.Window().visible);
  }
}

TEST_F(Capture, WindowMenuIsRevertedOnlyAfterItWasGreyed) {
  f.sys.foreground = FakeForm::kHandle;
  for (int i = 0; i < 3; ++i) f.Tick();
  EXPECT_EQ(1, f.sys.Count("RevertSystemMenu"));  // at the first window update only
  Handle a = f.sys.AddChat("A");
  f.Foreground(a);
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  EXPECT_TRUE(f.sys.closeGreyed);
  f.sys.Destroy(a);
  for (int i = 0; i < 4; ++i) f.Tick();  // frees the tab, then idle updates
  EXPECT_FALSE(f.sys.closeGreyed);
  EXPECT_EQ(2, f.sys.Count("RevertSystemMenu"));
}

TEST_F(Capture, ReusedHandleIsTakenForItsTab) {
  Handle a = f.sys.AddChat("A");
  Handle b = f.sys.AddChat("B");
  f.Foreground(a);
  f.Foreground(b);
  f.sys.Destroy(a);
  f.sys.Reuse(a, {"TXGuiFoundation", "新的聊天", 700, 500});
  int parents = f.sys.Count("SetParent");
  f.Foreground(a);
  EXPECT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(0, f.Pages().ActivePageIndex());
  EXPECT_EQ("A", f.Pages().Pages(0)->Caption());
  EXPECT_EQ(parents, f.sys.Count("SetParent"));
  EXPECT_EQ(710, f.Window().width);
}

TEST_F(Capture, FirstTickWithoutChatShowsTheUsagePanel) {
  EXPECT_FALSE(f.form->cxgrpbxMain->Visible());
  f.Window().visible = true;
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  EXPECT_TRUE(f.form->cxgrpbxMain->Visible());
  EXPECT_EQ(1, f.sys.Count("RevertSystemMenu"));
  EXPECT_TRUE(f.Window().visible);  // shown by the user at start-up
}

TEST_F(Capture, DoubleClickAsksTheActiveChatToClose) {
  f.form->cxpgcntrlMainDblClick(f.form->cxpgcntrlMain);  // no page: nothing
  EXPECT_EQ(0, f.sys.Count("PostCloseCommand"));

  Handle a = f.sys.AddChat("A");
  f.Foreground(a);
  f.sys.closeDestroys = true;
  f.form->cxpgcntrlMain->DblClick();
  ASSERT_EQ(1, f.sys.Count("PostCloseCommand"));
  EXPECT_EQ(a, f.sys.calls.back().window);
  EXPECT_EQ(1, f.Pages().PageCount());  // the tab goes at the next window update
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  EXPECT_EQ(0, f.Pages().PageCount());

  // A vanished chat: the command goes out, nothing else happens.
  Handle b = f.sys.AddChat("B");
  f.Foreground(b);
  f.sys.Destroy(b);
  f.form->cxpgcntrlMain->DblClick();
  EXPECT_EQ(2, f.sys.Count("PostCloseCommand"));
  EXPECT_EQ(1, f.Pages().PageCount());
}

// SetParent's answer is not the last word: a chat that did become the child of the page keeps its
// tab, or freeing the page would take the chat down with it.
TEST_F(Capture, ChatTakenInDespiteANullAnswerKeepsItsTab) {
  FakeWindow chat{"TXGuiFoundation", "张三", 600, 500};
  chat.parentedWithoutAnswer = true;
  Handle h = f.sys.AddWindow(chat);
  f.Foreground(h);
  f.Foreground(h);
  ASSERT_EQ(1, f.Pages().PageCount());
  EXPECT_EQ(0, f.Pages().ActivePageIndex());
  EXPECT_EQ(h, static_cast<Handle>(f.Pages().Pages(0)->Tag));
  EXPECT_EQ(1, f.sys.Count("SetParent"));
  EXPECT_EQ(610, f.Window().width);
}

TEST_F(Capture, RefusedChatGetsNoTabAndIsNotTriedAgainWhileItLasts) {
  Handle a = f.sys.AddChat("张三");
  Handle b = f.sys.AddChat("李四");
  f.Foreground(a);
  f.Foreground(b);
  f.Pages().SetActivePageIndex(0);  // the user looks at the first tab
  const int added = f.PageControl().added;
  FakeWindow other{"TXGuiFoundation", "王五", 600, 500};
  other.refusesParent = true;
  other.x = 300;
  other.y = 200;
  Handle refused = f.sys.AddWindow(other);
  int parents = f.sys.Count("SetParent");
  f.sys.foreground = refused;
  for (int i = 0; i < 10; ++i) f.Tick();
  EXPECT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(0, f.Pages().ActivePageIndex());  // the active tab stays
  EXPECT_EQ(parents + 1, f.sys.Count("SetParent"));  // tried once
  EXPECT_LE(f.PageControl().added - added, 1);        // no tab made and freed at every tick
  EXPECT_EQ(f.PageControl().added - added, f.PageControl().removed);
  // Left where it was, and never fitted.
  EXPECT_EQ(0u, f.sys.windows[refused].parent);
  EXPECT_EQ(300, f.sys.windows[refused].x);
  EXPECT_EQ(200, f.sys.windows[refused].y);
  EXPECT_EQ(610, f.Window().width);  // the active chat's size, not the refused one's

  // Once it has gone, a new window with the same handle is tried afresh.
  f.sys.Destroy(refused);
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  f.sys.Reuse(refused, {"TXGuiFoundation", "赵六", 600, 500});
  f.Foreground(refused);
  ASSERT_EQ(3, f.Pages().PageCount());
  EXPECT_EQ(static_cast<std::intptr_t>(refused), f.Pages().ActivePage()->Tag);
}

TEST_F(Capture, ChatMinimisedInItsActiveTabMinimisesTheWindowInstead) {
  Handle a = f.sys.AddChat("张三", 600, 500);
  f.Foreground(a);
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  ASSERT_EQ(610, f.Window().width);
  // The chat's own minimise button: an icon in its page, not answered at once by the messenger.
  f.sys.asyncApplies = false;
  f.sys.windows[a].iconic = true;
  f.sys.windows[a].clientWidth = 160;
  f.sys.windows[a].clientHeight = 24;
  f.Tick();
  EXPECT_TRUE(f.Window().minimized);
  ASSERT_EQ(1, f.sys.Count("ShowWindowAsync"));
  EXPECT_EQ(a, f.sys.calls.back().window);
  EXPECT_EQ(winapi::kSW_RESTORE, f.sys.calls.back().a);
  EXPECT_EQ(610, f.Window().width);  // not fitted to the icon
  EXPECT_EQ(655, f.Window().height);
  EXPECT_EQ(f.Pages().Pages(0)->WindowHandle(), f.sys.windows[a].parent);  // still in its page

  // Restored by the user while the messenger has not come to it yet: asked again, and the
  // window stays where the user put it.
  f.Window().minimized = false;
  f.Tick();
  EXPECT_FALSE(f.Window().minimized);
  EXPECT_EQ(2, f.sys.Count("ShowWindowAsync"));

  // The messenger restores it: fitted as before.
  f.sys.windows[a].iconic = false;
  f.sys.windows[a].clientWidth = 600;
  f.sys.windows[a].clientHeight = 500;
  f.Tick();
  EXPECT_EQ(610, f.Window().width);
  EXPECT_EQ(655, f.Window().height);
  EXPECT_EQ(2, f.sys.Count("ShowWindowAsync"));
}

TEST_F(Capture, MinimisedChatOnAnInactiveTabComesBackWhenItsTabIsActive) {
  Handle a = f.sys.AddChat("张三", 600, 500);
  Handle b = f.sys.AddChat("李四", 700, 520);
  f.Foreground(a);
  f.Foreground(b);
  f.sys.windows[a].iconic = true;  // minimised while its tab is not the active one
  f.sys.windows[a].clientWidth = 160;
  f.sys.windows[a].clientHeight = 24;
  f.sys.foreground = FakeForm::kHandle;
  for (int i = 0; i < 5; ++i) f.Tick();
  EXPECT_EQ(0, f.sys.Count("ShowWindowAsync"));
  EXPECT_FALSE(f.Window().minimized);
  EXPECT_EQ(710, f.Window().width);

  f.sys.asyncApplies = false;
  f.Pages().SetActivePageIndex(0);  // the user clicks its tab
  f.Tick();
  f.Tick();  // the messenger has not restored it yet
  EXPECT_EQ(2, f.sys.Count("ShowWindowAsync"));
  EXPECT_EQ(a, f.sys.calls.back().window);
  EXPECT_FALSE(f.Window().minimized);
  EXPECT_EQ(710, f.Window().width);  // not fitted to the icon

  f.sys.windows[a].iconic = false;
  f.sys.windows[a].clientWidth = 600;
  f.sys.windows[a].clientHeight = 500;
  f.Tick();
  EXPECT_EQ(610, f.Window().width);
  EXPECT_FALSE(f.Window().minimized);
}

TEST_F(Capture, NothingHappensWhilePaused) {
  Handle a = f.sys.AddChat("A");
  f.Foreground(a);
  f.form->dxblbtnStop->Click();
  f.sys.Destroy(a);
  Handle b = f.sys.AddChat("B");
  f.Window().width = 1;
  f.Foreground(b);
  EXPECT_EQ(1, f.Pages().PageCount());
  EXPECT_EQ(1, f.Window().width);
  EXPECT_TRUE(f.Window().visible);

  f.form->dxblbtnStart->Click();
  f.Tick();  // B is captured
  EXPECT_EQ(2, f.Pages().PageCount());
}

}  // namespace
