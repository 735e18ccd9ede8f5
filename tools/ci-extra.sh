#!/usr/bin/env bash
# The CI legs beyond the test suite, each in a build folder of its own:
#   0. every .cpp and .h under src, tests, tools and web formatted as
#      .clang-format says (clang-format --dry-run -Werror);
#   1. warnings as errors, without PNG support and without benchmarks
#      (configured, built and tested);
#   2. ThreadSanitizer over the tests of the threaded package builder and
#      the runs that drive it;
#   3. the libFuzzer targets built with clang, without the tests (so that
#      configuration builds too), each run for FUZZ_SECONDS (default 30)
#      over its committed corpus.
# Every leg prints its own wall time at the end.
#   tools/ci-extra.sh [format|werror|tsan|fuzz ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
bash tools/install-deps.sh

timings=()
run_leg() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== ci leg: $name"
  "$@"
  timings+=("$name: $((SECONDS - start)) s")
}

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDOR_WERROR=ON "$@" >/dev/null
}

format_leg() {
  if ! command -v clang-format >/dev/null; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang-format >/dev/null
  fi
  find src tests tools web \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 clang-format --dry-run -Werror
  echo "every source file is formatted"
}

werror_leg() {
  configure build-werror -DKELDOR_PNG=OFF -DKELDOR_BENCHMARKS=OFF
  cmake --build build-werror
  ctest --test-dir build-werror --output-on-failure -j "$(nproc)"
}

tsan_leg() {
  configure build-tsan -DKELDOR_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
  cmake --build build-tsan --target keldor keldor_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" \
    -R 'PackageBuilder|PackageRoundTrip|CompressionPipeline|OutputSafety|ProgressLine|ProgressTerminal|ConversionRun|SampleGame|PackageCli|CommandLine'
}

fuzz_leg() {
  if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q "ok installed"; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
  fi
  configure build-fuzz-ci -DCMAKE_CXX_COMPILER=clang++ -DKELDOR_FUZZ=ON -DKELDOR_TESTS=OFF -DKELDOR_BENCHMARKS=OFF
  cmake --build build-fuzz-ci --target fuzzers
  local seconds=${FUZZ_SECONDS:-30}
  for corpus in tests/fuzz_corpus/*/; do
    local target
    target=$(basename "$corpus")
    local work=build-fuzz-ci/corpus/$target artifacts=build-fuzz-ci/artifacts/$target
    rm -rf "$work" "$artifacts"
    mkdir -p "$work" "$artifacts"
    echo "-- fuzz_$target for ${seconds}s"
    local limits=(-rss_limit_mb=4096)
    # The package reader's memory must follow what a body yields, not what its index claims.
    if [ "$target" = package_memory ]; then limits=(-rss_limit_mb=512 -malloc_limit_mb=256); fi
    # New inputs go to a scratch folder; the committed corpus is only read.
    "build-fuzz-ci/tools/fuzz/fuzz_$target" "$work" "$root/$corpus" -dict="$root/tools/fuzz/keldor.dict" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 "${limits[@]}" \
      -artifact_prefix="$artifacts/" -print_final_stats=1 2>&1 | grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|==|SUMMARY|fuzz property)" || true
    if [ -n "$(ls -A "$artifacts")" ]; then
      echo "fuzz_$target found a failing input: $(ls "$artifacts")"
      return 1
    fi
  done
}

legs=("$@")
[ ${#legs[@]} -gt 0 ] || legs=(format werror tsan fuzz)
for leg in "${legs[@]}"; do
  run_leg "$leg" "${leg}_leg"
done
printf '%s\n' "${timings[@]}"
