#!/bin/bash
# Counts the heap allocations tovimar makes per member, as the calls of
# malloc that callgrind counts (the program is linked statically, so no
# tool can put a malloc of its own in): converts a plain and a varied header (as bench/instructions.sh
# makes them) of MEMBERS members and one of a single member; the
# difference, divided by MEMBERS - 1, is what a member costs in the
# steady state, the startup and the fixed parts of the unit taken out.
#
# Usage: bench/allocations.sh [TOVIMAR] [MEMBERS]
#   TOVIMAR defaults to a Release build of the working tree, MEMBERS to
#   100000. Needs valgrind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
members=${2:-100000}
. "$root/bench/build_bench.sh"
need_tool allocations.sh valgrind valgrind
build_bench tovimar gen_header
tovimar=$(realpath "${1:-$build/tovimar}")

work=$(mktemp -d "$build/allocations.XXXXXX")
trap 'rm -rf "$work"' EXIT

# allocs KIND N [GENERATOR ARGS...]: runs tovimar under callgrind on a
# header of N members in $work/KIND-N and prints the calls of malloc.
allocs() {
  local dir=$work/$1-$2
  callgrind_run allocations.sh "$tovimar" "$dir" "${@:2}"
  # Each call site of malloc: a "cfn=" line naming it (by its number once
  # a "fn=" or "cfn=" line has given its name), then "calls=N".
  awk '/^c?fn=/ {
         id = $1; sub(/^c?fn=/, "", id)
         if ($2 == "malloc") malloc_id = id
         to_malloc = /^cfn=/ && id == malloc_id
         next
       }
       /^calls=/ && to_malloc { split($1, c, "="); total += c[2] }
       /^[^c]/ { to_malloc = 0 }
       END { print total + 0 }' "$dir/callgrind.out"
}

echo "tovimar: $tovimar"
printf '| %-7s | %10s | %16s | %12s |\n' header "1 member" "$members members" "per member"
printf '|%s|%s|%s|%s|\n' --------- ------------ ------------------ --------------
for kind in plain varied; do
  if [ "$kind" = plain ]; then extra=(1); else extra=(1 aligned); fi
  tiny=$(allocs "$kind" 1 "${extra[@]}")
  large=$(allocs "$kind" "$members" "${extra[@]}")
  per=$(awk -v a="$large" -v b="$tiny" -v n="$members" 'BEGIN { printf "%.3f", (a - b) / (n - 1) }')
  printf '| %-7s | %10s | %16s | %12s |\n' "$kind" "$tiny" "$large" "$per"
done
