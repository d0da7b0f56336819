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
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import Server  # noqa: E402
from webdriver import KEYS, Browser  # noqa: E402

TICK_MS = 65536 / 1193182 * 1000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def site_size(site):
    total = packed = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as file:
            data = file.read()
        total += len(data)
        packed += len(gzip.compress(data, 9))
        print(f"  {name}: {len(data)} bytes, {len(gzip.compress(data, 9))} gzipped")
    print(f"site: {total} bytes ({total / 1e6:.3f} MB), {packed} bytes gzipped -9")


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def cpu_seconds(pid):
    """User and system time of a process so far, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def cpu_share(browser, seconds):
    """CPU of chromedriver's children (Chromium and all its processes), as a share of a core.
    A process that ends meanwhile is left out; one that starts counts from nothing."""
    start = {pid: cpu_seconds(pid) for pid in descendants(browser.driver.pid)}
    began = time.monotonic()
    time.sleep(seconds)
    used = 0.0
    for pid in set(start) | set(descendants(browser.driver.pid)):
        end = cpu_seconds(pid)
        if end is not None:
            used += end - (start.get(pid) or 0.0)
    return used / (time.monotonic() - began)


def thread_times(pids):
    times = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline") as file:
                kind = re.findall(r"--(?:utility-sub-)?type=(\S+)", file.read().replace("\0", " "))
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/stat") as file:
                    stat = file.read()
            except OSError:
                continue
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat.rsplit(")", 1)[1].split()
            key = (kind[-1] if kind else "browser", name)
            times[key] = times.get(key, 0) + (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return times


def thread_shares(browser, seconds):
    """The threads of Chromium's processes that used at least 0.1% of a core."""
    pids = descendants(browser.driver.pid)
    start, began = thread_times(pids), time.monotonic()
    time.sleep(seconds)
    end, elapsed = thread_times(pids), time.monotonic() - began
    shares = {key: (value - start.get(key, 0)) / elapsed for key, value in end.items()}
    return ", ".join(f"{kind}/{name} {100 * share:.2f}%" for (kind, name), share in
                     sorted(shares.items(), key=lambda item: -item[1]) if share >= 0.001)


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


def inspect(browser):
    return browser.run_async("window.estirpe.inspect().then(arguments[arguments.length - 1]);",
                             timeout=10)["state"]


def wait_screen(browser, screen, timeout=60):
    deadline = time.monotonic() + timeout
    while inspect(browser)["screen"] != screen:
        if time.monotonic() > deadline:
            raise RuntimeError(f"no {screen} screen")
        time.sleep(0.1)


def start_game(browser):
    wait_screen(browser, "menu")
    browser.keys(("down", "1"))
    wait_screen(browser, "game")
    browser.keys(("up", "1"))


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


def back_to_menu(browser):
    """Waits for the game's end and goes back to the menu with a key, once the end screen
    waits for one."""
    wait_screen(browser, "end", 120)
    while inspect(browser)["screen"] != "menu":
        browser.keys(("down", KEYS["SPACE"]), ("pause", 200), ("up", KEYS["SPACE"]),
                     ("pause", 300))


# What Chromium itself costs for such a page: a canvas of the game's size, stretched as the
# game's is, where a 64x64 square changes 18 times a second; with ?sound, also an audio worklet
# that plays silence at the game's latency.
BARE_PAGE = """<!doctype html>
<html><head><style>
  html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
  canvas { position: absolute; left: 95px; top: 0; width: 609px; height: 457px; }
</style></head><body><canvas width="320" height="400"></canvas><script>
  const context = document.querySelector('canvas')
      .getContext('2d', { alpha: false, desynchronized: true });
  const square = new ImageData(64, 64);
  let frame = 0;
  (function draw() {
    square.data.fill(++frame % 2 ? 255 : 0);
    context.putImageData(square, (frame * 8) % 256, 100);
    setTimeout(draw, 55);
  })();
  if (location.search.includes('sound')) {
    const silence = `registerProcessor('silence', class extends AudioWorkletProcessor {
      process(inputs, outputs) { outputs[0][0].fill(0); return true; } });`;
    const audio = new AudioContext({ latencyHint: 'playback' });
    audio.audioWorklet.addModule(URL.createObjectURL(new Blob([silence],
        { type: 'application/javascript' }))).then(() => {
      new AudioWorkletNode(audio, 'silence', { numberOfInputs: 0, outputChannelCount: [1] })
          .connect(audio.destination);
      audio.resume();
    });
  }
</script></body></html>"""


def bare_page(size, runs):
    """The CPU of the bare page above, without and with its sound: the floor under the site's."""
    with tempfile.TemporaryDirectory(prefix="estirpe-bare-") as folder:
        with open(os.path.join(folder, "index.html"), "w") as file:
            file.write(BARE_PAGE)
        for query, what in (("", "silent"), ("?sound", "with an audio worklet")):
            values = []
            for _ in range(runs):
                with Server(folder) as server, Browser(*size) as browser:
                    browser.open(server.url + "index.html" + query)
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
