#!/bin/sh
# The Windows package made by cpack: exactly the expected files in one folder,
# the documents byte for byte as in the source tree, and a kelvo.exe that
# needs no DLL beyond Windows' own and prints the worked example.
# Usage: windows_zip.sh CPACK BUILD_DIR VERSION FIXTURES_DIR
set -u
cpack=$1 build=$2 version=$3 fixtures=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
source_dir=$(dirname "$0")/../..

(cd "$build" && "$cpack" -G ZIP -B "$work/out" >/dev/null) || exit 1
zip="$work/out/kelvo-$version-win64.zip"
[ -f "$zip" ] || { echo "cpack made no $(basename "$zip")"; exit 1; }
(cd "$work" && cmake -E tar xf "$zip") || exit 1

folder="kelvo-$version-win64"
expected="$folder/CHANGELOG.txt
$folder/LICENSE.txt
$folder/README.txt
$folder/kelvo.exe"
actual=$(cd "$work" && find "$folder" ! -type d | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  printf 'the package holds other files than expected:\n%s\n' "$actual"
  exit 1
fi

failures=0
fail() { echo "$1"; failures=$((failures + 1)); }
for pair in README.md:README.txt LICENSE:LICENSE.txt CHANGELOG.md:CHANGELOG.txt; do
  cmp -s "$source_dir/${pair%%:*}" "$work/$folder/${pair#*:}" || fail "${pair#*:} is not ${pair%%:*}"
done
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
  dlls=$(x86_64-w64-mingw32-objdump -p "$work/$folder/kelvo.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
         tr 'a-z' 'A-Z' | LC_ALL=C sort | tr '\n' ' ')
  [ "$dlls" = "KERNEL32.DLL MSVCRT.DLL SHELL32.DLL " ] || fail "kelvo.exe needs other DLLs: $dlls"
fi
# Started as the other checks start the Windows program (a start that wine
# fails is made once more).
output=$(python3 "${KELVO_TEST_SUPPORT:-$source_dir/tests/support/windows}/program_start.py" ${KELVO_EMULATOR:-} \
         "$work/$folder/kelvo.exe" < "$fixtures/worked_example.in"; echo "status $?")
[ "$output" = "$(cat "$fixtures/worked_example.out"; echo "status 0")" ] ||
  fail "the packaged program does not print the worked example"
exit $((failures > 0))
