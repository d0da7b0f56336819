#!/bin/sh
# Builds Estirpe for 64-bit Windows on Debian, with mingw-w64, and writes
# build-win/estirpe-VERSION-win64.zip: estirpe.exe, its console twin estirpe-console.exe, the
# program they both start (estirpe-program.dll), SDL2.dll, the data files and LEEME.txt.
# The libraries come from Debian's own source packages, built once into build-win/deps/.
#   scripts/windows.sh          builds the zip
#   scripts/windows.sh --test   builds it and runs the tests under Wine (and Xvfb)
set -eu
cd "$(dirname "$0")/.."

run_tests=0
while [ $# -gt 0 ]; do
  case "$1" in
    --test) run_tests=1 ;;
    -h|--help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "windows.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

# The native build's packages too: its builders make the data files and the icons.
scripts/deps.sh mingw-w64 wine wine64 zip dpkg-dev xvfb
jobs="$(nproc)"; [ "$jobs" -gt 4 ] && jobs=4
scripts/windows-deps.sh

# Both builds are CMake presets (CMakePresets.json): windows-native, then windows.
cmake --preset windows-native >/dev/null
# Its program too when testing: what the Windows program makes is compared with what it makes.
native_targets="estirpe_data estirpe_icons_built"
[ "$run_tests" -eq 1 ] && native_targets="$native_targets estirpe"
cmake --build --preset windows-native --target $native_targets --parallel "$jobs"

tests=OFF
[ "$run_tests" -eq 1 ] && tests=ON
cmake --preset windows -DESTIRPE_TESTS="$tests" >/dev/null
cmake --build --preset windows --parallel "$jobs"

# The zip: one folder named after the release, as players unzip it.
version="$(sed -n 's/^project(estirpe VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="estirpe-$version-win64"
stage="build-win/zip/$name"
rm -rf build-win/zip "build-win/$name.zip"
mkdir -p "$stage"
bin=build-win/estirpe/bin
cp "$bin/estirpe.exe" "$bin/estirpe-console.exe" "$bin/estirpe-program.dll" "$bin/SDL2.dll" "$bin/T1.CMP" "$bin/T2.CMP" "$bin/T3.CMP" \
  "$bin/TECLAINT.BIN" src/app/windows/LEEME.txt "$stage/"
x86_64-w64-mingw32-strip "$stage/estirpe.exe" "$stage/estirpe-console.exe" \
  "$stage/estirpe-program.dll" "$stage/SDL2.dll"
# The same bytes from the same build: the files' times are the release's, not the build's.
find "$stage" -exec touch -d "@$(git log -1 --format=%ct 2>/dev/null || echo 0)" {} +
(cd build-win/zip && zip -q -X -D -9 -r "../$name.zip" "$name")
echo "Built build-win/$name.zip ($(du -k "build-win/$name.zip" | cut -f1) KB)"

[ "$run_tests" -eq 1 ] || exit 0
scripts/deps.sh python3 xdotool imagemagick
python3 tests/windows/windows_test.py "build-win/$name.zip" build-win/estirpe build-win/native/estirpe
