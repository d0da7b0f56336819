#!/bin/sh
# Builds the game and starts it. Arguments go to the game (try --help).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" >/dev/null
exec build/estirpe "$@"
