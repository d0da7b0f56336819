#!/bin/sh
# Builds the libraries the Windows build links, once, into build-win/deps/prefix: SDL2 (a DLL
# that ships beside the program), zlib and libpng (static), GoogleTest (for the tests) and
# CLI11's headers. Their sources are Debian's own source packages, fetched with `apt-get source`
# through a private list of this machine's apt sources (as deb-src), kept in build-win/deps/apt:
# the machine's apt configuration is not changed. Run by scripts/windows.sh.
set -eu
cd "$(dirname "$0")/.."

deps="$PWD/build-win/deps"
prefix="$deps/prefix"
toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"
# Built again only when this script changes.
stamp="$prefix/.built-$(cksum < "$0" | cut -d' ' -f1)"
[ -f "$stamp" ] && exit 0
rm -rf "$prefix" "$deps/build" "$deps/src"
mkdir -p "$prefix" "$deps/build" "$deps/src"

# The machine's own sources, as source lists, for apt's use here only.
apt="$deps/apt"
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >> "$apt/sources.list.d/machine.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$sources" > "$apt/sources.list.d/$(basename "$sources")"
done
set -- -qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d" \
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)"
echo "Fetching the sources of SDL2, zlib and libpng" >&2
apt-get "$@" update
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
for package in libsdl2 zlib libpng1.6; do
  # An update's sources may be missing where its binaries are not: the release's then.
  (cd "$deps/src" && { apt-get "$@" source "$package" 2>/dev/null ||
    apt-get "$@" source "$package/$codename"; }) >/dev/null
done
source_of() {
  find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1
}

build() {
  cmake --build "$deps/build/$1" --parallel "$jobs" >/dev/null
  cmake --install "$deps/build/$1" >/dev/null
}

echo "Building SDL2 for Windows" >&2
sdl="$(source_of libsdl2)"
cmake -S "$sdl" -B "$deps/build/sdl2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF >/dev/null
build sdl2

echo "Building zlib and libpng for Windows" >&2
zlib="$(source_of zlib)"
# Only the library, static: its own makefiles build a DLL for Windows.
mkdir -p "$deps/build/zlib" "$prefix/include" "$prefix/lib"
for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
  inflate inftrees trees uncompr zutil; do
  x86_64-w64-mingw32-gcc-posix -O2 -c "$zlib/$source.c" -o "$deps/build/zlib/$source.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "$deps/build/zlib"/*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
png="$(source_of libpng1.6)"
cmake -S "$png" -B "$deps/build/png" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" >/dev/null
build png

echo "Building GoogleTest for Windows" >&2
cmake -S /usr/src/googletest -B "$deps/build/gtest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
build gtest

# CLI11 is only headers: Debian's own, with its CMake package.
cp -R /usr/include/CLI "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -R /usr/share/cmake/CLI11 "$prefix/share/cmake/"

touch "$stamp"
