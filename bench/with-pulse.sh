#!/bin/sh
# Runs a command beside a PulseAudio server of its own, with one null sink ("nul") as the
# default output, as a desktop with a sound server but no card has; stops the server after.
#   bench/with-pulse.sh COMMAND [ARGS...]
# The command finds the server through XDG_RUNTIME_DIR (a fresh folder) and its process id in
# PULSE_PID; the sink's sound can be recorded from "nul.monitor" (parec -d nul.monitor). The
# server runs on the CPUs the caller runs on (taskset passes them down).
set -eu
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
unset PULSE_SERVER
# As root PulseAudio warns that it is not meant for root, and runs: the warning is hushed.
pulseaudio --daemonize=no --exit-idle-time=-1 -n --log-target=stderr --log-level=error \
  --load="module-null-sink sink_name=nul" --load=module-native-protocol-unix \
  2>"$runtime/pulse.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$runtime"' EXIT
tries=0
until pactl info >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "the sound server did not start:" >&2
    cat "$runtime/pulse.log" >&2
    exit 1
  fi
  sleep 0.05
done
pactl set-default-sink nul >/dev/null
export PULSE_PID="$server"
"$@"
