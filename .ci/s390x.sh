#!/usr/bin/env bash
# Cross-builds kelvo for s390x (big-endian, the software 80-bit unit on a
# binary128 long double) and runs the tests under user-mode qemu, as
# .ci/aarch64.sh does for aarch64. GoogleTest is built for the target from
# Debian's googletest sources with the cross compiler; the product needs no
# library beyond the C and C++ ones.
set -euo pipefail
cd "$(dirname "$0")/.."

apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  g++-s390x-linux-gnu gcc-s390x-linux-gnu libc6-dev-s390x-cross qemu-user googletest

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
gtest=$PWD/build-s390x-gtest
cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/s390x-toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
cmake --build "$gtest/build" -j"$jobs" >/dev/null
cmake --install "$gtest/build" >/dev/null

cmake -S . -B build-s390x -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-toolchain.cmake -DCMAKE_PREFIX_PATH="$gtest/install"
cmake --build build-s390x -j"$jobs"
# Tests that user-mode emulation cannot run carry these labels (tests/CMakeLists.txt).
ctest --test-dir build-s390x -j"$jobs" --output-on-failure --timeout 300 -LE '^(tty|no_qemu)$'
