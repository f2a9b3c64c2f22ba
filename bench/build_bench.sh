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
