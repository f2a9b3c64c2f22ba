#!/bin/sh
# Cross-builds the Windows program build-windows/tovimar.exe with mingw-w64
# (on Debian: apt-get install g++-mingw-w64-x86-64-posix). It is linked
# statically: it needs no DLL beside it, only those Windows itself has.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-windows" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-windows" -j"$(nproc)" --target tovimar
echo "$root/build-windows/tovimar.exe"
