#!/usr/bin/env python3
"""What the page costs a player over a session: Chromium in a window of its own (not headless,
on a private Xvfb), its sound on and audible, against two bare pages measured alongside.

    python3 bench/web-session.py [SITE...] [--runs N] [--seconds S] [--windows 800x600,1920x1080]
                                 [--threads] [--try SCRIPT] [--pad]

Each run, at each window size, starts a fresh browser for each of: the page (its menu with the
music, the first 10 s of its first game, then S seconds of games played on, then a game left
alone), bare page A (bench/bare/audio.html: an audio worklet writing silence, its context
running) and bare page B (bench/bare/canvas.html: A and a canvas laid out as the game's, a 64x64
square of it redrawn 18 times a second, with the keys of a game played pressed meanwhile). The
sound starts with a key, as a player's does. The CPU is that of all of Chromium's processes, as
a share of one core; the figures are medians over the runs. --threads adds each run's busiest
threads; --try runs a script in the page first, to try a change without a build. --pad measures
each site's page a second time with a pad: one seen on an earlier visit and connected now, played
by nobody (navigator.getGamepads scripted as the browser tests do; the page's listeners are the
browser's own, so its pad polling thread runs as for a real pad).
"""

import argparse
import contextlib
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import Server  # noqa: E402
from webbench import CLOCK_TICKS, cpu_seconds, descendants, inspect  # noqa: E402
from webbench import start_game, thread_times  # noqa: E402
from webdriver import KEYS, Browser  # noqa: E402

BARE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare")
# A pad connected and still, as the page sees one through the Gamepad API; the page remembers
# from an earlier visit that a pad has been seen, and is told that this one has connected.
PAD = """
    const pad = {index: 0, id: 'bench pad', connected: true, mapping: 'standard', timestamp: 0,
                 axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false,
                                                                                 value: 0}))};
    navigator.getGamepads = () => [pad, null, null, null];
    try { localStorage.setItem('estirpe-pad-seen', '1'); } catch (e) {}
    window.addEventListener('load', () => {
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      setTimeout(() => window.dispatchEvent(event), 500);
    });"""
FIRST_GAME_SECONDS = 10
ALONE_SECONDS = 8  # an untouched game lasts about ten seconds
GOALS = {"menu": ("A", 1.1), "game": ("B", 1.2)}


@contextlib.contextmanager
def xvfb():
    """A private X server with a screen of 1920x1080 at 24 bits; yields its display."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        number = os.read(read, 16).decode().strip()
        os.close(read)
        if not number:
            raise RuntimeError("Xvfb did not start")
        yield f":{number}", server.pid
    finally:
        server.terminate()
        server.wait(10)


@contextlib.contextmanager
def served(sites):
    """One server for the sites (under site0/, site1/...) and the bare pages (under bare/)."""
    with tempfile.TemporaryDirectory(prefix="estirpe-session-") as folder:
        for number, site in enumerate(sites):
            os.symlink(os.path.abspath(site), os.path.join(folder, f"site{number}"))
        os.symlink(BARE, os.path.join(folder, "bare"))
        with Server(folder) as server:
            yield server.url


def machine_busy():
    """Jiffies the whole machine spent busy so far (all cores)."""
    with open("/proc/stat") as file:
        fields = [int(n) for n in file.readline().split()[1:]]
    return sum(fields) - fields[3] - fields[4]  # all but idle and iowait


class Meter:
    """The CPU of every process under chromedriver over an interval, as web-perf.py counts it,
    with the browser process's main thread on its own (it draws the window, tab strip and its
    audio indicator included) and the load of everything else on the machine."""

    def __init__(self, browser, others):
        self.root, self.others = browser.driver.pid, others

    def start(self):
        self.pids = descendants(self.root)
        self.processes = {pid: cpu_seconds(pid) for pid in self.pids}
        self.threads = thread_times(self.pids)
        self.extra = {pid: cpu_seconds(pid) for pid in self.others}
        self.busy = machine_busy()
        self.began = time.monotonic()

    def stop(self):
        elapsed = time.monotonic() - self.began
        pids = set(self.processes) | set(descendants(self.root))
        used = 0.0
        for pid in pids:
            end = cpu_seconds(pid)
            if end is not None:
                used += end - (self.processes.get(pid) or 0.0)
        threads = {key: (value - self.threads.get(key, 0)) / elapsed
                   for key, value in thread_times(pids).items()}
        extra = sum((cpu_seconds(pid) or 0.0) - (start or 0.0)
                    for pid, start in self.extra.items())
        machine = (machine_busy() - self.busy) / CLOCK_TICKS
        return {"cpu": used / elapsed, "main": threads.get(("browser", "chromium"), 0.0),
                "x": extra / elapsed, "load": (machine - used - extra) / elapsed,
                "seconds": elapsed, "threads": threads}

    def measure(self, seconds):
        self.start()
        time.sleep(seconds)
        return self.stop()


class Player(threading.Thread):
    """Presses keys as a player would, until stopped: walks right, down, left and up, and
    swings the club after each walk."""

    STEPS = (("p", 500), ("a", 400), ("o", 500), ("q", 400))

    def __init__(self, browser):
        super().__init__(daemon=True)
        self.browser, self.halt = browser, threading.Event()
        self.playing, self.step = threading.Event(), threading.Lock()

    def run(self):
        while not self.halt.is_set():
            for key, ms in self.STEPS:
                if not self.playing.wait(0.1):
                    break
                with self.step:
                    self.browser.keys(("down", key), ("pause", ms), ("up", key), ("pause", 30),
                                      ("down", " "), ("pause", 90), ("up", " "), ("pause", 60))

    def play(self):
        self.playing.set()

    def pause(self):
        """Returns once no key of the player's is down."""
        self.playing.clear()
        with self.step:
            pass

    def stop(self):
        self.pause()
        self.halt.set()
        self.join(10)


