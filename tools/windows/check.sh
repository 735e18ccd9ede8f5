#!/usr/bin/env bash
# The Windows leg: cross-builds keldor.exe and keldor_tests.exe for 64-bit
# Windows with mingw-w64 on this Debian machine and proves them under Wine.
# Run tools/windows/check.sh --help for the steps.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

usage() {
  cat <<'EOF'
Usage: tools/windows/check.sh [--help]

Builds and tests the Windows form of KELDOR on Debian, in this order:
  1. installs mingw-w64 (x86_64, posix threads), wine64 and the tools to
     fetch Debian source packages (apt-get --no-install-recommends), and
     generates the ja_JP.UTF-8 and en_US.UTF-8 locales: Wine takes the
     system code page from them (932 and 1252), and without a UTF-8 locale
     it cannot make files with Japanese names;
  2. when the machine's apt sources have no deb-src entry, writes one for the
     archive the machine already uses into build-windows/apt (a source list
     of this clone's own, used only to fetch the sources; /etc is left alone);
  3. cross-builds from Debian's source packages liblzo2 2.10 (lzo2), zlib and
     libpng (libpng1.6), so PNG export is part of the Windows build too, and
     GoogleTest from /usr/src/googletest;
  4. builds keldor.exe and keldor_tests.exe, statically linked;
  5. runs the whole unit suite under wine64 (WINEDEBUG=-all, no display)
     twice: with a Japanese system locale (code page 932, as on the machines
     the tool was first made for) and with an English one (code page 1252);
  6. under both locales, converts two games with keldor.exe and with the
     Linux build (build/keldor; both built first when missing) and requires
     the packages to be byte for byte the same and the console lines (game
     folder aside) too: the sample game (sample/sample.kcf with
     build/sample/game, which the Linux build writes), and the same game
     copied into a folder named in Japanese (ゲーム\カノン表) with a file
     ソ表.TXT and settings with the title ソナタ表 and the package 表.PAK,
     whose Shift-JIS forms hold the byte 0x5C as a trail byte; the game named
     in Japanese in every item kind (make_sample --japanese: kana, 表 and ソ,
     full-width letters in the other case than on disk, 〜 and ～, half-width
     kana, names that differ only in case), which must come out in one
     order and with one set of files on every form; and runs the
     Japanese game once more on a pseudo terminal (script), where keldor.exe
     has a console, and requires its Japanese lines there as characters.

tools/windows/wine-run.sh runs any program of the cross build under Wine
the same way (also those the build itself runs).

Everything it builds or caches stays in build-windows/ inside this clone:
sources/ (Debian sources), deps/ (the Windows libraries), keldor/ (the
programs), wineprefix/ and wineprefix-en_US/ (Wine's C: drives), the
Japanese game (japanese/) and the outputs of the conversions (samples/).
A second run reuses the libraries and only rebuilds what changed.
EOF
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  "") ;;
  *)
    usage >&2
    exit 2
    ;;
esac

out=$root/build-windows
deps=$out/deps
sources=$out/sources
triple=x86_64-w64-mingw32
jobs=2
started=$SECONDS

say() { echo "== windows: $*"; }
elapsed() { echo "$((SECONDS - started))s"; }

# --- 1. Packages -------------------------------------------------------------
install_packages() {
  local packages=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev make cmake ninja-build pkg-config
    googletest libcli11-dev xz-utils locales python3 bsdutils)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Wine takes the Windows code page from the locale's name (ja_JP: 932,
# en_US: 1252) but converts file names to the host's form through the host
# locale itself, so without a generated UTF-8 locale no Japanese file name
# can be made.
locales=(ja_JP.UTF-8 en_US.UTF-8)
ensure_locales() {
  local name
  for name in "${locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "${name%%.*}.utf8" && continue
    say "generating the $name locale"
    # Compiled straight into the locale archive; the machine's locale.gen is left as it is.
    localedef -i "${name%%.*}" -c -f UTF-8 "$name"
  done
}

leg=windows
# shellcheck source=../debian-sources.sh
source "$root/tools/debian-sources.sh"

# --- 3. The Windows libraries -----------------------------------------------------

# Runs a library's build once; the stamp in deps/ says it is done.
build_once() {
  local name=$1
  shift
  [ -f "$deps/.built-$name" ] && return
  say "building $name for Windows ($(elapsed))"
  local log=$out/build-$name.log status
  # Not under "if": there the subshell would go on past a failing step.
  set +e
  (
    set -e
    "$@"
  ) >"$log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "windows: building $name failed (log: $log)" >&2
    exit 1
  fi
  touch "$deps/.built-$name"
}

build_lzo() {
  local folder
  folder=$(debian_source lzo2)
  case "$folder" in */lzo2-2.10) ;; *)
    echo "windows: expected lzo2 2.10, found $folder" >&2
    exit 1
    ;;
  esac
  cd "$folder"
  ./configure --host=$triple --prefix="$deps" --disable-shared --enable-static CC=$triple-gcc-posix CFLAGS=-O2
  make -j$jobs
  make install
}

