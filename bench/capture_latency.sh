#!/usr/bin/env bash
# Capture latency: the time from the messenger bringing a new 600x500 chat window to the front to
# that window sitting in one of Vimra's tab pages, over COUNT chats opened and closed one after
# another (bench/capture_latency.cpp). Prints min, p50, mean, p95 and max in ms. The capture
# timer runs every 100 ms, so the bound to expect is one tick plus scheduling.
#   bench/capture_latency.sh [windows build dir, default build/win] [count=60]
set -euo pipefail
source "$(dirname "$0")/bench-env.sh"
count=${2:-60}
echo "capture latency: Vimra.exe, $count chats, Wine $(wine --version)"
vimra_wine "$build/bench/capture_latency.exe" "$count" | tr -d '\r'
