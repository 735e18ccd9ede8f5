#!/usr/bin/env bash
# The web build: KELDOR compiled to WebAssembly with Debian's emscripten, as
# a program for node and as a static page. Run tools/web/build.sh --help for
# the steps.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

usage() {
  cat <<'EOF'
Usage: tools/web/build.sh [--with-tests | --help]

Builds the web forms of KELDOR into build-web/, in this order:
  1. installs what is missing: emscripten, binaryen, chromium and a Japanese
     font (fonts-ipafont-gothic) from Debian
     (apt-get --no-install-recommends, so node stays the one installed), the
     tools to fetch Debian source packages, and puppeteer-core and fflate from
     npm at the versions pinned in tools/web/package-lock.json (puppeteer-core
     downloads no browser);
  2. when the machine's apt sources have no deb-src entry, writes one for the
     archive the machine already uses into build-web/apt (a source list of
     this clone's own; /etc is left alone);
  3. builds zlib, liblzo2 and libpng from Debian's source packages with emcc
     into build-web/deps/st (single-threaded) and build-web/deps/mt (threads),
     once: later runs reuse them;
  4. builds build-web/node/keldor.js, the whole command line for node on the
     real file system (node build-web/node/keldor.js ARGS), with threads, and
     keldor-st.js beside it, without;
  5. builds the page into build-web/site/: index.html, the style, the page's
     scripts, one worker and the program in two forms, keldor-mt (threads,
     used where the page is cross-origin isolated) and keldor-st, and copies
     fflate (the zip writer of the page's extract, pinned in
     tools/web/package-lock.json) beside them as fflate.js.

With --with-tests it also builds GoogleTest (from /usr/src/googletest) with
emcc and the unit suite as build-web/mt/tests/keldor_tests.js, which runs
under node on the real file system: the suite on a 32-bit system.

tools/web/serve.sh [PORT] serves build-web/site on 127.0.0.1 with the headers
that give the page its threads.
EOF
}

with_tests=0
case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  --with-tests) with_tests=1 ;;
  "") ;;
  *)
    usage >&2
    exit 2
    ;;
esac

out=$root/build-web
sources=$out/sources
jobs=2
started=$SECONDS
# emcc's optimizer needs acorn, which Debian keeps where a newer node than
# Debian's does not look by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

say() { echo "== web: $*"; }
elapsed() { echo "$((SECONDS - started))s"; }

