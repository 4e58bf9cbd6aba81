#!/usr/bin/env bash
# Counts the instructions of one whole piped run of kelvo under callgrind, next
# to the least static C program that reads the same input and writes the same
# bytes, and prints both counts and their ratio; then times both as whole
# processes, interleaved run by run, and prints the minimum and median wall
# time of each and the ratio of the medians.
#
#   bench/startup.sh [KELVO] [NAME]
#   STARTUP_RUNS=N  timed runs of each program (default 500; 0 skips the timing)
#
# KELVO defaults to build/kelvo; NAME is a fixture in tests/fixtures (default
# worked_example: NAME.in is piped in, NAME.out is what the C program writes).
# Valgrind computes x87 arithmetic in double precision, so what kelvo prints
# under it may differ from a real run: only the instruction counts mean
# anything here. Both programs run in this shell's environment, which the C
# library's start-up scans variable by variable: compare figures taken from
# the same environment (under `env -i` the least program costs about 17,000
# instructions instead of 41,000).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kelvo="$(realpath "${1:-$root/build/kelvo}")"
name="${2:-worked_example}"
input="$root/tests/fixtures/$name.in"
expected="$root/tests/fixtures/$name.out"

for tool in valgrind python3 cc; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is needed" >&2; exit 1; }
done
[ -x "$kelvo" ] || { echo "startup.sh: no program at $kelvo (build it first)" >&2; exit 1; }
[ -r "$input" ] && [ -r "$expected" ] || { echo "startup.sh: no fixture $name" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The least program: consume standard input, write the expected bytes at once.
python3 - "$expected" > "$work/least.c" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
body = ''.join('\\%03o' % b for b in data)
print('#include <unistd.h>')
print('static const char text[] = "%s";' % body)
print('int main(void) {')
print('  char buffer[4096];')
print('  while (read(0, buffer, sizeof buffer) > 0) {}')
print('  const char* p = text;')
print('  size_t left = sizeof text - 1;')
print('  while (left > 0) {')
print('    ssize_t n = write(1, p, left);')
print('    if (n <= 0) return 1;')
print('    p += n;')
print('    left -= (size_t)n;')
print('  }')
print('  return 0;')
print('}')
PY
cc -O2 -static -o "$work/least" "$work/least.c"
cmp -s <("$work/least" < "$input") "$expected" || {
  echo "startup.sh: the C program does not write $name.out" >&2; exit 1; }

# Instructions executed ("Collected") for one run of a program on the input.
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
    < "$input" > /dev/null 2> "$work/log" || true
  local n
  n="$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/log")"
  [ -n "$n" ] || { echo "startup.sh: callgrind gave no count for $1" >&2; cat "$work/log" >&2; exit 1; }
  echo "$n"
}

ours="$(count "$kelvo")"
least="$(count "$work/least")"
printf '%-12s %12s instructions\n' kelvo "$ours" "least C" "$least"
awk -v a="$ours" -v b="$least" 'BEGIN { printf "ratio        %12.2f\n", a / b }'

# Wall time: each program started the same way (posix_spawn, the input from a
# pipe filled beforehand, the output to /dev/null), the two in turn, after
# 50 untimed runs of each. The process's creation and exec weigh more than
# the instructions here, so compare medians taken in the same call.
runs="${STARTUP_RUNS:-500}"
[ "$runs" -gt 0 ] || exit 0
python3 - "$input" "$runs" "$kelvo" "$work/least" <<'PY'
import os, statistics, sys, time
data = open(sys.argv[1], 'rb').read()
runs = int(sys.argv[2])
programs = sys.argv[3:]
null = os.open(os.devnull, os.O_WRONLY)
times = {p: [] for p in programs}
for i in range(50 + runs):
    for p in programs:
        r, w = os.pipe()
        os.write(w, data)
        os.close(w)
        start = time.perf_counter_ns()
        pid = os.posix_spawn(p, [p], os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, r, 0), (os.POSIX_SPAWN_DUP2, null, 1)])
        os.waitpid(pid, 0)
        elapsed = time.perf_counter_ns() - start
        os.close(r)
        if i >= 50:
            times[p].append(elapsed / 1000)
for name, p in zip(('kelvo', 'least C'), programs):
    print(f'{name:<12} {min(times[p]):9.1f} us min {statistics.median(times[p]):9.1f} us median wall')
ratio = statistics.median(times[programs[0]]) / statistics.median(times[programs[1]])
print(f'ratio        {ratio:12.2f} (medians, {runs} interleaved runs each)')
PY
