#!/usr/bin/env python3
"""Measures the site in headless Chromium: its size, the load to the title picture, the CPU
of all of Chromium's processes on the menu and in a game, and the frame pacing of games.

    python3 bench/web-perf.py [SITE] [--loads N] [--seconds S] [--runs N] [--pacing S]
                              [--window WIDTHxHEIGHT] [--off-page] [--threads] [--bare]

SITE is build-web/site unless told (scripts/web.sh --build makes it).
"""

import argparse
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import Server  # noqa: E402
from webbench import back_to_menu, cpu_share, start_game  # noqa: E402
from webbench import thread_shares, wait_screen  # noqa: E402
from webdriver import Browser  # noqa: E402

TICK_MS = 65536 / 1193182 * 1000


def site_size(site):
    total = packed = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as file:
            data = file.read()
        total += len(data)
        packed += len(gzip.compress(data, 9))
        print(f"  {name}: {len(data)} bytes, {len(gzip.compress(data, 9))} gzipped")
    print(f"site: {total} bytes ({total / 1e6:.3f} MB), {packed} bytes gzipped -9")


def threads(site, seconds, size):
    with Server(site) as server, Browser(*size) as browser:
        browser.open(server.url + "index.html")
        wait_screen(browser, "menu")
        browser.keys(("down", "x"), ("pause", 50), ("up", "x"))
        time.sleep(1)
        print(f"threads, menu with sound: {thread_shares(browser, seconds)}")
        browser.run("document.getElementById('mute').click();")
        start_game(browser)
        print(f"threads, game, muted: {thread_shares(browser, 6)}")


def view(site, size):
    with Server(site) as server, Browser(*size) as browser:
        browser.open(server.url + "index.html")
        wait_screen(browser, "menu")
        return "{}x{}, picture {}x{}".format(*browser.run(
            "const c = document.getElementById('screen');"
            "return [innerWidth, innerHeight, c.clientWidth, c.clientHeight];"))


def loads(site, count):
    times = []
    for _ in range(count):
        with Server(site) as server, Browser() as browser:
            browser.open(server.url + "index.html")
            times.append(browser.wait_for(
                "window.estirpe && window.estirpe.drawTimes.length && window.estirpe.drawTimes[0]"))
    print(f"load to title (fresh profile each): median {statistics.median(times):.0f} ms, "
          f"all {' '.join(f'{t:.0f}' for t in times)}")


# Puts each frame on a canvas that is not in the page: the same work for the program and the
# page's script, none for Chromium's compositing.
OFF_PAGE = """
    const canvas = document.createElement('canvas');
    const context = canvas.getContext('2d');
    Module.estirpe.draw = function (rgba, width, height, dx, dy, dw, dh) {
      canvas.width = width; canvas.height = height;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0, dx, dy, dw, dh);
    };"""


def cpu(site, seconds, size, runs, off_page):
    """Median and each run's figure, muted (the page never starts its sound) and with sound."""
    figures = {}
    for _ in range(runs):
        for name, share in cpu_run(site, seconds, size, off_page):
            figures.setdefault(name, []).append(100 * share)
    for name, values in figures.items():
        print(f"CPU, {name}: {statistics.median(values):.2f}% "
              f"({' '.join(f'{v:.2f}' for v in values)})")


def cpu_run(site, seconds, size, off_page):
    for muted in (True, False):
        with Server(site) as server, Browser(*size) as browser:
            browser.open(server.url + "index.html")
            wait_screen(browser, "menu")
            if off_page:
                browser.run(OFF_PAGE)
            if muted:
                browser.run("document.getElementById('mute').click();")
            else:
                browser.keys(("down", "x"), ("pause", 50), ("up", "x"))  # starts the sound
            time.sleep(1)
            rate = browser.run("return Module.estirpe.audioRate();")
            what = f"sound at {rate} Hz" if rate else "no sound"
            yield f"menu, {what}", cpu_share(browser, seconds)
            start_game(browser)
            # Untouched, a game lasts about ten seconds. The browser compiles the program's
            # busiest code anew meanwhile, so a later game shows what playing on costs.
            yield f"game (its first 8 s), {what}", cpu_share(browser, 8)
            back_to_menu(browser)
            start_game(browser)
            yield f"a later game (7 s), {what}", cpu_share(browser, 7)


BARE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare")


def bare_page(size, runs):
    """What Chromium itself costs for such a page: bench/bare/canvas.html, a canvas of the
    game's size, stretched as the game's is, where a 64x64 square changes 18 times a second;
    without and with an audio worklet that plays silence at the game's latency (started, as
    the page's sound is, by a key). The floor under the site's figures."""
    for query, what in (("?sound=0", "silent"), ("", "with an audio worklet")):
        values = []
        for _ in range(runs):
            with Server(BARE) as server, Browser(*size) as browser:
                browser.open(server.url + "canvas.html" + query)
                browser.keys(("down", "x"), ("up", "x"))
                time.sleep(2)
                values.append(100 * cpu_share(browser, 8))
        print(f"CPU, bare page with 18 frames/s, {what}: {statistics.median(values):.2f}% "
              f"({' '.join(f'{v:.2f}' for v in values)})")


def pacing(site, seconds):
    """Games one after another until `seconds` of game frames: their mean period per tick."""
    with Server(site) as server, Browser() as browser:
        browser.open(server.url + "index.html")
        spans, ticks, frames = 0.0, 0, 0
        while spans < seconds * 1000:
            start_game(browser)
            first = browser.run("return window.estirpe.drawTimes.length;")
            wait_screen(browser, "end", 120)
            times = browser.run(f"return window.estirpe.drawTimes.slice({first});")
            # The last frames are the end screen's; a frame held up by a blow counts its ticks.
            for a, b in zip(times[:-3], times[1:-3]):
                k = round((b - a) / TICK_MS)
                if 1 <= k <= 4:
                    spans += b - a
                    ticks += k
                    frames += 1
            back_to_menu(browser)
        mean = spans / ticks
        print(f"frame pacing: {frames} frames over {spans / 1000:.1f} s, mean period per tick "
              f"{mean:.4f} ms for {TICK_MS:.4f} ms ({100 * (mean / TICK_MS - 1):+.3f}%)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--loads", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--pacing", type=float, default=60)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--off-page", action="store_true",
                        help="frames go to a canvas outside the page (what compositing costs)")
    parser.add_argument("--threads", action="store_true",
                        help="also each thread's share, on the menu with sound and in a game")
    parser.add_argument("--window", default="800x600", help="Chromium's window, WIDTHxHEIGHT")
    parser.add_argument("--bare", action="store_true",
                        help="also a bare page of 18 frames/s and silence: Chromium's own share")
    args = parser.parse_args()
    site_size(args.site)
    if args.loads > 0:
        loads(args.site, args.loads)
    size = tuple(int(n) for n in args.window.split("x"))
    print(f"window {size[0]}x{size[1]}, page {view(args.site, size)}")
    cpu(args.site, args.seconds, size, args.runs, args.off_page)
    if args.bare:
        bare_page(size, args.runs)
    if args.threads:
        threads(args.site, args.seconds, size)
    if args.pacing > 0:
        pacing(args.site, args.pacing)


if __name__ == "__main__":
    main()
