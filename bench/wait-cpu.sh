#!/bin/sh
# CPU of the SDL program in each of its waits, and its peak memory, over several runs: the menu
# with its music, the instructions, the key redefinition, a game, its pause, the end of the game
# and the record table, SECONDS in each (the game only as long as it lasts untouched). Keys come
# from xdotool, so it needs a display:
#   xvfb-run -a bench/wait-cpu.sh BUILD_DIR [RUNS] [SECONDS]
# Prints each state's CPU as a share of one core in every run, and the median.
set -eu
build=${1:-build}
runs=${2:-3}
seconds=${3:-10}
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"  # a sound device that takes the samples
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# CPU time of all the program's threads so far, in microseconds (the scheduler's own count).
cpu() { cat /proc/"$pid"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }
# CPU over the next $2 seconds, in hundredths of a per cent of one core.
measure() {
  before=$(cpu)
  sleep "$2"
  after=$(cpu)
  echo "$1 $(( (after - before) / 100 / $2 ))" >>"$results"
}
# The menu reads its keys once per music string: hold them that long.
hold() { xdotool keydown "$1"; sleep "${2:-0.8}"; xdotool keyup "$1"; }

run=1
while [ "$run" -le "$runs" ]; do
  "$build/estirpe" --scale 2 &
  pid=$!
  window=$(xdotool search --sync --pid "$pid" --name Estirpe | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 2
  measure menu-with-music "$seconds"
  hold 3; sleep 1
  measure instructions "$seconds"
  hold space 0.2; sleep 1
  hold 2; sleep 1.5
  measure key-redefinition "$seconds"
  for key in q a o p space; do hold "$key" 0.3; sleep 0.3; done
  sleep 3
  hold 1; sleep 1.5
  measure game 4
  hold F1 0.3; sleep 1
  measure pause "$seconds"
  hold space 0.2; sleep 5
  measure end-of-game "$seconds"
  hold space 0.2; sleep 1
  hold 4; sleep 1
  measure record-table "$seconds"
  echo "peak-memory-kb $(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")" >>"$results"
  hold space 0.2; sleep 1
  hold 5
  wait "$pid" || true
  run=$((run + 1))
done

# Each figure in the order measured: the median and every run's.
awk -v width=18 -f "$(dirname "$0")/medians.awk" "$results"
