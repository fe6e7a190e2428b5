// The lock as a critical section of the system (see RecursiveLock.h).
#include <windows.h>

#include "forms/RecursiveLock.h"

struct RecursiveLock::State {
  State() { InitializeCriticalSection(&section); }
  ~State() { DeleteCriticalSection(&section); }
  CRITICAL_SECTION section;
};

RecursiveLock::RecursiveLock() : state_(std::make_unique<State>()) {}
RecursiveLock::~RecursiveLock() = default;

bool RecursiveLock::try_lock() { return TryEnterCriticalSection(&state_->section) != FALSE; }
void RecursiveLock::unlock() { LeaveCriticalSection(&state_->section); }
