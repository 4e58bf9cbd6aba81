#!/usr/bin/env bash
# Cross-builds kelvo for 64-bit little-endian POWER (the software 80-bit unit;
# long double is the IBM double-double pair, so the tests whose reference is
# the C library's long double skip, as on armhf) and runs the tests under
# user-mode qemu, as .ci/s390x.sh does for s390x (.ci/cross_tests.sh); the
# product needs no library beyond the C and C++ ones.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install ppc64el cross
.ci/cross_tests.sh ppc64el
