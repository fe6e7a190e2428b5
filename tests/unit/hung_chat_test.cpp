// A messenger that stops answering while its chat is on show or holds the focus: no user action
// and no tick waits on it. What would reach that chat (showing, hiding, raising, activating,
// minimising, restoring our window; showing, hiding or moving its page) is put off, or made in a
// form that does not wait, and what the user asked for happens at the first tick after the
// messenger answers again. On fakes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes.h"

using fakes::FakeForm;
using fakes::MainFixture;
using ui::Handle;

namespace {

// ---------------------------------------------------------------------------------------------
// The page control on its own: activation and its refusals.
struct Pages : ::testing::Test {
  fakes::FakePageControl pages;
  std::set<ui::TabSheet*> refused;
  ui::TabSheet* p[3] = {};
  void SetUp() override {
    for (auto& page : p) page = pages.AddPage();
    pages.CanChangePage = [this](ui::TabSheet* page, ui::PageControl::PageChange) { return refused.count(page) == 0; };
  }
};

TEST_F(Pages, AnActivationARefusedPageTakesPartInIsAskedForAndMadeBySettleOnceAllowed) {
  ASSERT_EQ(0, pages.ActivePageIndex());
  const int shown = pages.activations;
  // The page to show refuses, then the page on show does.
  for (ui::TabSheet* stuck : {p[1], p[0]}) {
    SCOPED_TRACE(stuck->PageIndex());
    refused = {stuck};
    pages.SetActivePage(p[1]);
    EXPECT_EQ(0, pages.ActivePageIndex());
    EXPECT_EQ(p[1], pages.RequestedPage());
    pages.Settle();
    EXPECT_EQ(0, pages.ActivePageIndex());
    EXPECT_EQ(shown, pages.activations);
  }
  refused.clear();
  pages.Settle();
  EXPECT_EQ(1, pages.ActivePageIndex());
  EXPECT_EQ(nullptr, pages.RequestedPage());
  EXPECT_EQ(shown + 1, pages.activations);
}

TEST_F(Pages, ALaterRequestReplacesAnEarlierOne) {
  refused = {p[1]};
  pages.SetActivePage(p[1]);
  pages.SetActivePage(p[2]);  // allowed: made at once, and the old request is gone
  EXPECT_EQ(2, pages.ActivePageIndex());
  refused.clear();
  pages.Settle();
  EXPECT_EQ(2, pages.ActivePageIndex());

  refused = {p[1]};
  pages.SetActivePage(p[1]);
  pages.SetActivePage(p[2]);  // the page already on show: nothing to make, nothing asked for
  refused.clear();
  pages.Settle();
  EXPECT_EQ(2, pages.ActivePageIndex());
}

TEST_F(Pages, FreeingTheActivePageAsksForANextPageThatRefusesAndFreeingARequestedOneForgetsIt) {
  refused = {p[1]};
  pages.FreePage(p[0]);
  EXPECT_EQ(-1, pages.ActivePageIndex());
  EXPECT_EQ(p[1], pages.RequestedPage());
  pages.FreePage(p[1]);
  EXPECT_EQ(nullptr, pages.RequestedPage());
  pages.Settle();
  EXPECT_EQ(-1, pages.ActivePageIndex());
  pages.SetActivePage(p[2]);
  EXPECT_EQ(0, pages.ActivePageIndex());
}

// ---------------------------------------------------------------------------------------------
// The main form.
class HungChat : public ::testing::Test {
 public:
  void SetUp() override {
    f.Create();
    f.Window().visible = true;
    hung = f.sys.AddChat("张三", 600, 500);
    other = f.sys.AddChat("李四", 540, 420);
    f.Foreground(other);
    f.Foreground(hung);  // on show
    f.sys.foreground = FakeForm::kHandle;
    f.Tick();
    // Hiding our window gives the foreground to another program's window.
    Handle elsewhere = f.sys.AddWindow({"Progman", "Program Manager", 1280, 800});
    f.Window().onHide = [this, elsewhere] { f.sys.foreground = elsewhere; };
  }
  ui::TabSheet* PageOf(Handle chat) {
    for (int i = 0; i < f.Pages().PageCount(); ++i)
      if (static_cast<Handle>(f.Pages().Pages(i)->Tag) == chat) return f.Pages().Pages(i);
    return nullptr;
  }
  bool OnShow(Handle chat) { return f.Pages().ActivePage() == PageOf(chat); }
  // 0 when the form handled the message, 1 when it passed it on; `result`: its answer.
  int Message(unsigned message, std::uintptr_t wParam, std::intptr_t* result = nullptr) {
    std::intptr_t r = -1;
    const bool h = f.form->Form().OnMessage(message, wParam, 0, r);
    if (result) *result = r;
    return h ? 0 : 1;
  }
  // The user clicked into the chat: it holds the focus and the foreground.
  void ClickInto(Handle chat) { f.sys.foreground = chat; }
  MainFixture f;
  Handle hung = 0, other = 0;
  bool handled = false;  // the last message was handled by the form, not passed on
};

struct Action {
  std::string name;
  bool clickedIntoChat;
  // Before the hang: brings about the state the action starts from.
  std::function<void(HungChat&)> before;
  std::function<void(HungChat&)> act;
  // What the user sees while the messenger does not answer, and after it answers again; `focus`:
  // the user had clicked into the chat on show.
  std::function<void(HungChat&, bool focus)> during;
  std::function<void(HungChat&, bool focus)> after;
};
void PrintTo(const Action& a, std::ostream* os) { *os << a.name; }

// Each action alike with the focus in the chat on show or not.
std::vector<Action> Both(const Action& a) {
  Action clicked = a;
  clicked.clickedIntoChat = true;
  clicked.name += "WithTheFocusInTheChat";
  return {a, clicked};
}

class UserAction : public HungChat, public ::testing::WithParamInterface<Action> {};

TEST_P(UserAction, WaitsOnNoChatAndIsMadeOnceItAnswers) {
  const Action& a = GetParam();
  if (a.before) a.before(*this);
  if (a.clickedIntoChat) {
    ClickInto(static_cast<Handle>(f.Pages().ActivePage()->Tag));  // the chat on show
    f.Tick();
  }
  f.sys.hung.insert(hung);
  f.sys.calls.clear();
  const int raised = f.Window().raised, activations = f.PageControl().activations;
  a.act(*this);
  f.Tick();
  f.Tick();
  a.during(*this, a.clickedIntoChat);
  if (a.clickedIntoChat) {
    // Nothing moved the activation or showed or hid a page while the chat holding it hung.
    EXPECT_EQ(raised, f.Window().raised);
    EXPECT_EQ(activations, f.PageControl().activations);
  }
  // Nothing that would wait on the hung chat was asked of the system.
  for (const fakes::Call& c : f.sys.calls) EXPECT_FALSE(c.what == "MoveWindowAsync" && c.window == hung);
  if (a.clickedIntoChat && f.sys.foreground == hung) EXPECT_EQ(0, f.sys.Count("SetForegroundWindow"));

  f.sys.hung.clear();
  f.Tick();
  a.after(*this, a.clickedIntoChat);
}

const std::vector<Action> kActions = [] {
  std::vector<Action> all;
  auto add = [&](const Action& a) {
    for (const Action& c : Both(a)) all.push_back(c);
  };
  auto onShowAndVisible = [](HungChat& t, Handle chat) {
    EXPECT_TRUE(t.f.Window().visible);
    EXPECT_FALSE(t.f.Window().concealed);
    EXPECT_TRUE(t.OnShow(chat));
  };
  add({"Nothing", false, nullptr, [](HungChat&) {},
       [=](HungChat& t, bool) { onShowAndVisible(t, t.hung); }, [=](HungChat& t, bool) { onShowAndVisible(t, t.hung); }});
  add({"TrayRightClick", false, nullptr,
       [](HungChat& t) { t.f.form->WMTrayNotify(100, winapi::kWM_RBUTTONUP); },
       [](HungChat& t, bool focus) {
         EXPECT_EQ(1, t.f.TrayMenu().opened);  // with the focus in the chat, without taking the foreground
         EXPECT_EQ(focus ? 0 : 1, t.f.sys.Count("SetForegroundWindow"));
       },
       [](HungChat& t, bool focus) {
         t.f.form->WMTrayNotify(100, winapi::kWM_RBUTTONUP);
         EXPECT_EQ(2, t.f.TrayMenu().opened);
         EXPECT_EQ(focus ? 1 : 2, t.f.sys.Count("SetForegroundWindow"));  // as usual again
       }});
  add({"CloseBox", false, nullptr, [](HungChat& t) { t.f.form->Form().Close(); },
       [](HungChat& t, bool focus) {
         // Out of sight at once: hidden, or, where hiding would take the focus from the chat,
         // concealed and hidden later.
         EXPECT_EQ(focus, t.f.Window().concealed);
         EXPECT_EQ(focus, t.f.Window().visible);
         EXPECT_FALSE(t.f.form->ShownByUser());
       },
       [=](HungChat& t, bool) {
         // Shown again for the chat tab on show, as the close box always does then.
         EXPECT_EQ(1, t.f.Window().hides);
         onShowAndVisible(t, t.hung);
       }});
  add({"ShowAfterTheCloseBox", false, nullptr,
       [](HungChat& t) {
         t.f.form->Form().Close();
         t.f.Tick();
         t.f.form->WMTrayNotify(100, winapi::kWM_LBUTTONDOWN);
       },
       [](HungChat& t, bool focus) {
         // Showing the window shows the chat on show: as soon as it answers.
         EXPECT_TRUE(t.f.form->ShownByUser());
         EXPECT_EQ(focus, t.f.Window().concealed);
         EXPECT_EQ(focus, t.f.Window().visible);
       },
       [=](HungChat& t, bool) { onShowAndVisible(t, t.hung); }});
  add({"Minimise", false, nullptr,
       [](HungChat& t) { t.handled = t.Message(winapi::kWM_SYSCOMMAND, winapi::kSC_MINIMIZE) == 0; },
       [](HungChat& t, bool) {
         // Put off, not passed on to the system, which would hide the chat on show and move the
         // activation.
         EXPECT_TRUE(t.handled);
         EXPECT_FALSE(t.f.Window().minimized);
       },
       [](HungChat& t, bool) { EXPECT_TRUE(t.f.Window().minimized); }});
  add({"Restore", false, [](HungChat& t) { t.f.Window().minimized = true; },
       [](HungChat& t) { t.handled = t.Message(winapi::kWM_SYSCOMMAND, winapi::kSC_RESTORE | 2) == 0; },
       [](HungChat& t, bool) {
         EXPECT_TRUE(t.handled);
         EXPECT_TRUE(t.f.Window().minimized);
       },
       [](HungChat& t, bool) { EXPECT_FALSE(t.f.Window().minimized); }});
  add({"ClickOnAnotherTab", false, nullptr, [](HungChat& t) { t.f.Pages().SetActivePage(t.PageOf(t.other)); },
       [](HungChat& t, bool focus) {
         // Hiding its page takes the focus from it: put off while it holds the focus.
         EXPECT_EQ(focus, t.OnShow(t.hung));
         EXPECT_EQ(focus ? t.PageOf(t.other) : nullptr, t.f.Pages().RequestedPage());
       },
       [](HungChat& t, bool) {
         EXPECT_TRUE(t.OnShow(t.other));
         EXPECT_EQ(540 + 10, t.f.Window().width);  // and fitted to it
       }});
  add({"ClickOnTheHungChatsTab",
       false,
       [](HungChat& t) {
         t.f.Pages().SetActivePage(t.PageOf(t.other));
         t.f.Tick();
       },
       [](HungChat& t) { t.f.Pages().SetActivePage(t.PageOf(t.hung)); },
       [](HungChat& t, bool) { EXPECT_TRUE(t.OnShow(t.other)); },  // showing its page waits on it
       [](HungChat& t, bool) {
         EXPECT_TRUE(t.OnShow(t.hung));
         EXPECT_EQ(600 + 10, t.f.Window().width);
       }});
  return all;
}();

INSTANTIATE_TEST_SUITE_P(Table, UserAction, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<Action>& i) { return i.param.name; });

