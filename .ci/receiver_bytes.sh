#!/usr/bin/env bash
# The receiver figures are the same bytes on every system: the receiver
# library and tests/receiver_bytes.cpp built for x86-64, i386 (where the x87
# unit would round twice; the build gives it SSE2), aarch64 under
# qemu and Windows (mingw-w64) under wine write the figures of 20000 seeded
# edge-heavy rows, and the outputs must be identical.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install i386 aarch64 cross windows

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sources="tests/receiver_bytes.cpp receiver/double_double.cpp receiver/receiver_figures.cpp"
flags="-std=c++20 -O2 -ffp-contract=off -fno-fast-math -I. -static"
g++ $flags $sources -o "$out/x86_64"
i686-linux-gnu-g++ -msse2 -mfpmath=sse $flags $sources -o "$out/i386"
aarch64-linux-gnu-g++ $flags $sources -o "$out/aarch64"
x86_64-w64-mingw32-g++-posix $flags $sources -o "$out/windows.exe"

python3 - > "$out/rows" <<'PY'
import random
random.seed(20)
for _ in range(20000):
    fa = random.choice([random.uniform(-1100, 1400), random.uniform(-20, 60), 0.0])
    nf = random.choice([0.0, random.uniform(0, 60), 10 ** random.uniform(-320, 3), random.uniform(0, 5000)])
    bandwidth = random.choice([10.0, 2.5, 10 ** random.uniform(-40, 38)])
    snr = random.choice([10.0, random.uniform(-50, 50)])
    print(repr(fa), repr(nf), repr(bandwidth), repr(snr))
PY
"$out/x86_64" < "$out/rows" > "$out/x86_64.txt"
"$out/i386" < "$out/rows" > "$out/i386.txt"
qemu-aarch64 "$out/aarch64" < "$out/rows" > "$out/aarch64.txt"
WINEDEBUG=-all wine "$out/windows.exe" < "$out/rows" 2>/dev/null | tr -d '\r' > "$out/windows.txt"
for target in i386 aarch64 windows; do
  cmp "$out/x86_64.txt" "$out/$target.txt"
  echo "receiver figures on $target: the same bytes as on x86-64 ($(wc -l < "$out/$target.txt") rows)"
done
