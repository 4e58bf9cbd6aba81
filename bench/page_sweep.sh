#!/usr/bin/env bash
# The page's sweep on its workers against the native program built with the
# software unit on one core, side by side in one run (bench/page_sweep.js):
# the page with the machine's processors forced to 1 and to 4 workers.
# Chromium and the native program run within the same CPUS (taskset), the
# native program on the first of them alone. Needs the page (bash .ci/web.sh
# builds it, with puppeteer-core in build-wasm/npm) and the soft build
# (cmake --workflow --preset soft).
#
# Usage: bench/page_sweep.sh [POINTS] [ROUNDS] [CPUS] [NATIVE]
#        (default 100000, 9, the last 6 cores, build-soft/kelvo)
set -euo pipefail
cd "$(dirname "$0")/.."
points=${1:-100000}
rounds=${2:-9}
last=$(( $(nproc) - 1 ))
cpus=${3:-$(( last - 5 ))-$last}
native=${4:-build-soft/kelvo}
core=${cpus%%[-,]*}
NODE_PATH=build-wasm/npm/node_modules taskset -c "$cpus" \
  node bench/page_sweep.js build-wasm/web "$native" "$core" "$points" "$rounds" 1 4
