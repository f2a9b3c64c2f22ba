#!/bin/sh
# Builds the Debian package as a packager would, in a fresh build directory
# without the tests, in parallel, checks that cpack built nothing but what it packs, and
# runs lintian on the package: any error or warning fails.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
rm -rf "$build"
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF >/dev/null
# cpack builds what it packs one file at a time: built first on every
# core, it finds the program up to date.
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
set -- "$build"/tovimar_*.deb
[ -f "$1" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
# The program is the only executable the build may have made.
built=$(find "$build" -type f -perm -u+x ! -path '*/CMakeFiles/*' \
  ! -path '*/_CPack_Packages/*' ! -path "$build/tovimar")
if [ -n "$built" ]; then
  echo "package.sh: cpack built more than it packs:" $built >&2
  exit 1
fi
lintian --fail-on error,warning --display-info "$1"
echo "package.sh: $(basename "$1") is lintian-clean"
