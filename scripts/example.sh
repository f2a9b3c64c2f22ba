#!/bin/sh
# Builds tovimar and runs it on the bundled example, examples/cfgdef.h with
# its include, in a scratch copy, then shows the unit it wrote. Nothing
# tracked is written; the program is built in build-example.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-example
echo "== configuring $build"
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF >/dev/null
echo "== building tovimar"
cmake --build "$build" -j"$(nproc)" --target tovimar
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/cfgdef.h" "$root/examples/mailtypes.h" "$scratch/"
echo "== running tovimar on a copy of examples/cfgdef.h"
status=0
(cd "$scratch" && "$build/tovimar") || status=$?
echo "== exit status $status; the unit cfgdef.pas (CR LF line ends shown as LF):"
[ ! -f "$scratch/cfgdef.pas" ] || tr -d '\r' < "$scratch/cfgdef.pas"
exit "$status"