build_zlib() {
  cd "$(debian_source zlib)"
  # zlib's configure refuses mingw and Debian's source leaves out its Windows
  # makefile, so the library's objects (those of its Makefile) are made here.
  local objects=() name
  for name in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    $triple-gcc-posix -O2 -c "$name.c" -o "$name.o"
    objects+=("$name.o")
  done
  rm -f libz.a
  $triple-ar rcs libz.a "${objects[@]}"
  mkdir -p "$deps/include" "$deps/lib/pkgconfig"
  cp zlib.h zconf.h "$deps/include/"
  cp libz.a "$deps/lib/"
  sed -e "s|@prefix@|$deps|" -e "s|@exec_prefix@|\${prefix}|" -e "s|@libdir@|\${exec_prefix}/lib|" \
    -e "s|@sharedlibdir@|\${libdir}|" -e "s|@includedir@|\${prefix}/include|" \
    -e "s|@VERSION@|$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' zlib.h)|" zlib.pc.in >"$deps/lib/pkgconfig/zlib.pc"
}

toolchain=$root/tools/windows/mingw-w64-x86_64.cmake

build_png() {
  # libpng's CMake build, static only and without its programs and tests.
  cmake -S "$(debian_source libpng1.6)" -B "$out/libpng" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKELDOR_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_BUILD_TYPE=Release \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  cmake --build "$out/libpng" -j $jobs
  cmake --install "$out/libpng"
}

build_googletest() {
  cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKELDOR_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_BUILD_TYPE=Release \
    -Dgtest_disable_pthreads=ON
  cmake --build "$out/googletest" -j $jobs
  cmake --install "$out/googletest"
}

# CLI11 is headers only; the Windows build sees them, and the package
# file that CMake finds them by, through the prefix.
link_cli11() {
  mkdir -p "$deps/include" "$deps/share/cmake"
  [ -e "$deps/include/CLI" ] || ln -s /usr/include/CLI "$deps/include/CLI"
  [ -e "$deps/share/cmake/CLI11" ] || ln -s /usr/share/cmake/CLI11 "$deps/share/cmake/CLI11"
}

# --- 4. The programs ----------------------------------------------------------------
build_keldor() {
  say "building keldor.exe and keldor_tests.exe ($(elapsed))"
  # Tests are listed and run under Wine below, not at build time.
  cmake -S "$root" -B "$out/keldor" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELDOR_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKELDOR_BENCHMARKS=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    >"$out/configure-keldor.log" 2>&1 || {
    cat "$out/configure-keldor.log" >&2
    exit 1
  }
  cmake --build "$out/keldor" -j $jobs
}

# --- 5. and 6. Under Wine -----------------------------------------------------------
run_wine() { "$root/tools/windows/wine-run.sh" "$@"; }

run_unit_suite() {
  local lang=$1 log=$out/unit-suite-${1%%.*}.log status
  say "running the unit suite under wine64, locale $lang ($(elapsed))"
  set +e
  KELDOR_WINE_LANG=$lang run_wine "$out/keldor/tests/keldor_tests.exe" --gtest_color=no >"$log" 2>&1
  status=$?
  set -e
  grep -a -E '^\[  (FAILED|SKIPPED) ' "$log" || true
  local passed failed skipped
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -n 1)
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -n 1)
  echo "wine ($lang): ${passed:-0} passed, ${failed:-0} failed, ${skipped:-0} skipped"
  if [ "$status" -ne 0 ] || [ -z "$passed" ]; then
    echo "windows: the unit suite failed under Wine with $lang (log: $log)" >&2
    exit 1
  fi
}

# The Japanese game: the sample game copied into build-windows/japanese/ゲーム/カノン表
# with one more file, ソ表.TXT, and its settings with a Japanese title and
# package name, in Shift-JIS as the settings are written.
make_japanese_game() {
  local folder=$out/japanese
  rm -rf "$folder"
  mkdir -p "$folder/ゲーム"
  cp -r "$root/build/sample/game" "$folder/ゲーム/カノン表"
  printf 'so table\r\n' >"$folder/ゲーム/カノン表/TEXT/ソ表.TXT"
  python3 - "$root/sample/sample.kcf" "$folder/ソナタ表.kcf" <<'PYTHON'
import sys
text = open(sys.argv[1], "rb").read()
text = text.replace(b"TITLESTR=Sample Game", "TITLESTR=ソナタ表".encode("cp932"))
text = text.replace(b"FILENAME=SAMPLE.PAK", "FILENAME=表.PAK".encode("cp932"))
open(sys.argv[2], "wb").write(text)
PYTHON
}

# The game named in Japanese (tests/support/japanese_game.h), written by the
# Linux build's make_sample into build-windows/names/.
make_names_game() {
  rm -rf "$out/names"
  mkdir -p "$out/names"
  "$root/build/make_sample" --japanese "$out/names/ゲーム" "$out/names/名前表.kcf"
}

