#include "online/Detached.h"

#ifdef _WIN32
#include <process.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#else
#include <thread>
#endif

#include <memory>
#include <utility>

namespace online {

#ifdef _WIN32
// A thread of the C runtime's own: the C++ library of the program's compiler (its win32 thread
// model) has no std::thread. The runtime closes the thread's handle itself when the thread ends.
void StartDetached(void (*run)(void*), void* arg) {
  if (_beginthread(run, 0, arg) == static_cast<std::uintptr_t>(-1))
    throw std::runtime_error(std::strerror(EAGAIN));  // what std::thread says (std::system_error is 8 KB)
}
#else
void StartDetached(void (*run)(void*), void* arg) { std::thread(run, arg).detach(); }
#endif

namespace {

void RunJob(void* p) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(p));
  (*job)();
}

}  // namespace

void StartDetached(std::function<void()> job) {
  auto owned = std::make_unique<std::function<void()>>(std::move(job));
  StartDetached(RunJob, owned.get());
  owned.release();  // the thread's now
}

}  // namespace online
