#!/usr/bin/env python3
"""What the page costs a player over a session: Chromium in a window of its own (not headless,
on a private Xvfb), its sound on and audible, against two bare pages measured alongside.

    python3 bench/web-session.py [SITE] [--runs N] [--seconds S] [--windows 800x600,1920x1080]

Each run, at each window size, starts a fresh browser for each of: the page (its menu with the
music, the first 10 s of its first game, then S seconds of games played on), bare page A
(bench/bare/audio.html: an audio worklet writing silence, its context running) and bare page B
(bench/bare/canvas.html: A and a canvas laid out as the game's, a 64x64 square of it redrawn 18
times a second, with the keys of a game played pressed meanwhile). The sound starts with a key,
as a player's does. The CPU is that of all of
Chromium's processes, as a share of one core; the figures are medians over the runs.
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
FIRST_GAME_SECONDS = 10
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
def served(site):
    """One server for the site (under site/) and the bare pages (under bare/)."""
    with tempfile.TemporaryDirectory(prefix="estirpe-session-") as folder:
        os.symlink(os.path.abspath(site), os.path.join(folder, "site"))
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


def page_run(url, size, display, xpid, seconds, trial):
    """The page: menu with its music, the first game's first seconds, then games played on.
    Also what the bare page B needs: the canvas's size and place at this window."""
    figures = {}
    with Browser(*size, headless=False, muted=False, gesture_free=False,
                 display=display) as browser:
        meter = Meter(browser, [xpid])
        browser.open(url + "site/index.html")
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


NAMES = {
    "A": "bare page A: idle audio worklet",
    "B": "bare page B: A + canvas, 64x64 at 18/s, keys",
    "menu": "menu with its music",
    "game": "a game with sound, played",
    "first": f"the first {FIRST_GAME_SECONDS} s of the first game",
}


def busiest(threads, count=6):
    return ", ".join(f"{kind}/{name} {100 * share:.2f}%" for (kind, name), share in
                     sorted(threads.items(), key=lambda item: -item[1])[:count])


def session(url, size, display, xpid, runs, seconds, show_threads, trial):
    figures = {name: [] for name in NAMES}
    for run in range(runs):
        page, (width, height, left, top, box_width, box_height) = page_run(
            url, size, display, xpid, seconds, trial)
        for name, value in page.items():
            figures[name].append(value)
        figures["A"].append(bare_run(url, "audio.html", size, display, xpid, seconds))
        query = f"?canvas={width}x{height}&box={left},{top},{box_width},{box_height}"
        figures["B"].append(bare_run(url, "canvas.html" + query, size, display, xpid, seconds,
                                     played=True))
        print(f"  run {run + 1}: " + ", ".join(
            f"{name} {100 * figures[name][-1]['cpu']:.2f}%" for name in NAMES), flush=True)
        if show_threads:
            for name in NAMES:
                print(f"    {name}: {busiest(figures[name][-1]['threads'])}")
    print(f"window {size[0]}x{size[1]}: the game's canvas {width}x{height}, shown "
          f"{box_width}x{box_height}")
    medians = {}
    for name, what in NAMES.items():
        values = [100 * f["cpu"] for f in figures[name]]
        medians[name] = statistics.median(values)
        main = statistics.median(100 * f["main"] for f in figures[name])
        x = statistics.median(100 * f["x"] for f in figures[name])
        load = statistics.median(f["load"] for f in figures[name])
        print(f"  {what:42} {medians[name]:6.2f}%  ({' '.join(f'{v:.2f}' for v in values)}; "
              f"browser main thread {main:.2f}%, X server {x:.2f}%, rest of the machine "
              f"{load:.1f} cores)")
    for name, (floor, goal) in GOALS.items():
        ratio = medians[name] / medians[floor]
        print(f"  {name} / {floor}: {ratio:.2f} (goal at most {goal}: "
              f"{'met' if ratio <= goal else 'NOT met'})")
    print(f"  first {FIRST_GAME_SECONDS} s / B: {medians['first'] / medians['B']:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10, help="each measurement's length")
    parser.add_argument("--threads", action="store_true",
                        help="also each run's busiest threads in each measurement")
    parser.add_argument("--try", dest="trial", metavar="SCRIPT",
                        help="a script run in the page before its first key: a change tried "
                             "without a build")
    parser.add_argument("--windows", default="800x600,1920x1080",
                        help="Chromium's window sizes, WIDTHxHEIGHT, comma-separated")
    args = parser.parse_args()
    trial = open(args.trial).read() if args.trial else None
    sizes = [tuple(int(n) for n in window.split("x")) for window in args.windows.split(",")]
    print(f"machine: {os.cpu_count()} cores, load average "
          f"{' '.join(f'{n:.2f}' for n in os.getloadavg())} at the start", flush=True)
    with xvfb() as (display, xpid), served(args.site) as url:
        for size in sizes:
            session(url, size, display, xpid, args.runs, args.seconds, args.threads, trial)
    print(f"load average {' '.join(f'{n:.2f}' for n in os.getloadavg())} at the end")


if __name__ == "__main__":
    main()
