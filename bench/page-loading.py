#!/usr/bin/env python3
"""Measures what a first visit on a slow line shows while the program's module comes: when the
loading notice first shows, how many steps of its progress are seen, and when the title picture
is drawn, in the page's own clock from the start of navigation, on lines of 9 and 1.6 Mbit/s
(Chromium's network emulation, 40 ms of latency), each in a fresh profile with nothing cached.

    python3 bench/page-loading.py [SITE] [--runs 3]

SITE is build-web/site unless told (scripts/web.sh --build makes it).
"""

import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from browser_test import Server  # noqa: E402
from webdriver import Browser  # noqa: E402

LINES = (("9 Mbit/s", 1_125_000), ("1.6 Mbit/s", 200_000))

# Each text the notice shows, with the moment it first showed.
WATCH = """
    window.loadingSeen = [];
    new MutationObserver(() => {
      const e = document.getElementById('loading');
      if (!e || e.hidden || !e.getClientRects().length) return;
      const seen = window.loadingSeen;
      if (!seen.length || seen[seen.length - 1].text !== e.textContent)
        seen.push({text: e.textContent, at: performance.now()});
    }).observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
"""


def visit(url, rate):
    with Browser(width=844, height=390) as browser:
        browser.cdp("Network.enable")
        browser.cdp("Network.emulateNetworkConditions", {
            "offline": False, "latency": 40, "downloadThroughput": rate, "uploadThroughput": rate})
        browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        browser.open(url)
        browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        return browser.run("return {seen: window.loadingSeen, drawn: window.estirpe.drawTimes[0]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    with Server(options.site) as server:
        for name, rate in LINES:
            runs = [visit(server.url + "index.html", rate) for _ in range(options.runs)]
            first = [run["seen"][0]["at"] for run in runs]
            steps = [len(run["seen"]) for run in runs]
            drawn = [run["drawn"] for run in runs]
            print(f"{name}: notice from {statistics.median(first):.0f} ms "
                  f"({min(first):.0f}-{max(first):.0f}), {min(steps)}-{max(steps)} texts shown, "
                  f"title drawn at {statistics.median(drawn):.0f} ms "
                  f"({min(drawn):.0f}-{max(drawn):.0f})")


if __name__ == "__main__":
    main()
