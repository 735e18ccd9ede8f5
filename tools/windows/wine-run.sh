#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine64 as the Windows leg
# does: Wine's own C: drive in build-windows/wineprefix of this clone, no
# display, no debug output, the Japanese system code page (932) of the
# machines the tool is made for, and no offer to install Mono or Gecko.
# The cross build also uses it to run the programs it makes at build time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=
for candidate in /usr/bin/wine64 /usr/lib/wine/wine64; do
  if [ -x "$candidate" ]; then
    wine=$candidate
    break
  fi
done
if [ -z "$wine" ]; then
  echo "wine-run: wine64 not found (tools/windows/check.sh installs it)" >&2
  exit 127
fi
export WINEPREFIX=${KELDOR_WINEPREFIX:-$root/build-windows/wineprefix}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  env -u DISPLAY -u WAYLAND_DISPLAY LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec env -u DISPLAY -u WAYLAND_DISPLAY LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$wine" "$@"
