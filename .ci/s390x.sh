#!/usr/bin/env bash
# Cross-builds kelvo for s390x (big-endian, the software 80-bit unit on a
# binary128 long double) and runs the tests under user-mode qemu, as
# .ci/aarch64.sh does for aarch64 (.ci/cross_tests.sh builds GoogleTest for
# the target too); the product needs no library beyond the C and C++ ones.
set -euo pipefail
cd "$(dirname "$0")/.."

apt-get -o DPkg::Lock::Timeout=1200 update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y -qq \
  g++-s390x-linux-gnu gcc-s390x-linux-gnu libc6-dev-s390x-cross qemu-user googletest

.ci/cross_tests.sh s390x
