#!/usr/bin/env bash
# Makes the release packages into dist/:
#   keldor_VERSION_ARCH.deb   by CPack from a Release build in build-release/
#                             (dependencies declared by dpkg-shlibdeps);
#   keldor-VERSION-windows-x86_64.zip
#                             keldor.exe (static, from the mingw-w64 cross build
#                             of tools/windows/check.sh), README.txt, the manual
#                             page as keldor.txt and the example sample.kcf.
# keldor.exe is taken from build-windows/keldor when tools/windows/check.sh has
# built it there (it is brought up to date); otherwise that script runs first.
# With --check the packages are then checked: tools/check-release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *)
    sed -n '2,/^set -e/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac

say() { echo "== release: $*"; }

packages=(dpkg-dev file groff-base zip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  say "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
bash tools/install-deps.sh

version=$(sed -n 's/^project(keldor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$root/dist
mkdir -p "$dist"

# --- The Debian package ------------------------------------------------------
say "building the .deb"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDOR_TESTS=OFF -DKELDOR_BENCHMARKS=OFF \
  >/dev/null
cmake --build build-release --target keldor
rm -f "$dist"/keldor_*.deb
(cd build-release && cpack -G DEB -B "$dist/cpack" >/dev/null)
mv "$dist"/cpack/keldor_*.deb "$dist/"
rm -rf "$dist/cpack"
deb=$(ls "$dist"/keldor_*.deb)
say "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

# --- The Windows zip ------------------------------------------------------------
exe=build-windows/keldor/keldor.exe
if [ -f build-windows/keldor/build.ninja ]; then
  cmake --build build-windows/keldor --target keldor >/dev/null
else
  bash tools/windows/check.sh
fi
say "making the Windows zip"
name=keldor-$version-windows-x86_64
stage=$dist/$name
rm -rf "$stage" "$dist/$name.zip"
mkdir -p "$stage"
cp "$exe" "$stage/keldor.exe"
# Text files with CR LF, as every Windows editor shows them.
crlf() { sed 's/\r*$/\r/'; }
crlf <README.md >"$stage/README.txt"
sed "s/@PROJECT_VERSION@/$version/" doc/keldor.1 | GROFF_NO_SGR=1 groff -man -Tascii -P-cbou | crlf >"$stage/keldor.txt"
crlf <sample/sample.kcf >"$stage/sample.kcf"
(cd "$dist" && zip -qr "$name.zip" "$name")
rm -rf "$stage"
say "$name.zip: $(unzip -Z1 "$dist/$name.zip" | grep -v '/$' | tr '\n' ' ')"

if $check; then bash tools/check-release.sh; fi
