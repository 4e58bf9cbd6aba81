#!/usr/bin/env bash
# The noise chart through a real SVG renderer: the sample chart from the
# default build and charts that the program itself writes (with the density
# and receiver lines, and the largest chart --help allows) are rendered to
# PNG, and each PNG must have the chart's size and more than a blank picture's
# bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install plot

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/plot_sample "$out/sample.svg"
build/kelvo --plot "$out/kelvo.svg" -b 10 -n -170 --receiver-nf 6
build/kelvo --plot "$out/narrow.svg" --sweep 144:146:20 -b 2.4 -n -170 --receiver-nf 0
build/kelvo --plot "$out/split.svg" --sweep 150:300:2 -b 10 -n -194 --receiver-nf 10
# XML readers limit the size of one attribute: every chart allowed must stay
# within it.
largest=$(build/kelvo --help | tr -s ' \n' ' ' | grep -o 'at most [0-9]* points' | grep -o '[0-9]*')
build/kelvo --plot "$out/largest.svg" --sweep "0.3:1000:$largest" -b 10 -n -170 --receiver-nf 6
echo "largest chart: $largest points, $(stat -c %s "$out/largest.svg") bytes"
for chart in sample kelvo narrow split largest; do
  xmllint --noout "$out/$chart.svg"
  rsvg-convert --format=png --output="$out/$chart.png" "$out/$chart.svg"
  python3 - "$out/$chart.png" "$chart" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
length, kind = struct.unpack('>I4s', data[8:16])
assert kind == b'IHDR' and length == 13, 'no IHDR first'
width, height = struct.unpack('>II', data[16:24])
assert (width, height) == (1100, 640), f'chart rendered at {width}x{height}, not 1100x640'
assert len(data) > 20000, f'only {len(data)} bytes: an empty picture?'
print(f'{sys.argv[2]} chart rendered: {width}x{height}, {len(data)} bytes')
PY
done
