#!/bin/sh
# Builds everything with warnings as errors and runs every test; then the web site in headless
# Chromium; then again with AddressSanitizer and UndefinedBehaviorSanitizer, where the soak
# plays fewer frames; last, the Windows build under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DESTIRPE_WERROR=ON >/dev/null
cmake --build build-test --parallel "$jobs"
ctest --test-dir build-test --output-on-failure --parallel "$jobs"

# The site in real headless Chromium, against the native program's headless runs; with a twin
# site built on a damaged data file.
scripts/deps.sh chromium chromium-driver python3
scripts/web.sh --build estirpe_site_damaged
python3 tests/web/browser_test.py build-web/site build-web/wasm/site-damaged build-test/estirpe

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DESTIRPE_WERROR=ON \
  -DESTIRPE_SANITIZE=ON -DESTIRPE_SOAK_FRAMES=4000 >/dev/null
cmake --build build-sanitize --parallel "$jobs"
# Leaks inside system libraries (D-Bus, reached through SDL on a real display) are not the
# program's: they are suppressed, so that a window run's exit status is the program's own.
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan-system.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"

# The Windows build, cross-built with mingw-w64 and tested under Wine and Xvfb.
scripts/windows.sh --test
