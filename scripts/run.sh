#!/usr/bin/env bash
# The run command. Installs what is missing, cross-builds Vimra.exe (build/win) and runs it
# under Wine: on $DISPLAY when it is set, otherwise on a virtual display of its own, of which a
# screenshot is written after a few seconds. Runs until Ctrl-C, or for VIMRA_RUN_SECONDS seconds
# when that is set, then ends Vimra.exe and Wine.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
win=$root/build/win
shot_delay=${VIMRA_SCREENSHOT_SECONDS:-5}

fail() {
  echo "run.sh: FAILED: $*" >&2
  exit 1
}

bash "$root/scripts/setup.sh" || fail "package setup (scripts/setup.sh)"

echo "run.sh: building Vimra.exe in $win"
{ cmake -S "$root" -B "$win" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" &&
  cmake --build "$win" -j "$(nproc)" --target Vimra; } >"$win.run-build.log" 2>&1 || {
  tail -n 60 "$win.run-build.log" >&2
  fail "building Vimra.exe (full log: $win.run-build.log)"
}
exe=$win/app/Vimra.exe

virtual=1
if [[ -n ${DISPLAY:-} ]]; then
  export VIMRA_DISPLAY=$DISPLAY
  virtual=0
fi
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
vimra_wine_start "$win" || fail "starting the display and Wine (scripts/wine-env.sh)"

vimra_pid=
finish() {
  trap - EXIT INT TERM
  if [[ -n $vimra_pid ]] && kill -0 "$vimra_pid" 2>/dev/null; then
    echo "run.sh: ending Vimra.exe"
    kill "$vimra_pid" 2>/dev/null || true
    wait "$vimra_pid" 2>/dev/null || true
  fi
  vimra_wine_stop
  echo "run.sh: stopped"
}
trap finish EXIT
trap 'exit 130' INT TERM

echo "run.sh: starting Vimra.exe on display $DISPLAY"
LC_ALL=zh_CN.UTF-8 wine "$exe" &
vimra_pid=$!

if ((virtual)); then
  sleep "$shot_delay"
  mkdir -p "$win/screenshots"
  shot=$win/screenshots/run.png
  if import -display "$DISPLAY" -window root "$shot"; then
    echo "run.sh: screenshot of the virtual display: $shot"
  else
    echo "run.sh: could not take a screenshot (package imagemagick)" >&2
  fi
fi

if [[ -n ${VIMRA_RUN_SECONDS:-} ]]; then
  end=$((SECONDS + VIMRA_RUN_SECONDS))
  while ((SECONDS < end)) && kill -0 "$vimra_pid" 2>/dev/null; do sleep 1; done
else
  echo "run.sh: running; press Ctrl-C to stop"
  wait "$vimra_pid" || true
fi
if ! kill -0 "$vimra_pid" 2>/dev/null; then
  wait "$vimra_pid" && code=0 || code=$?
  echo "run.sh: Vimra.exe ended (exit code $code)"
  vimra_pid=
fi
