#!/bin/sh
# Builds the game and starts it. Arguments go to the game (try --help).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)" >/dev/null
exec build/estirpe "$@"
