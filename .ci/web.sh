#!/usr/bin/env bash
# CI: the page. Builds build-wasm/web with Debian's emscripten (the wasm
# preset), checks the folder's weight, and drives the page in headless
# chromium against the native program (tests/web/page_check.js): the
# dialogue typed key by key, the form's figures, downloads and chart, the
# address, the keyboard, the live region and an axe-core audit. The
# pictures it takes at 390 and 1280 px are in build-wasm/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install web

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
build=build-wasm

KELVO_WERROR=ON cmake --workflow --preset wasm

# The whole folder gzipped, as a server would send it: at most 1 MB.
weight=0
for file in "$build"/web/*; do
  weight=$((weight + $(gzip -9c "$file" | wc -c)))
done
echo "web: the page weighs $weight bytes gzipped"
if [ "$weight" -gt 1000000 ]; then
  echo "web: the page is heavier than 1 MB gzipped" >&2
  exit 1
fi

# The native program the page is compared with.
cmake --preset default >/dev/null
cmake --build --preset default --target kelvo >/dev/null

npm install --prefix "$build/npm" --no-audit --no-fund --silent puppeteer-core@24 axe-core@4
NODE_PATH="$build/npm/node_modules" node tests/web/page_check.js \
  "$build/web" build/kelvo tests/fixtures "$build/screens"
