#!/bin/sh
# Cross-builds tovimar.exe, checks that it needs no DLL beside it, and runs
# the end-to-end table on it under wine, beside this system's own build.
# Needs mingw-w64 and wine: on Debian
# apt-get install g++-mingw-w64-x86-64-posix wine wine64.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$("$root/scripts/build-windows.sh" | tail -n 1)

# Only the DLLs every Windows has: no C++ runtime, no thread library.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p')
for dll in $dlls; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll) ;;
    *) echo "tovimar.exe needs $dll beside it" >&2; exit 1 ;;
  esac
done
echo "tovimar.exe imports only: $(echo $dlls)"

cmake -S "$root" -B "$root/build-wine" -DTOVIMAR_WINDOWS_EXE="$exe" >/dev/null
cmake --build "$root/build-wine" -j"$(nproc)" \
  --target tovimar tovimar_windows_tests
cd "$root/build-wine" && ctest --output-on-failure -R '^windows_under_wine$'
