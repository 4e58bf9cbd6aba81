#!/usr/bin/env bash
# A 10^6-point CSV sweep to /dev/null, side by side with the least C program
# that writes the same 32 columns (frequency, bandwidth, and each of the five
# environments' density, noise, noise factor, in-range flag and deciles),
# computed in double and printed with printf (from the low band's lines at
# every frequency: the work per row is compared, not the figures). Both run in one go, best of
# three each, pinned to one core (taskset) and on all cores; CPU time is user
# plus system. Then kelvo's wall time on 1, 2, 4 and 8 cores.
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
  static const char *name[5] = {"business", "residential", "rural", "quiet_rural", "galactic"};
  static const double c[5] = {76.8, 72.5, 67.2, 53.6, 52.0};
  static const double d[5] = {27.7, 27.7, 27.7, 28.6, 23.0};
  static const double low_mhz[5] = {0.3, 0.3, 0.3, 0.3, 10}, high_mhz[5] = {250, 250, 250, 30, 200};
  static const double upper[5] = {11.0, 10.6, 9.2, 0, 2.0}, lower[5] = {6.7, 5.3, 4.6, 0, 2.0};
  const long n = atol(argv[1]);
  const double from = 0.3, to = 1000, bandwidth_khz = 10;
  const double low = log10(from), step = (log10(to) - low) / (double)(n - 1);
  const double bandwidth_db = 10 * log10(bandwidth_khz * 1000);
  printf("frequency_mhz,bandwidth_khz");
  for (int k = 0; k < 5; ++k)
    printf(",%s_density_dbw_hz,%s_noise_dbw,%s_noise_factor_db,%s_in_range,%s_upper_decile_db,%s_lower_decile_db",
           name[k], name[k], name[k], name[k], name[k], name[k]);
  fputs("\r\n", stdout);
  for (long i = 0; i < n; ++i) {
    const double f = i == n - 1 ? to : pow(10, low + step * (double)i);
    const double lf = log10(f);
    printf("%.9g,%.9g", f, bandwidth_khz);
    for (int k = 0; k < 5; ++k) {
      const double density = c[k] - d[k] * lf - 204, fa = density + 204;
      printf(",%.9g,%.9g,%.17g,%s", density, density + bandwidth_db, fa,
             (float)f >= low_mhz[k] && (float)f <= high_mhz[k] ? "true" : "false");
      if (upper[k] > 0) printf(",%.17g,%.17g", fa + upper[k], fa - lower[k]);
      else printf(",,");
    }
    fputs("\r\n", stdout);
  }
  return 0;
}
C
cc -O2 -o "$work/least" "$work/least.c" -lm

# Prints "wall_ms cpu_ms", the best of three runs of the command.
best_of_three() {
  local best_wall= best_cpu=
  for _ in 1 2 3; do
    local line wall cpu
    line=$( { /usr/bin/time -f '%e %U %S' "$@" > /dev/null; } 2>&1 | tail -1)
    wall=$(awk '{ printf "%d", $1 * 1000 }' <<< "$line")
    cpu=$(awk '{ printf "%d", ($2 + $3) * 1000 }' <<< "$line")
    if [ -z "$best_wall" ] || [ "$wall" -lt "$best_wall" ]; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
  done
  echo "$best_wall $best_cpu"
}

cores=$(nproc)
one=$(( cores - 1 ))  # the last core, the least likely to be busy
sweep=("$kelvo" --sweep "0.3:1000:$points" -b 10)
echo "points: $points, cores: $cores"
for where in "one core:taskset -c $one" "all cores:"; do
  label=${where%%:*}
  pin=${where#*:}
  read -r kw kc <<< "$(best_of_three $pin "${sweep[@]}")"
  read -r cw cc <<< "$(best_of_three $pin "$work/least" "$points")"
  echo "$label: kelvo --sweep (csv, 32 columns) wall $kw ms, cpu $kc ms;" \
    "least C program (same columns) wall $cw ms, cpu $cc ms"
  awk -v kc="$kc" -v cc="$cc" -v kw="$kw" -v cw="$cw" -v l="$label" \
    'BEGIN { printf "%s: kelvo / C: cpu %.2f, wall %.2f\n", l, kc / cc, kw / cw }'
done
base=
for n in 1 2 4 8; do
  [ "$n" -le "$cores" ] || break
  read -r w _ <<< "$(best_of_three taskset -c "0-$(( n - 1 ))" "${sweep[@]}")"
  [ -n "$base" ] || base=$w
  awk -v n="$n" -v w="$w" -v b="$base" 'BEGIN { printf "kelvo on %d core(s): wall %d ms, %.2fx of one\n", n, w, b / w }'
done
