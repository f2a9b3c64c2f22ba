#!/bin/bash
# Counts the heap allocations tovimar makes per member, as the calls of
# operator new and of malloc that callgrind counts (the program is linked
# statically, so no tool can put a malloc of its own in): converts a plain and a varied header (as bench/instructions.sh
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
# header of N members in $work/KIND-N and prints its heap allocations:
# the calls of operator new and new[] (not those of one from the other),
# which the program serves itself for small blocks, and the calls of
# malloc made elsewhere than in them.
allocs() {
  local dir=$work/$1-$2
  callgrind_run allocations.sh "$tovimar" "$dir" "${@:2}"
  # Each call site: a "cfn=" line naming the function called (by its
  # number once a "fn=" or "cfn=" line has given its name), then
  # "calls=N"; a "fn=" line names the caller of the sites after it.
  awk '/^c?fn=/ {
         rest = $0; sub(/^c?fn=/, "", rest)
         id = rest; sub(/ .*/, "", id)
         if (sub(/^[^ ]+ /, "", rest)) name[id] = rest
         if (/^fn=/) { caller = name[id]; next }
         called = name[id]
         counted = (called == "operator new(unsigned long)" &&
                    caller != "operator new[](unsigned long)") ||
                   called == "operator new[](unsigned long)" ||
                   (called == "malloc" && caller !~ /operator new|new_block|large_block/)
         next
       }
       /^calls=/ && counted { split($1, c, "="); total += c[2] }
       /^[^c]/ { counted = 0 }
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
