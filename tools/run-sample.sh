#!/usr/bin/env bash
# Builds the program and the sample game (build/sample/game) and nothing else,
# converts the sample game into out/, lists the package and writes every
# entry, with PNG previews of the pictures, into preview/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TARGETS="keldor sample_game" bash tools/build.sh
rm -rf out preview
build/keldor convert sample/sample.kcf build/sample/game -o out
package="out/Sample Game/SAMPLE.PAK"
echo
build/keldor list "$package"
echo
build/keldor extract "$package" preview --png >/dev/null
echo "PNG previews of the pictures:"
ls preview/*.png | sed 's/^/  /'
