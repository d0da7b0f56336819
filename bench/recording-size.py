#!/usr/bin/env python3
"""Measures how large a recording grows with play, and how long a game the page's address can
carry: a long scripted game made natively, deflated by headless Chromium's own
CompressionStream, and the longest address Chromium opens, found by trying.

    python3 bench/recording-size.py NATIVE_ESTIRPE [SITE] [--minutes M]

SITE is build-web/site unless told (scripts/web.sh --build makes it).
"""

import argparse
import base64
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import Server  # noqa: E402
from webdriver import Browser  # noqa: E402

TICKS_PER_MINUTE = 1193182 / 65536 * 60

# A player who walks and swings without a break; a game that ends is named and another started.
ROUND = ["down P", "wait 12", "up P", "down SPACE", "wait 1", "up SPACE", "down A", "wait 9",
         "up A", "down O", "wait 10", "up O", "down Q", "wait 9", "up Q", "down SPACE", "wait 1",
         "up SPACE", "down ENTER", "wait 1", "up ENTER", "down 1", "wait 2", "up 1", "wait 20"]
ROUND_TICKS = 65


def long_game(native, minutes, work):
    lines = ["wait 20", "down 1", "wait 40", "up 1"]
    lines += ROUND * int(minutes * TICKS_PER_MINUTE / ROUND_TICKS + 1)
    with open(os.path.join(work, "long.txt"), "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    subprocess.run([native, "--headless", "--script", "long.txt", "--record", "long.rec"],
                   cwd=work, check=True, capture_output=True)
    with open(os.path.join(work, "long.rec"), encoding="utf-8") as file:
        text = file.read()
    last_tick = int(text.splitlines()[-1].split("+")[0])
    return text, last_tick / TICKS_PER_MINUTE


def deflated_in_browser(browser, text):
    """The recording as the page's Compartir writes it: deflate, then base64url's length."""
    return browser.run_async("""
        const done = arguments[arguments.length - 1];
        const stream = new Blob([arguments[0]]).stream()
            .pipeThrough(new CompressionStream('deflate'));
        new Response(stream).arrayBuffer().then((b) => done(b.byteLength));""", text)


def opens(browser, url):
    browser.open("about:blank")
    try:
        browser.open(url)
    except Exception:  # noqa: BLE001 - a refused navigation is an answer too
        return False
    return browser.run("return location.href.length") == len(url)


def longest_address(browser, base):
    """The longest address Chromium opens, to the character, by bisection over padding."""
    low, high = len(base), 4 * 1024 * 1024
    assert opens(browser, base)
    while high - low > 1:
        middle = (low + high) // 2
        if opens(browser, base + "&x=" + "a" * (middle - len(base) - 3)):
            low = middle
        else:
            high = middle
    return low


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("native")
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--minutes", type=float, default=10)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work, Server(args.site) as server, \
            Browser() as browser:
        text, minutes = long_game(os.path.abspath(args.native), args.minutes, work)
        raw = len(text.encode("utf-8"))
        browser.open(server.url + "index.html?script=")
        deflated = deflated_in_browser(browser, text)
        in_address = (deflated * 4 + 2) // 3  # base64url without padding
        print(f"a game of {minutes:.2f} min: {raw} bytes raw, {deflated} deflated, "
              f"{in_address} in the address")
        print(f"per minute: {raw / minutes:.0f} bytes raw, {deflated / minutes:.0f} deflated, "
              f"{in_address / minutes:.0f} characters of address")
        base = server.url + "index.html?script=#replay="
        limit = longest_address(browser, base)
        room = limit - len(server.url + "index.html#replay=")
        print(f"longest address Chromium opens: {limit} characters; "
              f"at this rate about {room / (in_address / minutes) / 60:.1f} hours of play")


if __name__ == "__main__":
    main()
