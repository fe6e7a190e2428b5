// Idle CPU, the Windows side: sets up each phase and marks on standard output the stretch of
// wall time during which bench/idle_cpu.sh reads the CPU time of the processes from /proc
// (Wine 8's GetProcessTimes of another process answers with the caller's own times). Phases,
// each with the fake messenger's main window ("QQ2009", not a chat) brought to the front first:
//   poller  bare_poller.exe (one tick's window calls, ten times a second, nothing else)
//   vimra0  Vimra.exe with no chat captured
//   vimra20 Vimra.exe holding 20 captured chats of 600x500
// Lines: "setup PHASE PROGRAM" once the program runs, "measure PHASE" when the stretch starts,
// "done PHASE FOREGROUND" when it ends (the classes of the windows seen in front, sampled once a
// second).
//   idle_cpu.exe [seconds=60]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "bench/VimraSession.h"
#include "tests/driver/FakeMessenger.h"

namespace {

void Measure(const char* phase, const char* program, driver::FakeMessenger& qq, int seconds) {
  std::printf("setup %s %s\n", phase, program);
  std::fflush(stdout);
  // Wine may hand the activation over to a program's window some time after it shows: raise the
  // messenger's window until it stays in front (a program that activates itself at every tick
  // keeps it, and the figures say so).
  HWND front = qq.Window(0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (GetForegroundWindow() != front) qq.BringToFront(0);
    Sleep(1000);
    if (GetForegroundWindow() == front) break;
  }
  Sleep(1000);  // settle: the program's start and the last capture are not counted
  std::printf("measure %s\n", phase);
  std::fflush(stdout);
  std::set<std::string> seen;
  for (int s = 0; s < seconds; ++s) {
    Sleep(1000);
    seen.insert(bench::ClassOf(GetForegroundWindow()));
  }
  std::string classes;
  for (const std::string& c : seen) classes += (classes.empty() ? "" : ",") + c;
  std::printf("done %s %s\n", phase, classes.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  driver::FakeMessenger qq("QQ.exe");
  if (!qq.Open("QQ2009", 300, 600)) return 1;  // window 0

  {
    driver::Process poller(driver::BuildPath("bench/bare_poller.exe"));
    HWND w = driver::WaitForTopWindow("BarePoller", nullptr, poller.Id(), 15000);
    if (!w) return 1;
    Measure("poller", "bare_poller.exe", qq, seconds);
    driver::Post(w, WM_CLOSE);
    poller.Wait(5000);
  }

  bench::VimraSession vimra;
  if (!vimra.Ready()) {
    std::fprintf(stderr, "idle_cpu: Vimra.exe did not come up running\n");
    return 1;
  }
  Measure("vimra0", "Vimra.exe", qq, seconds);

  constexpr int kChats = 20;
  for (int i = 1; i <= kChats; ++i) {
    char title[32];
    std::snprintf(title, sizeof title, "会话%02d", i);
    HWND chat = qq.Open(title, 600, 500);
    bool captured = false;
    for (int attempt = 0; attempt < 5 && !captured; ++attempt) {
      qq.BringToFront(i);
      captured = driver::WaitFor([&] { return bench::VimraSession::Captured(chat); }, 1000);
    }
    if (!captured) {
      std::fprintf(stderr, "idle_cpu: chat %d was not captured\n", i);
      return 1;
    }
  }
  if (vimra.PageCount() != kChats) {
    std::fprintf(stderr, "idle_cpu: %d pages instead of %d\n", vimra.PageCount(), kChats);
    return 1;
  }
  Measure("vimra20", "Vimra.exe", qq, seconds);
  return 0;
}
