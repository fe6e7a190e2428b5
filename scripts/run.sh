#!/usr/bin/env bash
# The run command. Installs what is missing, cross-builds Vimra.exe (build/win) and runs it
# under Wine: on $DISPLAY when it is set, otherwise on a virtual display of its own, of which a
# screenshot is written once Vimra's window shows and a few seconds have passed. Runs until
# Ctrl-C or until Vimra.exe ends; with VIMRA_RUN_SECONDS=N, for N seconds from the start of
# Vimra.exe (the screenshot is taken by then), then ends Vimra.exe and Wine.
#
# Exits 0 when everything went as asked; otherwise prints one line "run.sh: FAILED: ..." that
# says what failed and where its log is, and exits non-zero.
#
#   VIMRA_RUN_SECONDS=N          stop by itself after N seconds of running
#   VIMRA_SCREENSHOT_SECONDS=S   screenshot S seconds after the start (default 5)
#   VIMRA_LOOPBACK_PORT=P        configure build/win with this loopback port (see scripts/test.sh)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
win=$root/build/win
setup_log=$root/build/setup.log
build_log=$root/build/win.run-build.log
run_log=$win/run.log
shot=$win/screenshots/run.png
shot_delay=${VIMRA_SCREENSHOT_SECONDS:-5}
run_seconds=${VIMRA_RUN_SECONDS:-}
# Vimra's main window, by the X name xdotool reads (WM_NAME, where Wine writes each Chinese
# character as '?'): Wine gives each shown top-level window an X window of its own.
title='Vimra  V[0-9.]+$'

fail() {
  echo "run.sh: FAILED: $*" >&2
  exit 1
}

[[ -z $run_seconds || $run_seconds =~ ^[1-9][0-9]*$ ]] ||
  fail "VIMRA_RUN_SECONDS must be a whole number of seconds above 0, not '$run_seconds'"
[[ $shot_delay =~ ^[0-9]+$ ]] ||
  fail "VIMRA_SCREENSHOT_SECONDS must be a whole number of seconds, not '$shot_delay'"

mkdir -p "$root/build"
echo "run.sh: installing what is missing (log: $setup_log)"
bash "$root/scripts/setup.sh" 2>&1 | tee "$setup_log" ||
  fail "installing packages with scripts/setup.sh (log: $setup_log)"

echo "run.sh: building Vimra.exe in $win (log: $build_log)"
{ cmake -S "$root" -B "$win" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    ${VIMRA_LOOPBACK_PORT:+"-DVIMRA_LOOPBACK_PORT=$VIMRA_LOOPBACK_PORT"} &&
  cmake --build "$win" -j "$(nproc)" --target Vimra; } >"$build_log" 2>&1 || {
  tail -n 40 "$build_log" >&2 || true
  fail "building Vimra.exe (log: $build_log)"
}
exe=$win/app/Vimra.exe
[[ -f $exe ]] || fail "the build made no $exe (log: $build_log)"

virtual=1
if [[ -n ${DISPLAY:-} ]]; then
  export VIMRA_DISPLAY=$DISPLAY
  virtual=0
fi
vimra_pid=
finish() {
  local code=$?
  trap - EXIT INT TERM
  if [[ -n $vimra_pid ]] && kill -0 "$vimra_pid" 2>/dev/null; then
    echo "run.sh: ending Vimra.exe"
    kill "$vimra_pid" 2>/dev/null || true
    wait "$vimra_pid" 2>/dev/null || true
  fi
  vimra_wine_stop
  echo "run.sh: stopped"
  exit "$code"
}
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
unset WINEPREFIX  # ours is made in build/win; the one stopped at the end
trap finish EXIT
trap 'exit 130' INT TERM
vimra_wine_start "$win" ||
  fail "starting the display and Wine (logs: $win/xvfb.log, $win/wineprefix.log)"

# Microseconds since the start of Vimra.exe.
elapsed_us() { echo $((${EPOCHREALTIME/./} - started_us)); }
# Microseconds as seconds with one decimal.
seconds() { echo "$(($1 / 1000000)).$(($1 / 100000 % 10))"; }
window_shown() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
# Ends the run when Vimra.exe has ended by itself before it was asked to.
check_running() {
  kill -0 "$vimra_pid" 2>/dev/null && return 0
  local code=0
  wait "$vimra_pid" || code=$?
  vimra_pid=
  fail "Vimra.exe ended by itself after $(seconds "$(elapsed_us)") s with exit code $code" \
       "(its output: $run_log)"
}

mkdir -p "$(dirname "$shot")"
rm -f "$shot"
echo "run.sh: starting Vimra.exe on display $DISPLAY (its output: $run_log)"
started_us=${EPOCHREALTIME/./}
LC_ALL=zh_CN.UTF-8 wine "$exe" </dev/null >"$run_log" 2>&1 &
vimra_pid=$!

if ((virtual)); then
  # The screenshot: after the delay, once the window shows; at the latest just before the end
  # of a timed run.
  shot_us=$((shot_delay * 1000000))
  last_us=
  [[ -n $run_seconds ]] && last_us=$((run_seconds * 1000000 - 300000))
  if [[ -n $last_us ]] && ((shot_us > last_us)); then shot_us=$last_us; fi
  shown=0
  while :; do
    check_running
    now=$(elapsed_us)
    if ((now >= shot_us)); then
      window_shown && shown=1
      ((shown)) && break
      [[ -n $last_us ]] && ((now >= last_us)) && break
    fi
    sleep 0.1
  done
  import -display "$DISPLAY" -window root "$shot" 2>>"$run_log" ||
    fail "taking the screenshot with import (package imagemagick; log: $run_log)"
  echo "run.sh: screenshot of the virtual display after $(seconds "$(elapsed_us)") s: $shot"
  ((shown)) || fail "Vimra's window did not show within $run_seconds s (its output: $run_log;" \
                    "screenshot: $shot)"
fi

if [[ -n $run_seconds ]]; then
  while (($(elapsed_us) < run_seconds * 1000000)); do
    check_running
    sleep 0.1
  done
  check_running
  echo "run.sh: ran for $run_seconds s as VIMRA_RUN_SECONDS asks"
else
  echo "run.sh: running; press Ctrl-C to stop"
  code=0
  wait "$vimra_pid" || code=$?
  vimra_pid=
  ((code == 0)) || fail "Vimra.exe ended with exit code $code (its output: $run_log)"
  echo "run.sh: Vimra.exe ended"
fi
