#!/usr/bin/env bash
# Serves the page that tools/web/build.sh made (build-web/site) on
# 127.0.0.1:PORT (8080 when none is given) with the cross-origin isolation
# headers that give it threads, and prints its address. --no-isolation
# leaves the headers out, as most static hosts do: the page then runs on one
# thread.
set -euo pipefail
cd "$(dirname "$0")/../.."
site=build-web/site
if [ ! -f "$site/index.html" ] || [ ! -f "$site/keldor-st.wasm" ]; then
  echo "serve: no page in $site; build it first: bash tools/web/build.sh" >&2
  exit 1
fi
options=()
port=8080
for argument in "$@"; do
  case "$argument" in
    --no-isolation) options+=(--no-isolation) ;;
    -h | --help)
      echo "Usage: tools/web/serve.sh [--no-isolation] [PORT]"
      exit 0
      ;;
    *) port=$argument ;;
  esac
done
exec node tools/web/serve.js "${options[@]}" "$site" "$port"
