#!/bin/bash
# Times tovimar as a whole process against copying the same bytes (cp,
# cat) and against h2pas, with peak memory, and prints one table.
# Usage: bench/compare.sh [ROUNDS]   (needs /usr/bin/time and h2pas)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-15}
for tool in /usr/bin/time h2pas; do
  command -v "$tool" >/dev/null ||
    { echo "compare.sh: $tool is needed (packages time, fp-utils)" >&2; exit 1; }
done

build=$root/build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target tovimar gen_header pair_timer >/dev/null
tovimar=$build/tovimar
timer=$build/bench/pair_timer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 300 5000 100000 1000000; do
  mkdir "$work/m$n"
  "$build/bench/gen_header" "$n" > "$work/m$n/cfgdef.h"
done

# Peak resident memory in KiB of one run of a command in a directory.
peak() { (cd "$1" && shift && /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1); }

# pair LABEL GOAL DIR A... -- B...: median times of A and B and of A/B.
printf '| %-40s | %9s | %9s | %7s | %-9s |\n' measure "A ms" "B ms" "A/B" goal
printf '|%s|%s|%s|%s|%s|\n' ------------------------------------------ \
  ----------- ----------- --------- -----------
pair() {
  local label=$1 goal=$2 dir=$3
  shift 3
  read -r a b r < <("$timer" "$rounds" "$dir" "$@")
  printf '| %-40s | %9.2f | %9.2f | %7.2f | %-9s |\n' "$label" "$a" "$b" "$r" "$goal"
}
pair "tovimar / cp, 1,000,000 members" "<= 3" "$work/m1000000" \
  "$tovimar" -- cp cfgdef.h copy.h
pair "  same, both writing a fresh file" "" "$work/m1000000" \
  sh -c "rm -f cfgdef.pas && exec $tovimar" -- \
  sh -c "rm -f copy.h && exec cp cfgdef.h copy.h"
pair "tovimar / cat, 300 members" "<= 1.5" "$work/m300" \
  "$tovimar" -- cat cfgdef.h
pair "h2pas / tovimar, 5,000 members" ">= 10" "$work/m5000" \
  h2pas -o h2pas.pas cfgdef.h -- "$tovimar"
pair "tovimar 1,000,000 / 100,000 members" "<= 13" "$work" \
  env -C "$work/m1000000" "$tovimar" -- env -C "$work/m100000" "$tovimar"

echo
printf '| %-40s | %12s |\n' "peak memory" "KiB"
printf '|%s|%s|\n' ------------------------------------------ --------------
for n in 300 5000 100000 1000000; do
  printf '| %-40s | %12s |\n' "tovimar, $n members" "$(peak "$work/m$n" "$tovimar")"
done
printf '| %-40s | %12s |\n' "cp, 1,000,000 members" \
  "$(peak "$work/m1000000" cp cfgdef.h copy.h)"
printf '| %-40s | %12s |\n' "cat, 300 members" "$(peak "$work/m300" cat cfgdef.h)"
printf '| %-40s | %12s |\n' "h2pas, 5,000 members" \
  "$(peak "$work/m5000" h2pas -o h2pas.pas cfgdef.h)"
echo
echo "Time per member at 1,000,000 against 100,000 is the fourth ratio / 10;"
echo "memory growth is the 1,000,000-member peak less the 300-member peak."
