#!/usr/bin/env bash
# Checks the packages tools/release.sh wrote into dist/, as a user gets them:
# the .deb unpacked into a scratch root with dpkg -x (its dependencies must
# name liblzo2 and libpng, and it must carry no copy of them), the installed
# keldor converts the sample game (build/sample/game) to the same bytes as
# build/keldor; the zip's keldor.exe reports its version under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say() { echo "== release check: $*"; }
fail() {
  echo "release check: $*" >&2
  exit 1
}

deb=$(ls dist/keldor_*.deb)
zip=$(ls dist/keldor-*-windows-x86_64.zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *liblzo2* ]] || fail "Depends names no liblzo2: $depends"
[[ $depends == *libpng* ]] || fail "Depends names no libpng: $depends"
! dpkg-deb -c "$deb" | grep -q '\.so' || fail "the .deb carries a shared library"

dpkg -x "$deb" "$scratch/root"
keldor=$scratch/root/usr/bin/keldor
for file in usr/share/man/man1/keldor.1 usr/share/doc/keldor/sample.kcf usr/share/doc/keldor/README.md \
  usr/share/bash-completion/completions/keldor usr/share/zsh/vendor-completions/_keldor; do
  [ -f "$scratch/root/$file" ] || fail "the .deb lacks /$file"
done
"$keldor" --version | grep -qx "keldor [0-9.]*" || fail "the installed keldor --version"
say "$("$keldor" --version) from $(basename "$deb") ($depends)"

[ -d build/sample/game ] && [ -x build/keldor ] || fail "build/keldor and build/sample/game are needed (tools/build.sh)"
LC_ALL=C "$keldor" convert "$scratch/root/usr/share/doc/keldor/sample.kcf" build/sample/game -o "$scratch/installed" \
  >"$scratch/installed.txt"
LC_ALL=C build/keldor convert sample/sample.kcf build/sample/game -o "$scratch/built" >"$scratch/built.txt"
diff -r "$scratch/built" "$scratch/installed" >&2 || fail "the installed keldor wrote another package"
cmp -s "$scratch/built.txt" "$scratch/installed.txt" || fail "the installed keldor printed other text"
say "the installed keldor converts the sample game to the same bytes"

unzip -q "$zip" -d "$scratch/zip"
exe=$(ls "$scratch"/zip/*/keldor.exe)
for file in README.txt keldor.txt sample.kcf; do
  [ -f "$(dirname "$exe")/$file" ] || fail "the zip lacks $file"
done
version=$("$root/tools/windows/wine-run.sh" "$exe" --version | tr -d '\r')
[ "$version" = "$("$keldor" --version)" ] || fail "keldor.exe --version under Wine said '$version'"
say "$version from $(basename "$zip") under Wine"
