#!/bin/sh
# Makes tests/app/window-game.rec anew: a whole session played in the SDL window under a
# virtual display, keys from xdotool, recorded with --record. Run it by hand when the game is
# meant to change (the tests replay the recording and fail on any difference):
#   xvfb-run -a tests/app/record-window-game.sh BUILD_DIR
set -eu
build=${1:-build}
out="$(dirname "$0")/window-game.rec"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
hold() { xdotool keydown "$1"; sleep "${2:-0.8}"; xdotool keyup "$1"; }

"$build/estirpe" --scale 2 --seed 2026 --record "$out" &
pid=$!
window=$(xdotool search --sync --pid "$pid" --name Estirpe | head -n 1)
xdotool windowfocus --sync "$window"
sleep 2
hold 3; sleep 2            # the instructions, and back to the menu
hold space 0.2; sleep 1.5
hold 1; sleep 1            # a game: walks, turns and swings until it ends
for round in 1 2 3; do
  hold p 1.2; hold space 0.1; hold a 0.6; hold space 0.1
  hold o 1.0; hold q 0.5; hold space 0.1; hold o 0.4; hold space 0.1
done
sleep 8                    # the end of the game
xdotool type --delay 150 "Roca"
hold Return 0.2; sleep 1
hold space 0.2; sleep 1.5
hold 4; sleep 2            # the record table, and back
hold space 0.2; sleep 1.5
hold 5; wait "$pid"
tail -n 1 "$out"
