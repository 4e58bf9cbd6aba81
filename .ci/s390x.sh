#!/usr/bin/env bash
# Cross-builds kelvo for s390x (big-endian, the software 80-bit unit on a
# binary128 long double) and runs the tests under user-mode qemu, as
# .ci/aarch64.sh does for aarch64 (.ci/cross_tests.sh builds GoogleTest for
# the target too); the product needs no library beyond the C and C++ ones.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install s390x cross
.ci/cross_tests.sh s390x
