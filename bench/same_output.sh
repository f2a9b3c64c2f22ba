#!/bin/bash
# Checks that a change keeps every unit, every warning and every exit
# status byte for byte: runs two builds of tovimar over the test fixtures,
# the bundled example, the fuzzer's seeds and regressions, 10,000 headers of
# the header generator (plain, varied and word-aligned) and 2,000 generated
# headers cut short, and reports each input on which they differ, with a
# command that reproduces it. Exits 1 on any difference.
#
# Usage: bench/same_output.sh [OLD [NEW]] [-- SAME_OUTPUT_OPTIONS...]
#   OLD, NEW: a tovimar binary, or a git revision, which is exported and
#   built in a directory of its own (kept in build-bench/revisions for the
#   next run). OLD defaults to HEAD, NEW to the working tree as it is.
#   Options after -- go to bench/same_output.cc: --generated N, --cut N,
#   --jobs N, --show N, --keep DIR, --layout-test (run both with it and
#   compare cfgtest.c and cfgtest.pas too), --records (run both with -r on
#   up to 4 records that each input defines, and _cfg, and now and then on
#   one it does not, so that the records asked for by name are compared).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sides=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  sides+=("$1")
  shift
done
[ $# -gt 0 ] && shift
[ ${#sides[@]} -le 2 ] ||
  { echo "usage: bench/same_output.sh [OLD [NEW]] [-- OPTIONS...]" >&2; exit 2; }

. "$root/bench/build_bench.sh"
build_bench tovimar same_output

# binary_of SIDE: the path of the tovimar that SIDE names.
binary_of() {
  if [ -f "$1" ] && [ -x "$1" ]; then
    echo "$1"
    return
  fi
  local commit dir
  commit=$(git -C "$root" rev-parse --verify --quiet "$1^{commit}") ||
    { echo "same_output.sh: $1 is neither a program nor a git revision" >&2; return 1; }
  dir=$build/revisions/$commit
  if [ ! -x "$dir/build/tovimar" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$root" archive "$commit" | tar -x -C "$dir/src"
    { cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF &&
      cmake --build "$dir/build" -j"$(nproc)" --target tovimar; } >"$dir/build.log" 2>&1 ||
      { echo "same_output.sh: building $1 failed; see $dir/build.log" >&2; return 1; }
  fi
  echo "$dir/build/tovimar"
}

old=$(binary_of "${sides[0]:-HEAD}")
if [ ${#sides[@]} -ge 2 ]; then
  new=$(binary_of "${sides[1]}")
else
  new=$build/tovimar
fi

# Paths relative to the checkout, so that the reports read the same anywhere.
cd "$root"
exec "$build/bench/same_output" "$@" "$old" "$new" \
  tests/fixtures examples fuzz/seeds fuzz/regressions
