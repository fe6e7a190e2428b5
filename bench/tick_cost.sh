#!/usr/bin/env bash
# Instructions per capture tick (portable tick on fakes), counted by callgrind: 0, 20 and 100
# tabs, with a non-chat window and with a captured chat in the foreground.
#   bench/tick_cost.sh [native build dir]   (default build/native; built if missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
command -v valgrind >/dev/null || { echo "tick_cost: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tick_cost -j"$(nproc)" >/dev/null
exe=$build/bench/tick_cost
ticks=1000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-6s %-14s %s\n' tabs foreground instructions/tick
for tabs in 0 20 100; do
  for fg in other chat; do
    [ "$tabs" = 0 ] && [ "$fg" = chat ] && continue
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect=measure_ticks \
      "$exe" "$tabs" "$fg" "$ticks" >/dev/null 2>"$out/log"
    total=$(awk '/^summary:|^totals:/ {print $2; exit}' "$out/cg")
    printf '%-6s %-14s %d\n' "$tabs" "$fg" $((total / ticks))
  done
done
