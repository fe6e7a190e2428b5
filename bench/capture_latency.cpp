// Capture latency: how long a chat window the messenger brings to the front stays outside
// Vimra. Each round opens a new 600x500 chat in the fake messenger, has the messenger bring it
// to the front and polls (every ~1 ms) until GetAncestor(chat, GA_PARENT) is one of Vimra's pages;
// then the messenger closes the chat and the round waits for its tab to go. Rounds start at
// spread moments of the 100 ms capture timer (a pause of (37 * round) mod 100 ms first), so the
// figures sample the whole period. A chat still outside after 1 s is brought to the front again
// (counted as a retry, its time kept). Besides the latency it prints two parts of it: until the
// chat is the foreground window (Wine's share), and from the new tab page appearing to the chat
// sitting in it (the capture's own work in the tick). Run by bench/capture_latency.sh:
//   capture_latency.exe [rounds=60]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/VimraSession.h"
#include "tests/driver/FakeMessenger.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * t.QuadPart / frequency.QuadPart;
}

double Percentile(const std::vector<double>& sorted, double p) {
  const size_t rank = static_cast<size_t>(std::ceil(p * sorted.size()));
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

struct Round {
  double latency = -1;  // ms from the BringToFront call to the chat sitting in a page
  double raise = 0;     // ms the BringToFront call itself took
  double front = -1;    // ms until GetForegroundWindow() was the chat (as the program's tick sees it)
  double page = -1;     // ms until the new tab page existed (the tick has begun the capture)
  int retries = 0;
};

// One chat: open, raise, wait for the capture, close, wait for its tab to go.
Round Capture(driver::FakeMessenger& qq, bench::VimraSession& vimra, int n) {
  char title[32];
  std::snprintf(title, sizeof title, "会话%03d", n);
  Round r;
  HWND chat = qq.Open(title, 600, 500);
  if (!chat) return r;
  const int pagesBefore = vimra.PageCount();
  const double start = Now();
  qq.BringToFront(n);
  r.raise = Now() - start;
  double lastRaise = start;
  while (!bench::VimraSession::Captured(chat)) {
    const double now = Now();
    if (r.front < 0 && GetForegroundWindow() == chat) r.front = now - start;
    if (r.page < 0 && vimra.PageCount() > pagesBefore) r.page = now - start;
    if (now - start > 5000) return r;
    if (now - lastRaise > 1000) {
      ++r.retries;
      lastRaise = now;
      qq.BringToFront(n);
    }
    Sleep(1);
  }
  r.latency = Now() - start;
  if (r.front < 0) r.front = r.latency;  // in front and captured between two polls
  if (r.page < 0) r.page = r.latency;
  qq.Close(n);
  if (!driver::WaitFor([&] { return vimra.PageCount() == pagesBefore; }, 5000)) r.latency = -1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  driver::FakeMessenger qq("QQ.exe");
  bench::VimraSession vimra;
  if (!vimra.Ready()) {
    std::fprintf(stderr, "capture_latency: Vimra.exe did not come up running\n");
    return 1;
  }
  // A first capture, not counted: Wine may still be activating Vimra's window just after start.
  if (Capture(qq, vimra, 0).latency < 0) {
    std::fprintf(stderr, "capture_latency: the first chat was not captured\n");
    return 1;
  }
  std::vector<double> latency, raise, front, work;
  int retried = 0;
  for (int i = 1; i <= rounds; ++i) {
    Sleep((37 * i) % 100);
    const Round r = Capture(qq, vimra, i);
    if (r.latency < 0) {
      std::fprintf(stderr, "capture_latency: round %d: the chat was not captured or its tab stayed\n", i);
      return 1;
    }
    latency.push_back(r.latency);
    raise.push_back(r.raise);
    front.push_back(r.front);
    work.push_back(r.latency - r.page);
    retried += r.retries > 0;
  }
  std::sort(latency.begin(), latency.end());
  std::sort(raise.begin(), raise.end());
  std::sort(front.begin(), front.end());
  std::sort(work.begin(), work.end());
  double sum = 0;
  for (double v : latency) sum += v;
  std::printf("captures %d (raised again after 1 s: %d)\n", rounds, retried);
  std::printf("latency ms: min %.1f  p50 %.1f  mean %.1f  p95 %.1f  max %.1f\n", latency.front(),
              Percentile(latency, 0.50), sum / latency.size(), Percentile(latency, 0.95),
              latency.back());
  std::printf("until the chat is the foreground window ms: p50 %.1f  p95 %.1f  max %.1f\n",
              Percentile(front, 0.50), Percentile(front, 0.95), front.back());
  std::printf("from the new tab page to the chat in it ms: p50 %.1f  p95 %.1f  max %.1f\n",
              Percentile(work, 0.50), Percentile(work, 0.95), work.back());
  std::printf("the BringToFront call itself ms: p50 %.1f  max %.1f\n", Percentile(raise, 0.50),
              raise.back());
  std::printf("expected bound: one 100 ms tick plus scheduling\n");
  return 0;
}
