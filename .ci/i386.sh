#!/usr/bin/env bash
# Cross-builds kelvo for 32-bit x86 (the x87 unit; no 128-bit integers) and
# runs the tests on this x86-64 machine's own processor, which runs i386
# programs itself: every test of the x87 build, and the software unit built
# in its plain 64-bit code against the processor's unit. GoogleTest is built
# for the target from Debian's googletest sources. Then the i386 program's
# sweeps with receiver figures, its chart and its dialogues must be the same
# bytes as the x86-64 build's (build/kelvo, which the default workflow makes).
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install i386 cross

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
gtest=$PWD/build-i386-gtest
cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
cmake --build "$gtest/build" -j"$jobs" >/dev/null
cmake --install "$gtest/build" >/dev/null

configure() {
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/i386-toolchain.cmake -DCMAKE_PREFIX_PATH="$gtest/install" "${@:2}"
}
configure build-i386-soft -DKELVO_ARITHMETIC=soft
cmake --build build-i386-soft -j"$jobs" --target unit_comparison x87_unit_test
build-i386-soft/tests/unit_comparison
build-i386-soft/tests/x87_unit_test

configure build-i386
cmake --build build-i386 -j"$jobs"
ctest --test-dir build-i386 -j"$jobs" --output-on-failure --timeout 300

# The same bytes as on x86-64.
if [ ! -x build/kelvo ]; then
  cmake --preset default >/dev/null
  cmake --build build --target kelvo
fi
file build-i386/kelvo | grep -q 'ELF 32-bit.*Intel 80386' || { echo "build-i386/kelvo is no i386 program" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# CHART stands for each build's chart file.
runs=(
  "--sweep 0.3:1000:3000 -b 10 -n -170 --receiver-nf 6 --format json"
  "--sweep 0.3:1000:4000 -b 2.5 --receiver-nf 0.5 --snr -3 --format csv"
  "--sweep 1:1000:2000 -b 100 --receiver-nf 25 --environment rural,galactic --format tsv"
  "--sweep 10:30:500 -b 3 -n -150 --receiver-nf 12 --format table"
  "--sweep 0.3:1000:3000 --receiver-nf 6 --plot CHART"
)
for run in "${runs[@]}"; do
  for build in build build-i386; do
    # shellcheck disable=SC2086  # each run is a word list
    "$build/kelvo" ${run//CHART/$out/$build.svg} > "$out/$build.txt"
    [ ! -e "$out/$build.svg" ] || cat "$out/$build.svg" >> "$out/$build.txt"
  done
  cmp "$out/build.txt" "$out/build-i386.txt"
  echo "i386: kelvo $run: the same bytes as on x86-64 ($(wc -l < "$out/build-i386.txt") lines)"
  rm -f "$out"/*.svg
done
for input in tests/fixtures/*.in; do
  for build in build build-i386; do
    status=0
    "$build/kelvo" < "$input" > "$out/$build.out" 2>&1 || status=$?
    echo "$status" >> "$out/$build.out"
  done
  cmp "$out/build.out" "$out/build-i386.out"
done
echo "i386: the $(ls tests/fixtures/*.in | wc -l) dialogue fixtures: the same bytes and status as on x86-64"
