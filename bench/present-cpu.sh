#!/bin/sh
# CPU of the SDL program and of the X server that shows it, counted together, on the menu and
# during a game, over several runs. Needs a display from Xvfb; keys come from xdotool:
#   xvfb-run -a -s "-screen 0 1920x1080x24" bench/present-cpu.sh BUILD_DIR [RUNS] [ARGS...]
# ARGS go to the program (default: --fullscreen), e.g. --scale 3 or --renderer software.
# With SIZE=WxH the window is moved to the top left corner and given that size once open:
# without a window manager, SDL's full screen draws the whole screen but the X server keeps
# the window as it was opened, so SIZE=1920x1080 is the way to a window that really fills it.
# Each run starts the program, measures MENU_SECONDS (default 20) on the menu, starts a game,
# lets it settle and measures GAME_SECONDS (default 6) of it with nobody at the keys (a game
# left alone starves in about 9 s), then quits. The time is the time on a CPU of every thread of
# each process, from /proc/PID/task/*/schedstat (exact, where utime+stime counts whole clock
# ticks; a thread that ends within the last 0.2 s is missed). Prints every run's figures and the medians, as shares of one core, and the program's
# peak memory.
# The sound goes where SOUND says: "pulse" (the default, unless SDL_AUDIODRIVER is set) starts
# a PulseAudio server of the bench's own with a null sink (bench/with-pulse.sh), as a desktop
# with a sound server has, and counts the server's time apart ("sound"); "dummy" gives SDL its
# dummy driver (no server, the device's thread still runs); "asis" leaves the environment alone
# (a server already running is counted when PULSE_PID or its pid file under $XDG_RUNTIME_DIR
# names it).
# With PROGRAM set, that command is run in place of BUILD_DIR/estirpe: the bare SDL program
# (PROGRAM="BUILD_DIR/bench/estirpe_bare_sdl 4096", an audio device of 4096 samples), or the
# Windows build under Wine: PROGRAM="wine build-win/estirpe/bin/estirpe.exe". For a PROGRAM
# that starts with "wine", Wine's own processes (its server and the Windows services it runs
# beside the program) are counted apart, as "wine". Each run also gives the time from the start
# to the window on screen ("startup-ms").
set -eu
# A driver chosen for SDL already (SDL_AUDIODRIVER=dummy, as older commands here say) is kept.
[ -z "${SDL_AUDIODRIVER:-}" ] || SOUND=${SOUND:-asis}
case ${SOUND:-pulse} in
  pulse)
    [ -n "${PULSE_PID:-}" ] || exec "$(dirname "$0")/with-pulse.sh" "$0" "$@"
    ;;
  dummy) export SDL_AUDIODRIVER=dummy ;;
  asis) ;;
  *) echo "SOUND is pulse, dummy or asis, not ${SOUND}" >&2; exit 2 ;;
esac
build=${1:-build}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
[ $# -gt 0 ] || set -- --fullscreen
menu_seconds=${MENU_SECONDS:-20}
game_seconds=${GAME_SECONDS:-6}

# The X server of $DISPLAY writes its process id into its lock file.
display_number=${DISPLAY#*:}
display_number=${display_number%%.*}
xpid=$(tr -d ' ' <"/tmp/.X$display_number-lock" 2>/dev/null || true)
if [ -z "$xpid" ] || [ ! -r "/proc/$xpid/stat" ]; then
  echo "no X server found for DISPLAY=${DISPLAY:-}; run this under xvfb-run" >&2
  exit 1
fi
pulse_pid=${PULSE_PID:-$(cat "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/pid" 2>/dev/null || true)}
[ -n "$pulse_pid" ] && [ -r "/proc/$pulse_pid/stat" ] || pulse_pid=""
ticks_per_second=$(getconf CLK_TCK)
# Wine's processes are counted only for a program run under Wine.
case ${PROGRAM:-} in wine*) under_wine=1 ;; *) under_wine="" ;; esac
results=$(mktemp)
startups=$(mktemp)
trap 'rm -f "$results" "$startups"' EXIT

