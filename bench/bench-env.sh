# shellcheck shell=bash
# Sourced by the benchmark scripts beside it: builds the benchmark programs (and Vimra.exe, the
# fake messenger) in the Windows build folder $1 (default build/win, the one scripts/test.sh
# makes; configured here if it does not exist yet), then starts the display and the warm Wine
# prefix of that folder (scripts/wine-env.sh), stopped again when the script exits. Don't run a
# benchmark while tests run in the same build folder: the end of the benchmark ends its
# wineserver.
# Sets: root, build, and wpath() (a Unix path as Wine's Z: path).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/win}
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >"$build/bench-build.log" 2>&1 ||
    { tail -n 30 "$build/bench-build.log" >&2; exit 1; }
fi
cmake --build "$build" --target vimra_bench -j"$(nproc)" >>"$build/bench-build.log" 2>&1 ||
  { tail -n 30 "$build/bench-build.log" >&2; echo "build failed: $build/bench-build.log" >&2; exit 1; }
# shellcheck source=../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
trap vimra_wine_stop EXIT
vimra_wine_start "$build" >/dev/null || exit 1

wpath() { local p=Z:$1; echo "${p//\//\\}"; }
