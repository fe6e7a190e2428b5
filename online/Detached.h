// Threads that nothing waits for: each runs one job and frees what the job holds when it ends.
#pragma once
#include <functional>

namespace online {

// Runs run(arg) on a new detached thread; throws std::runtime_error (with the text std::thread
// gives) when no thread can be made, and then run is not called.
void StartDetached(void (*run)(void* arg), void* arg);
// Runs job on a new detached thread, as above.
void StartDetached(std::function<void()> job);

}  // namespace online