TEST_F(HungChat, AClickOnOurWindowLeavesTheActivationAsItIsWhileTheChatWithTheFocusDoesNotAnswer) {
  std::intptr_t result = 0;
  f.sys.hung.insert(hung);
  EXPECT_EQ(1, Message(winapi::kWM_MOUSEACTIVATE, 0));  // on show, but without the focus
  ClickInto(hung);
  EXPECT_EQ(0, Message(winapi::kWM_MOUSEACTIVATE, 0, &result));
  EXPECT_EQ(winapi::kMA_NOACTIVATE, result);
  // A chat of ours with the focus counts, on show or not.
  f.sys.hung = {other};
  EXPECT_EQ(1, Message(winapi::kWM_MOUSEACTIVATE, 0));
  ClickInto(other);
  EXPECT_EQ(0, Message(winapi::kWM_MOUSEACTIVATE, 0));
  f.sys.hung.clear();
  EXPECT_EQ(1, Message(winapi::kWM_MOUSEACTIVATE, 0));  // the system activates as usual
}

TEST_F(HungChat, ExitWithTheFocusInTheHungChatTakesTheWindowOutOfSightAndHidesItOnceTheChatAnswers) {
  ClickInto(hung);
  f.sys.hung.insert(hung);
  f.form->dxbrbtnExitMainWindos->Click();
  EXPECT_FALSE(f.sys.trayIconPresent);
  EXPECT_TRUE(f.Window().concealed);
  EXPECT_TRUE(f.Window().visible);  // hiding it would take the focus from the chat
  EXPECT_EQ(0, f.sys.windows[other].parent);  // the answering chat is back at once
  EXPECT_NE(0u, f.sys.windows[hung].parent);
  f.sys.now += 5000;
  f.Tick();
  EXPECT_TRUE(f.Window().concealed);
  EXPECT_FALSE(f.app.terminated);

  f.sys.hung.clear();
  f.sys.now += 100;
  f.Tick();
  EXPECT_FALSE(f.Window().visible);
  EXPECT_FALSE(f.Window().concealed);
  EXPECT_EQ(0, f.sys.windows[hung].parent);
  EXPECT_TRUE(f.app.terminated);
}

