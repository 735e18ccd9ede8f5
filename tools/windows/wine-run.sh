#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine64 as the Windows leg
# does: Wine's own C: drive in build-windows/wineprefix of this clone, no
# display, no debug output, and no offer to install Mono or Gecko. The system
# locale is Japanese (code page 932, as on the machines the tool was first
# made for) unless KELDOR_WINE_LANG names another (en_US.UTF-8: code page
# 1252); each locale has a prefix of its own. KELDOR_WINE_DISPLAY names an
# X display for programs that show windows (the dialog leg's virtual screen).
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
lang=${KELDOR_WINE_LANG:-ja_JP.UTF-8}
default_prefix=$root/build-windows/wineprefix
[ "$lang" = ja_JP.UTF-8 ] || default_prefix=$root/build-windows/wineprefix-${lang%%.*}
export WINEPREFIX=${KELDOR_WINEPREFIX:-$default_prefix}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  env -u DISPLAY -u WAYLAND_DISPLAY LANG="$lang" LC_ALL="$lang" "$wine" wineboot --init >/dev/null 2>&1 || true
fi
if [ -n "${KELDOR_WINE_DISPLAY:-}" ]; then
  exec env -u WAYLAND_DISPLAY DISPLAY="$KELDOR_WINE_DISPLAY" LANG="$lang" LC_ALL="$lang" "$wine" "$@"
fi
exec env -u DISPLAY -u WAYLAND_DISPLAY LANG="$lang" LC_ALL="$lang" "$wine" "$@"
