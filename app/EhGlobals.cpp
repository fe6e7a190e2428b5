// The C++ runtime keeps, for each thread, the exceptions being handled and the count of those
// thrown and not yet caught, and asks for them through __cxa_get_globals (the C++ ABI). Its own
// copy keeps them in emulated thread-local storage, whose start-up brings the POSIX thread layer
// (some 20 KB) into the executable. This one keeps them in a fiber-local slot of the system,
// freed when the thread ends.
#include <windows.h>

#include <cstdlib>

namespace __cxxabiv1 {
struct __cxa_exception;
struct __cxa_eh_globals {
  __cxa_exception* caughtExceptions;
  unsigned int uncaughtExceptions;
};
}  // namespace __cxxabiv1

namespace {

INIT_ONCE slotOnce = INIT_ONCE_STATIC_INIT;
DWORD slot = FLS_OUT_OF_INDEXES;

void WINAPI FreeGlobals(void* globals) { HeapFree(GetProcessHeap(), 0, globals); }

BOOL CALLBACK AllocateSlot(PINIT_ONCE, PVOID, PVOID*) {
  slot = FlsAlloc(FreeGlobals);
  return slot != FLS_OUT_OF_INDEXES;
}

}  // namespace

extern "C" __cxxabiv1::__cxa_eh_globals* __cxa_get_globals() noexcept {
  // Called while exceptions are thrown and caught: the thread's last error stays as it was.
  const DWORD lastError = GetLastError();
  if (!InitOnceExecuteOnce(&slotOnce, AllocateSlot, nullptr, nullptr)) std::abort();
  auto* globals = static_cast<__cxxabiv1::__cxa_eh_globals*>(FlsGetValue(slot));
  if (!globals) {
    globals = static_cast<__cxxabiv1::__cxa_eh_globals*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *globals));
    if (!globals || !FlsSetValue(slot, globals)) std::abort();
  }
  SetLastError(lastError);
  return globals;
}

extern "C" __cxxabiv1::__cxa_eh_globals* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }
