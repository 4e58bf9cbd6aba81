#!/usr/bin/env bash
# CI: builds the fuzz targets with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzz preset), then runs each target for a
# while from a copy of its seed corpus. A failed check, a sanitizer report, a
# slow input or a memory blow-up fails the run; the input that did it is kept
# in build-fuzz/artifacts.
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_TARGETS  the targets to run (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
read -r -a targets <<<"${FUZZ_TARGETS:-number_syntax fixed_field key_decoder dialogue}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# libFuzzer's runtime comes with clang's runtime libraries (Debian's
# libclang-rt-N-dev for clang N): a link that fails says so before the build.
fuzzer_links() {
  command -v clang++ >/dev/null || return 1
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$scratch/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$scratch/probe.cpp" -o "$scratch/probe" 2>/dev/null
}
.ci/install fuzz
fuzzer_links || { echo "fuzz: clang cannot link a libFuzzer target" >&2; exit 1; }

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset fuzz

mkdir -p build-fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
  corpus="$scratch/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  echo "== fuzz_$target for ${seconds}s"
  if build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$target"- "$corpus" \
      >"$scratch/$target.log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$scratch/$target.log" || true
  else
    tail -n 40 "$scratch/$target.log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in build-fuzz/artifacts)" >&2
  exit 1
fi
