#!/usr/bin/env bash
# CI: the Python module, built for Debian's own /usr/bin/python3 with Debian's
# pybind11-dev, python3-dev and python3-numpy, and tested with its pytest
# against the program, in a tree of its own; then the library's install
# tests (pkg-config, find_package, the README's examples) in the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."
.ci/install python
build=build-python
python=/usr/bin/python3
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_WERROR=ON -DKELVO_PYTHON=ON \
  -DKELVO_PYTHON_EXECUTABLE="$python" >/dev/null
cmake --build "$build"

# pytest's own status: 0 when every test passed; 5, no test collected, is a
# failure here as much as 1 (failures), 2 (interrupted), 3 or 4 (its own
# faults), so that a module that stops importing its tests cannot pass.
status=0
PYTHONPATH=$PWD/$build/python KELVO_PROGRAM=$PWD/$build/kelvo KELVO_FIXTURES=$PWD/tests/fixtures \
  "$python" -m pytest -q -p no:cacheprovider tests/python || status=$?
case $status in
  0) ;;
  5) echo "python.sh: pytest collected no tests" >&2; exit 1 ;;
  *) echo "python.sh: pytest failed with status $status" >&2; exit 1 ;;
esac
ctest --test-dir "$build" -R '^(Python|Library)\.|^install_tree$' --output-on-failure
echo "python.sh: the module, its tests and the installed library's passed"
