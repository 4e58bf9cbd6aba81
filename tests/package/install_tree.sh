#!/bin/sh
# `cmake --install` into a fresh prefix: exactly the expected files, the man
# page carrying the project's version, and an installed program that runs
# the worked example.
# Usage: install_tree.sh CMAKE BUILD_DIR VERSION FIXTURES_DIR LIBDIR shared|static [PYTHON_MODULE]
set -u
cmake=$1 build=$2 version=$3 fixtures=$4 libdir=$5 shared=${6:-} python_module=${7:-}
prefix=$(mktemp -d) || exit 1
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || exit 1

major=${version%%.*}
shared_files=
[ "$shared" != shared ] || shared_files="
$libdir/libkelvo.so
$libdir/libkelvo.so.$major
$libdir/libkelvo.so.$version"
expected=$(LC_ALL=C sort <<LIST
bin/kelvo
include/kelvo/kelvo.h
$libdir/cmake/kelvo/kelvo-config-version.cmake
$libdir/cmake/kelvo/kelvo-config.cmake
$libdir/cmake/kelvo/kelvo-targets-CONFIG.cmake
$libdir/cmake/kelvo/kelvo-targets.cmake
$libdir/libkelvo.a$shared_files
$libdir/pkgconfig/kelvo.pc${python_module:+
$python_module}
share/bash-completion/completions/kelvo
share/doc/kelvo/CHANGELOG.md
share/doc/kelvo/LICENSE
share/doc/kelvo/README.md
share/doc/kelvo/copyright
share/man/man1/kelvo.1
LIST
)
# The targets of the build's configuration (release, relwithdebinfo, ...).
actual=$(cd "$prefix" && find . ! -type d | sed -e 's|^\./||' -e 's|/kelvo-targets-[a-z]*\.cmake$|/kelvo-targets-CONFIG.cmake|' |
  LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  printf 'installed files differ from the expected list:\n'
  printf '%s\n' "$expected" > "$prefix.expected"
  printf '%s\n' "$actual" | diff "$prefix.expected" - 
  rm -f "$prefix.expected"
  exit 1
fi

failures=0
fail() { echo "$1"; failures=$((failures + 1)); }
[ -x "$prefix/bin/kelvo" ] || fail "bin/kelvo is not executable"
grep -q "^\.TH KELVO 1 .*\"kelvo $version\"" "$prefix/share/man/man1/kelvo.1" ||
  fail "the man page's header does not carry version $version"
output=$(${KELVO_EMULATOR:-} "$prefix/bin/kelvo" < "$fixtures/worked_example.in"; echo "status $?")
[ "$output" = "$(cat "$fixtures/worked_example.out"; echo "status 0")" ] ||
  fail "the installed program does not print the worked example"
exit $((failures > 0))
