#!/usr/bin/env python3
"""Measures how fast a recording becomes a video, and how large the video is: scripted games of
the given lengths (the player of recording-size.py), recorded, then written with --video as MP4
and WebM, each on one core.

    python3 bench/video-export.py NATIVE_ESTIRPE [--minutes 1 10 60] [--core 7] [--runs 3]
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time

TICKS_PER_MINUTE = 1193182 / 65536 * 60

# A player who walks and swings without a break; a game that ends is named and another started.
ROUND = ["down P", "wait 12", "up P", "down SPACE", "wait 1", "up SPACE", "down A", "wait 9",
         "up A", "down O", "wait 10", "up O", "down Q", "wait 9", "up Q", "down SPACE", "wait 1",
         "up SPACE", "down ENTER", "wait 1", "up ENTER", "down 1", "wait 2", "up 1", "wait 20"]
ROUND_TICKS = 65


def recording(native, minutes, work):
    lines = ["wait 20", "down 1", "wait 40", "up 1"]
    lines += ROUND * int(minutes * TICKS_PER_MINUTE / ROUND_TICKS + 1)
    script = os.path.join(work, f"game{minutes}.txt")
    with open(script, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    rec = os.path.join(work, f"game{minutes}.rec")
    subprocess.run([native, "--headless", "--script", script, "--record", rec], check=True,
                   capture_output=True)
    with open(rec, encoding="utf-8") as file:
        last_tick = int(file.read().splitlines()[-1].split("+")[0])
    return rec, last_tick / TICKS_PER_MINUTE


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("native")
    parser.add_argument("--minutes", type=float, nargs="+", default=[1, 10, 60])
    parser.add_argument("--core", default="7")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--options", nargs="*", default=[], help="more options for the program")
    args = parser.parse_args()
    native = os.path.abspath(args.native)
    with tempfile.TemporaryDirectory() as work:
        print("| game | container | export, one core | x real time | size | per minute |")
        print("|---|---|---|---|---|---|")
        for minutes in args.minutes:
            rec, length = recording(native, minutes, work)
            for container in ("mp4", "webm"):
                video = os.path.join(work, "video." + container)
                times = []
                for _ in range(args.runs):
                    start = time.monotonic()
                    subprocess.run(["taskset", "-c", args.core, native, "--headless", "--replay",
                                    rec, "--video", video] + args.options,
                                   check=True, capture_output=True)
                    times.append(time.monotonic() - start)
                spent = statistics.median(times)
                size = os.path.getsize(video)
                print(f"| {length:.2f} min | {container} | {spent:.1f} s "
                      f"({' '.join(f'{t:.1f}' for t in times)}) | {length * 60 / spent:.0f} | "
                      f"{size / 1e6:.1f} MB | {size / 1e6 / length:.2f} MB |", flush=True)


if __name__ == "__main__":
    main()
