#!/usr/bin/env python3
"""Start-up of the Windows program under Wine, to the title picture in its window.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/wine-startup.py PROGRAM.exe [RUNS] [ARGS...]

Each run starts `wine PROGRAM.exe --seed 1 --mute ARGS`, finds its window with xdotool and
reads the window's pixels straight from the X server (Xlib's XGetImage, through ctypes, a
millisecond or two a look) until the title shows: three colours or more. It prints each run's
time from the start to that moment and the median, then ends the program. Set WINEPREFIX to a
prefix of its own, made beforehand (wineboot --init), and keep its server running (wineserver
-p) so that no run pays for starting it."""

import ctypes
import ctypes.util
import statistics
import subprocess
import sys
import time

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
xlib.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))
ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


def colours(display, window, width=320, height=240):
    image = xlib.XGetImage(display, window, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        return 0
    seen = {xlib.XGetPixel(image, x, y) for y in range(0, height, 8) for x in range(0, width, 4)}
    xlib.XDestroyImage(image)
    return len(seen)


def one_run(display, program, arguments):
    started = time.monotonic()
    game = subprocess.Popen(["wine", program, "--seed", "1", "--mute", *arguments],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - started < 120:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Estirpe$"],
                                   capture_output=True, text=True).stdout.split()
            if found and colours(display, int(found[0])) >= 3:
                return time.monotonic() - started
        return None
    finally:
        game.kill()
        game.wait()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 11
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("no X display: run this under xvfb-run")
    times = []
    for run in range(runs):
        taken = one_run(display, program, sys.argv[3:])
        print(f"run {run + 1}: " + (f"{taken * 1000:.0f} ms" if taken else "no title"), flush=True)
        if taken:
            times.append(taken * 1000)
        time.sleep(0.5)  # the ended program's window and Wine's bookkeeping go first
    if times:
        print(f"median {statistics.median(times):.0f} ms ({min(times):.0f}-{max(times):.0f} ms), "
              f"{len(times)} of {runs} runs")


if __name__ == "__main__":
    main()
