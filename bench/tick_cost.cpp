// Runs the capture tick on fakes many times in one function, so that callgrind can count the
// instructions of the ticks alone (bench/tick_cost.sh).
//   tick_cost <tabs> <foreground: other|chat> <ticks>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fakes.h"

extern "C" __attribute__((noinline)) void measure_ticks(fakes::MainFixture& f, int ticks) {
  for (int i = 0; i < ticks; ++i) f.Tick();
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tick_cost <tabs> <other|chat> <ticks>\n");
    return 2;
  }
  const int tabs = std::atoi(argv[1]);
  const bool chatInFront = std::strcmp(argv[2], "chat") == 0;
  const int ticks = std::atoi(argv[3]);

  fakes::MainFixture f;
  f.Create();
  ui::Handle last = 0;
  for (int i = 0; i < tabs; ++i) {
    last = f.sys.AddChat("聊天窗口 " + std::to_string(i), 600, 500);
    f.Foreground(last);
  }
  // The window the user works in: our own main window, or the newest captured chat (found at
  // the end of a linear search).
  f.sys.foreground = chatInFront && last ? last : fakes::FakeForm::kHandle;
  f.sys.calls.clear();
  measure_ticks(f, ticks);
  std::printf("%d tabs, %s in front, %d ticks\n", tabs, chatInFront ? "chat" : "other window", ticks);
  return 0;
}
