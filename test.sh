#!/usr/bin/env bash
# test.sh -- installs what is missing, builds everything into build/ and runs every test.
#
# The work is a list of steps, run in order; each is a function named step_<name>.
# To add one (a sanitizer run, fuzzing, building the benchmarks), write its
# function and add its name to STEPS.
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

# Unit tests and the end-to-end tests (the e2e tests carry the label "e2e").
step_test() {
  ctest --test-dir "$BUILD_DIR" -j"$JOBS" --output-on-failure
}

STEPS=(install build test)

for step in "${STEPS[@]}"; do
  echo "==> $step"
  "step_$step"
done
echo "==> all steps passed"
