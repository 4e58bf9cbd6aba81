#!/usr/bin/env bash
# Cross-builds kelvo for 32-bit x86 (the x87 unit; no 128-bit integers) and
# runs the tests on this x86-64 machine's own processor, which runs i386
# programs itself: every test of the x87 build, and the software unit built
# in its plain 64-bit code against the processor's unit. GoogleTest is built
# for the target from Debian's googletest sources.
set -euo pipefail
cd "$(dirname "$0")/.."

apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  g++-i686-linux-gnu gcc-i686-linux-gnu libc6-dev-i386-cross googletest

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
gtest=$PWD/build-i386-gtest
cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
cmake --build "$gtest/build" -j"$jobs" >/dev/null
cmake --install "$gtest/build" >/dev/null

configure() {
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_STATIC=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/i386-toolchain.cmake -DCMAKE_PREFIX_PATH="$gtest/install" "${@:2}"
}
configure build-i386-soft -DKELVO_ARITHMETIC=soft
cmake --build build-i386-soft -j"$jobs" --target unit_comparison x87_unit_test
build-i386-soft/tests/unit_comparison
build-i386-soft/tests/x87_unit_test

configure build-i386
cmake --build build-i386 -j"$jobs"
ctest --test-dir build-i386 -j"$jobs" --output-on-failure --timeout 300