def wait_running(browser, expression, timeout=20):
    browser.wait_for(expression, timeout=timeout)
    time.sleep(2)  # the first buffers and the worklet's start are over


def page_run(url, size, display, xpid, seconds, trial, pad=False):
    """The page at `url` (the site's folder): menu with its music, the first game's first
    seconds, then games played on; with `pad`, a pad connected. Also what the bare page B needs:
    the canvas's size and place at this window."""
    figures = {}
    with Browser(*size, headless=False, muted=False, gesture_free=False,
                 display=display) as browser:
        meter = Meter(browser, [xpid])
        if pad:
            browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": PAD})
        browser.open(url + "index.html")
        browser.wait_for("window.estirpe && window.estirpe.drawTimes.length")
        geometry = browser.run("""
            const c = document.getElementById('screen');
            return [c.width, c.height, c.offsetLeft, c.offsetTop, c.clientWidth,
                    c.clientHeight];""")
        if trial:
            browser.run(trial)
        browser.keys(("down", "x"), ("pause", 50), ("up", "x"))  # the sound starts
        wait_running(browser, "Module.estirpe.audioRate() > 0")
        figures["menu"] = meter.measure(seconds)
        start_game(browser)
        player = Player(browser)
        player.start()
        player.play()
        try:
            figures["first"] = meter.measure(FIRST_GAME_SECONDS)
            figures["game"] = played(browser, meter, player, seconds)
        finally:
            player.stop()
        # Left alone, a game sounds now and then, with silences between: what the browser
        # makes of a page whose sound comes and goes.
        to_menu(browser)
        start_game(browser)
        figures["alone"] = meter.measure(min(seconds, ALONE_SECONDS))
    return figures, geometry


def played(browser, meter, player, seconds):
    """`seconds` of games played, in spans that begin in a game; a game that ends is followed
    by another, as a player would start one."""
    total = {"cpu": 0.0, "main": 0.0, "x": 0.0, "load": 0.0, "seconds": 0.0, "threads": {}}
    while total["seconds"] < seconds:
        if inspect(browser)["screen"] != "game":
            player.pause()
            to_menu(browser)
            start_game(browser)
            player.play()
            continue
        span = meter.measure(min(2.5, seconds - total["seconds"]))
        for key in ("cpu", "main", "x", "load"):
            total[key] += span[key] * span["seconds"]
        for key, share in span["threads"].items():
            total["threads"][key] = total["threads"].get(key, 0.0) + share * span["seconds"]
        total["seconds"] += span["seconds"]
    for key in ("cpu", "main", "x", "load"):
        total[key] /= total["seconds"]
    total["threads"] = {key: value / total["seconds"] for key, value in total["threads"].items()}
    return total


def to_menu(browser, timeout=120):
    """From the end of a game (its end screen, the records), back to the menu with keys."""
    deadline = time.monotonic() + timeout
    while (screen := inspect(browser)["screen"]) != "menu":
        if time.monotonic() > deadline:
            raise RuntimeError(f"still on the {screen} screen")
        if screen != "game":
            browser.keys(("down", KEYS["SPACE"]), ("pause", 200), ("up", KEYS["SPACE"]))
        time.sleep(0.3)


def bare_run(url, page, size, display, xpid, seconds, played=False):
    """A bare page; `played`, with the keys of a game played pressed meanwhile (the page
    ignores them, but the browser routes them as it does the game's)."""
    with Browser(*size, headless=False, muted=False, gesture_free=False,
                 display=display) as browser:
        browser.open(url + "bare/" + page)
        browser.wait_for("typeof window.bareAudioState === 'function'")
        browser.keys(("down", "x"), ("pause", 50), ("up", "x"))
        wait_running(browser, "window.bareAudioState() === 'running'")
        player = Player(browser)
        player.start()
        if played:
            player.play()
        try:
            return Meter(browser, [xpid]).measure(seconds)
        finally:
            player.stop()


