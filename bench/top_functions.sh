#!/bin/bash
# Prints the TOP functions with the largest inclusive instruction counts of
# a callgrind output file, each with its share of the run, without the
# program totals, the file, the binary and the parameter lists.
# Usage: bench/top_functions.sh CALLGRIND_OUT [TOP]
set -euo pipefail
callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
  grep -E '^ *[0-9,]+ \( *[0-9.]+%\)' | grep -vE 'PROGRAM TOTALS|\(below main\)' |
  awk -v top="${2:-15}" 'NR <= top' |  # reads to the end: no SIGPIPE upstream
  perl -pe 's/ \[[^]]*\]$//; s/^ *//; s/\?\?\?://;
            s/(\((?:[^()]++|(?1))*\))(?: const)?(?: \[clone [^]]*\])?(\x27\d+)?$/$2/' |
  cut -c1-120
