#!/usr/bin/env bash
# Runs a Windows executable under Wine the way the tests need it (CTest calls this as the
# emulator of the cross build): quiet Wine, no Mono/Gecko look-ups, code page 936.
# DISPLAY and WINEPREFIX come from the environment; whichever is unset is taken from the
# wine-env.sh that scripts/wine-env.sh writes into the build folder, found through
# $VIMRA_WINE_ENV or by looking upwards from the executable's folder and the working folder.
set -euo pipefail

find_env_file() {
  local dir
  for dir in "$@"; do
    dir=$(cd "$dir" 2>/dev/null && pwd) || continue
    while :; do
      if [[ -f $dir/wine-env.sh ]]; then
        echo "$dir/wine-env.sh"
        return 0
      fi
      [[ $dir == / ]] && break
      dir=$(dirname "$dir")
    done
  done
  return 1
}

if [[ $# -lt 1 ]]; then
  echo "usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi

if [[ -z ${DISPLAY:-} || -z ${WINEPREFIX:-} ]]; then
  env_file=${VIMRA_WINE_ENV:-}
  if [[ -z $env_file ]]; then
    env_file=$(find_env_file "$(dirname "$1")" "$PWD") || {
      echo "wine-run.sh: DISPLAY or WINEPREFIX is unset and no wine-env.sh was found above" \
           "$1 (run scripts/test.sh, or source scripts/wine-env.sh and call vimra_wine_start)" >&2
      exit 2
    }
  fi
  # The file only fills in what the environment does not set.
  # shellcheck source=/dev/null
  source "$env_file"
fi

export DISPLAY WINEPREFIX
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# (set for Wine only: this shell has no such locale and would say so)
exec env LC_ALL=zh_CN.UTF-8 wine "$@"
