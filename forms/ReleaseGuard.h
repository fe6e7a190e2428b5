// Keeps the capture ticks and the last giving back of the chats apart. The giving back may run on
// another thread than the ticks (a thread that failed), so that the two never interleave: once
// the last release has begun no tick runs any more, a tick that runs on another thread at that
// moment is let finish first, and the last release runs once.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "forms/RecursiveLock.h"
#include "forms/SystemCalls.h"

class ReleaseGuard {
 public:
  // The wait for a running tick goes by the system's clock (the C++ library of the program's
  // compilers has no timed mutex).
  explicit ReleaseGuard(winapi::SystemCalls& sys) : sys_(sys) {}

  // Held for the length of one tick (or any other work on the pages and their chats). Holds
  // nothing, and the work is to be skipped, when the last release has begun or another thread
  // holds the guard: a tick never waits for it.
  class Tick {
   public:
    explicit Tick(ReleaseGuard& guard) : guard_(guard), held_(guard.TryEnterTick()) {}
    ~Tick() {
      if (held_) guard_.mutex_.unlock();
    }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;
    explicit operator bool() const { return held_; }

   private:
    ReleaseGuard& guard_;
    bool held_;
  };

  enum class Claim {
    kFirst,  // this caller gives the chats back, holding the guard until EndLastRelease
    kDone,   // another caller has given them back
    kBusy,   // a tick or another caller's release still ran after the wait: nothing is known
  };
  // Stops every later tick, then waits up to `wait` for a tick that runs on another thread (or a
  // last release that another caller began) to end.
  Claim BeginLastRelease(std::chrono::milliseconds wait) {
    stopped_ = true;
    const bool first = !claimed_.exchange(true);
    if (!TryLockFor(wait)) return Claim::kBusy;
    if (first) return Claim::kFirst;
    mutex_.unlock();
    return Claim::kDone;
  }
  void EndLastRelease() { mutex_.unlock(); }

  // The last release has begun: nothing touches the pages any more.
  bool Stopped() const { return stopped_; }

 private:
  bool TryEnterTick() {
    if (stopped_) return false;
    if (!mutex_.try_lock()) return false;
    if (!stopped_) return true;
    mutex_.unlock();
    return false;
  }

  // Tries again every millisecond until the wait is over.
  bool TryLockFor(std::chrono::milliseconds wait) {
    const std::uint64_t end = sys_.TickCount() + static_cast<std::uint64_t>(std::max<long long>(wait.count(), 0));
    while (!mutex_.try_lock()) {
      if (sys_.TickCount() >= end) return false;
      sys_.Wait(1);
    }
    return true;
  }

  winapi::SystemCalls& sys_;
  RecursiveLock mutex_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> claimed_{false};
};
