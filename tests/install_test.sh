#!/bin/sh
# Installs tovimar two ways, with cmake --install into a scratch prefix and
# from the Debian package into a scratch root, checks the documents each
# installs and runs each installed binary on the fixture header.
# Usage: install_test.sh BUILD_DIR FIXTURE_DIR SOURCE_DIR VERSION
set -eu
build=$1
fixture=$2
source=$3
version=$4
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

# has_docs ROOT SHARE: the compressed manual page and changelog and the
# copyright file are installed under ROOT/SHARE, made from the sources.
has_docs() {
  zcat "$1/$2/man/man1/tovimar.1.gz" | cmp - "$source/doc/tovimar.1" ||
    fail "$1: no manual page $2/man/man1/tovimar.1.gz of doc/tovimar.1"
  zcat "$1/$2/doc/tovimar/changelog.gz" | head -n 1 | grep -q "^tovimar ($version) " ||
    fail "$1: the changelog does not begin with version $version"
  grep -q "^Copyright: 2026 The tovimar Authors$" "$1/$2/doc/tovimar/copyright" ||
    fail "$1: no copyright file with the holder of LICENSE"
  [ -f "$1/$2/lintian/overrides/tovimar" ] || fail "$1: no lintian override"
}

grep -q "^\.TH TOVIMAR 1 .* \"tovimar $version\"" "$source/doc/tovimar.1" ||
  fail "the manual page does not name version $version"

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/tovimar" ] || fail "no bin/tovimar after cmake --install"
has_docs "$scratch/prefix" share
run_installed "$scratch/prefix/bin/tovimar"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
set -- "$scratch"/package/tovimar_*.deb
[ -f "$1" ] || fail "cpack made no .deb"
case $(basename "$1") in
  tovimar_"$version"_*.deb) ;;
  *) fail "the package $(basename "$1") is not of version $version" ;;
esac
dpkg-deb -x "$1" "$scratch/root"
has_docs "$scratch/root" usr/share
run_installed "$scratch/root/usr/bin/tovimar"
echo "install_test: cmake --install and the Debian package both work"