BARES = {
    "A": "bare page A: idle audio worklet",
    "B": "bare page B: A + canvas, 64x64 at 18/s, keys",
}
PAGES = {
    "menu": "menu with its music",
    "game": "a game with sound, played",
    "first": f"the first {FIRST_GAME_SECONDS} s of the first game",
    "alone": "a later game left alone",
}


def busiest(threads, count=6):
    return ", ".join(f"{kind}/{name} {100 * share:.2f}%" for (kind, name), share in
                     sorted(threads.items(), key=lambda item: -item[1])[:count])


def session(url, sites, size, display, xpid, runs, seconds, show_threads, trial, pads):
    """Each run measures every site's page (with a pad too, if `pads`), then A and B: one
    after another, so that the machine's noise falls on them alike."""
    figures = {}
    variants = [(number, False) for number in range(len(sites))]
    if pads:
        variants += [(number, True) for number in range(len(sites))]
    labels = [sites[number] + (" with a pad" if pad else "") for number, pad in variants]
    for run in range(runs):
        measured = {}
        for variant, (number, pad) in enumerate(variants):
            page, geometry = page_run(f"{url}site{number}/", size, display, xpid, seconds, trial,
                                      pad)
            measured.update({(variant, name): value for name, value in page.items()})
        width, height, left, top, box_width, box_height = geometry
        measured["A"] = bare_run(url, "audio.html", size, display, xpid, seconds)
        query = f"?canvas={width}x{height}&box={left},{top},{box_width},{box_height}"
        measured["B"] = bare_run(url, "canvas.html" + query, size, display, xpid, seconds,
                                 played=True)
        for key, value in measured.items():
            figures.setdefault(key, []).append(value)
        print(f"  run {run + 1}: " + ", ".join(
            f"{key if isinstance(key, str) else f'{key[1]}{key[0]}'} {100 * value['cpu']:.2f}%"
            for key, value in measured.items()), flush=True)
        if show_threads:
            for key, value in measured.items():
                print(f"    {key}: {busiest(value['threads'])}")
    print(f"window {size[0]}x{size[1]}: the game's canvas {width}x{height}, shown "
          f"{box_width}x{box_height}")
    medians = {key: statistics.median(100 * f["cpu"] for f in values)
               for key, values in figures.items()}
    rows = [(key, what) for key, what in BARES.items()]
    for number, site in enumerate(labels):
        rows.append((None, f"{site}:"))
        rows += [((number, name), what) for name, what in PAGES.items()]
    for key, what in rows:
        if key is None:
            print(f"  {what}")
            continue
        values = figures[key]
        each = " ".join(f"{100 * f['cpu']:.2f}" for f in values)
        main = statistics.median(100 * f["main"] for f in values)
        x = statistics.median(100 * f["x"] for f in values)
        load = statistics.median(f["load"] for f in values)
        print(f"    {what:44} {medians[key]:6.2f}%  "
              f"({each}; "
              f"browser main thread {main:.2f}%, X server {x:.2f}%, rest of the machine "
              f"{load:.1f} cores)")
    for number, site in enumerate(labels):
        ratios = []
        for name, (floor, goal) in GOALS.items():
            ratio = medians[(number, name)] / medians[floor]
            ratios.append(f"{name} / {floor} {ratio:.2f} (goal at most {goal}: "
                          f"{'met' if ratio <= goal else 'NOT met'})")
        ratios.append(f"first {FIRST_GAME_SECONDS} s / B "
                      f"{medians[(number, 'first')] / medians['B']:.2f}")
        ratios.append(f"left alone / B {medians[(number, 'alone')] / medians['B']:.2f}")
        print(f"  {site}: " + "; ".join(ratios))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sites", nargs="*", default=["build-web/site"], metavar="SITE",
                        help="sites to measure side by side (build-web/site unless told)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10, help="each measurement's length")
    parser.add_argument("--threads", action="store_true",
                        help="also each run's busiest threads in each measurement")
    parser.add_argument("--try", dest="trial", metavar="SCRIPT",
                        help="a script run in the page before its first key: a change tried "
                             "without a build")
    parser.add_argument("--windows", default="800x600,1920x1080",
                        help="Chromium's window sizes, WIDTHxHEIGHT, comma-separated")
    parser.add_argument("--pad", action="store_true",
                        help="also each page with a pad connected")
    args = parser.parse_args()
    trial = open(args.trial).read() if args.trial else None
    sizes = [tuple(int(n) for n in window.split("x")) for window in args.windows.split(",")]
    print(f"machine: {os.cpu_count()} cores, load average "
          f"{' '.join(f'{n:.2f}' for n in os.getloadavg())} at the start", flush=True)
    with xvfb() as (display, xpid), served(args.sites) as url:
        for size in sizes:
            session(url, args.sites, size, display, xpid, args.runs, args.seconds, args.threads,
                    trial, args.pad)
    print(f"load average {' '.join(f'{n:.2f}' for n in os.getloadavg())} at the end")


if __name__ == "__main__":
    main()
