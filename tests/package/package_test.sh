#!/bin/bash
# Builds the Debian package with cpack, installs it on this machine, checks the installed files,
# the manual page and the program, then removes the package and checks that nothing is left.
# Usage: package_test.sh BUILD_DIR native|native+dos
set -euo pipefail

build=$(cd "$1" && pwd)
kind=$2

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing a .deb on this machine needs root"
for tool in cpack dpkg dpkg-deb man setsid flock lintian; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (tools/install-deps)"
done
# One package test at a time on this machine: build trees share the one installed package.
exec 9>/tmp/duskinst-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' duskinst 2>/dev/null | grep -q 'install ok installed'; then
  skip "a duskinst package is installed already; it is left alone"
fi

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    dpkg -r duskinst >/dev/null 2>&1 || echo "could not remove the duskinst package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

expected="/usr/bin/duskinst
/usr/share/doc/duskinst/changelog.gz
/usr/share/doc/duskinst/copyright
/usr/share/duskinst/README.TXT
/usr/share/man/man1/duskinst.1.gz"
if [ "$kind" = native+dos ]; then
  expected="$expected
/usr/share/duskinst/DUSKINST.EXE"
fi
expected=$(sort <<<"$expected")

# The manual page renders without a single warning: stderr stays empty.
render_page() {
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 "$@" \
    >"$work/page.txt" 2>"$work/page.err" || fail "man $* failed: $(cat "$work/page.err")"
  [ ! -s "$work/page.err" ] || fail "man $* warns: $(cat "$work/page.err")"
  grep -q 'DRIVES AND PATHS' "$work/page.txt" || fail "man $* shows no manual page"
}

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/duskinst_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -c "$deb"
ls -l "$deb"

echo "== control fields"
for field in Package:duskinst Version:1.01 Section:misc; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] || fail "control field $field"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends names no libc6"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "no long description"

echo "== lintian"
# No error and no warning; what it only mentions (I:, P:) is shown.
lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
cat "$work/lintian.log"

echo "== file list"
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort)
[ "$listed" = "$expected" ] || fail "package holds
$listed
instead of
$expected"

echo "== dpkg -i"
installed=yes
dpkg -i --path-include=/usr/share/man/man1/duskinst.1.gz "$deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$work/dpkg.log")"
while read -r file; do
  [ -f "$file" ] || fail "$file is not installed"
done <<<"$expected"
[ "$(command -v duskinst)" = /usr/bin/duskinst ] || fail "duskinst is not found on PATH"
[ -x /usr/bin/duskinst ] || fail "/usr/bin/duskinst is not executable"
cmp -s /usr/share/duskinst/README.TXT "$build/dist/README.TXT" || fail "README.TXT differs"
[ "$(grep -c $'\r$' /usr/share/duskinst/README.TXT)" -eq \
  "$(wc -l </usr/share/duskinst/README.TXT)" ] || fail "README.TXT has lines without CR LF"
if [ "$kind" = native+dos ]; then
  cmp -s /usr/share/duskinst/DUSKINST.EXE "$build/dos/DUSKINST.EXE" || fail "DUSKINST.EXE differs"
fi

echo "== manual page"
render_page -l /usr/share/man/man1/duskinst.1.gz
render_page duskinst

echo "== the installed program without a terminal"
status=0
setsid -w /usr/bin/duskinst </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "without a terminal duskinst ended with $status, not 1"
[ ! -s "$work/stdout" ] || fail "without a terminal duskinst wrote to standard output"
[ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "without a terminal duskinst said: $(cat "$work/stderr")"

echo "== dpkg -r"
dpkg -r duskinst >"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
installed=no
while read -r file; do
  [ ! -e "$file" ] || fail "$file is left after dpkg -r"
done <<<"$expected"
[ ! -e /usr/share/duskinst ] || fail "/usr/share/duskinst is left after dpkg -r"
if dpkg-query -W -f='${Status}' duskinst 2>/dev/null | grep -q 'install ok installed'; then
  fail "dpkg still lists duskinst as installed"
fi
echo "PASS: the package installs, works and removes cleanly"
