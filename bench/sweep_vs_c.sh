#!/usr/bin/env bash
# A 10^6-point CSV sweep to /dev/null, side by side with the least C program
# that computes the five c - d*log10(f) lines in double and prints them with
# printf("%.9g"): both timed in one run, best of three each.
#
# Usage: bench/sweep_vs_c.sh [KELVO] [POINTS]   (default build/kelvo, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
kelvo=${1:-build/kelvo}
points=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/least.c" <<'C'
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  static const double c[5] = {76.8, 72.5, 67.2, 53.6, 52.0};
  static const double d[5] = {27.7, 27.7, 27.7, 28.6, 23.0};
  const long n = atol(argv[1]);
  const double from = 0.3, to = 1000;
  const double low = log10(from), step = (log10(to) - low) / (double)(n - 1);
  for (long i = 0; i < n; ++i) {
    const double f = i == n - 1 ? to : pow(10, low + step * (double)i);
    const double lf = log10(f);
    printf("%.9g", f);
    for (int k = 0; k < 5; ++k) printf(",%.9g", c[k] - d[k] * lf);
    putchar('\n');
  }
  return 0;
}
C
cc -O2 -o "$work/least" "$work/least.c" -lm

best_of_three() {
  local best=
  for _ in 1 2 3; do
    local start end ms
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

kelvo_ms=$(best_of_three "$kelvo" --sweep "0.3:1000:$points" -b 10)
c_ms=$(best_of_three "$work/least" "$points")
echo "points: $points"
echo "kelvo --sweep (csv, 32 columns): $kelvo_ms ms"
echo "least C program (6 columns):     $c_ms ms"
awk -v k="$kelvo_ms" -v c="$c_ms" 'BEGIN { printf "kelvo / C: %.2f\n", k / c }'
