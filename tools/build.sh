#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR);
# only the targets named in $BUILD_TARGETS when it is set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are words
cmake --build "$build_dir" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