# --- 1. Packages -------------------------------------------------------------
install_packages() {
  # (The font: the page shows the program's Japanese lines, and the
  # screenshots of the page check show them as empty boxes without one.)
  local packages=(emscripten binaryen chromium fonts-ipafont-gothic dpkg-dev cmake ninja-build pkg-config libcli11-dev xz-utils)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    say "installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  # puppeteer-core drives the browser in tools/web/check.sh, fflate zips in
  # the page; their versions are the lock file's.
  mkdir -p "$out/npm"
  if ! cmp -s "$root/tools/web/package-lock.json" "$out/npm/package-lock.json" ||
    [ ! -d "$out/npm/node_modules/puppeteer-core" ] || [ ! -d "$out/npm/node_modules/fflate" ]; then
    say "installing puppeteer-core and fflate from tools/web/package-lock.json"
    cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$out/npm/"
    (cd "$out/npm" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

leg=web
# shellcheck source=../debian-sources.sh
source "$root/tools/debian-sources.sh"

# --- 3. The libraries -------------------------------------------------------------

# Runs a library's build once per flavour; the stamp in the prefix says it is done.
build_once() {
  local name=$1 prefix=$2
  shift 2
  [ -f "$prefix/.built-$name" ] && return
  say "building $name into ${prefix#"$root"/} ($(elapsed))"
  mkdir -p "$prefix"
  local log=$prefix/build-$name.log status
  set +e
  (
    set -e
    "$@"
  ) >"$log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "web: building $name failed (log: $log)" >&2
    exit 1
  fi
  touch "$prefix/.built-$name"
}

# Each library is compiled in a copy of its source per flavour: threads need
# every object compiled with -pthread.
flavour_copy() {
  local package=$1 prefix=$2 folder
  folder=$(debian_source "$package")
  rm -rf "$prefix/src/$package"
  mkdir -p "$prefix/src"
  cp -a "$folder" "$prefix/src/$package"
  echo "$prefix/src/$package"
}

build_zlib() {
  local prefix=$1 cflags=$2
  cd "$(flavour_copy zlib "$prefix")"
  CFLAGS="-O2 $cflags" emconfigure ./configure --static --prefix="$prefix"
  emmake make -j$jobs libz.a
  emmake make install-libs install-headers 2>/dev/null || {
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp zlib.h zconf.h "$prefix/include/"
    cp libz.a "$prefix/lib/"
    cp zlib.pc "$prefix/lib/pkgconfig/"
  }
}

# lzo's configure does not know emscripten's host, so its library is
# compiled as its makefile would, file by file.
build_lzo() {
  local prefix=$1 cflags=$2 folder
  folder=$(flavour_copy lzo2 "$prefix")
  cd "$folder"
  local objects=() file
  for file in src/*.c; do
    emcc -O2 $cflags -Iinclude -c "$file" -o "${file%.c}.o"
    objects+=("${file%.c}.o")
  done
  rm -f liblzo2.a
  emar rcs liblzo2.a "${objects[@]}"
  mkdir -p "$prefix/include/lzo" "$prefix/lib/pkgconfig"
  cp include/lzo/*.h "$prefix/include/lzo/"
  cp liblzo2.a "$prefix/lib/"
  # The same form as Debian's lzo2.pc: the include folder is .../include/lzo.
  cat >"$prefix/lib/pkgconfig/lzo2.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: lzo2
Version: $(sed -n 's/^#define LZO_VERSION_STRING *"\(.*\)"/\1/p' include/lzo/lzoconf.h)
Description: LZO - a real-time data compression library
Cflags: -I\${includedir}/lzo
Libs: -L\${libdir} -llzo2
EOF
}

build_png() {
  local prefix=$1 cflags=$2 folder
  folder=$(flavour_copy libpng1.6 "$prefix")
  CFLAGS="$cflags" emcmake cmake -S "$folder" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DZLIB_ROOT="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
  cmake --build "$folder/build" -j $jobs
  cmake --install "$folder/build"
}

build_googletest() {
  local prefix=$1 cflags=$2
  CXXFLAGS="$cflags" emcmake cmake -S /usr/src/googletest -B "$prefix/src/googletest" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF
  cmake --build "$prefix/src/googletest" -j $jobs
  cmake --install "$prefix/src/googletest"
}

# CLI11 is headers only: the prefix sees Debian's headers and its CMake
# package through links.
link_cli11() {
  local prefix=$1
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  [ -e "$prefix/include/CLI" ] || ln -s /usr/include/CLI "$prefix/include/CLI"
  [ -e "$prefix/share/cmake/CLI11" ] || ln -s /usr/share/cmake/CLI11 "$prefix/share/cmake/CLI11"
}

build_deps() {
  local flavour=$1 cflags=$2 prefix=$out/deps/$1
  build_once zlib "$prefix" build_zlib "$prefix" "$cflags"
  build_once lzo2 "$prefix" build_lzo "$prefix" "$cflags"
  build_once libpng "$prefix" build_png "$prefix" "$cflags"
  [ "$flavour" = mt ] && [ $with_tests = 1 ] && build_once googletest "$prefix" build_googletest "$prefix" "$cflags"
  rm -rf "$prefix/src"
  link_cli11 "$prefix"
}

# --- 4. and 5. KELDOR ---------------------------------------------------------------
# One build folder per flavour; the targets are those web/CMakeLists.txt adds.
build_keldor() {
  local flavour=$1 cflags=$2 prefix=$out/deps/$1 folder=$out/$1 tests=OFF
  shift 2
  [[ " $* " == *" keldor_tests "* ]] && tests=ON
  say "building ${*} ($flavour, $(elapsed))"
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" emcmake cmake -S "$root" -B "$folder" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" -DKELDOR_TESTS=$tests -DKELDOR_BENCHMARKS=OFF \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST -DKELDOR_WERROR=OFF \
    -DKELDOR_WEB_OUTPUT="$out" >"$out/configure-$flavour.log" 2>&1 || {
    cat "$out/configure-$flavour.log" >&2
    exit 1
  }
  nice -n 10 cmake --build "$folder" -j $jobs --target "$@"
}

install_packages
ensure_source_entry
mkdir -p "$out"
build_deps st "-fexceptions"
build_deps mt "-fexceptions -pthread"
mt_targets=(keldor_node keldor_page)
[ $with_tests = 1 ] && mt_targets+=(keldor_tests)
build_keldor mt "-fexceptions -pthread" "${mt_targets[@]}"
build_keldor st "-fexceptions" keldor_node keldor_page
# The page's zip writer, as its package ships it for browsers, with its licence.
cp "$out/npm/node_modules/fflate/umd/index.js" "$out/site/fflate.js"
cp "$out/npm/node_modules/fflate/LICENSE" "$out/site/fflate.LICENSE.txt"
say "done in $(elapsed): build-web/node/keldor.js, build-web/site/"
