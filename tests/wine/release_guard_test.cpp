// The release guard as the program has it on Windows: its lock is the system's critical section
// (forms/WinRecursiveLock.cpp), its clock and waits the real ones (WinSystemCalls). The guard's
// rules are tested natively (tests/unit/release_test.cpp); here, the lock under them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "forms/RecursiveLock.h"
#include "forms/ReleaseGuard.h"
#include "forms/WinSystemCalls.h"

namespace {

// Runs `work` on a thread of its own and returns what it answered.
bool OnAnotherThread(const std::function<bool()>& work) {
  bool answer = false;
  std::thread([&] { answer = work(); }).join();
  return answer;
}

TEST(RecursiveLock, TheHolderTakesItAgainAndOthersOnlyOnceEveryTakeIsUndone) {
  RecursiveLock lock;
  auto elsewhere = [&lock] {
    return OnAnotherThread([&lock] {
      const bool taken = lock.try_lock();
      if (taken) lock.unlock();
      return taken;
    });
  };
  EXPECT_TRUE(elsewhere());  // free at first
  ASSERT_TRUE(lock.try_lock());
  ASSERT_TRUE(lock.try_lock());  // again, by its holder
  EXPECT_FALSE(elsewhere());
  lock.unlock();
  EXPECT_FALSE(elsewhere());  // still held once
  lock.unlock();
  EXPECT_TRUE(elsewhere());
}

// A tick that runs on the GUI thread while another thread fails: the release waits for it, by
// the system's clock, and gives up when the tick outlasts the wait.
TEST(ReleaseGuard, ReleaseOnAnotherThreadWaitsForTheRunningTick) {
  winapi::WinSystemCalls sys;
  ReleaseGuard guard(sys);
  std::atomic<bool> inTick{false}, leaveTick{false};
  std::thread gui([&] {
    ReleaseGuard::Tick tick(guard);
    inTick = static_cast<bool>(tick);
    while (!leaveTick) Sleep(1);
  });
  while (!inTick) Sleep(1);

  const std::uint64_t start = GetTickCount64();
  const ReleaseGuard::Claim claim = guard.BeginLastRelease(std::chrono::milliseconds(100));
  const std::uint64_t waited = GetTickCount64() - start;
  leaveTick = true;
  gui.join();
  EXPECT_EQ(ReleaseGuard::Claim::kBusy, claim);
  EXPECT_GE(waited, 90u);  // the tick counter's steps are some 16 ms
  EXPECT_LT(waited, 2000u);
  // The tick is over: a later caller finds the guard free, and is told the release is claimed.
  EXPECT_EQ(ReleaseGuard::Claim::kDone, guard.BeginLastRelease(std::chrono::milliseconds(0)));
}

// A failure inside a tick gives the chats back on the tick's own thread, holding the guard twice;
// both are undone, so that a caller on another thread is then told the release is over.
TEST(ReleaseGuard, ReleaseInsideATickOnItsThreadRunsAndLeavesTheGuardFree) {
  winapi::WinSystemCalls sys;
  ReleaseGuard guard(sys);
  {
    ReleaseGuard::Tick tick(guard);
    ASSERT_TRUE(tick);
    ASSERT_EQ(ReleaseGuard::Claim::kFirst, guard.BeginLastRelease(std::chrono::milliseconds(0)));
    guard.EndLastRelease();
  }
  EXPECT_TRUE(OnAnotherThread([&guard] {
    return guard.BeginLastRelease(std::chrono::milliseconds(0)) == ReleaseGuard::Claim::kDone;
  }));
}

}  // namespace