TEST_F(HungChat, InputIsSeparatedFromAThreadFoundHungAndJoinedAgainOnceItAnswers) {
  f.sys.hung.insert(hung);
  f.sys.calls.clear();
  for (int i = 0; i < 3; ++i) f.Tick();
  f.form->WMTrayNotify(100, winapi::kWM_RBUTTONUP);
  EXPECT_EQ(1, f.sys.Count("SeparateInput"));
  EXPECT_EQ(0, f.sys.Count("JoinInput"));
  f.sys.hung.clear();
  f.Tick();
  f.Tick();
  EXPECT_EQ(1, f.sys.Count("JoinInput"));
  EXPECT_EQ(hung, f.sys.calls[static_cast<std::size_t>(std::find_if(f.sys.calls.begin(), f.sys.calls.end(),
                                                                     [](const fakes::Call& c) {
                                                                       return c.what == "JoinInput";
                                                                     }) -
                                                        f.sys.calls.begin())]
                      .window);

  // Where it could not be separated (the system had not joined them), nothing is joined later.
  f.sys.inputSeparationRefused = true;
  f.sys.hung.insert(hung);
  f.Tick();
  f.Tick();
  f.sys.hung.clear();
  f.Tick();
  EXPECT_EQ(1, f.sys.Count("JoinInput"));
  EXPECT_EQ(3, f.sys.Count("SeparateInput"));  // tried at each tick while it does not answer
}

