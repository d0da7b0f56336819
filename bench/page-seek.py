#!/usr/bin/env python3
"""Measures how long the page's replay viewer takes to seek in games of 1, 10 and 60 minutes:
a scripted game made natively, opened in headless Chromium through the address, then End
(forward to the end, every checksum on the way checked) and, from the end, Left (back 5 s,
which runs the recording again from its start). The time is the page's own, from the key's
event to the status line that shows the new place.

    python3 bench/page-seek.py NATIVE_ESTIRPE [SITE] [--minutes 1 10 60] [--runs 3]

SITE is build-web/site unless told (scripts/web.sh --build makes it).
"""

import argparse
import os
import runpy
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from browser_test import ReplayTest, Server  # noqa: E402
from webdriver import KEYS, Browser  # noqa: E402

# The long scripted game of the recordings' size bench, whose file name is no module name.
long_game = runpy.run_path(os.path.join(HERE, "recording-size.py"))["long_game"]

STATUS = "document.getElementById('replay-status').textContent"

# Notes when the next key's event was made, and when the status line first meets a test. The
# page may run the seek inside its own handler of that event, before any listener of ours.
WATCH = """
const test = new RegExp(arguments[0]);
let pressed = null, met = null;
const finish = () => {
  if (pressed !== null && met !== null) window.seekTime = met - pressed;
};
window.addEventListener('keydown', (e) => { pressed = e.timeStamp; finish(); },
                        {capture: true, once: true});
const status = document.getElementById('replay-status');
const observer = new MutationObserver(() => {
  if (!test.test(status.textContent)) return;
  observer.disconnect();
  met = performance.now();
  finish();
});
observer.observe(status, {childList: true, characterData: true, subtree: true});
"""


def timed_key(browser, key, pattern):
    """Presses key and gives the milliseconds until the status matches pattern."""
    browser.run("window.seekTime = null;")
    browser.run(WATCH, pattern)
    browser.keys(("down", key), ("pause", 30), ("up", key))
    return browser.wait_for("window.seekTime", timeout=120)


def spread(times):
    """The median and every run, in milliseconds."""
    return f"{statistics.median(times):.0f} ms ({' '.join(f'{t:.0f}' for t in times)})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("native")
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--minutes", type=float, nargs="+", default=[1, 10, 60])
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work, Server(args.site) as server, \
            Browser() as browser:
        for minutes in args.minutes:
            text, length = long_game(os.path.abspath(args.native), minutes, work)
            address = server.url + "index.html#replay=" + ReplayTest.address_data(text)
            to_end, back = [], []
            for _ in range(args.runs):
                browser.open("about:blank")
                browser.open(address)
                browser.wait_for(f"{STATUS}.endsWith('x1')", timeout=60)
                # The page's first key starts its sound, which is no part of a seek: a key the
                # viewer does not take does that first.
                browser.keys(("down", "x"), ("pause", 30), ("up", "x"))
                browser.wait_for("Module.estirpe.audioRate() > 0", timeout=10)
                to_end.append(timed_key(browser, KEYS["END"], "FIN$"))
                back.append(timed_key(browser, KEYS["LEFT"], "(x[0-9]|PAUSA)$"))
            print(f"a game of {length:.2f} min: to the end {spread(to_end)}, "
                  f"back 5 s from the end {spread(back)}")


if __name__ == "__main__":
    main()
