#!/usr/bin/env bash
# Cross-builds kelvo.exe for 64-bit Windows with mingw-w64 (posix threads) and
# runs the tests under wine: the unit tests, the console key translation, the
# whole-run fixtures and scripted runs through pipes, and the ZIP package.
# GoogleTest has no mingw package, so Debian's source package is built here
# with the cross compiler. The tests that need a POSIX tool from inside the
# Windows program (xmllint) carry the posix_tool label and are left out; those
# built on pseudo-terminals, fork and POSIX pipes are not built for Windows.
# The tests start every program without wine's cmd, and start once more a run
# that wine failed to start (status 1, nothing written; HACKING.md, Windows).
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install windows

if [ ! -e build-windows-gtest/lib/cmake/GTest/GTestConfig.cmake ]; then
  cmake -S /usr/src/googletest -B build-windows-gtest/build -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$PWD/build-windows-gtest" >/dev/null
  cmake --build build-windows-gtest/build >/dev/null
  cmake --install build-windows-gtest/build >/dev/null
fi

# A wine prefix of the job's own, made before the tests start in parallel,
# and one wine server kept for the whole run: each test and each program a
# test starts would otherwise start a server of its own.
export WINEPREFIX="$PWD/build-windows-gtest/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"  # the server starts only in a prefix that exists
# One already running in the prefix (a run of the tests by hand) is kept.
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k || true' EXIT
wineboot -i </dev/null >/dev/null 2>&1

KELVO_WERROR=ON cmake --workflow --preset windows

# The package a Windows user unzips.
(cd build-windows && cpack -G ZIP >/dev/null)
ls -l build-windows/kelvo-1.0-win64.zip