# The console lines of the two programs, each with its own spelling of the
# game folder (a UTF-8 POSIX path, a Shift-JIS Windows path) taken out.
same_lines() {
  python3 - "$@" <<'PYTHON'
import sys
linux, windows, linux_folder, windows_folder = sys.argv[1:5]
a = open(linux, "rb").read().replace(linux_folder.encode("utf-8"), b"<game>")
b = open(windows, "rb").read().replace(windows_folder.encode("cp932"), b"<game>")
if a != b:
    print(f"windows: the console lines of {windows} differ from {linux}", file=sys.stderr)
    sys.exit(1)
PYTHON
}

# Converts one game with both programs and compares packages and console lines.
# The Linux build runs with the C locale, so it prints Shift-JIS bytes as
# keldor.exe does into a file; its output folder is named as on a UTF-8 system.
compare_one() {
  local lang=$1 name=$2 settings=$3 game=$4
  local linux=$out/samples/$name-linux windows=$out/samples/$name-${lang%%.*}
  rm -rf "$linux" "$windows"
  mkdir -p "$linux" "$windows"
  (cd "$root" && LC_ALL=C.UTF-8 "$root/build/keldor" convert "$settings" "$game" -o "$linux" >/dev/null 2>&1)
  (cd "$root" && LC_ALL=C "$root/build/keldor" convert "$settings" "$game" -o "$linux-again" >"$linux.txt" 2>/dev/null)
  rm -rf "$linux-again"
  local windows_game windows_settings
  windows_game="Z:$(cd "$root/$game" && pwd -P)"
  windows_game=${windows_game//\//\\}
  windows_settings="Z:$(cd "$(dirname "$root/$settings")" && pwd -P)/$(basename "$settings")"
  windows_settings=${windows_settings//\//\\}
  KELDOR_WINE_LANG=$lang run_wine "$out/keldor/keldor.exe" convert "$windows_settings" "$windows_game" \
    -o "Z:${windows//\//\\}" >"$windows.txt" 2>/dev/null
  local packages
  packages=$(cd "$linux" && find . -type f | sort)
  if [ -z "$packages" ]; then
    echo "windows: the Linux build wrote no package for $name" >&2
    exit 1
  fi
  if ! diff -r "$linux" "$windows" >&2; then
    echo "windows: keldor.exe's package of $name ($lang) differs from the Linux build's" >&2
    exit 1
  fi
  same_lines "$linux.txt" "$windows.txt" "$(cd "$root/$game" && pwd -P)/" "$windows_game\\"
  say "same bytes and lines ($lang): $(echo "$packages" | sed 's|^\./||' | tr '\n' ' ')"
}

# On a console the Japanese lines must arrive as characters, whatever the
# code page. keldor.exe runs on a pseudo terminal (script), where Wine makes
# its standard handles a console and hands the characters on as UTF-8.
check_console() {
  local lang=$1 shown=$out/samples/console-${1%%.*}.txt
  rm -rf "$out/samples/console-out"
  script -qec "KELDOR_WINE_LANG=$lang '$root/tools/windows/wine-run.sh' '$out/keldor/keldor.exe' convert \
    'Z:$out/japanese/ソナタ表.kcf' 'Z:$out/japanese/ゲーム/カノン表' -o 'Z:$out/samples/console-out'" \
    /dev/null </dev/null >"$shown" 2>&1 || true
  local line
  for line in "ソナタ表 / 表.PAK" "'表.PAK'を作成終了しました."; do
    if ! grep -q -F "$line" "$shown"; then
      echo "windows: on a console ($lang) keldor.exe did not show \"$line\" (output: $shown)" >&2
      exit 1
    fi
  done
  say "console ($lang): the Japanese lines arrive as characters"
}

compare_samples() {
  local lang=$1
  say "converting the sample and the Japanese game with keldor.exe ($lang) and build/keldor ($(elapsed))"
  compare_one "$lang" sample sample/sample.kcf build/sample/game
  compare_one "$lang" japanese "build-windows/japanese/ソナタ表.kcf" "build-windows/japanese/ゲーム/カノン表"
  compare_one "$lang" names "build-windows/names/名前表.kcf" "build-windows/names/ゲーム"
  check_console "$lang"
}

ensure_linux_build() {
  # Always asked: the build is quick when nothing changed, and make_sample
  # must know the game named in Japanese.
  BUILD_DIR=build BUILD_TARGETS="keldor sample_game" bash "$root/tools/build.sh"
}

install_packages
ensure_locales
ensure_source_entry
mkdir -p "$deps"
build_once lzo2 build_lzo
build_once zlib build_zlib
build_once libpng build_png
build_once googletest build_googletest
link_cli11
build_keldor
ensure_linux_build
make_japanese_game
make_names_game
for lang in "${locales[@]}"; do
  run_unit_suite "$lang"
  compare_samples "$lang"
done
say "done in $(elapsed)"
