#!/usr/bin/env bash
# Counts the instructions of two builds of kelvo side by side under callgrind
# and prints their ratios: a whole piped run (the worked example) and one
# sweep point (the difference of a 102-point and a 2-point sweep, over 100).
#
#   bench/unit_ratio.sh ANCHOR OTHER     e.g. build/kelvo build-soft/kelvo
#
# Valgrind computes x87 arithmetic in double precision, so only the counts
# mean anything here, never the output. Compare builds of one build type.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 2 ] || { echo "usage: bench/unit_ratio.sh ANCHOR OTHER" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "unit_ratio.sh: valgrind is needed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The program's total instruction count for one run of its arguments.
count() {
  local input=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" <"$input" >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$work/out"
  rm -f "$work/out"
}

sweep() { printf -- '--sweep 0.3:1000:%s -b 10 -n -170 --receiver-nf 6 --format csv' "$1"; }
declare -A whole point
for program in "$1" "$2"; do
  whole[$program]=$(count "$root/tests/fixtures/worked_example.in" "$program")
  # shellcheck disable=SC2046
  short=$(count /dev/null "$program" $(sweep 2))
  # shellcheck disable=SC2046
  long=$(count /dev/null "$program" $(sweep 102))
  point[$program]=$(((long - short) / 100))
  printf '%-40s whole run %10d   sweep point %8d\n' "$program" "${whole[$program]}" "${point[$program]}"
done
python3 -c 'import sys; w0, w1, p0, p1 = map(int, sys.argv[1:]); print(f"ratio: whole run {w1 / w0:.2f}, sweep point {p1 / p0:.2f}")' \
  "${whole[$1]}" "${whole[$2]}" "${point[$1]}" "${point[$2]}"
