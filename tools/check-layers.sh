#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The
# layers, lowest first: base <- platform <- package <- gamedata <- image,
# package <- inspect, package <- settings, and settings, image, inspect <-
# convert <- init <- cli. A layer may include its own headers and those
# of the layers below it, nothing else, so each library links only downwards.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
  case "$1" in
    base) echo "base" ;;
    platform) echo "base platform" ;;
    package) echo "base platform package" ;;
    gamedata) echo "base platform package gamedata" ;;
    image) echo "base platform package gamedata image" ;;
    inspect) echo "base platform package inspect" ;;
    settings) echo "base platform package settings" ;;
    convert) echo "base platform package gamedata image inspect settings convert" ;;
    init) echo "base platform package gamedata image inspect settings convert init" ;;
    cli) echo "base platform package gamedata image inspect settings convert init cli" ;;
    *) return 1 ;;
  esac
}

failures=0
for folder in src/*/; do
  layer=$(basename "$folder")
  if ! ok=$(allowed "$layer"); then
    echo "check-layers: src/$layer is no known layer: add it to tools/check-layers.sh" >&2
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    if [[ " $ok " != *" $target "* ]]; then
      echo "check-layers: $file includes a $target header, above the $layer layer" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) against the layer order" >&2
  exit 1
fi
echo "check-layers: every include follows the layer order"
