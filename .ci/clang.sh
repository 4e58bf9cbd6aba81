#!/usr/bin/env bash
# The default tests built with clang++, in their own build directory, so that
# the code stays free of one compiler's habits.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset clang
