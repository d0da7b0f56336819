#!/bin/sh
# Builds everything with warnings as errors and runs every test, the check of the sources'
# format among them; then the web site in headless Chromium; then again with AddressSanitizer
# and UndefinedBehaviorSanitizer, where the soak plays fewer frames; last, the Windows build
# under Wine. Each build is a CMake preset (CMakePresets.json): test, web, sanitize, windows.
#   scripts/test.sh           all four stages
#   scripts/test.sh --quick   the first only: the native build (build-test/) and its tests
set -eu
cd "$(dirname "$0")/.."

quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    -h|--help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "test.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

scripts/deps.sh
jobs="$(nproc)"

cmake --preset test >/dev/null
cmake --build --preset test --parallel "$jobs"
ctest --preset test --parallel "$jobs"
[ "$quick" -eq 1 ] && exit 0

# The site in real headless Chromium, against the native program's headless runs; with a twin
# site built on a damaged data file.
scripts/deps.sh chromium chromium-driver python3
scripts/web.sh --build estirpe_site_damaged
python3 tests/web/browser_test.py build-web/site build-web/wasm/site-damaged build-test/estirpe

# The sanitizers' options, and the leaks of system libraries they let pass, are the preset's.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "$jobs"
ctest --preset sanitize --parallel "$jobs"

# The Windows build, cross-built with mingw-w64 and tested under Wine and Xvfb.
scripts/windows.sh --test