# Every thread's time on a CPU so far, in nanoseconds, as lines "WHO TID NS". A thread that ends
# takes its time with it, and the program's sound threads come and go: measure() reads these
# every 0.2 s and counts each thread's last figure.
threads() {
  for file in /proc/"$2"/task/*/schedstat; do
    tid=${file%/schedstat}
    read -r ns rest <"$file" 2>/dev/null && echo "$1 ${tid##*/} $ns"
  done
}
snapshot() {
  threads program "$pid"
  threads server "$xpid"
  [ -z "$pulse_pid" ] || threads sound "$pulse_pid"
}
# utime+stime of a process, in clock ticks (for Wine's processes, which come and go). The
# command name, field 2, may hold blanks: count the fields after its closing parenthesis.
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# The same, summed over Wine's own processes: its server and its C:\windows programs, those of
# this WINEPREFIX only (others may be running Wine in prefixes of their own).
wine_ticks() {
  total=0
  for wine_pid in $(pgrep -f 'wineserver|C:\\windows\\' || true); do
    prefix=$(tr '\0' '\n' <"/proc/$wine_pid/environ" 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
    [ "$prefix" = "${WINEPREFIX:-}" ] || continue
    total=$((total + $(ticks "$wine_pid" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
# CPU over the next $2 seconds, in hundredths of a per cent of one core: the program, the X
# server, and both (and the sound server, and Wine's, when they run).
measure() {
  before=$(mktemp)
  seen=$(mktemp)
  wine_before=$(wine_ticks)
  start=$(date +%s.%N)
  snapshot >"$before"
  stop=$(($(date +%s%N) + ${2%.*} * 1000000000))
  while [ "$(date +%s%N)" -lt "$stop" ]; do
    snapshot >>"$seen"
    sleep 0.2
  done
  snapshot >>"$seen"
  wine_after=$(wine_ticks)
  end=$(date +%s.%N)
  awk -v s="$1" -v w=$((wine_after - wine_before)) -v wine="${PROGRAM:+1}" \
    -v sound="$pulse_pid" -v hz="$ticks_per_second" -v t0="$start" -v t1="$end" '
    FNR == NR { base[$1 " " $2] = $3; next }
    { key = $1 " " $2; if ($3 > last[key]) { last[key] = $3; who[key] = $1 } }
    END {
      for (key in last) used[who[key]] += last[key] - (key in base ? base[key] : 0)
      f = 10000 / (t1 - t0) / 1e9
      p = used["program"]; x = used["server"]; a = used["sound"]
      printf "%s-program %d\n%s-server %d\n%s-both %d\n", s, p * f, s, x * f, s, (p + x) * f
      if (wine) printf "%s-wine %d\n%s-all %d\n", s, w * 1e9 / hz * f, s, (p + x + w * 1e9 / hz) * f
      if (sound) printf "%s-sound %d\n", s, a * f
    }' "$before" "$seen" >>"$results"
  rm -f "$before" "$seen"
}
# The menu reads its keys once per music string: hold them that long.
hold() { xdotool keydown "$1"; sleep "${2:-0.8}"; xdotool keyup "$1"; }
# Esc quits from the game and from the menu; any key leaves the end of a game for the menu.
quit() {
  for attempt in 1 2 3 4; do
    hold Escape 0.8
    sleep 1
    kill -0 "$pid" 2>/dev/null || return 0
  done
  kill "$pid"
}

run=1
while [ "$run" -le "$runs" ]; do
  started=$(date +%s%N)
  ${PROGRAM:-$build/estirpe} "$@" &
  pid=$!
  window=""
  while [ -z "$window" ] && kill -0 "$pid" 2>/dev/null; do
    window=$(xdotool search --onlyvisible --name '^Estirpe' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || sleep 0.01
  done
  if [ -z "$window" ]; then
    # A start that ended before its window showed (seen now and then under Wine): say so and go on.
    wait "$pid" && status=0 || status=$?
    echo "run $run: the program ended with status $status before its window showed" >&2
    run=$((run + 1))
    continue
  fi
  echo "startup-ms $((($(date +%s%N) - started) / 1000000))" >>"$startups"
  if [ -n "${SIZE:-}" ]; then
    xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" "${SIZE%x*}" "${SIZE#*x}"
  fi
  xdotool windowfocus --sync "$window"
  sleep 2
  measure menu "$menu_seconds"
  hold 1
  sleep 1.5
  measure game "$game_seconds"
  echo "peak-memory-kb $(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")" >>"$results"
  quit
  wait "$pid" || true
  run=$((run + 1))
done

# Each figure in the order measured: the median and every run's.
awk -v mean=1 -f "$(dirname "$0")/medians.awk" "$results"
# The start-up times are milliseconds, not shares of a core.
awk '{ v[NR] = $2; line = line " " $2 }
  END {
    for (i = 1; i <= NR; ++i)
      for (j = i + 1; j <= NR; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    printf "%-14s median %5d ms   runs (ms):%s\n", "startup-ms", v[int((NR + 1) / 2)], line
  }' "$startups"