// The end of the session arrives while SetParent waits on the messenger of the chat being taken
// in: that chat is given back too, and the tick stops.
struct RaceCase {
  const char* name;
  bool parentedBeforeTheRelease;  // the chat was already in our page when the release ran
  bool answersAfterwards;         // its messenger answers once SetParent returns
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }
class SessionEndDuringCapture : public ::testing::TestWithParam<RaceCase> {};

TEST_P(SessionEndDuringCapture, TheChatBeingTakenInIsGivenBackToo) {
  const RaceCase& c = GetParam();
  MainFixture f;
  f.Create();
  Handle chat = f.sys.AddChat("张三");
  f.sys.foreground = chat;
  f.sys.whileSetParentWaits = [&] {
    if (c.parentedBeforeTheRelease) f.sys.windows[chat].parent = 0x9001;  // the page's window
    std::intptr_t result = 0;
    f.form->Form().OnMessage(winapi::kWM_ENDSESSION, 1, 0, result);
    if (!c.answersAfterwards) f.sys.hung.insert(chat);
  };
  f.Tick();
  EXPECT_TRUE(f.Window().closed);
  EXPECT_FALSE(f.Window().visible);
  EXPECT_EQ(0, f.sys.Count("MoveWindowAsync"));  // nothing fitted after it
  f.form->Destroy();
  if (c.answersAfterwards || c.parentedBeforeTheRelease) {
    EXPECT_EQ(0, f.sys.windows[chat].parent) << "taken down with our page";
    EXPECT_EQ(0, f.sys.Count("EndProcess"));
  } else {
    // Still in our page: the process ends at once, not window by window.
    EXPECT_EQ(1, f.sys.Count("EndProcess"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SessionEndDuringCapture,
                         ::testing::Values(RaceCase{"ParentedAfterTheRelease", false, true},
                                           RaceCase{"ParentedBeforeTheRelease", true, true},
                                           RaceCase{"HungAfterSetParent", false, false}),
                         [](const ::testing::TestParamInfo<RaceCase>& i) { return std::string(i.param.name); });

TEST(CaptureOrder, AFirstChatTheSystemRefusesShowsNoPage) {
  MainFixture f;
  f.Create();
  Handle chat = f.sys.AddChat("张三");
  f.sys.windows[chat].refusesParent = true;
  f.Foreground(chat);
  EXPECT_EQ(0, f.Pages().PageCount());
  EXPECT_EQ(0, f.PageControl().activations);  // no page was shown for a moment
}

}  // namespace

namespace {

// Review cases: the hung chat's other windows, a double-click after a put-off tab click, a pause
// while something is put off, the concealed window's minimise and restore, the tray after Exit.
TEST_F(HungChat, AnyWindowOfTheHungChatsThreadInFrontHoldsOurActivationToo) {
  // The messenger's own main window, of the same thread as its chat, is in front.
  Handle main = f.sys.AddWindow({"TXGuiFoundation", "QQ2009", 300, 600});
  f.sys.windows[main].thread = hung;
  f.sys.foreground = main;
  f.Tick();
  f.sys.hung = {hung, main};
  f.sys.calls.clear();
  f.form->WMTrayNotify(100, winapi::kWM_RBUTTONUP);
  EXPECT_EQ(1, f.TrayMenu().opened);
  EXPECT_EQ(0, f.sys.Count("SetForegroundWindow"));
  // A chat of another messenger coming to the front is not taken in meanwhile: the messenger's
  // window keeps the focus of the input it shares with ours.
  Handle late = f.sys.AddChat("王五");
  f.sys.focus = main;
  f.Foreground(late);
  EXPECT_EQ(2, f.Pages().PageCount());
  f.sys.hung.clear();
  f.Tick();
  EXPECT_EQ(3, f.Pages().PageCount());
}

TEST_F(HungChat, ADoubleClickAfterAPutOffTabClickClosesTheChatOfThatTab) {
  ClickInto(hung);
  f.Tick();
  f.sys.hung.insert(hung);
  f.Pages().SetActivePage(PageOf(other));
  ASSERT_EQ(PageOf(other), f.Pages().RequestedPage());
  f.sys.closeDestroys = false;
  f.Pages().DblClick();
  ASSERT_EQ(1, f.sys.Count("PostCloseCommand"));
  EXPECT_EQ(other, f.sys.calls.back().window);
}

TEST_F(HungChat, WhatWasPutOffIsMadeAlsoWhenTheUserPausesMeanwhile) {
  ClickInto(hung);
  f.Tick();
  f.sys.hung.insert(hung);
  f.Pages().SetActivePage(PageOf(other));
  f.form->dxblbtnStopClick(nullptr);
  EXPECT_TRUE(f.RunTimer().Enabled());  // the ticks go on for it, capturing nothing
  Handle late = f.sys.AddChat("王五");
  f.sys.foreground = late;
  f.Tick();
  f.sys.hung.clear();
  f.Tick();
  EXPECT_TRUE(OnShow(other));
  EXPECT_EQ(2, f.Pages().PageCount());
  f.Tick();
  EXPECT_FALSE(f.RunTimer().Enabled());  // nothing left: paused as asked

  // Put off while paused: the ticks come back for it.
  f.sys.foreground = other;
  f.sys.hung.insert(other);
  f.Pages().SetActivePage(PageOf(hung));
  EXPECT_TRUE(f.RunTimer().Enabled());
  f.sys.hung.clear();
  f.Tick();
  EXPECT_TRUE(OnShow(hung));
}

TEST_F(HungChat, TheConcealedWindowIsNotMinimisedAndARestoreAsksForItBack) {
  ClickInto(hung);
  f.Tick();
  f.sys.hung.insert(hung);
  f.form->Form().Close();  // the close box
  ASSERT_TRUE(f.Window().concealed);
  EXPECT_EQ(0, Message(winapi::kWM_SYSCOMMAND, winapi::kSC_MINIMIZE));
  f.sys.hung.clear();
  f.Tick();
  EXPECT_FALSE(f.Window().minimized);
  EXPECT_FALSE(f.Window().concealed);

  ClickInto(hung);
  f.Tick();
  f.sys.hung.insert(hung);
  f.form->Form().Close();
  ASSERT_TRUE(f.Window().concealed);
  EXPECT_EQ(0, Message(winapi::kWM_SYSCOMMAND, winapi::kSC_RESTORE));
  f.sys.hung.clear();
  f.Tick();
  EXPECT_TRUE(f.Window().visible);
  EXPECT_FALSE(f.Window().concealed);
  EXPECT_TRUE(f.form->ShownByUser());
}

TEST_F(HungChat, InputSeparatedFromAChatNoLongerOnShowIsJoinedAgainOnceItAnswers) {
  f.sys.hung.insert(hung);
  f.Tick();
  ASSERT_EQ(1, f.sys.Count("SeparateInput"));
  f.Pages().SetActivePage(PageOf(other));  // hiding the hung chat's page: it has no focus
  ASSERT_TRUE(OnShow(other));
  f.sys.hung.clear();
  f.Tick();
  EXPECT_EQ(1, f.sys.Count("JoinInput"));
}

TEST_F(HungChat, TheShellRestartingAfterExitBringsNoIconBack) {
  f.sys.hung.insert(hung);
  f.form->dxbrbtnExitMainWindos->Click();
  ASSERT_FALSE(f.sys.trayIconPresent);
  std::intptr_t result = 0;
  f.form->Form().OnMessage(0xC123, 0, 0, result);  // "TaskbarCreated"
  EXPECT_FALSE(f.sys.trayIconPresent);
}

}  // namespace
