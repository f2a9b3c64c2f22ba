#!/bin/bash
# What a run of tovimar costs before it does any work: on a header of one
# member, times the static binary against the floor of its job
# (bench/floor.cc, the same reads, writes and replace), counts the system
# calls of each, lists those tovimar makes before the first byte of
# cfgdef.h is read, counts the pages of memory each touches (minor page
# faults: a static binary's start costs as much in these as in system
# calls) and, with perf, where they fall, and counts with callgrind the instructions spent in main and
# outside it (the C and C++ runtimes' start and exit), with the functions
# that take most of them.
#
# Usage: bench/startup.sh [TOVIMAR] [ROUNDS]
#   TOVIMAR defaults to a Release build of the working tree, ROUNDS to 201.
#   Needs strace, valgrind and GNU time; perf for where the faults fall.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${2:-201}
. "$root/bench/build_bench.sh"
need_tool startup.sh strace strace
need_tool startup.sh valgrind valgrind
need_tool startup.sh /usr/bin/time time
build_bench tovimar gen_header pair_timer floor
given=$(realpath "${1:-$build/tovimar}")

work=$(mktemp -d "$build/startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
installed_copies "$work" "$given" "$build/bench/floor"
"$build/bench/gen_header" 1 >"$work/cfgdef.h"
(cd "$work" && "$tovimar" >/dev/null)
bytes=$(stat -c %s "$work/cfgdef.pas")

echo "tovimar: $given ($(file -b "$given" | cut -d, -f1-2 | tr -d '\n'))"
echo "header of one member, $(stat -c %s "$work/cfgdef.h") bytes; unit $bytes bytes; $rounds rounds"
echo
read -r a b r < <("$build/bench/pair_timer" "$rounds" "$work" "$tovimar" -- "$floor" "$bytes")
printf '| %-22s | %9s |\n' "median wall time" ms
printf '|%s|%s|\n' ------------------------ -----------
printf '| %-22s | %9.3f |\n| %-22s | %9.3f |\n| %-22s | %9.2f |\n' \
  tovimar "$a" floor "$b" "ratio, pair by pair" "$r"

# trace NAME COMMAND...: the system calls of COMMAND, one a line, in $work/NAME.
trace() {
  local name=$1
  shift
  (cd "$work" && strace -f -o "$work/$name.trace" "$@" >/dev/null)
  sed -E 's/^[0-9]+ +//' "$work/$name.trace" | grep -E '^[a-z_0-9]+\(' >"$work/$name.calls"
}
trace tovimar "$tovimar"
trace floor "$floor" "$bytes"

echo
printf '| %-22s | %9s | %9s |\n' "system calls" tovimar floor
printf '|%s|%s|%s|\n' ------------------------ ----------- -----------
names() { sed -E 's/\(.*//' "$work/$1.calls"; }
{ names tovimar; names floor; } | sort -u | while read -r call; do
  printf '| %-22s | %9d | %9d |\n' "$call" \
    "$(names tovimar | grep -cx "$call" || true)" "$(names floor | grep -cx "$call" || true)"
done | sort -t'|' -k3,3nr
printf '| %-22s | %9d | %9d |\n' total "$(wc -l <"$work/tovimar.calls")" \
  "$(wc -l <"$work/floor.calls")"

echo
echo "tovimar's system calls before the first read of cfgdef.h (repeats counted):"
fd=$(sed -nE 's/^openat\(AT_FDCWD, "cfgdef.h".*= ([0-9]+)$/\1/p' "$work/tovimar.calls" | head -1)
awk -v fd="$fd" '$0 ~ "^read\\(" fd "," { exit } { print }' "$work/tovimar.calls" |
  sed -E 's/\(.*//' | uniq -c | awk '{ printf "  %3d %s\n", $1, $2 }'

# faults COMMAND...: the minor page faults of a run of COMMAND, the median
# of 11 runs. They count from the fork, so both include the twenty or so
# that starting any process through time(1) takes: compare the two.
faults() {
  for _ in $(seq 11); do
    (cd "$work" && /usr/bin/time -o "$work/time.out" -f %R "$@" >/dev/null 2>&1)
    cat "$work/time.out"
  done | sort -n | sed -n 6p
}
echo
printf '| %-22s | %9s | %9s |\n' "pages touched" tovimar floor
printf '|%s|%s|%s|\n' ------------------------ ----------- -----------
printf '| %-22s | %9d | %9d |\n' "minor page faults" "$(faults "$tovimar")" \
  "$(faults "$floor" "$bytes")"

# where PROGRAM COMMAND...: the page faults of one run of COMMAND by the
# part of memory they touch, one count a line in a fixed order, from perf.
# A fault on the program's code or read-only data maps pages the file
# already holds; one on its data, heap or stack needs a fresh zeroed (or
# copied) page: the latter cost several times more.
where() {
  local program=$1
  shift
  (cd "$work" && perf record -q -e page-faults -c 1 -d -o "$work/faults.data" "$@" \
     >/dev/null 2>&1) || return 1
  perf script -i "$work/faults.data" -F addr 2>/dev/null |
    perl -e '
      my ($rw, $end);
      for (`readelf -lW $ARGV[0]`) {
        next unless /^\s*LOAD\s+\S+\s+(0x[0-9a-f]+)\s+\S+\s+\S+\s+(0x[0-9a-f]+)\s+RW/;
        ($rw, $end) = (hex $1, hex($1) + hex $2);
      }
      my %n;
      while (<STDIN>) {
        my $a = hex((split)[0]);
        $n{$a < $rw ? "code" : $a < $end ? "data" : $a < 0x7f0000000000 ? "heap"
           : $a < 0x7ff000000000 ? "maps" : "stack"}++;
      }
      print $n{$_} // 0, "\n" for qw(code data heap maps stack);' "$program"
}
if command -v perf >/dev/null && where "$floor" "$floor" "$bytes" >/dev/null; then
  mapfile -t t < <(where "$tovimar" "$tovimar")
  mapfile -t f < <(where "$floor" "$floor" "$bytes")
  labels=("code, read-only data" "data, bss" heap "mmap, vdso" stack)
  for i in 0 1 2 3 4; do
    printf '| %-22s | %9d | %9d |\n' "  ${labels[$i]}" "${t[$i]}" "${f[$i]}"
  done
fi

# instructions NAME COMMAND...: total, before main and in main, by callgrind.
instructions() {
  local name=$1 out
  shift
  out=$work/$name.callgrind
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$out" "$@" \
     >/dev/null 2>"$work/$name.valgrind")
  local total main
  total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")
  main=$(callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
         sed -nE 's/^ *([0-9,]+) \(.*[ :]main( \[.*\])?$/\1/p' | head -1 | tr -d ,)
  printf '| %-22s | %12d | %12d | %12d |\n' "$name" "$total" "$main" "$((total - main))"
}
echo
printf '| %-22s | %12s | %12s | %12s |\n' instructions total "in main" "outside main"
printf '|%s|%s|%s|%s|\n' ------------------------ -------------- -------------- --------------
instructions tovimar "$tovimar"
instructions floor "$floor" "$bytes"

echo
echo "tovimar, header of one member: largest inclusive counts"
"$root/bench/top_functions.sh" "$work/tovimar.callgrind" 25
