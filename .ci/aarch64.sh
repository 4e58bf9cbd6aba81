#!/usr/bin/env bash
# Cross-builds kelvo for aarch64 (the software 80-bit unit, binary128 long
# double) and runs the tests under user-mode qemu, which also starts the
# program for the whole-run tests. Installing the arm64 C library through
# multiarch may upgrade the host's libc6 packages to the same version.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install aarch64 cross

# As .ci/run: every core unless the caller set the parallel levels.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

cmake -S . -B build-aarch64 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-toolchain.cmake
cmake --build build-aarch64
# Tests that user-mode emulation cannot run carry these labels (tests/CMakeLists.txt).
# The library's two-thread test did not finish under user-mode qemu-aarch64
# (natively, under wine and on s390x it passes): left out of the emulated
# runs until that is understood.
ctest --test-dir build-aarch64 --output-on-failure --timeout 300 -LE '^(tty|no_qemu)$' -E '^Library\.ThreadsGetTheirOwnResults$'
