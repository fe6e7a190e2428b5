#!/usr/bin/env bash
# Fails when a Windows executable imports a DLL that is not part of Windows itself (for example
# the MinGW runtime: libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll).
#   check-imports.sh PROGRAM.exe
set -euo pipefail

exe=${1:?usage: check-imports.sh PROGRAM.exe}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
command -v "$objdump" >/dev/null || {
  echo "check-imports.sh: $objdump not found (package binutils-mingw-w64-x86-64)" >&2
  exit 2
}

is_windows_dll() {
  case $1 in
    advapi32 | comctl32 | comdlg32 | gdi32 | imm32 | kernel32 | msimg32 | msvcrt | ole32 | oleacc | \
    oleaut32 | shell32 | shlwapi | urlmon | user32 | uxtheme | version | wininet | winmm | ws2_32)
      return 0 ;;
  esac
  return 1
}

mapfile -t dlls < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
if ((${#dlls[@]} == 0)); then
  echo "check-imports.sh: no imports found in $exe" >&2
  exit 1
fi
bad=0
for dll in "${dlls[@]}"; do
  name=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.*}")
  if is_windows_dll "$name"; then
    echo "  $dll"
  else
    echo "  $dll  <- not a Windows DLL" >&2
    bad=1
  fi
done
exit $bad
