#!/bin/sh
# Builds the libFuzzer target with clang and runs it for a bounded time
# (default 60 seconds) from the seed corpus (the test fixtures, the example
# and a few headers of its own) and the regression inputs.
# Any finding fails the run and leaves the input as crash-* in the
# current directory.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" \
  -DTOVIMAR_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)" --target convert_fuzzer
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$root/build-fuzz/fuzz/convert_fuzzer" -max_total_time="$seconds" \
  -print_final_stats=1 "$corpus" "$root/fuzz/seeds" "$root/fuzz/regressions" \
  "$root/tests/fixtures/basic" "$root/tests/fixtures/mailer" "$root/examples"
