// A lock that the thread holding it may take again, each take undone by one unlock: where the
// GUI thread's ticks and a thread that failed meet (ReleaseGuard). Its calls are named as the
// standard's mutexes'. On Windows it is the system's critical section (WinRecursiveLock.cpp):
// the program is built with the compiler's win32 thread model, whose C++ library has no
// std::recursive_mutex; elsewhere it is std::recursive_mutex (RecursiveLock.cpp).
#pragma once

#include <memory>

class RecursiveLock {
 public:
  RecursiveLock();
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  // Takes the lock if no other thread holds it; never waits.
  bool try_lock();
  void unlock();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
