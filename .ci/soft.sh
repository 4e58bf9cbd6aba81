#!/usr/bin/env bash
# The whole test suite on the software 80-bit unit, on this x86-64 machine,
# where it is also compared with the processor's own unit, and its logarithm
# and 2^x - 1 with MPFR's (libmpfr-dev, for that test only).
set -euo pipefail
cd "$(dirname "$0")/.."
.ci/install soft
cmake --workflow --preset soft
