#!/usr/bin/env bash
# The sweep against its anchors, side by side in one run, pinned to one core
# (so that the sweep starts no worker), CPU time (user + system) of whole
# processes, ROUNDS pairs taken in turn, medians and the median of the
# pairs' ratios:
#   - a POINTS-point CSV sweep (32 columns) against bench/to_chars_anchor.cpp
#     printing the very same bytes (checked with cmp) with std::to_chars;
#   - the sweep with receiver figures (-n -170 --receiver-nf 6 --snr 11.8,
#     88 columns) against the 32-column sweep, per point;
#   - with BEFORE given, each of the two sweeps against that other build.
#
# Usage: bench/sweep_anchors.sh [KELVO] [POINTS] [CORE] [ROUNDS] [BEFORE]
#        (default build/kelvo, 1000000, the last core, 7, none)
set -euo pipefail
cd "$(dirname "$0")/.."
kelvo=${1:-build/kelvo}
points=${2:-1000000}
core=${3:-$(( $(nproc) - 1 ))}
rounds=${4:-7}
before=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${CXX:-c++}" -std=c++20 -O2 -o "$work/anchor" bench/to_chars_anchor.cpp
plain=(--sweep "0.3:1000:$points" -b 10)
receiver=("${plain[@]}" -n -170 --receiver-nf 6 --snr 11.8)
"$kelvo" "${plain[@]}" > "$work/sweep.csv"
"$work/anchor" convert < "$work/sweep.csv" > "$work/fields.bin"
"$work/anchor" print "$work/fields.bin" | cmp - "$work/sweep.csv"
rm "$work/sweep.csv"

# CPU milliseconds of one run, output to /dev/null.
cpu_ms() {
  local line
  line=$( { /usr/bin/time -f '%U %S' taskset -c "$core" "$@" > /dev/null; } 2>&1 | tail -1)
  awk '{ printf "%d", ($1 + $2) * 1000 }' <<< "$line"
}

# Median of the arguments.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare LABEL_A LABEL_B -- A... -- B...
compare() {
  local la=$1 lb=$2
  shift 3
  local a=() b=()
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local ta=() tb=() ratios=()
  for _ in $(seq "$rounds"); do
    local x y
    x=$(cpu_ms "${a[@]}")
    y=$(cpu_ms "${b[@]}")
    ta+=("$x")
    tb+=("$y")
    ratios+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.3f", y ? x / y : 0 }')")
  done
  printf '%-34s median cpu %6s ms | %-30s median cpu %6s ms | ratio %s (median of %d pairs)\n' \
    "$la" "$(median "${ta[@]}")" "$lb" "$(median "${tb[@]}")" "$(median "${ratios[@]}")" "$rounds"
}

echo "points: $points, core: $core"
compare "kelvo csv, 32 columns" "to_chars program, same bytes" -- "$kelvo" "${plain[@]}" -- "$work/anchor" print "$work/fields.bin"
compare "kelvo csv with receiver, 88 col." "kelvo csv, 32 columns" -- "$kelvo" "${receiver[@]}" -- "$kelvo" "${plain[@]}"
if [ -n "$before" ]; then
  compare "kelvo csv, 32 columns" "before: the same" -- "$kelvo" "${plain[@]}" -- "$before" "${plain[@]}"
  compare "kelvo csv with receiver" "before: the same" -- "$kelvo" "${receiver[@]}" -- "$before" "${receiver[@]}"
  compare "before: csv, 32 columns" "to_chars program, same bytes" -- "$before" "${plain[@]}" -- "$work/anchor" print "$work/fields.bin"
  compare "before: with receiver, 88 col." "before: csv, 32 columns" -- "$before" "${receiver[@]}" -- "$before" "${plain[@]}"
fi
