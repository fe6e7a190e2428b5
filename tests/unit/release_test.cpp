// A messenger that does not answer, and the ways out: Exit, the end of a session and a failure
// give the chats back without ever waiting on a messenger that does not answer, within their
// bounds, once. On fakes, with the fake clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fakes.h"
#include "forms/ReleaseGuard.h"

using fakes::FakeForm;
using fakes::MainFixture;
using ui::Handle;

namespace {

class Release : public ::testing::Test {
 protected:
  void SetUp() override { f.Create(); }
  int Released(Handle chat) const {
    int n = 0;
    for (const fakes::Call& c : f.sys.calls)
      if (c.what == "ReleaseToDesktop" && c.window == chat) ++n;
    return n;
  }
  int Fits(Handle chat) const {
    int n = 0;
    for (const fakes::Call& c : f.sys.calls)
      if (c.what == "MoveWindowAsync" && c.window == chat) ++n;
    return n;
  }
  bool InAPage(Handle chat) { return f.sys.windows[chat].parent != 0; }
  void Exit() { f.form->dxbrbtnExitMainWindos->Click(); }
  // The clock moves on by `ms` and one tick runs.
  void TickAfter(unsigned ms) {
    f.sys.now += ms;
    f.Tick();
  }
  MainFixture f;
};

TEST_F(Release, ChatWhoseMessengerDoesNotAnswerIsNeitherTakenInNorFittedUntilItAnswers) {
  Handle a = f.sys.AddChat("张三");
  f.Foreground(a);
  ASSERT_EQ(1, f.Pages().PageCount());

  Handle b = f.sys.AddChat("李四");
  f.sys.hung.insert(b);
  f.Foreground(b);
  f.Foreground(b);
  EXPECT_EQ(1, f.Pages().PageCount());  // no tab, and none that comes and goes
  EXPECT_FALSE(InAPage(b));
  EXPECT_EQ(1, f.sys.Count("SetParent"));  // a's alone

  // The active chat's messenger stops answering: the ticks leave the chat where it is.
  f.sys.hung.insert(a);
  f.sys.windows[a].x = 7;
  const int fits = Fits(a);
  f.Foreground(FakeForm::kHandle);
  f.Foreground(a);
  EXPECT_EQ(fits, Fits(a));
  EXPECT_EQ(7, f.sys.windows[a].x);

  // Both answer again: the next ticks fit the one and take in the other.
  f.sys.hung.clear();
  f.Foreground(a);
  EXPECT_EQ(fits + 1, Fits(a));
  EXPECT_EQ(0, f.sys.windows[a].x);
  f.Foreground(b);
  EXPECT_EQ(2, f.Pages().PageCount());
  EXPECT_TRUE(InAPage(b));
}

TEST_F(Release, ExitGivesBackWhatAnswersAtOnceAndTheRestAsSoonAsItAnswers) {
  Handle hung = f.sys.AddChat("张三");
  Handle answering = f.sys.AddChat("李四");
  f.Foreground(hung);
  f.Foreground(answering);
  f.form->dxblbtnStopClick(nullptr);  // also when paused
  f.sys.hung.insert(hung);

  Exit();
  EXPECT_FALSE(f.sys.trayIconPresent);
  EXPECT_FALSE(f.Window().visible);
  EXPECT_EQ(1, Released(answering));
  EXPECT_EQ(0, Released(hung));
  EXPECT_TRUE(InAPage(hung));
  EXPECT_FALSE(f.app.terminated);  // waiting, hidden, with our pages alive

  // While it waits, the ticks take nothing in and fit nothing.
  Handle late = f.sys.AddChat("王五");
  f.sys.foreground = late;
  const int fitsBefore = f.sys.Count("MoveWindowAsync");
  TickAfter(100);
  TickAfter(20000);
  EXPECT_EQ(2, f.Pages().PageCount());
  EXPECT_EQ(fitsBefore, f.sys.Count("MoveWindowAsync"));
  EXPECT_FALSE(f.app.terminated);

  f.sys.hung.clear();
  TickAfter(100);
  EXPECT_EQ(1, Released(hung));
  EXPECT_FALSE(InAPage(hung));
  EXPECT_TRUE(f.app.terminated);
  f.form->Destroy();
  EXPECT_EQ(1, Released(hung));
  EXPECT_EQ(1, Released(answering));
  EXPECT_EQ(0, f.sys.Count("EndProcess"));  // all given back: our windows go the usual way
  EXPECT_EQ(1, static_cast<int>(std::count_if(f.sys.notify.begin(), f.sys.notify.end(), [](const fakes::NotifyCall& n) {
              return n.message == winapi::kNIM_DELETE;
            })));
}

TEST_F(Release, ExitTakesTheTrayIconAwayBeforeTheWindowHides) {
  Handle chat = f.sys.AddChat("张三");
  f.Foreground(chat);
  bool iconGoneFirst = false;
  f.Window().onHide = [&] { iconGoneFirst = !f.sys.trayIconPresent; };
  Exit();
  EXPECT_TRUE(iconGoneFirst);  // hiding may wait on a chat that has the focus
}

TEST_F(Release, AChatTheSystemWouldNotTakeOutIsTriedAgainWhileExitWaits) {
  Handle chat = f.sys.AddChat("张三");
  f.Foreground(chat);
  f.sys.releaseRefused.insert(chat);
  Exit();
  EXPECT_EQ(1, Released(chat));
  EXPECT_TRUE(InAPage(chat));
  EXPECT_FALSE(f.app.terminated);  // not counted as given back: our page still holds it

  f.sys.releaseRefused.clear();
  TickAfter(100);
  EXPECT_FALSE(InAPage(chat));
  EXPECT_TRUE(f.app.terminated);
}

// While SetParent waits on the messenger, messages other threads send us are handled: a tray
// click that opens the menu (whose loop runs the timer) and Exit chosen in it.
TEST_F(Release, NoTickRunsInsideAnotherAndExitChosenMeanwhileHoldsAfterIt) {
  Handle chat = f.sys.AddChat("张三");
  f.sys.foreground = chat;
  f.sys.whileSetParentWaits = [&] {
    f.Tick();
    Exit();
  };
  f.Tick();
  EXPECT_EQ(1, f.Pages().PageCount());  // one tab: the nested tick took nothing in
  EXPECT_EQ(1, f.sys.Count("SetParent"));
  EXPECT_FALSE(f.Window().visible);     // the tick did not show the window again after Exit
  EXPECT_EQ(0, Fits(chat));

  TickAfter(100);  // the next tick gives the chat back with the others
  EXPECT_FALSE(InAPage(chat));
  EXPECT_TRUE(f.app.terminated);
}

TEST_F(Release, ExitEndsAfterThirtySecondsWhenAMessengerStaysHung) {
  Handle hung = f.sys.AddChat("张三");
  f.Foreground(hung);
  f.sys.hung.insert(hung);
  Exit();
  TickAfter(29000);
  TickAfter(899);
  EXPECT_FALSE(f.app.terminated);
  TickAfter(101);
  EXPECT_TRUE(f.app.terminated);
  const std::uint64_t ended = f.sys.now;
  f.form->Destroy();  // one last try, no further waiting
  EXPECT_EQ(ended, f.sys.now);
  EXPECT_EQ(0, Released(hung));
  EXPECT_TRUE(InAPage(hung));  // it goes down with our page...
  EXPECT_EQ(1, f.sys.Count("EndProcess"));  // ...at once, not window by window
}

// The end of a session and a failure cannot wait as long: what answers within 3 s in all.
struct ShortCase {
  const char* name;
  bool sessionEnd;      // WM_ENDSESSION, else the failure path's call
  unsigned recoversMs;  // the messenger answers again after this long (0: never)
  bool givenBack;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ShortBound : public Release, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortBound, GivesBackWhatAnswersWithinThreeSeconds) {
  const ShortCase& c = GetParam();
  Handle hung = f.sys.AddChat("张三");
  Handle answering = f.sys.AddChat("李四");
  f.Foreground(hung);
  f.Foreground(answering);
  f.sys.hung.insert(hung);
  const std::uint64_t start = f.sys.now;
  f.sys.onWait = [&] {
    if (c.recoversMs && f.sys.now - start >= c.recoversMs) f.sys.hung.clear();
  };
  if (c.sessionEnd) {
    std::intptr_t result = 0;
    ASSERT_TRUE(f.form->Form().OnMessage(winapi::kWM_ENDSESSION, 1, 0, result));
    EXPECT_TRUE(f.Window().closed);
  } else {
    f.form->LeaveAfterFailure(3000);
  }
  EXPECT_FALSE(f.sys.trayIconPresent);  // the tray icon goes too
  EXPECT_LE(f.sys.now - start, 3000u + 100u);
  EXPECT_EQ(1, Released(answering));
  EXPECT_EQ(c.givenBack ? 1 : 0, Released(hung));
  // Nothing more happens afterwards: no tick, no second release.
  f.sys.hung.clear();
  f.form->Destroy();
  EXPECT_EQ(c.givenBack ? 1 : 0, Released(hung));
  // One left in our page: the process ends at once rather than wait on it window by window.
  EXPECT_EQ(c.givenBack ? 0 : 1, f.sys.Count("EndProcess"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ShortBound,
                         ::testing::Values(ShortCase{"SessionRecovering", true, 1500, true},
                                           ShortCase{"SessionHung", true, 0, false},
                                           ShortCase{"FailureRecovering", false, 2900, true},
                                           ShortCase{"FailureHung", false, 0, false},
                                           ShortCase{"FailureTooLate", false, 3200, false}),
                         [](const ::testing::TestParamInfo<ShortCase>& i) { return std::string(i.param.name); });

TEST_F(Release, LastReleaseRunsOnceAndNoTickRunsAfterIt) {
  Handle a = f.sys.AddChat("张三");
  f.Foreground(a);
  f.form->ReleaseChatWindows(3000);
  f.form->ReleaseChatWindows(3000);
  EXPECT_EQ(1, Released(a));

  // The released chat in front again, and a new one: neither taken in nor moved.
  const std::size_t calls = f.sys.calls.size();
  f.Foreground(a);
  f.Foreground(f.sys.AddChat("李四"));
  EXPECT_EQ(1, f.Pages().PageCount());
  EXPECT_EQ(calls, f.sys.calls.size());
  EXPECT_FALSE(InAPage(a));
  // Exit then ends at once.
  Exit();
  EXPECT_TRUE(f.app.terminated);
}

// The guard between the GUI thread's ticks and a release on a thread that failed.
// The system's clock as the guard reads it: each wait of the guard takes that long.
struct RealTimeWaits : fakes::FakeSystem {
  RealTimeWaits() {
    onWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  }
};

// A tick that runs on a thread of its own (the GUI thread's) until Leave.
class TickElsewhere {
 public:
  explicit TickElsewhere(ReleaseGuard& guard)
      : thread_([this, &guard] {
          ReleaseGuard::Tick tick(guard);
          held_ = static_cast<bool>(tick);
          in_ = true;
          while (!leave_) std::this_thread::yield();
        }) {
    while (!in_) std::this_thread::yield();
  }
  ~TickElsewhere() { Leave(); }
  bool Held() const { return held_; }
  void Leave() {
    leave_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> held_{false}, in_{false}, leave_{false};
  std::thread thread_;
};

TEST(ReleaseGuardThreads, ReleaseWaitsForARunningTickAndNoTickRunsAfterItBegins) {
  RealTimeWaits sys;
  ReleaseGuard guard(sys);
  TickElsewhere gui(guard);
  ASSERT_TRUE(gui.Held());

  std::atomic<bool> releasing{false};
  std::thread failing([&] {
    ASSERT_EQ(ReleaseGuard::Claim::kFirst, guard.BeginLastRelease(std::chrono::seconds(10)));
    releasing = true;
    guard.EndLastRelease();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(guard.Stopped());
  EXPECT_FALSE(releasing);  // the tick that runs is let finish first
  gui.Leave();
  failing.join();
  EXPECT_TRUE(releasing);

  ReleaseGuard::Tick later(guard);
  EXPECT_FALSE(later);
  EXPECT_EQ(ReleaseGuard::Claim::kDone, guard.BeginLastRelease(std::chrono::milliseconds(0)));  // once
}

// A caller that finds another one's release still running after its wait is told so: it must not
// take our windows down (and the chats in them) as if the release were over.
TEST(ReleaseGuardThreads, AReleaseStillRunningElsewhereIsNotTakenForDone) {
  fakes::FakeSystem sys;  // each wait moves the clock on at once
  ReleaseGuard guard(sys);
  std::atomic<bool> holding{false}, finish{false};
  std::thread failing([&] {
    ASSERT_EQ(ReleaseGuard::Claim::kFirst, guard.BeginLastRelease(std::chrono::seconds(10)));
    holding = true;
    while (!finish) std::this_thread::yield();
    guard.EndLastRelease();
  });
  while (!holding) std::this_thread::yield();
  EXPECT_EQ(ReleaseGuard::Claim::kBusy, guard.BeginLastRelease(std::chrono::milliseconds(50)));
  finish = true;
  failing.join();
  EXPECT_EQ(ReleaseGuard::Claim::kDone, guard.BeginLastRelease(std::chrono::milliseconds(0)));
}

TEST(ReleaseGuardThreads, ReleaseGivesUpWhenATickOnAnotherThreadOutlastsItsWait) {
  fakes::FakeSystem sys;  // each wait moves the clock on at once
  ReleaseGuard guard(sys);
  TickElsewhere gui(guard);
  ASSERT_TRUE(gui.Held());

  const std::uint64_t start = sys.now;
  EXPECT_EQ(ReleaseGuard::Claim::kBusy, guard.BeginLastRelease(std::chrono::milliseconds(50)));
  EXPECT_GE(sys.now - start, 50u);
  EXPECT_LE(sys.now - start, 51u);
  EXPECT_TRUE(guard.Stopped());
  gui.Leave();
  EXPECT_FALSE(ReleaseGuard::Tick(guard));
}

TEST(ReleaseGuardThreads, FailureInsideATickOnTheSameThreadStillReleases) {
  fakes::FakeSystem sys;
  ReleaseGuard guard(sys);
  ReleaseGuard::Tick tick(guard);
  ASSERT_TRUE(tick);
  EXPECT_EQ(ReleaseGuard::Claim::kFirst, guard.BeginLastRelease(std::chrono::milliseconds(0)));
  guard.EndLastRelease();
}

}  // namespace
