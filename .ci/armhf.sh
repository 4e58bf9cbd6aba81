#!/usr/bin/env bash
# Cross-builds kelvo for armhf (32-bit ARM: the software 80-bit unit on a
# binary64 long double, without 128-bit integers) and runs the tests under
# user-mode qemu, as .ci/s390x.sh does for s390x (.ci/cross_tests.sh); the
# product needs no library beyond the C and C++ ones.
#
# Then the bytes of a machine-format sweep with receiver figures (CSV and JSON)
# are compared between the builds of this tree that exist: build/kelvo (the
# x86-64 processor's unit, from the README's command), build-soft (x86-64,
# the software unit), build-aarch64, build-s390x, build-riscv64, build-ppc64el
# and build-armhf.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install armhf cross
.ci/cross_tests.sh armhf

# The same bytes from every build: each program under the emulator of its
# toolchain file, a native one as it is.
emulator_of() {
  case $1 in
    build-aarch64) echo qemu-aarch64 -L /usr/aarch64-linux-gnu ;;
    build-s390x) echo qemu-s390x -L /usr/s390x-linux-gnu ;;
    build-armhf) echo qemu-arm -L /usr/arm-linux-gnueabihf ;;
    build-riscv64) echo qemu-riscv64 -L /usr/riscv64-linux-gnu ;;
    build-ppc64el) echo qemu-ppc64le -L /usr/powerpc64le-linux-gnu ;;
  esac
}
sweeps=(
  "--sweep 0.3:1000:3000 --format csv -b 10 -n -170 --receiver-nf 6"
  "--sweep 0.3:1000:3000 --format json -b 10 -n -170 --receiver-nf 6"
  "--sweep 1000:0.3:2001 --format csv -b 2.4 --receiver-nf 1.5 --snr 3"
)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for i in "${!sweeps[@]}"; do
  read -r -a args <<<"${sweeps[$i]}"
  qemu-arm -L /usr/arm-linux-gnueabihf build-armhf/kelvo "${args[@]}" >"$out/armhf"
  for tree in build build-soft build-aarch64 build-s390x build-riscv64 build-ppc64el; do
    [ -x "$tree/kelvo" ] || continue
    read -r -a emulator <<<"$(emulator_of "$tree")"
    "${emulator[@]}" "$tree/kelvo" "${args[@]}" >"$out/other"
    if cmp -s "$out/other" "$out/armhf"; then
      echo "same bytes ($(wc -l <"$out/armhf") lines) from $tree and build-armhf: kelvo ${sweeps[$i]}"
    else
      echo "armhf: $tree and build-armhf differ: kelvo ${sweeps[$i]}" >&2
      diff "$out/other" "$out/armhf" | head -5 >&2 || true
      status=1
    fi
  done
done
exit "$status"
