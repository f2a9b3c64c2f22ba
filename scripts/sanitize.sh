#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build directory of its own and runs the whole suite there.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DTOVIMAR_SANITIZE=ON >/dev/null
cmake --build "$root/build-sanitize" -j"$(nproc)"
cd "$root/build-sanitize" && ctest --output-on-failure -j"$(nproc)"
