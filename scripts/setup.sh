#!/usr/bin/env bash
# Installs from Debian's archive whatever the build and the tests need and is not yet installed.
# Safe to run again: it asks apt only when a package is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ make googletest                              # native build and unit tests
  g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix        # cross compiler: tests (-posix flavour)
  g++-mingw-w64-x86-64-win32                             #   and the program (-win32 flavour)
  binutils-mingw-w64-x86-64                              # windres, objdump
  zlib1g-dev                                             # PNG images of the icon tool (build machine)
  libz-mingw-w64-dev                                     # PNG screenshots of the Windows tests
  wine wine64                                            # runs Vimra.exe and the Windows tests
  xvfb x11-utils xdotool imagemagick                     # virtual display, its checks, screenshots
  fonts-wqy-microhei                                     # Chinese glyphs for Wine
  clang libclang-rt-14-dev                               # fuzzing of the reply parser
)

missing=()
for p in "${PACKAGES[@]}"; do
  if [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) != "install ok installed" ]]; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup.sh: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q || { echo "setup.sh: apt-get update failed" >&2; exit 1; }
  if ! apt-get install -y -q "${missing[@]}"; then
    # Name the culprit: try the packages one by one.
    for p in "${missing[@]}"; do
      apt-get install -y -q "$p" >/dev/null 2>&1 || {
        echo "setup.sh: FAILED to install package '$p'" >&2
        exit 1
      }
    done
    echo "setup.sh: FAILED to install ${missing[*]} together" >&2
    exit 1
  fi
fi

# The commands the scripts call, each with the package that brings it.
for pair in cmake:cmake c++:g++ make:make x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
            x86_64-w64-mingw32-g++-win32:g++-mingw-w64-x86-64-win32 \
            x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64 wine:wine wineserver:wine \
            Xvfb:xvfb xdpyinfo:x11-utils xdotool:xdotool import:imagemagick iconv:libc-bin; do
  command -v "${pair%%:*}" >/dev/null || {
    echo "setup.sh: command '${pair%%:*}' not found (package ${pair#*:})" >&2
    exit 1
  }
done
for pair in /usr/include/zlib.h:zlib1g-dev /usr/x86_64-w64-mingw32/include/zlib.h:libz-mingw-w64-dev; do
  [[ -f ${pair%%:*} ]] || {
    echo "setup.sh: ${pair%%:*} missing (package ${pair#*:})" >&2
    exit 1
  }
done
[[ -f /usr/src/googletest/CMakeLists.txt ]] || {
  echo "setup.sh: /usr/src/googletest missing (package googletest)" >&2
  exit 1
}
