#!/bin/sh
# Builds Estirpe for web browsers into build-web/site/ (index.html, estirpe.js, estirpe.wasm,
# its service worker, manifest and icons) and serves it on this machine, printing the address
# to open. Any static web server will do for the site; this one is Python's.
#   scripts/web.sh [--port N]          builds and serves (port 8000 unless told)
#   scripts/web.sh --build [TARGET...]  only builds; the tests name further targets to build
set -eu
cd "$(dirname "$0")/.."

build_only=0
port=8000
targets=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_only=1 ;;
    estirpe_*) targets="$targets $1" ;;
    --port) shift; port="${1:?--port needs a number}" ;;
    -h|--help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

# The native build's packages too: its builders make the data files that go inside the page
# and the icons beside it.
scripts/deps.sh emscripten node-acorn python3
jobs="$(nproc)"

# Both builds are CMake presets (CMakePresets.json): web-native, then web.
cmake --preset web-native >/dev/null
cmake --build --preset web-native --parallel "$jobs"

# A user who cannot write the shared cache of compiled system libraries gets one of their own.
if [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${EM_CACHE:-$PWD/build-web/emscripten-cache}"
fi
cmake --preset web >/dev/null
cmake --build --preset web --parallel "$jobs"
for target in $targets; do
  cmake --build --preset web --target "$target" --parallel "$jobs"
done

rm -rf build-web/site
cp -R build-web/wasm/site build-web/site
echo "Built the site in build-web/site/ ($(du -sk build-web/site | cut -f1) KB)"
[ "$build_only" -eq 1 ] && exit 0

echo "Open http://localhost:$port/ in a browser (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
