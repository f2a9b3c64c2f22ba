#!/bin/sh
# Installs tovimar two ways, with cmake --install into a scratch prefix and
# from the Debian package into a scratch root, and runs each installed
# binary on the fixture header.
# Usage: install_test.sh BUILD_DIR FIXTURE_DIR
set -eu
build=$1
fixture=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

# run_installed BINARY: converts the fixture with BINARY in a fresh directory.
run_installed() {
  dir=$(mktemp -d "$scratch/run.XXXXXX")
  cp "$fixture/cfgdef.h" "$dir/"
  (cd "$dir" && "$1" >/dev/null) || fail "$1 failed"
  cmp "$dir/cfgdef.pas" "$fixture/cfgdef.pas" || fail "$1 wrote a different unit"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/tovimar" ] || fail "no bin/tovimar after cmake --install"
[ -f "$scratch/prefix/share/man/man1/tovimar.1" ] ||
  fail "no share/man/man1/tovimar.1 after cmake --install"
run_installed "$scratch/prefix/bin/tovimar"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
set -- "$scratch"/package/tovimar_*.deb
[ -f "$1" ] || fail "cpack made no .deb"
dpkg-deb -x "$1" "$scratch/root"
[ -f "$scratch/root/usr/share/man/man1/tovimar.1" ] ||
  fail "the package holds no manual page"
cmp "$scratch/root/usr/share/man/man1/tovimar.1" \
  "$scratch/prefix/share/man/man1/tovimar.1" || fail "the package's manual page differs"
run_installed "$scratch/root/usr/bin/tovimar"
echo "install_test: cmake --install and the Debian package both work"
