#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# SECONDS (default 60), starting from the committed seeds in
# tests/fuzz_corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/,
# crashes, hangs and leaks to build-fuzz/artifacts/<target>/; a target that
# fails stops the script. Copy a reproducer into tests/fuzz_corpus/<target>/
# so the replay test keeps it.
#   tools/fuzz/run.sh [SECONDS] [TARGET...]
#   tools/fuzz/run.sh --seed     rewrites the seed files with our own writers
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKELDOR_FUZZ=ON -DKELDOR_BENCHMARKS=OFF >/dev/null

if [ "${1:-}" = "--seed" ]; then
  cmake --build "$build" --target make_fuzz_corpus -- -j2
  ASAN_OPTIONS=detect_leaks=0 "$build/tools/fuzz/make_fuzz_corpus" "$root/tests/fuzz_corpus"
  exit 0
fi

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(pack_decode pdt package package_memory pacl cgm pdtf pacl_round_trip pdt_round_trip settings extract_name cp932 pacl_index)

cmake --build "$build" --target fuzzers -- -j2
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$target for ${seconds}s"
  limits=(-rss_limit_mb=4096)
  # The package reader's memory must follow what a body yields, not what its index claims.
  if [ "$target" = package_memory ]; then limits=(-rss_limit_mb=512 -malloc_limit_mb=256); fi
  "$build/tools/fuzz/fuzz_$target" "$corpus" "$root/tests/fuzz_corpus/$target" \
    -dict="$root/tools/fuzz/keldor.dict" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    "${limits[@]}" -artifact_prefix="$artifacts/" -print_final_stats=1
done
