#!/usr/bin/env bash
# Start-up time: milliseconds from CreateProcess to the first visible top-level window, for
# Vimra.exe and for bench/bare_window.exe (a bare Win32 program that only shows one window of the
# same size), alternating, RUNS times each after one uncounted warm-up run of each, under Wine in
# the same warm prefix. Timed by bench/launch_timer.exe (polls every 10 ms), which then ends the
# program: Vimra.exe through its tray menu (so its tray icon goes), the bare window by WM_CLOSE.
# Prints every run, the medians, their ratio and the sizes of both executables, Vimra.exe's
# against its target of 400 KB (409,600 bytes; the release build is stripped).
#   bench/startup.sh [windows build dir, default build/win] [runs=10]
set -euo pipefail
source "$(dirname "$0")/bench-env.sh"
runs=${2:-10}
vimra=$build/app/Vimra.exe
bare=$build/bench/bare_window.exe
timed() { vimra_wine "$build/bench/launch_timer.exe" "$(wpath "$1")" "${@:2}" | tr -d '\r'; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "start-up to visible window, ms ($runs runs each, alternating; Wine $(wine --version))"
timed "$vimra" tray >/dev/null
timed "$bare" >/dev/null
v=() b=()
for i in $(seq "$runs"); do
  read -r tv cv < <(timed "$vimra" tray) || true
  read -r tb cb < <(timed "$bare") || true
  [[ ${tv:-} =~ ^[0-9] && ${tb:-} =~ ^[0-9] ]] || { echo "startup: a program showed no window (run $i)" >&2; exit 1; }
  v+=("$tv") b+=("$tb")
  printf 'run %2d  Vimra.exe %7s (%s)  bare_window.exe %7s (%s)\n' "$i" "$tv" "$cv" "$tb" "$cb"
done
mv=$(printf '%s\n' "${v[@]}" | median)
mb=$(printf '%s\n' "${b[@]}" | median)
printf 'median  Vimra.exe %.1f ms  bare_window.exe %.1f ms  ratio %.2f\n' "$mv" "$mb" \
  "$(awk -v a="$mv" -v b="$mb" 'BEGIN {print a / b}')"

tmp=$(mktemp)
trap 'rm -f "$tmp"; vimra_wine_stop' EXIT
for exe in "$vimra" "$bare"; do
  x86_64-w64-mingw32-strip -o "$tmp" "$exe"
  printf 'size    %-16s %9d bytes, stripped %9d bytes\n' "$(basename "$exe")" \
    "$(stat -c %s "$exe")" "$(stat -c %s "$tmp")"
done
target=409600
size=$(stat -c %s "$vimra")
printf 'size    Vimra.exe %d bytes, target %d bytes (400 KB): %.2f of the target, %s\n' "$size" "$target" \
  "$(awk -v a="$size" -v b="$target" 'BEGIN {print a / b}')" "$( ((size <= target)) && echo within || echo over)"
