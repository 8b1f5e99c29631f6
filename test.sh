#!/usr/bin/env bash
# test.sh -- installs what is missing, builds everything into build/ and runs every test.
#
# The work is a list of steps, run in order; each is a function named step_<name>.
# To add one (a sanitizer run, fuzzing, building the benchmarks), write its
# function and add its name to STEPS.
#
#   ./test.sh               every step, in order
#   ./test.sh build test    only the steps named, in the order given (a quick run)
set -euo pipefail
cd "$(dirname "$0")"

JOBS="${JOBS:-$(nproc)}"
BUILD_DIR="${BUILD_DIR:-build}"  # JOBS and BUILD_DIR may be set from outside

step_install() {
  tools/install_deps.sh
}

step_build() {
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD_DIR" -j"$JOBS"
}

# The Debian packages into build/packages/, checked by lintian, desktop-file-validate,
# appstreamcli and man (tools/package.sh); the test step then installs and plays them.
step_package() {
  BUILD_DIR="$BUILD_DIR" JOBS="$JOBS" tools/package.sh
}

# Unit tests and the end-to-end tests (the e2e tests carry the label "e2e").
step_test() {
  ctest --test-dir "$BUILD_DIR" -j"$JOBS" --output-on-failure
}

# The whole suite again on a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, build-asan/): any sanitizer report fails its test. Leak checking is off
# here: the soak checks for leaks in the whole game, with the suppressions of the
# system libraries' own allocations.
ASAN_BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"

# The sanitizers name the functions of a report through the llvm-symbolizer beside
# the clang that built them (without it a report shows bare addresses).
use_symbolizer() {
  local symbolizer
  symbolizer="$(clang++ -print-prog-name=llvm-symbolizer)"
  if [ -x "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$symbolizer}"
  else
    echo "no llvm-symbolizer for $(clang++ --version | head -n 1): sanitizer reports will show addresses only" >&2
  fi
}

step_asan() {
  use_symbolizer
  cmake -S . -B "$ASAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSNUFFLEWICK_SANITIZE=ON -DSNUFFLEWICK_FUZZ=OFF
  cmake --build "$ASAN_BUILD_DIR" -j"$JOBS"
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    ctest --test-dir "$ASAN_BUILD_DIR" -j"$JOBS" --output-on-failure
}

# The libFuzzer targets (clang, build-fuzz/): every kept regression input and
# seed is replayed, then each target fuzzes for FUZZ_SECONDS from its seed
# corpus (see fuzz/README.md for longer runs by hand).
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-20}"
step_fuzz() {
  cmake -S . -B "$FUZZ_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSNUFFLEWICK_FUZZ=ON
  cmake --build "$FUZZ_BUILD_DIR" -j"$JOBS" --target settings_file_fuzzer font_text_fuzzer score_api_fuzzer \
    level_file_fuzzer replay_fuzzer level_api_fuzzer
  ctest --test-dir "$FUZZ_BUILD_DIR" -L fuzz --output-on-failure
  local artifacts="$PWD/$FUZZ_BUILD_DIR/fuzz/artifacts"
  mkdir -p "$artifacts"
  for target in settings_file font_text score_api level_file replay level_api; do
    local work
    work="$(mktemp -d)"
    echo "fuzzing $target for $FUZZ_SECONDS s"
    if ! "$PWD/$FUZZ_BUILD_DIR/fuzz/${target}_fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$work" "$PWD/fuzz/corpus/$target" > "$artifacts/$target.log" 2>&1; then
      tail -n 40 "$artifacts/$target.log"
      rm -rf "$work"
      echo "the $target fuzzer found a failure: input kept in $artifacts" >&2
      return 1
    fi
    grep -E "^stat::number_of_executed_units|^Done" "$artifacts/$target.log" || true
    rm -rf "$work"
  done
}

# The soak: the sanitizer build of the game played in Xvfb with random keys and
# clicks on every screen for SOAK_SECONDS (see tests/soak/README.md for longer runs).
SOAK_SECONDS="${SOAK_SECONDS:-90}"
step_soak() {
  use_symbolizer
  cmake --build "$ASAN_BUILD_DIR" -j"$JOBS" --target snufflewick  # configured by step_asan
  local status=0
  timeout $((${SOAK_SECONDS%.*} + 300)) /usr/bin/python3 tests/soak/soak.py --seconds "$SOAK_SECONDS" \
    --binary "$PWD/$ASAN_BUILD_DIR/snufflewick" || status=$?
  if [ "$status" -eq 77 ]; then
    echo "the soak cannot run here (skipped)"
  elif [ "$status" -ne 0 ]; then
    return "$status"
  fi
}

STEPS=(install build package test asan fuzz soak)

if [ "$#" -gt 0 ]; then
  for step in "$@"; do
    if ! declare -F "step_$step" > /dev/null; then
      echo "unknown step '$step'; the steps are: ${STEPS[*]}" >&2
      exit 2
    fi
  done
  STEPS=("$@")
fi

for step in "${STEPS[@]}"; do
  echo "==> $step"
  "step_$step"
done
if [ "$#" -gt 0 ]; then echo "==> steps passed: ${STEPS[*]}"; else echo "==> all steps passed"; fi
