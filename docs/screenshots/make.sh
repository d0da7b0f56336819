#!/bin/sh
# Remakes the README's screenshots with the built program; builds nothing.
# Usage: docs/screenshots/make.sh [BUILD_DIR]   (BUILD_DIR defaults to ./build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
cd "$here"
"$build/estirpe" --headless --script title.script
"$build/estirpe" --headless --seed 1 --script game.script
