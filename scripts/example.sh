#!/bin/sh
# Builds tovimar and runs it on the bundled example header in a scratch
# copy, then shows the unit it wrote. Nothing tracked is written.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-example" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-example" --target tovimar >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/cfgdef.h" "$root/examples/mailtypes.h" "$scratch/"
(cd "$scratch" && "$root/build-example/tovimar")
cat "$scratch/cfgdef.pas"
