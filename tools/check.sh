#!/usr/bin/env bash
# Builds and runs the whole test suite (the build itself refuses an include
# against the layer order). With --sanitize: the same once more, built with AddressSanitizer
# and UndefinedBehaviorSanitizer, failing on any report.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR=build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  bash tools/build.sh -DKELDOR_SANITIZE=ON -DKELDOR_BENCHMARKS=OFF
else
  export BUILD_DIR=build
  bash tools/build.sh
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
