#!/usr/bin/env bash
# Builds KELDOR and converts the bundled sample game into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
rm -rf out
build/keldor convert sample/sample.kcf sample/game -o out
echo
echo "The package: $(ls out/*/*)"
