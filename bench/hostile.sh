#!/bin/bash
# Runs tovimar on hostile headers (shapes as deep as they are long, huge
# lines, huge and self-including includes, many macros, huge expansions,
# a read error) and prints, for each, the time, the peak memory against
# the goal (4 times the longest line plus 16 MiB), the exit status and the
# first message.
# Usage: bench/hostile.sh   (needs /usr/bin/time and awk)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v /usr/bin/time >/dev/null ||
  { echo "hostile.sh: /usr/bin/time is needed (package time)" >&2; exit 1; }
build=$root/build-bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tovimar >/dev/null
work=$(mktemp -d "$build/hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT

# new_case NAME: a fresh directory for one case; the header comes on stdin.
new_case() { mkdir "$work/$1" && cat > "$work/$1/cfgdef.h"; }
terms() { awk -v n="$1" 'BEGIN { s = "1"; for (i = 1; i < n; i++) s = s "+1"; printf "%s", s }'; }

printf 'struct _cfg {\n char a[%s];\n int b;\n};\n' "$(terms 100000)" | new_case count
printf '#define N %s\nstruct _cfg {\n char a[N];\n int b;\n};\n' "$(terms 100000)" | new_case macro
awk 'BEGIN { printf "struct _cfg {\n char a"; for (i = 0; i < 1000000; i++) printf "[1]";
             printf ";\n int b;\n};\n" }' | new_case dimensions
awk 'BEGIN { print "typedef char t0;"; for (i = 1; i <= 100000; i++) printf "typedef t%d t%d[1];\n", i - 1, i;
             print "struct _cfg {\n t100000 a;\n int b;\n};" }' | new_case array-typedefs
awk 'BEGIN { print "typedef struct { char c; } r0;";
             for (i = 1; i <= 100000; i++) printf "typedef struct { r%d x; } r%d;\n", i - 1, i;
             print "struct _cfg {\n r100000 a;\n int b;\n};" }' | new_case record-typedefs
{ printf 'struct _cfg {\n char a['; { yes '1+' || true; } | head -n $((50 << 20)) | tr -d '\n'
  printf '1];\n int b;\n};\n'; } | new_case count-100MiB
{ printf 'struct _cfg {\n char a['; { yes '1+' || true; } | head -n $((12 << 20)) | tr -d '\n'
  printf '1];\n int b;\n};\n'; } | new_case count-24MiB
{ printf '#if 0\n#error '; { yes '1+' || true; } | head -n 10000000 | tr -d '\n'
  printf '1\n#endif\nstruct _cfg {\n int b;\n};\n'; } | new_case error-20MB-if-0
head -c 30000000 /dev/zero | new_case nul-30MB
head -c 100000000 /dev/zero | new_case nul-100MB
printf '#include "a.h"\nstruct _cfg {\n int b;\n};\n' | new_case self-include
printf '#include "a.h"\n#include "a.h"\n#include "a.h"\n' > "$work/self-include/a.h"
printf '#include "a.h"\nstruct _cfg {\n int b;\n};\n' | new_case self-include-20
for i in $(seq 20); do printf '#include "a.h"\n'; done > "$work/self-include-20/a.h"
{ { yes '#define X 1
#undef X' || true; } | head -n 2000000; printf 'struct _cfg {\n int b;\n};\n'; } | new_case define-undef-1M
{ { yes '#include "a.h"' || true; } | head -n 9999; printf 'struct _cfg {\n int b;\n};\n'; } |
  new_case includes-9999
{ yes '#define X 1
#undef X' || true; } | head -n 1000 > "$work/includes-9999/a.h"
{ printf '/*\n'; { yes '' || true; } | head -n 50000000; printf '*/ struct _cfg {\n int b;\n};\n'; } |
  new_case comment-50M-lines
awk 'BEGIN { print "#define A0 1"; for (i = 1; i < 20; i++) printf "#define A%d A%d+A%d\n", i, i - 1, i - 1;
             print "struct _cfg {"; for (i = 0; i < 1000; i++) printf " char a%d[A19];\n", i; print "};" }' |
  new_case counts-of-1M-tokens
awk 'BEGIN { print "#define A0 1"; for (i = 1; i < 20; i++) printf "#define A%d A%d+A%d\n", i, i - 1, i - 1;
             for (i = 0; i < 1000; i++) print "#if A19\n#endif"; print "struct _cfg {\n int b;\n};" }' |
  new_case ifs-of-1M-tokens
awk 'BEGIN { print "#define A0 1"; for (i = 1; i <= 20; i++) printf "#define A%d A%d+A%d\n", i, i - 1, i - 1;
             print "struct _cfg {\n int a;\n#if A20\n int kept;\n#endif\n int b;\n};" }' |
  new_case if-of-2M-tokens
awk 'BEGIN { print "struct _cfg {"; for (i = 0; i < 470000; i++) printf " long member%d;\n", i; print "};" }' |
  new_case layout-test-9MB
awk 'BEGIN { s = "#define BIG(s) int s"; for (i = 1; i < 2000; i++) s = s ", s"; print s ";";
             x = ""; for (i = 0; i < 400; i++) x = x "x";
             for (i = 0; i < 1000; i++) print "BIG(" x ")"; print "struct _cfg {\n int b;\n};" }' |
  new_case calls-of-800KB
printf '#include "zero.h"\nstruct _cfg {\n int b;\n};\n' | new_case nul-include-2GiB
truncate -s 2G "$work/nul-include-2GiB/zero.h"
printf '#include "/proc/self/mem"\nstruct _cfg {\n int b;\n};\n' | new_case read-error
awk 'BEGIN { print "struct _cfg {"; for (i = 0; i < 3000; i++) printf " char *p%d;\n", i; print "};" }' |
  new_case closed-streams

printf '%-20s %8s %10s %10s %4s  %s\n' case seconds "peak KiB" "goal KiB" exit "first message"
for dir in "$work"/*/; do
  name=$(basename "$dir")
  # Of an include, only the 64 MiB tovimar reads of it count.
  longest=$(for f in "$dir"/*.h; do
              if [ "$f" = "$dir/cfgdef.h" ]; then cat "$f"; else head -c 67108864 "$f"; fi
              echo
            done |
            awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }')
  goal=$(( (4 * longest) / 1024 + 16384 ))
  run=("$build/tovimar")
  [ "$name" = closed-streams ] && run=(sh -c 'exec "$0" >&- 2>&-' "$build/tovimar")
  [ "$name" = layout-test-9MB ] && run+=(--layout-test)
  # The figures are the last line: time puts "Command exited with
  # non-zero status N" before them when the run fails.
  (cd "$dir" && /usr/bin/time -f '%e %M %x' -o time.txt "${run[@]}" >/dev/null 2>err.txt || true)
  read -r seconds peak status < <(tail -n 1 "$dir/time.txt")
  message=$(grep -m1 -v '^Command' "$dir/err.txt" | cut -c1-110 || true)
  [ "$name" = closed-streams ] &&
    message="warnings in the unit: $(grep -c warning "$dir/cfgdef.pas" || true)"
  printf '%-20s %8s %10s %10s %4s  %s\n' "$name" "$seconds" "$peak" "$goal" "$status" "$message"
done
