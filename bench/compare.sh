#!/bin/bash
# Times tovimar as a whole process against the floor of its job (the same
# reads, writes and replace, no conversion), on plain and varied headers,
# over an existing unit and with none, with peak memory and two peers
# (an awk rewrite of the lines and h2pas), and prints the tables, then the
# instructions per member of bench/instructions.sh when valgrind is there.
# Usage: bench/compare.sh [ROUNDS]   (needs /usr/bin/time, mawk and h2pas)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-15}
for tool in /usr/bin/time mawk h2pas; do
  command -v "$tool" >/dev/null ||
    { echo "compare.sh: $tool is needed (packages time, mawk, fp-utils)" >&2; exit 1; }
done

. "$root/bench/build_bench.sh"
build_bench tovimar gen_header pair_timer floor
timer=$build/bench/pair_timer

work=$(mktemp -d "$root/build-bench/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
installed_copies "$work" "$build/tovimar" "$build/bench/floor"
sizes="300 5000 100000 1000000"
for kind in plain varied; do
  for n in $sizes; do
    dir=$work/$kind$n
    mkdir "$dir"
    if [ "$kind" = plain ]; then
      "$build/bench/gen_header" "$n" > "$dir/cfgdef.h"
    else
      # Every construct, bit-fields and word alignment included.
      "$build/bench/gen_header" "$n" 1 aligned > "$dir/cfgdef.h"
    fi
    # Exit 2: a record of more than 64 KiB, written with that warning.
    (cd "$dir" && "$tovimar" >/dev/null 2>&1) || [ $? -eq 2 ]
  done
done

echo "machine: $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "date: $(date -u +%Y-%m-%d)   file system: $(stat -f -c %T "$work")   rounds: $rounds"
echo

printf '| %-36s | %9s | %9s | %7s |\n' measure "tovimar ms" "floor ms" "ratio"
printf '|%s|%s|%s|%s|\n' -------------------------------------- ----------- ----------- ---------
# row LABEL DIR [--fresh FILE]: tovimar against the floor in DIR.
row() {
  local label=$1 dir=$2
  shift 2
  local bytes
  bytes=$(stat -c %s "$dir/cfgdef.pas")
  read -r a b r < <("$timer" "$@" "$rounds" "$dir" "$tovimar" -- "$floor" "$bytes")
  printf '| %-36s | %9.2f | %9.2f | %7.2f |\n' "$label" "$a" "$b" "$r"
}
for kind in plain varied; do
  for n in $sizes; do
    row "$kind, $n members" "$work/$kind$n"
    row "$kind, $n members, no old unit" "$work/$kind$n" --fresh cfgdef.pas
  done
done

echo
printf '| %-36s | %12s |\n' "peak memory" "KiB"
printf '|%s|%s|\n' -------------------------------------- --------------
peak() { (cd "$1" && /usr/bin/time -f %M "$tovimar" 2>&1 >/dev/null | tail -1); }
for kind in plain varied; do
  for n in 300 1000000; do
    printf '| %-36s | %12s |\n' "$kind, $n members" "$(peak "$work/$kind$n")"
  done
done

echo
printf '| %-36s | %9s | %-28s |\n' "peer, plain header" "ms" "holds the record"
printf '|%s|%s|%s|\n' -------------------------------------- ----------- ------------------------------
# peer LABEL DIR COMMAND...: the median time and whether the output of
# COMMAND (peer.pas in DIR) holds the record with its last field.
peer() {
  local label=$1 dir=$2
  shift 2
  local last holds ms
  last=$(grep -o '[a-z]*_[0-9]*' "$dir/cfgdef.h" | tail -1)
  read -r ms _ _ < <("$timer" "$rounds" "$dir" sh -c "$*" -- true)
  (cd "$dir" && sh -c "$*" >/dev/null 2>&1) || true
  if grep -q "_cfg" "$dir/peer.pas" 2>/dev/null && grep -q "$last" "$dir/peer.pas"; then
    holds=yes
  else
    holds="no: record or $last missing"
  fi
  printf '| %-36s | %9.2f | %-28s |\n' "$label" "$ms" "$holds"
}
for n in 5000 1000000; do
  peer "mawk rewrite, $n members" "$work/plain$n" \
    "mawk -f $root/bench/rewrite.awk cfgdef.h > peer.pas"
  peer "h2pas, $n members" "$work/plain$n" "h2pas -o peer.pas cfgdef.h"
done

echo
# Instructions per member: counted by callgrind, stable where wall times
# are not.
if command -v valgrind >/dev/null; then
  "$root/bench/instructions.sh" "$tovimar"
else
  echo "instructions per member: not counted (bench/instructions.sh needs valgrind)"
fi
