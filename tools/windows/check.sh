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
     generates the ja_JP.UTF-8 locale, without which Wine cannot make
     files with Japanese names;
  2. when the machine's apt sources have no deb-src entry, writes one for the
     archive the machine already uses into build-windows/apt (a source list
     of this clone's own, used only to fetch the sources; /etc is left alone);
  3. cross-builds from Debian's source packages liblzo2 2.10 (lzo2), zlib and
     libpng (libpng1.6), so PNG export is part of the Windows build too, and
     GoogleTest from /usr/src/googletest;
  4. builds keldor.exe and keldor_tests.exe, statically linked;
  5. runs the whole unit suite under wine64 (WINEDEBUG=-all, no display,
     Japanese system code page 932 as on the machines the tool is made for);
  6. converts the sample game (sample/sample.kcf with build/sample/game, which
     the Linux build writes) with keldor.exe and with the Linux build
     (build/keldor; both built first when missing) and requires the two
     packages to be byte for byte the same.

tools/windows/wine-run.sh runs any program of the cross build under Wine
the same way (also those the build itself runs).

Everything it builds or caches stays in build-windows/ inside this clone:
sources/ (Debian sources), deps/ (the Windows libraries), keldor/ (the
programs), wineprefix/ (Wine's C: drive) and the two sample outputs.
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
    googletest libcli11-dev xz-utils locales)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Wine takes the Windows code page from the locale's name (ja_JP: 932) but
# converts file names to the host's form through the host locale itself, so
# without a generated ja_JP.UTF-8 no Japanese file name can be made.
ensure_japanese_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return
  say "generating the ja_JP.UTF-8 locale"
  # Compiled straight into the locale archive; the machine's locale.gen is left as it is.
  localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
}

# --- 2. A deb-src entry for the archive in use --------------------------------
# The first "deb" entry of the release's own suite names the archive; the
# source entry gets the same address and key.
archive_of_release() {
  local codename=$1
  local files=(/etc/apt/sources.list.d/*.sources)
  [ -e "${files[0]}" ] && awk -v codename="$codename" '
    function flush() {
      if (!found && enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " codename " ") && uris != "") {
        split(uris, first, " ")
        print first[1] "|" signed
        found = 1
      }
      types = uris = suites = signed = enabled = ""
    }
    FNR == 1 { flush() }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      field = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types:") types = value
      else if (field == "uris:") uris = value
      else if (field == "suites:") suites = value
      else if (field == "signed-by:") signed = value
      else if (field == "enabled:") enabled = tolower(value)
    }
    END { flush() }' "${files[@]}" | head -n 1 && return
  # One-line form: deb [options] URI suite components...
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' | awk -v codename="$codename" '$1 == "deb" && $3 == codename { print $2 "|"; exit }'
}

# When the machine's own apt sources have no deb-src entry, one is written into
# a source list of this clone's own (build-windows/apt), with its own index
# folder, and only the source downloads use it: nothing under /etc changes.
apt_source_options=()
ensure_source_entry() {
  if apt-get source --print-uris -qq lzo2 >/dev/null 2>&1; then return; fi
  local codename entry uri signed list=$out/apt/sources.list.d/keldor-deb-src.sources
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  entry=$(archive_of_release "$codename")
  uri=${entry%%|*}
  signed=${entry#*|}
  if [ -z "$uri" ]; then
    echo "windows: no Debian archive for '$codename' found in /etc/apt" >&2
    exit 1
  fi
  say "adding deb-src for $codename to $list"
  mkdir -p "$out/apt/sources.list.d" "$out/apt/lists/partial"
  apt_source_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$out/apt/sources.list.d"
    -o "Dir::State::Lists=$out/apt/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $codename"
    echo "Components: main"
    [ -n "$signed" ] && echo "Signed-By: $signed"
  } >"$list"
  apt-get "${apt_source_options[@]}" update
}

# --- 3. The Windows libraries -----------------------------------------------------
# Unpacks Debian's source package into sources/ and prints its folder.
debian_source() {
  local package=$1 folder
  mkdir -p "$sources"
  folder=$(find "$sources" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$folder" ]; then
    (cd "$sources" && apt-get "${apt_source_options[@]}" source -qq -o APT::Sandbox::User=root "$package" >/dev/null 2>&1) || {
      echo "windows: 'apt-get source $package' failed" >&2
      exit 1
    }
    folder=$(find "$sources" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$folder"
}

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
  say "running the unit suite under wine64 ($(elapsed))"
  local log=$out/unit-suite.log status
  set +e
  run_wine "$out/keldor/tests/keldor_tests.exe" --gtest_color=no >"$log" 2>&1
  status=$?
  set -e
  grep -a -E '^\[  (FAILED|SKIPPED) ' "$log" || true
  local passed failed skipped
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -n 1)
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -n 1)
  echo "wine: ${passed:-0} passed, ${failed:-0} failed, ${skipped:-0} skipped"
  if [ "$status" -ne 0 ] || [ -z "$passed" ]; then
    echo "windows: the unit suite failed under Wine (log: $log)" >&2
    exit 1
  fi
}

# The sample game is the one the Linux build writes into build/sample/game.
# Both programs convert that same folder, so only the converters are compared.
compare_sample() {
  say "converting the sample game with keldor.exe and build/keldor ($(elapsed))"
  if [ ! -x "$root/build/keldor" ] || [ ! -d "$root/build/sample/game" ]; then
    BUILD_DIR=build BUILD_TARGETS="keldor sample_game" bash "$root/tools/build.sh"
  fi
  local game=build/sample/game
  rm -rf "$out/sample-linux" "$out/sample-windows"
  mkdir -p "$out/sample-linux" "$out/sample-windows"
  LC_ALL=C "$root/build/keldor" convert sample/sample.kcf "$game" -o "$out/sample-linux" >"$out/sample-linux.txt"
  run_wine "$out/keldor/keldor.exe" convert 'sample\sample.kcf' "${game//\//\\}" -o 'build-windows\sample-windows' \
    >"$out/sample-windows.txt"
  local packages
  packages=$(cd "$out/sample-linux" && find . -type f | sort)
  if [ -z "$packages" ]; then
    echo "windows: the Linux build wrote no package" >&2
    exit 1
  fi
  if ! diff -r "$out/sample-linux" "$out/sample-windows" >&2; then
    echo "windows: keldor.exe's package differs from the Linux build's" >&2
    exit 1
  fi
  say "same bytes from $game: $(echo "$packages" | sed 's|^\./||' | tr '\n' ' ')"
}

install_packages
ensure_japanese_locale
ensure_source_entry
mkdir -p "$deps"
build_once lzo2 build_lzo
build_once zlib build_zlib
build_once libpng build_png
build_once googletest build_googletest
link_cli11
build_keldor
run_unit_suite
compare_sample
say "done in $(elapsed)"
