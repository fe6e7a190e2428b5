#!/usr/bin/env bash
# The test command. Installs what is missing (scripts/setup.sh), builds the portable core
# natively and runs its unit tests (build/native), then cross-builds Vimra.exe, the fixtures and
# the Windows tests (build/win) and runs them under Wine on a virtual display of their own.
# Build folders and the Wine prefix are kept, so a second run only rebuilds what changed.
# Exits non-zero when a build or any test fails.
#
#   VIMRA_LOOPBACK_PORT=P   configure build/win with loopback port P for the Windows tests' web
#                           site (two runs on one machine at once need two ports); unset, the
#                           port build/win was configured with stays (18480 in a new one)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=$root/build/native
win=$root/build/win
jobs=$(nproc)
started=$SECONDS

step() { printf '\n==== %s (%ds)\n' "$*" $((SECONDS - started)); }
fail() {
  echo "test.sh: FAILED: $*" >&2
  exit 1
}
# build NAME DIR CMAKE-ARGS...: configure and build; the full log goes to DIR.log, warnings and
# errors to the screen.
build() {
  local name=$1 dir=$2
  shift 2
  mkdir -p "$(dirname "$dir")"
  { cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" &&
    cmake --build "$dir" -j "$jobs"; } >"$dir.log" 2>&1 || {
    tail -n 60 "$dir.log" >&2
    fail "$name build (full log: $dir.log)"
  }
  grep -E 'warning:|error:' "$dir.log" || true
}

step "setup: packages"
bash "$root/scripts/setup.sh" || fail "package setup (scripts/setup.sh)"

failed=()

step "native: build"
build native "$native"
step "native: unit tests"
ctest --test-dir "$native" --output-on-failure -j "$jobs" || failed+=("native unit tests")

step "windows: cross build"
build windows "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  ${VIMRA_LOOPBACK_PORT:+"-DVIMRA_LOOPBACK_PORT=$VIMRA_LOOPBACK_PORT"}

step "windows: display and Wine prefix"
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
trap vimra_wine_stop EXIT
vimra_wine_start "$win" || fail "starting the display and Wine (scripts/wine-env.sh)"
echo "DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX"
# The tests' screenshots of an earlier run go; the run command's (run.png) stays.
mkdir -p "$win/screenshots"
find "$win/screenshots" -mindepth 1 ! -name run.png -delete

step "windows: tests under Wine"
ctest --test-dir "$win" --output-on-failure -j "$jobs" || failed+=("Windows tests")

step "done"
shots=$(find "$win/screenshots" -name '*.png' ! -name run.png | wc -l)
echo "screenshots: $win/screenshots/ ($shots files)"
if ((${#failed[@]})); then
  fail "${failed[*]}"
fi
echo "test.sh: all builds and tests passed in $((SECONDS - started)) s"
