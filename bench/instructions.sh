#!/bin/bash
# Counts the instructions tovimar executes per member with callgrind, which
# counts the same on a busy machine as on an idle one. Converts a plain and
# a varied header (every construct of the header generator, bit-fields and
# #pragma pack(2) included) of MEMBERS members, and a header of one member
# of the same kind; the difference, divided by MEMBERS - 1, is the cost of
# a member with the startup and the fixed parts of the unit taken out.
# Then prints the functions with the largest inclusive counts of each.
#
# Usage: bench/instructions.sh [TOVIMAR] [MEMBERS] [TOP]
#   TOVIMAR defaults to a Release build of the working tree, MEMBERS to
#   100000, TOP (functions shown) to 15. Needs valgrind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
members=${2:-100000}
top=${3:-15}
. "$root/bench/build_bench.sh"
need_tool instructions.sh valgrind valgrind
build_bench tovimar gen_header
tovimar=$(realpath "${1:-$build/tovimar}")

work=$(mktemp -d "$build/instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT

# count KIND N [GENERATOR ARGS...]: runs tovimar under callgrind on a header
# of N members in $work/KIND-N and prints the instructions of the run.
count() {
  callgrind_run instructions.sh "$tovimar" "$work/$1-$2" "${@:2}"
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$work/$1-$2/callgrind.out"
}

echo "tovimar: $tovimar"
printf '| %-7s | %12s | %16s | %15s |\n' header "1 member" "$members members" "per member"
printf '|%s|%s|%s|%s|\n' --------- -------------- ------------------ -----------------
for kind in plain varied; do
  if [ "$kind" = plain ]; then extra=(1); else extra=(1 aligned); fi
  tiny=$(count "$kind" 1 "${extra[@]}")
  large=$(count "$kind" "$members" "${extra[@]}")
  per=$(( (large - tiny) / (members - 1) ))
  printf '| %-7s | %12s | %16s | %15s |\n' "$kind" "$tiny" "$large" "$per"
done

for kind in plain varied; do
  echo
  echo "$kind, $members members: largest inclusive counts"
  "$root/bench/top_functions.sh" "$work/$kind-$members/callgrind.out" "$top"
done
