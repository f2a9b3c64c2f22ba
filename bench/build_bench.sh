# Sourced by the bench scripts, after they set $root: the build they share.
build=$root/build-bench

# build_bench TARGET...: builds TARGETs of the working tree in build-bench,
# optimised as released and without the tests.
build_bench() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

# need_tool SCRIPT TOOL PACKAGE: stops SCRIPT unless TOOL is installed.
need_tool() {
  command -v "$2" >/dev/null ||
    { echo "$1: $2 is needed (package $3)" >&2; exit 1; }
}

# installed_copies DIR TOVIMAR FLOOR: copies both programs into DIR/bin,
# each written in one stream, as an installed program is, and sets
# $tovimar and $floor to the copies. The linker writes its output in
# small pieces at scattered offsets, which leaves the file in the page
# cache in small pages that cost more to map at every start: some 9% of a
# run of tovimar fresh from the linker and 5% of one of the floor, the
# build's cost, not the program's.
installed_copies() {
  mkdir "$1/bin"
  tovimar=$1/bin/tovimar
  floor=$1/bin/floor
  cat "$2" >"$tovimar"
  cat "$3" >"$floor"
  chmod +x "$tovimar" "$floor"
}

# callgrind_run SCRIPT TOVIMAR DIR N [GENERATOR ARGS...]: makes DIR, writes
# a header of N members there with the header generator and runs TOVIMAR
# on it under callgrind, into DIR/callgrind.out; stops SCRIPT if TOVIMAR
# fails. A large record exceeds 64 KiB and exits 2: the unit is still
# written, and the conversion is what is counted. Only exit 1 is a failure.
callgrind_run() {
  local script=$1 program=$2 dir=$3
  shift 3
  mkdir "$dir"
  "$build/bench/gen_header" "$@" >"$dir/cfgdef.h"
  local status=0
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
     "$program" >/dev/null 2>"$dir/valgrind.log") || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    echo "$script: tovimar failed on $dir/cfgdef.h" >&2; cat "$dir/valgrind.log" >&2; exit 1
  fi
}
