#!/usr/bin/env bash
# Cross-builds kelvo for 64-bit RISC-V (the software 80-bit unit on a
# binary128 long double, as on aarch64) and runs the tests under user-mode
# qemu, as .ci/s390x.sh does for s390x (.ci/cross_tests.sh); the product
# needs no library beyond the C and C++ ones.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install riscv64 cross
.ci/cross_tests.sh riscv64
