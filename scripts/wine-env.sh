# Sourced by scripts/test.sh and scripts/run.sh (bash): the display and the Wine prefix that
# Vimra.exe and the Windows tests run in.
#
#   source scripts/wine-env.sh
#   vimra_wine_start BUILD_DIR   # exports DISPLAY, WINEPREFIX and Wine's settings; writes
#                                # BUILD_DIR/wine-env.sh for cmake/wine-run.sh (so plain `ctest`
#                                # in BUILD_DIR works while they run)
#   vimra_wine_stop              # ends the wineserver and the Xvfb started here
#
# The display: the one named by VIMRA_DISPLAY when set, otherwise an Xvfb of our own on a free
# display number (reused while it runs). The prefix BUILD_DIR/wineprefix is made once per build
# folder: Wine's virtual desktop "Default" of 1280x800 (every program lands on the same desktop),
# no window manager needed, Chinese font names mapped to WenQuanYi Micro Hei, no crash dialog
# (a crash ends the program with a backtrace on standard error). A persistent
# wineserver keeps later Wine programs starting fast.

VIMRA_SCREEN=1280x800
VIMRA_PREFIX_STAMP="vimra prefix 2 desktop $VIMRA_SCREEN"

vimra_die() {
  echo "wine-env.sh: $*" >&2
  return 1
}

vimra_wine() {
  LC_ALL=zh_CN.UTF-8 wine "$@"
}

# Answers whether the X display $1 takes connections.
vimra_display_up() {
  xdpyinfo -display "$1" >/dev/null 2>&1
}

vimra_start_xvfb() {
  local build=$1 n pid i
  if [[ -f $build/xvfb.pid ]]; then
    read -r pid n <"$build/xvfb.pid" || true
    if [[ -n ${pid:-} ]] && kill -0 "$pid" 2>/dev/null && vimra_display_up ":$n"; then
      export DISPLAY=":$n" VIMRA_XVFB_PID=$pid
      return 0
    fi
    rm -f "$build/xvfb.pid"
  fi
  for n in $(seq 90 250); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 "${VIMRA_SCREEN}x24" -nolisten tcp >"$build/xvfb.log" 2>&1 &
    pid=$!
    for i in $(seq 1 100); do
      vimra_display_up ":$n" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    # Our own server must be the one answering: another run may have taken the same number
    # a moment earlier, and then ours has ended.
    if kill -0 "$pid" 2>/dev/null && vimra_display_up ":$n"; then
      echo "$pid $n" >"$build/xvfb.pid"
      export DISPLAY=":$n" VIMRA_XVFB_PID=$pid
      return 0
    fi
    kill "$pid" 2>/dev/null || true
  done
  vimra_die "could not start Xvfb (package xvfb) on any display :90..:250; see $build/xvfb.log"
}

# The registry settings of a new prefix, as a .reg file (UTF-16 with byte order mark).
vimra_prefix_reg() {
  local font="WenQuanYi Micro Hei" name
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="%s"\r\n\r\n' \
      "$VIMRA_SCREEN"
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
    # A crashing program ends with a backtrace on its standard error instead of a dialog that
    # waits for someone to press a button.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for name in SimSun NSimSun 宋体 新宋体 "Microsoft YaHei" 微软雅黑 SimHei 黑体; do
      printf '"%s"="%s"\r\n' "$name" "$font"
    done
  } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }
}

vimra_make_prefix() {
  local prefix=$1
  if [[ -f $prefix/.vimra-prefix && $(<"$prefix/.vimra-prefix") == "$VIMRA_PREFIX_STAMP" ]]; then
    return 0
  fi
  echo "wine-env.sh: creating the Wine prefix $prefix"
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
  mkdir -p "$prefix"
  vimra_wine wineboot -i >"$prefix.log" 2>&1 ||
    vimra_die "wineboot -i failed (package wine/wine64); see $prefix.log" || return 1
  vimra_prefix_reg >"$prefix/vimra.reg"
  vimra_wine reg import "Z:${prefix//\//\\}\\vimra.reg" >>"$prefix.log" 2>&1 ||
    vimra_die "wine reg import of the prefix settings failed; see $prefix.log" || return 1
  # Check one value of each kind before trusting the prefix.
  local key value seen
  for key in 'Explorer\Desktops:Default' 'WineDbg:ShowCrashDialog' 'Fonts\Replacements:NSimSun'; do
    value=${key#*:}
    seen=$(vimra_wine reg query "HKCU\\Software\\Wine\\${key%%:*}" /v "$value" 2>/dev/null || true)
    [[ $seen == *"$value"* ]] ||
      vimra_die "the setting ${key%%:*}\\$value did not reach the registry; see $prefix.log" ||
      return 1
  done
  wineserver -w  # writes the registry to disk
  echo "$VIMRA_PREFIX_STAMP" >"$prefix/.vimra-prefix"
}

vimra_wine_start() {
  local build=${1:?usage: vimra_wine_start BUILD_DIR}
  mkdir -p "$build"
  build=$(cd "$build" && pwd)
  command -v wine >/dev/null || vimra_die "wine not found (package wine)" || return 1
  command -v xdpyinfo >/dev/null || vimra_die "xdpyinfo not found (package x11-utils)" || return 1

  unset VIMRA_XVFB_PID
  if [[ -n ${VIMRA_DISPLAY:-} ]]; then
    vimra_display_up "$VIMRA_DISPLAY" || vimra_die "display $VIMRA_DISPLAY does not answer" ||
      return 1
    export DISPLAY=$VIMRA_DISPLAY
  else
    vimra_start_xvfb "$build" || return 1
  fi

  export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  vimra_make_prefix "$WINEPREFIX" || return 1
  # A persistent server; one that already runs for this prefix (an earlier run's) serves as well.
  wineserver -p >/dev/null 2>&1 || true
  VIMRA_WINE_BUILD=$build
  # The first Wine program starts Wine's services and the desktop, which stay up with the server
  # and keep the output files of that program open: start them here, with no output attached,
  # so that CTest does not wait for them at the end of the first test.
  vimra_wine cmd /c exit </dev/null >/dev/null 2>&1 ||
    vimra_die "wine cannot run a program in $WINEPREFIX" || return 1

  cat >"$build/wine-env.sh" <<ENV
# Written by scripts/wine-env.sh: the display and Wine prefix of this build's Windows tests.
# cmake/wine-run.sh reads it for whatever the environment does not set.
: "\${DISPLAY:=$DISPLAY}"
: "\${WINEPREFIX:=$WINEPREFIX}"
ENV
}

vimra_wine_stop() {
  if [[ -n ${WINEPREFIX:-} ]]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [[ -n ${VIMRA_XVFB_PID:-} ]]; then
    kill "$VIMRA_XVFB_PID" 2>/dev/null || true
    wait "$VIMRA_XVFB_PID" 2>/dev/null || true
    [[ -n ${VIMRA_WINE_BUILD:-} ]] && rm -f "$VIMRA_WINE_BUILD/xvfb.pid" "$VIMRA_WINE_BUILD/wine-env.sh"
    unset VIMRA_XVFB_PID
  fi
}
