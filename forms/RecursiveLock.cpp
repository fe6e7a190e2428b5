#include "forms/RecursiveLock.h"

#include <mutex>

struct RecursiveLock::State {
  std::recursive_mutex mutex;
};

RecursiveLock::RecursiveLock() : state_(std::make_unique<State>()) {}
RecursiveLock::~RecursiveLock() = default;

bool RecursiveLock::try_lock() { return state_->mutex.try_lock(); }
void RecursiveLock::unlock() { state_->mutex.unlock(); }
