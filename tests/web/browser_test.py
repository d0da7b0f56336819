"""The site in real headless Chromium, driven through WebDriver.

    python3 tests/web/browser_test.py SITE DAMAGED_SITE NATIVE_ESTIRPE

SITE is a built site (build-web/site), DAMAGED_SITE the same built with a damaged T3.CMP, and
NATIVE_ESTIRPE the native program, whose headless runs the page's scripted runs must match.
"""

import base64
import functools
import http.server
import json
import os
import random
import shutil
import string
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import KEYS, PATIENCE, Browser  # noqa: E402

SITE, DAMAGED_SITE, NATIVE = (None, None, None)

BLACK, CYAN, MAGENTA, WHITE = 0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF
YELLOW = 0xFFFF55


class Server:
    """Serves a directory on a free local port, as any static web server would."""

    def __init__(self, directory):
        handler = functools.partial(Quiet, directory=directory)
        self.httpd = Cuttable(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Cuttable(http.server.ThreadingHTTPServer):
    """Closed, it closes the connections it has taken too: a browser opens some ahead of its
    requests, and would otherwise still be answered on them."""

    def __init__(self, *arguments):
        super().__init__(*arguments)
        self.connections = set()
        self.lock = threading.Lock()

    def get_request(self):
        connection, address = super().get_request()
        with self.lock:
            self.connections.add(connection)
        return connection, address

    def shutdown_request(self, request):
        with self.lock:
            self.connections.discard(request)
        super().shutdown_request(request)

    def server_close(self):
        super().server_close()
        with self.lock:
            for connection in self.connections:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


class Quiet(http.server.SimpleHTTPRequestHandler):
    """Answers 500 for the files named in its server's `refused`, as a failing server would."""

    def log_message(self, *args):
        pass

    def do_GET(self):
        if urllib.parse.urlsplit(self.path).path.lstrip("/") in getattr(self.server, "refused", ()):
            self.send_error(500)
            return
        super().do_GET()


class PageTest(unittest.TestCase):
    site = None
    browser_options = {}

    @classmethod
    def setUpClass(cls):
        cls.server = Server(cls.site or SITE)
        cls.browser = Browser(width=800, height=600, **cls.browser_options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    # ---- helpers ----
    def load(self, query=""):
        self.browser.open(self.server.url + "index.html" + query)

    def inspect(self):
        return self.browser.run_async(
            "window.estirpe.inspect().then(arguments[arguments.length - 1]);", timeout=10)

    def wait_state(self, predicate, timeout=30, what="the state"):
        deadline = time.monotonic() + max(timeout, PATIENCE)
        while True:
            answer = self.inspect()
            if predicate(answer):
                return answer
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}; last: {answer['state']}")
            time.sleep(0.1)

    def colours(self, *wanted):
        """The share of the picture's pixels in each of the colours wanted, and the total."""
        return self.browser.run("""
            const canvas = document.getElementById('screen');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const wanted = arguments[0];
            const counts = wanted.map(() => 0);
            let lit = 0;
            for (let i = 0; i < data.length; i += 4) {
              const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
              const at = wanted.indexOf(rgb);
              if (at >= 0) counts[at]++;
              if (rgb !== 0) lit++;
            }
            const total = data.length / 4;
            return {shares: counts.map((n) => n / total), lit: lit / total};
        """, list(wanted))

    def wait_steady(self, timeout=10):
        """The program's state once two looks 200 ms apart find it the same."""
        deadline = time.monotonic() + max(timeout, PATIENCE)
        last = self.inspect()["state"]
        while True:
            time.sleep(0.2)
            now = self.inspect()["state"]
            if now == last:
                return now
            if time.monotonic() > deadline:
                self.fail(f"the state never stood still; last: {now}")
            last = now

    def hold(self, key, ms):
        self.browser.keys(("down", key), ("pause", ms), ("up", key))

    def start_game(self, query=""):
        self.load(query)
        self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        # A menu key has to be held until the menu sees it.
        self.browser.keys(("down", "1"))
        answer = self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
        self.browser.keys(("up", "1"))
        return answer

    def score_a_woman(self):
        """Steers the caveman by what the page says: clubs the woman, carries her home."""
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            state = self.inspect()["state"]
            if state["screen"] != "game" or state["score"] > 0:
                return state
            if state["carrying"]:
                row, col, near = 40, 70, False
            else:
                row, col = state["womanRow"], state["womanCol"] - 7
                near = abs(state["playerRow"] - row) <= 8 and abs(state["playerCol"] - col) <= 2
            if near:
                self.browser.keys(("down", "p"), ("pause", 60), ("up", "p"), ("down", " "),
                                  ("pause", 80), ("up", " "), ("pause", 400))
                continue
            keys = []
            if state["playerRow"] > row + 3:
                keys.append("q")
            elif state["playerRow"] < row - 3:
                keys.append("a")
            if state["playerCol"] > col + 1:
                keys.append("o")
            elif state["playerCol"] < col - 1:
                keys.append("p")
            if keys:
                self.browser.keys(*[("down", k) for k in keys], ("pause", 120),
                                  *[("up", k) for k in keys])
        return self.inspect()["state"]

    def reach_name_entry(self):
        """Plays a game to a new record; the state once the page asks for the name."""
        # A woman brought home scores; left alone after that, the caveman is soon worn down,
        # with a new record. A beast may get him first: then he tries again.
        for attempt in range(3):
            self.start_game("?seed=1")
            state = self.score_a_woman()
            if state["score"] > 0:
                break
        self.assertGreater(state["score"], 0, f"a woman brought home; last: {state}")
        return self.wait_state(lambda a: "INTRODUCE TU NOMBRE" in a["text"], timeout=60,
                               what="the name entry")["state"]

    def shared_line(self):
        """The line on what the tabs share, with its box and whether it shows whole."""
        return self.browser.run("""
            const e = document.getElementById('shared'), r = e.getBoundingClientRect();
            const bar = document.getElementById('bar'), b = bar.getBoundingClientRect();
            return {text: e.textContent, x: r.left, y: r.top, w: r.width, h: r.height,
                    whole: r.top >= Math.max(b.top, 0) - 0.5 && r.left >= Math.max(b.left, 0) - 0.5 &&
                           r.bottom <= Math.min(b.bottom, innerHeight) + 0.5 &&
                           r.right <= Math.min(b.right, innerWidth) + 0.5 &&
                           bar.scrollHeight <= bar.clientHeight + 1};""")

    def assert_said_clear_of_the_picture(self, where):
        line = self.shared_line()
        self.assertGreater(line["w"] * line["h"], 0, where)
        self.assertIn("otra pestaña", " ".join(line["text"].split()), where)
        self.assertTrue(line["whole"], f"the line cut short {where}: {line}")
        picture = self.browser.run("""
            const r = document.getElementById('screen').getBoundingClientRect();
            return {x: r.left, y: r.top, w: r.width, h: r.height};""")
        apart = max(picture["x"] - (line["x"] + line["w"]), line["x"] - (picture["x"] + picture["w"]),
                    picture["y"] - (line["y"] + line["h"]), line["y"] - (picture["y"] + picture["h"]))
        self.assertGreaterEqual(apart, -0.5, f"the line over the picture {where}: {line}")


class PlayTest(PageTest):
    def test_title_picture_in_its_colours(self):
        started = time.monotonic()
        self.load()
        self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        print(f"\n  title drawn {self.browser.run('return window.estirpe.drawTimes[0]'):.0f} ms "
              f"after the page began to load ({time.monotonic() - started:.2f} s seen from here)",
              file=sys.stderr)
        time.sleep(0.5)
        seen = self.colours(BLACK, CYAN, MAGENTA, WHITE)
        black, cyan, magenta, white = seen["shares"]
        # The 4:3 picture is stretched smoothly the last bit, so some pixels lie between.
        self.assertGreater(black + cyan + magenta + white, 0.8, seen)
        for share in (cyan, magenta, white):
            self.assertGreater(share, 0.01, seen)
        self.assertFalse(self.browser.run("return document.getElementById('report').hidden === false"))

        # Alt+Enter and the button both turn full screen on and off.
        is_full = "return !!document.fullscreenElement;"
        alt_enter = (("down", KEYS["ALT"]), ("down", KEYS["ENTER"]), ("up", KEYS["ENTER"]),
                     ("up", KEYS["ALT"]))
        self.browser.keys(*alt_enter)
        self.browser.wait_for("!!document.fullscreenElement", timeout=5)
        self.browser.keys(*alt_enter)
        self.browser.wait_for("!document.fullscreenElement", timeout=5)
        self.browser.run("document.getElementById('fullscreen').click();")
        self.browser.wait_for("!!document.fullscreenElement", timeout=5)
        self.browser.run("document.getElementById('fullscreen').click();")
        self.browser.wait_for("!document.fullscreenElement", timeout=5)
        self.assertFalse(self.browser.run(is_full))

    def test_a_game_starts_moves_pauses_and_ends(self):
        answer = self.start_game()
        time.sleep(0.5)
        seen = self.colours(YELLOW)
        self.assertGreater(seen["shares"][0], 0.3, "the playfield is yellow")
        self.assertIn("MUJERES:", answer["text"])
        self.assertIn("VIDA:", answer["text"])

        # Right, then down: P and A in their places.
        before = self.inspect()["state"]
        self.hold("p", 600)
        after = self.inspect()["state"]
        self.assertGreater(after["playerCol"], before["playerCol"])
        self.hold("a", 600)
        lower = self.inspect()["state"]
        self.assertGreater(lower["playerRow"], after["playerRow"])

        # Without the focus the PC stands still, and goes on where it stood.
        self.browser.run("window.dispatchEvent(new Event('blur'));")
        time.sleep(0.2)
        frozen = self.inspect()["state"]
        time.sleep(0.8)
        self.assertEqual(self.inspect()["state"], frozen)
        self.browser.run("window.dispatchEvent(new Event('focus'));")
        self.wait_state(lambda a: a["state"] != frozen, timeout=5, what="the game to go on")

        # F1 pauses: nothing moves, the arrow keys included, until a key is pressed. The pause
        # waits for every key to be let go before it takes a key that goes on, so O goes down
        # while F1 is still held: pressed after, it could come once the pause takes typed keys,
        # and end it, on a page that happens to look in between.
        self.browser.keys(("down", KEYS["F1"]))
        paused = self.wait_steady()
        self.browser.keys(("down", "o"), ("up", KEYS["F1"]), ("pause", 400), ("up", "o"))
        time.sleep(0.3)
        still = self.inspect()["state"]
        self.assertEqual(paused, still)
        self.hold(" ", 100)
        self.wait_state(lambda a: a["state"] != still, timeout=5, what="the game to go on")

        # Esc ends the program: the cleared screen and a way to start again.
        self.hold(KEYS["ESC"], 300)
        self.browser.wait_for("document.getElementById('end').hidden === false", timeout=10)
        self.assertEqual(self.colours(BLACK)["lit"], 0)
        self.browser.run("document.getElementById('again').click();")
        self.browser.wait_for("document.getElementById('end').hidden === true", timeout=10)
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu again")

    def test_the_pages_buttons_stand_apart_and_take_the_keyboard(self):
        self.load()
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        boxes = self.browser.run("""
            const box = (e) => { const r = e.getBoundingClientRect();
                                 return [r.left, r.top, r.right, r.bottom]; };
            return {picture: box(document.getElementById('screen')),
                    buttons: Array.from(document.querySelectorAll('#bar button')).map(box)};""")
        picture = boxes["picture"]
        for left, top, right, bottom in boxes["buttons"]:
            self.assertTrue(top >= picture[3] - 0.5 or bottom <= picture[1] + 0.5 or
                            left >= picture[2] - 0.5 or right <= picture[0] + 0.5,
                            f"a button over the picture {picture}")
        # Tab goes to the sound button, which Enter works and which says its state; the game
        # gets neither key, and the others still reach it.
        self.browser.keys(("down", KEYS["TAB"]), ("up", KEYS["TAB"]))
        self.assertEqual(self.browser.run("return document.activeElement.id"), "mute")
        mute = "return document.getElementById('mute').getAttribute('aria-pressed');"
        self.assertEqual(self.browser.run(mute), "true")
        self.hold(KEYS["ENTER"], 50)
        self.assertEqual(self.browser.run(mute), "false")
        self.hold(KEYS["ENTER"], 50)
        self.assertEqual(self.browser.run(mute), "true")
        self.assertEqual(self.inspect()["state"]["screen"], "menu")
        self.browser.keys(("down", "1"))
        self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
        self.browser.keys(("up", "1"))

    def sound_heard(self):
        """The loudest sample of the last 0.3 s or so that reached the page's output."""
        return self.browser.run("""
            const analyser = window.soundHeard;
            if (!analyser) return 0;
            const samples = new Float32Array(analyser.fftSize);
            analyser.getFloatTimeDomainData(samples);
            return samples.reduce((peak, value) => Math.max(peak, Math.abs(value)), 0);""")

    def test_sound_comes_from_the_worklet_rests_in_long_silences_and_wakes_again(self):
        self.load("?seed=1")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        # The page's context is made at the first key: its suspends and resumes are noted, and
        # what reaches its output is listened to.
        self.browser.run("""
            window.soundLog = [];
            for (const name of ['suspend', 'resume']) {
              const call = AudioContext.prototype[name];
              AudioContext.prototype[name] = function () {
                window.soundLog.push(name);
                return call.call(this);
              };
            }
            const connect = AudioNode.prototype.connect;
            AudioNode.prototype.connect = function (target, ...rest) {
              if (target instanceof AudioDestinationNode && !window.soundHeard) {
                window.soundHeard = this.context.createAnalyser();
                window.soundHeard.fftSize = 16384;
                connect.call(this, window.soundHeard);
              }
              return connect.call(this, target, ...rest);
            };""")
        self.browser.keys(("down", "x"), ("up", "x"))
        # The menu's music, from the speaker's module in the worklet: about -10 dBFS at its peaks.
        deadline = time.monotonic() + 10
        while self.sound_heard() < 0.1 and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertGreater(self.sound_heard(), 0.1, "the menu's music is heard")
        self.assertLess(self.sound_heard(), 0.9)
        # A page that stays without the focus rests its sound too, and takes it up again.
        self.browser.run("window.dispatchEvent(new Event('blur'));")
        self.browser.wait_for("window.soundLog.join(' ') === 'resume suspend'", timeout=5)
        self.browser.run("window.dispatchEvent(new Event('focus'));")
        self.browser.wait_for("window.soundLog.join(' ') === 'resume suspend resume'", timeout=5)
        self.browser.run("window.soundLog = [];")
        self.browser.keys(("down", "1"))
        self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
        self.browser.keys(("up", "1"))
        log = "return window.soundLog.join(' ');"
        # The menu's music never rests, nor do the short silences between a game's sounds; a
        # long one (the pause) does, and the next sound after it wakes it.
        time.sleep(4)
        self.assertEqual(self.browser.run(log), "")
        self.browser.keys(("down", KEYS["F1"]), ("pause", 100), ("up", KEYS["F1"]))
        self.browser.wait_for("window.soundLog.join(' ') === 'suspend'", timeout=20)
        rate = self.browser.run("return Module.estirpe.audioRate();")
        self.assertGreaterEqual(rate, 8000, "at rest the synthesis keeps its place")
        self.hold(" ", 100)
        self.browser.wait_for("window.soundLog.join(' ') === 'suspend resume'", timeout=30)
        self.assertEqual(self.browser.run("return Module.estirpe.audioRate();"), rate)
        # The mute button still silences it and brings it back.
        self.browser.run("document.getElementById('mute').click();")
        self.assertEqual(self.browser.run("return Module.estirpe.audioRate();"), 0)
        self.browser.run("document.getElementById('mute').click();")
        self.browser.wait_for(f"Module.estirpe.audioRate() === {rate}", timeout=5)
        self.assertTrue(self.browser.run(log).endswith("suspend resume"))

    def test_name_entry_takes_accented_letters(self):
        self.reach_name_entry()
        self.browser.type_text("Ñandú")
        self.hold(KEYS["ENTER"], 100)
        answer = self.wait_state(lambda a: a["state"]["playerName"] != "", timeout=10,
                                 what="the name")
        self.assertEqual(answer["state"]["playerName"], "Ñandú")


class TouchTest(PageTest):
    """A phone or a tablet: the browser's touch emulation, upright and on its side."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(SITE)
        cls.browser = None

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def tearDown(self):
        if self.browser:
            self.browser.close()
            self.browser = None

    def open_device(self, width, height):
        self.browser = Browser(width=width, height=height)
        self.browser.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True,
                                                                "maxTouchPoints": 5})
        self.load("?seed=1")
        self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")

    def rect(self, selector):
        return self.browser.run("""
            const r = document.querySelector(arguments[0]).getBoundingClientRect();
            return {x: r.left, y: r.top, w: r.width, h: r.height};""", selector)

    def centre(self, selector, dx=0.0, dy=0.0):
        """A point of the element: its centre, moved by fractions of its size."""
        r = self.rect(selector)
        return (r["x"] + r["w"] * (0.5 + dx), r["y"] + r["h"] * (0.5 + dy))

    def touches(self, kind, *points):
        self.browser.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def tap(self, selector, ms=30):
        self.touches("touchStart", self.centre(selector))
        time.sleep(ms / 1000)
        self.touches("touchEnd")

    def tap_until(self, selector, expression):
        """Taps until the page shows what the tap leads to: the game empties its key buffer as
        a screen or the pause begins, and a tap in that moment is lost, as a key is on the PC;
        a player taps again."""
        deadline = time.monotonic() + PATIENCE
        while True:
            self.tap(selector)
            for _ in range(50):
                if self.browser.run(f"return ({expression});"):
                    return
                time.sleep(0.1)
            if time.monotonic() > deadline:
                raise AssertionError(f"tapping {selector} never led to {expression}")

    def hold_until_the_end(self, selector):
        """Holds a control that quits, seen filling, until the program has ended."""
        self.touches("touchStart", self.centre(selector))
        self.browser.wait_for(f"""(() => {{
            const e = document.querySelector('{selector}');
            const fill = new DOMMatrix(getComputedStyle(e, '::before').transform).a;
            return e.classList.contains('down') ||
                   (e.classList.contains('holding') && fill > 0 && fill < 1);
          }})()""", timeout=5)
        self.browser.wait_for("document.getElementById('end').hidden === false", timeout=10)
        self.touches("touchEnd")

    def graze(self, selector):
        """A touch of a few milliseconds 2 px inside the control's edge, started and ended in
        one turn of the page, so that no timer of the page's can run in between."""
        self.browser.run("""
            const r = document.querySelector(arguments[0]).getBoundingClientRect();
            const x = r.left + 2, y = r.top + r.height / 2;
            const target = document.elementFromPoint(x, y);
            const touch = new Touch({identifier: 9, target: target, clientX: x, clientY: y});
            const send = (type, touches) => target.dispatchEvent(new TouchEvent(type, {
              bubbles: true, cancelable: true, touches: touches, targetTouches: touches,
              changedTouches: [touch]}));
            send('touchstart', [touch]);
            send('touchend', []);""", selector)

    def assert_beside_the_picture(self, size):
        picture = self.rect("#screen")
        shown = self.browser.run("""
            return Array.from(document.querySelectorAll('[data-control], #bar button'))
              .map((e) => { const r = e.getBoundingClientRect();
                            return {name: e.dataset.control || e.id, x: r.left, y: r.top,
                                    w: r.width, h: r.height}; })
              .filter((r) => r.w > 0 && r.h > 0);""")
        self.assertTrue(shown)
        for control in shown:
            apart = (control["x"] >= picture["x"] + picture["w"] - 0.5 or
                     control["x"] + control["w"] <= picture["x"] + 0.5 or
                     control["y"] >= picture["y"] + picture["h"] - 0.5 or
                     control["y"] + control["h"] <= picture["y"] + 0.5)
            self.assertTrue(apart, f"{control['name']} over the picture {picture} at {size}")
            # And on the screen, where a finger reaches it.
            self.assertTrue(control["x"] >= -0.5 and control["x"] + control["w"] <= size[0] + 0.5
                            and control["y"] >= -0.5
                            and control["y"] + control["h"] <= size[1] + 0.5,
                            f"{control['name']} off the screen at {size}: {control}")
        # The picture as large as the screen allows: the whole width upright, the whole height
        # but the bar on its side.
        if size[0] < size[1]:
            self.assertAlmostEqual(picture["w"], size[0], delta=2)
        else:
            self.assertGreater(picture["h"], size[1] - 40)

    def shot(self, name):
        folder = os.path.join(os.path.dirname(os.path.abspath(SITE)), "touch-shots")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as file:
            file.write(self.browser.screenshot())

    def test_a_game_is_played_with_the_fingers_upright_and_on_its_side(self):
        for size in ((390, 844), (844, 390)):
            with self.subTest(size=size):
                self.open_device(*size)
                # No controls until the first touch.
                self.assertEqual(self.rect('[data-control="menu-1"]')["w"], 0)
                self.touches("touchStart", (5, 5))
                self.touches("touchEnd")
                self.browser.wait_for("document.body.classList.contains('touch')")
                self.assert_beside_the_picture(size)
                self.shot(f"menu-{size[0]}x{size[1]}")

                # A quick tap on a choice is held until the menu has seen it.
                self.tap('[data-control="menu-1"]')
                self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
                self.browser.wait_for("document.body.dataset.panel === 'game'")
                self.assert_beside_the_picture(size)
                time.sleep(0.3)

                # Right, then sliding down without lifting the finger.
                before = self.inspect()["state"]
                self.touches("touchStart", self.centre('[data-control="pad"]', 0.4, 0))
                time.sleep(0.6)
                right = self.inspect()["state"]
                self.touches("touchMove", self.centre('[data-control="pad"]', 0, 0.4))
                time.sleep(0.6)
                down = self.inspect()["state"]
                # A second finger swings the club while the first still walks.
                pad = self.centre('[data-control="pad"]', 0, 0.4)
                self.touches("touchMove", pad, self.centre('[data-control="club"]'))
                swung = self.wait_state(lambda a: a["state"]["clubTimer"] > 0, timeout=5,
                                        what="the club")
                self.touches("touchEnd")
                self.assertGreater(right["playerCol"], before["playerCol"])
                self.assertGreater(down["playerRow"], right["playerRow"])
                self.assertGreaterEqual(swung["state"]["playerRow"], down["playerRow"])
                self.shot(f"game-{size[0]}x{size[1]}")

                # Pause: everything stands still until the key to go on.
                self.tap('[data-control="pause"]')
                self.browser.wait_for("document.body.dataset.panel === 'go-on'", timeout=5)
                paused = self.wait_steady()
                time.sleep(0.3)
                self.assertEqual(self.inspect()["state"], paused)
                self.tap('[data-control="go-on"]')
                self.wait_state(lambda a: a["state"] != paused, timeout=5,
                                what="the game to go on")
                # Esc, held, ends the program.
                self.hold_until_the_end('[data-control="esc"]')
                self.browser.close()
                self.browser = None

    SIZES = ((390, 844), (844, 390), (768, 1024), (1024, 768))

    def watch_presses(self):
        """From now on, window.pressed lists the controls the page presses and lifts."""
        self.browser.run("""
            window.pressed = [];
            const page = Module.estirpePage, push = page.push;
            page.push = (kind, value) => {
              if (kind >= 4) window.pressed.push((kind % 2 ? 'up ' : 'down ') + value);
              push(kind, value);
            };""")

    def reload_device(self):
        self.load("?seed=1")
        self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        self.watch_presses()

    def test_the_first_touch_only_wakes_the_page(self):
        for size in self.SIZES:
            self.open_device(*size)
            # Where the controls will be, laid out from the start.
            self.touches("touchStart", (2, 2))
            self.touches("touchEnd")
            self.browser.wait_for("document.body.classList.contains('touch')")
            places = {name: self.centre(f'[data-control="{name}"]') for name in ("menu-1", "menu-5")}
            picture = self.centre("#screen")
            first_touches = {
                "the picture": [picture],
                "the first choice's place": [places["menu-1"]],
                "the place of Salir": [places["menu-5"]],
                "below the picture": [(size[0] / 2, size[1] - 4)],
                "a pinch": [(picture[0] - 30, picture[1]), (picture[0] + 30, picture[1])],
            }
            for name, points in first_touches.items():
                with self.subTest(size=size, first_touch=name):
                    self.reload_device()
                    self.assertFalse(self.browser.run(
                        "return document.body.classList.contains('touch')"))
                    before = {part: self.rect(part) for part in ("#view", "#screen")}
                    self.touches("touchStart", *points)
                    self.browser.wait_for("document.body.classList.contains('touch')")
                    if len(points) > 1:
                        spread = [(x + dx, y) for (x, y), dx in zip(points, (-40, 40))]
                        self.touches("touchMove", *spread)
                    self.assertEqual(self.rect("#view"), before["#view"], "the picture stays put")
                    self.touches("touchEnd")
                    self.assertEqual(self.browser.run("return window.pressed"), [])
                    self.assertEqual(self.browser.run(
                        "return document.querySelectorAll('.down, .holding').length"), 0)
                    self.assertEqual(self.inspect()["state"]["screen"], "menu")
                    # Lifted, the next touch presses.
                    self.tap('[data-control="menu-1"]')
                    self.assertEqual(self.browser.run("return window.pressed"),
                                     ["down menu-1", "up menu-1"])
                    self.wait_state(lambda a: a["state"]["screen"] == "game",
                                    what="a game, the page "
                                    + ("focused" if self.browser.run("return document.hasFocus()")
                                       else "without the focus"))
                    self.assertEqual(self.rect("#screen"), before["#screen"])
            self.browser.close()
            self.browser = None

    def test_what_quits_takes_a_hold_and_a_graze_presses_nothing(self):
        red = "rgb(255, 85, 85)"
        colour = "return getComputedStyle(document.querySelector(arguments[0])).color"
        for size in self.SIZES:
            with self.subTest(size=size):
                self.open_device(*size)
                self.touches("touchStart", (5, 5))
                self.touches("touchEnd")
                self.browser.wait_for("document.body.classList.contains('touch')")
                self.watch_presses()
                # In their own colour, apart from what is used in play.
                self.assertEqual(self.browser.run(colour, '[data-control="menu-5"]'), red)
                self.graze('[data-control="menu-5"]')
                self.assertEqual(self.browser.run("return window.pressed"), [])
                self.assertEqual(self.browser.run(
                    "return document.querySelectorAll('.holding').length"), 0)
                self.tap('[data-control="menu-1"]')
                self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
                self.browser.wait_for("document.body.dataset.panel === 'game'")
                self.assertEqual(self.browser.run(colour, '[data-control="esc"]'), red)
                self.graze('[data-control="esc"]')
                # What comes after the graze is taken as usual: the game was not ended.
                self.tap('[data-control="pause"]')
                self.browser.wait_for("document.body.dataset.panel === 'go-on'", timeout=10)
                self.assertEqual(self.browser.run("return window.pressed"),
                                 ["down menu-1", "up menu-1", "down pause", "up pause"])
                self.assertTrue(self.browser.run("return document.getElementById('end').hidden"))
                self.tap_until('[data-control="go-on"]', "document.body.dataset.panel === 'game'")
                self.hold_until_the_end('[data-control="esc"]')
                self.assertEqual(self.browser.run("return window.pressed.slice(-2)"),
                                 ["down esc", "up esc"])
                self.browser.close()
                self.browser = None

    def targets(self, selector):
        """Every touch target on the screen now, with its box."""
        return self.browser.run("""
            return Array.from(document.querySelectorAll(arguments[0]))
              .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility === 'visible')
              .map((e) => { const r = e.getBoundingClientRect();
                            return {name: e.dataset.control || e.id, x: r.left, y: r.top,
                                    w: r.width, h: r.height}; })
              .filter((r) => r.w > 0 && r.h > 0);""", selector)

    def assert_thumb_sized(self, size, where,
                           selector="[data-control], #bar button, #name-entry, #again"):
        """Each target 48 px square or more, 8 px from every other, on the screen and, but for
        the bar opened over the page, clear of the picture; the targets by name."""
        shown = self.targets(selector)
        self.assertTrue(shown, where)
        picture = dict(self.rect("#screen"), name="the picture")
        over_the_page = "bar-open" in self.browser.run("return document.body.className")
        for i, a in enumerate(shown):
            self.assertGreaterEqual(min(a["w"], a["h"]), 47.5, f"{a} at {size}, {where}")
            self.assertTrue(a["x"] >= -0.5 and a["x"] + a["w"] <= size[0] + 0.5 and
                            a["y"] >= -0.5 and a["y"] + a["h"] <= size[1] + 0.5,
                            f"{a} off the screen at {size}, {where}")
            for b in shown[i + 1:] + ([] if over_the_page else [picture]):
                apart = max(b["x"] - (a["x"] + a["w"]), a["x"] - (b["x"] + b["w"]),
                            b["y"] - (a["y"] + a["h"]), a["y"] - (b["y"] + b["h"]))
                least = -0.5 if b is picture else 7.5
                self.assertGreaterEqual(apart, least,
                                        f"{a['name']} and {b['name']} at {size}, {where}")
        return {target["name"]: target for target in shown}

    def test_every_control_is_thumb_sized_and_clear_of_the_others(self):
        for size in self.SIZES:
            with self.subTest(size=size):
                self.open_device(*size)
                self.touches("touchStart", (2, 2))
                self.touches("touchEnd")
                self.browser.wait_for("document.body.classList.contains('touch')")
                shown = self.assert_thumb_sized(size, "the menu")
                self.assertEqual(sorted(shown), sorted(["more"] + [f"menu-{n}" for n in range(1, 6)]))
                # The picture as large as the controls beside it leave.
                picture = self.rect("#screen")
                if size[0] < size[1]:
                    self.assertAlmostEqual(picture["w"], size[0], delta=2)
                else:
                    self.assertTrue(picture["h"] > size[1] - 40 or
                                    picture["w"] >= size[0] - 2 * 176 - 2, picture)
                self.tap('[data-control="menu-1"]')
                self.browser.wait_for("document.body.dataset.panel === 'game'")
                shown = self.assert_thumb_sized(size, "a game")
                self.assertEqual(sorted(shown), ["club", "esc", "more", "pad", "pause"])
                self.assertGreaterEqual(shown["pad"]["w"], 160)
                club = shown["club"]
                for name in ("esc", "pause", "more"):
                    self.assertGreater(club["w"] * club["h"], shown[name]["w"] * shown[name]["h"])
                # Under the right thumb: right and low.
                self.assertGreater(club["x"] + club["w"] / 2, size[0] / 2)
                self.assertGreater(club["y"] + club["h"] / 2, size[1] / 2)
                self.shot(f"game-thumbs-{size[0]}x{size[1]}")
                # The bar's buttons, folded into one, open over the page and close again.
                self.tap("#more")
                self.browser.wait_for("document.body.classList.contains('bar-open')")
                sheet = self.assert_thumb_sized(size, "the bar opened", "#bar button")
                self.assertTrue({"mute", "fullscreen", "download", "share", "open"} <= set(sheet))
                self.tap("#more")
                self.browser.wait_for("!document.body.classList.contains('bar-open')")
                self.tap('[data-control="pause"]')
                self.browser.wait_for("document.body.dataset.panel === 'go-on'")
                self.assertEqual(sorted(self.assert_thumb_sized(size, "the pause")),
                                 ["go-on", "more"])
                self.tap('[data-control="go-on"]')
                self.browser.wait_for("document.body.dataset.panel === 'game'")
                # The keys being set: the pad, the club and pause.
                self.reload_device()
                self.touches("touchStart", (2, 2))
                self.touches("touchEnd")
                self.tap('[data-control="menu-2"]')
                self.browser.wait_for("document.body.dataset.panel === 'keys'")
                self.assertEqual(sorted(self.assert_thumb_sized(size, "the keys")),
                                 ["club", "more", "pad", "pause"])
                self.browser.close()
                self.browser = None

    def test_the_record_table_says_when_another_tabs_records_show(self):
        for size in ((390, 844), (844, 390), (1024, 768)):
            with self.subTest(size=size):
                self.open_device(*size)
                self.touches("touchStart", (2, 2))
                self.touches("touchEnd")
                self.browser.wait_for("document.body.classList.contains('touch')")
                self.tap('[data-control="menu-4"]')
                self.browser.wait_for("document.body.dataset.panel === 'records'")
                self.assert_said_clear_of_the_picture(f"at {size}")
                self.assertEqual(sorted(self.assert_thumb_sized(size, "the record table")),
                                 ["go-on", "more"])
                line = self.shared_line()
                for name in ("go-on", "more"):
                    control = self.targets(f'[data-control="{name}"], #{name}')[0]
                    apart = max(control["x"] - (line["x"] + line["w"]),
                                line["x"] - (control["x"] + control["w"]),
                                control["y"] - (line["y"] + line["h"]),
                                line["y"] - (control["y"] + control["h"]))
                    self.assertGreaterEqual(apart, -0.5, f"the line over {name} at {size}")
                self.shot(f"records-{size[0]}x{size[1]}")
                self.tap('[data-control="go-on"]')
                self.browser.wait_for("document.body.dataset.panel === 'menu'")
                self.browser.close()
                self.browser = None

    def test_a_touch_of_a_control_is_felt_unless_the_sound_is_off(self):
        self.open_device(390, 844)
        self.touches("touchStart", (5, 5))
        self.touches("touchEnd")
        self.browser.wait_for("document.body.classList.contains('touch')")
        self.browser.run("""
            window.felt = [];
            Object.defineProperty(navigator, 'vibrate', {configurable: true,
              value: (pattern) => { window.felt.push(pattern); return true; }});""")
        self.tap('[data-control="menu-1"]')
        self.browser.wait_for("document.body.dataset.panel === 'game'")
        self.tap('[data-control="club"]')
        self.tap('[data-control="pad"]')
        felt = self.browser.run("return window.felt")
        self.assertEqual(len(felt), 3, felt)
        self.assertTrue(all(0 < pattern <= 50 for pattern in felt), felt)
        # The sound off, nothing is felt either.
        self.tap("#more")
        self.browser.wait_for("document.body.classList.contains('bar-open')")
        self.tap("#mute")
        self.browser.wait_for("document.getElementById('mute').getAttribute('aria-pressed')"
                              " === 'false'")
        self.browser.wait_for("!document.body.classList.contains('bar-open')")
        self.tap('[data-control="club"]')
        self.tap('[data-control="pause"]')
        self.browser.wait_for("document.body.dataset.panel === 'go-on'")
        self.assertEqual(len(self.browser.run("return window.felt")), 3)

    def test_a_record_is_named_on_the_devices_keyboard(self):
        self.open_device(390, 844)
        self.touches("touchStart", (5, 5))
        self.touches("touchEnd")
        for attempt in range(3):
            self.tap('[data-control="menu-1"]')
            self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
            state = self.score_a_woman()
            if state["score"] > 0:
                break
            # Worn down without a score: the end screen waits for the key to go on.
            self.browser.wait_for("document.body.dataset.panel === 'go-on'", timeout=90)
            self.tap('[data-control="go-on"]')
            self.wait_state(lambda a: a["state"]["screen"] == "menu", timeout=10,
                            what="the menu")
        self.assertGreater(state["score"], 0, f"a woman brought home; last: {state}")
        self.wait_state(lambda a: "INTRODUCE TU NOMBRE" in a["text"], timeout=60,
                        what="the name entry")
        # The field that brings up the device's keyboard has the focus; typing goes there.
        self.browser.wait_for("document.activeElement.id === 'name-entry'", timeout=5)
        self.shot("name-390x844")
        self.assertEqual(sorted(self.assert_thumb_sized((390, 844), "the name")),
                         ["more", "name-entry"])
        self.browser.type_text("Ñandúx")
        self.browser.keys(("down", KEYS["BACKSPACE"]), ("up", KEYS["BACKSPACE"]))
        # The field shows what the record keeps, as it keeps it, and takes no more: the case as
        # typed, no comma, a capital's accent that the PC lacks gone, eight characters.
        self.browser.type_text(",ÁeñaZZ")
        field = "document.getElementById('name-entry')"
        self.assertEqual(self.browser.run(f"return {field}.value"), "ÑandúAeñ")
        self.assertEqual(self.browser.run(f"return getComputedStyle({field}).textTransform"), "none")
        self.browser.keys(("down", KEYS["ENTER"]), ("up", KEYS["ENTER"]))
        answer = self.wait_state(lambda a: a["state"]["playerName"] != "", timeout=10,
                                 what="the name")
        self.assertEqual(answer["state"]["playerName"], "ÑandúAeñ")
        # Put away after: the key to go on, then the menu, from which 5 quits.
        self.browser.wait_for("document.body.dataset.panel === 'go-on'", timeout=10)
        self.assertNotEqual(self.browser.run("return document.activeElement.id"), "name-entry")
        self.tap('[data-control="go-on"]')
        self.wait_state(lambda a: a["state"]["screen"] == "menu", timeout=10, what="the menu")
        self.assertEqual(self.inspect()["state"]["recordName"][0], "ÑandúAeñ")
        self.hold_until_the_end('[data-control="menu-5"]')


class PadTest(PageTest):
    """A pad, as the Gamepad API shows one, played by the test."""

    # The pad and the browser's side of the API, as the page sees them: the browser shows a pad
    # that is plugged in by a gamepadconnected event at a press, but only while the page listens
    # for one. What the page does with the API is counted in window.padWatch.
    PAD = """
        window.testPad = {index: 0, id: 'test pad', connected: true, mapping: 'standard',
                          timestamp: 0, axes: [0, 0, 0, 0],
                          buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
        const watch = window.padWatch = {plugged: %s, announced: false, reads: 0, held: 0,
                                         windows: 0, closed: 0};
        const kinds = ['gamepadconnected', 'gamepaddisconnected'];
        const add = EventTarget.prototype.addEventListener;
        const remove = EventTarget.prototype.removeEventListener;
        window.addEventListener = function (type, ...rest) {
          if (kinds.includes(type) && watch.held++ === 0) watch.windows++;
          return add.call(this, type, ...rest);
        };
        window.removeEventListener = function (type, ...rest) {
          if (kinds.includes(type) && --watch.held === 0) watch.closed++;
          return remove.call(this, type, ...rest);
        };
        navigator.getGamepads = () => {
          watch.reads++;
          return [watch.plugged ? window.testPad : null, null, null, null];
        };
        setInterval(() => {
          if (!watch.plugged || watch.announced || watch.held === 0) return;
          if (!window.testPad.buttons.some((button) => button.pressed)) return;
          watch.announced = true;
          const event = new Event('gamepadconnected');
          event.gamepad = window.testPad;
          window.dispatchEvent(event);
        }, 20);"""

    def setUp(self):
        # A page of the site's origin that runs no program: a pad seen by earlier tests goes.
        self.browser.open(self.server.url + "no-such-page")
        self.browser.run("localStorage.clear();")
        self.scripts = []

    def tearDown(self):
        for script in self.scripts:
            self.browser.cdp("Page.removeScriptToEvaluateOnNewDocument",
                             {"identifier": script["identifier"]})

    def with_pad(self, plugged):
        self.scripts.append(self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {
            "source": self.PAD % ("true" if plugged else "false")}))

    def watch(self):
        return self.browser.run("return window.padWatch;")

    def press(self, **changes):
        self.browser.run("""
            const pad = window.testPad;
            for (const [name, value] of Object.entries(arguments[0])) {
              if (name.startsWith('axis')) pad.axes[+name.slice(4)] = value;
              else pad.buttons[+name.slice(6)] = {pressed: value, value: value ? 1 : 0};
            }
            pad.timestamp++;""", changes)

    def test_a_pad_starts_moves_and_pauses_a_game(self):
        self.with_pad(plugged=True)
        self.load("?seed=1")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        # A plays, on the menu: the pad is found at that first press.
        self.press(button0=True)
        self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
        self.press(button0=False)
        before = self.inspect()["state"]
        self.press(axis0=0.9)  # the left stick to the right
        self.wait_state(lambda a: a["state"]["playerCol"] > before["playerCol"],
                        what="the player to walk right")
        self.press(axis0=0.0, button13=True)  # the d-pad down
        self.wait_state(lambda a: a["state"]["playerRow"] > before["playerRow"],
                        what="the player to walk down")
        self.press(button13=False)
        # Start pauses; A goes on.
        self.press(button9=True)
        time.sleep(0.2)
        self.press(button9=False)
        self.browser.wait_for("document.body.dataset.panel === 'go-on'", timeout=5)
        paused = self.wait_steady()
        self.press(button0=True)
        self.wait_state(lambda a: a["state"] != paused, timeout=5, what="the game to go on")
        self.press(button0=False)
        self.browser.wait_for("document.body.dataset.panel === 'game'", timeout=5)

    def test_with_no_pad_known_the_page_only_listens_now_and_then_and_finds_one_plugged_in(self):
        self.with_pad(plugged=False)
        self.load("?seed=1")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        # Two windows opened and closed again, the page holding no listener between them, and
        # never once reading the pads.
        self.browser.wait_for("window.padWatch.closed >= 2 && window.padWatch.held === 0",
                              timeout=60)
        watch = self.watch()
        self.assertEqual(watch["reads"], 0)
        self.assertIn(watch["windows"] - watch["closed"], (0, 1))
        # The focus coming back reads no pad either.
        self.browser.run("window.dispatchEvent(new Event('blur'));"
                         "window.dispatchEvent(new Event('focus'));")
        self.assertEqual(self.watch()["reads"], 0)
        # A pad plugged in now is found at its first press, held into a window.
        self.browser.run("window.padWatch.plugged = true;")
        self.press(button0=True)
        self.wait_state(lambda a: a["state"]["screen"] == "game", timeout=60, what="a game")
        self.press(button0=False)
        self.assertGreater(self.watch()["reads"], 0)
        self.assertEqual(self.browser.run("return localStorage.getItem('estirpe-pad-seen');"), "1")
        # Next visit, the page listens from the start and reads no pad before one connects.
        self.load("?seed=1")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        watch = self.watch()
        self.assertEqual((watch["held"], watch["reads"]), (2, 0))
        self.browser.run("window.padWatch.plugged = true;")
        self.press(button0=True)
        self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
        self.assertEqual(self.watch()["closed"], 0)
        # The pad unplugged: the page reads the pads once more, finds none, and reads them no
        # more, the focus coming back included; it goes on listening.
        reads = self.browser.run("""
            window.padWatch.plugged = false;
            const event = new Event('gamepaddisconnected');
            event.gamepad = window.testPad;
            window.dispatchEvent(event);
            return window.padWatch.reads;""")
        self.browser.wait_for(f"window.padWatch.reads > {reads}")
        reads = self.watch()["reads"]
        self.browser.run("window.dispatchEvent(new Event('blur'));"
                         "window.dispatchEvent(new Event('focus'));")
        watch = self.watch()
        self.assertEqual((watch["reads"], watch["held"]), (reads, 2))


class RecordsTest(PageTest):
    """The page keeps its record table in the browser's storage, which its tabs share."""

    KEY = "estirpe-records"
    EMPTY = [(0, "")] * 6

    def setUp(self):
        # A page of the site's origin that runs no program: what earlier tests stored goes.
        self.browser.open(self.server.url + "no-such-page")
        self.browser.run("localStorage.clear();")

    def stored(self):
        return self.browser.run("return Object.fromEntries(Object.entries(localStorage));")

    def menu_table(self):
        """The table the program starts with, once it shows the menu."""
        self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        state = self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")["state"]
        return list(zip(state["recordScore"], state["recordName"]))

    def notice(self):
        return self.browser.run("const n = document.getElementById('notice');"
                                "return n.hidden ? null : n.textContent;")

    def test_the_record_table_says_when_another_tabs_records_show(self):
        self.load()
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        self.assertEqual(self.shared_line()["w"], 0)
        self.browser.keys(("down", "4"))
        self.wait_state(lambda a: a["state"]["screen"] == "records", what="the record table")
        self.browser.keys(("up", "4"))
        self.browser.wait_for("document.body.dataset.panel === 'records'")
        self.assert_said_clear_of_the_picture("at 800x600")
        # The screen clears the key buffer as it starts waiting: a key typed then is lost, so
        # one is typed until the menu comes.
        deadline = time.monotonic() + PATIENCE
        while self.inspect()["state"]["screen"] != "menu":
            self.assertLess(time.monotonic(), deadline, "the menu after the record table")
            self.hold(KEYS["ENTER"], 50)
        self.browser.wait_for("document.body.dataset.panel === 'menu'")
        self.assertEqual(self.shared_line()["w"], 0)

    def test_a_record_goes_into_what_another_tab_stored_and_is_there_next_visit(self):
        score = self.reach_name_entry()["score"]
        # Another tab holds the lock and writes its record meanwhile: this tab's waits for the
        # lock, then goes into that table.
        other = "estirpe records 1\n32000 OTRA\n0 \n0 \n0 \n0 \n0 \n"
        self.browser.run_async("""
            const text = arguments[0], done = arguments[arguments.length - 1];
            navigator.locks.request('estirpe-records', () => new Promise((release) => {
              localStorage.setItem('estirpe-records', text);
              window.letRecordsGo = release;
              done();
            }));""", other)
        self.browser.type_text("Roca")
        self.hold(KEYS["ENTER"], 100)
        self.wait_state(lambda a: a["state"]["playerName"] == "Roca", timeout=10, what="the name")
        # The entry goes into the table once a key leaves the end of the game.
        self.hold(" ", 100)
        time.sleep(0.5)
        self.assertEqual(self.stored(), {self.KEY: other}, "nothing written without the lock")
        self.browser.run("window.letRecordsGo();")
        both = f"estirpe records 1\n32000 OTRA\n{score} Roca\n0 \n0 \n0 \n0 \n"
        self.browser.wait_for(f"localStorage.getItem('{self.KEY}') === {json.dumps(both)}",
                              timeout=10)

        self.load()
        self.assertEqual(self.menu_table(), [(32000, "OTRA"), (score, "Roca")] + self.EMPTY[2:])
        self.assertIsNone(self.notice())

    def test_a_damaged_table_is_set_aside_and_the_game_plays(self):
        # The second finds the first's key taken and keeps its own beside it.
        damaged = ["estirpe records 1\n6 A\n",
                   "estirpe records 1\n" + "0 \n" * 6 + "x" * 5000]
        aside = {}
        for number, text in enumerate(damaged, 1):
            key = f"{self.KEY}-damaged" + ("" if number == 1 else f"-{number}")
            with self.subTest(key=key):
                self.browser.run(f"localStorage.setItem('{self.KEY}', arguments[0]);", text)
                self.load()
                self.assertEqual(self.menu_table(), self.EMPTY)
                aside[key] = text
                self.assertEqual(self.stored(), aside)
                notice = self.notice()
                self.assertIn("dañada", notice)
                self.assertIn(f"«{key}»", notice)
        self.browser.keys(("down", "1"))
        self.wait_state(lambda a: a["state"]["screen"] == "game", what="a game")
        self.browser.keys(("up", "1"))

    def test_a_damaged_table_too_large_to_set_aside_is_downloaded_and_a_new_one_starts(self):
        downloads = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, downloads, ignore_errors=True)
        self.browser.cdp("Browser.setDownloadBehavior",
                         {"behavior": "allow", "downloadPath": downloads})
        # The most one item of the storage may hold, found by trying; a damaged table of
        # three fifths of it fits once but not twice.
        most = self.browser.run("""
            const fits = (n) => {
              try { localStorage.setItem('probe', 'x'.repeat(n)); return true; }
              catch (error) { return false; } finally { localStorage.removeItem('probe'); }
            };
            let low = 1, high = 1;
            while (fits(high)) { low = high; high *= 2; }
            while (high - low > 1024) {
              const middle = Math.floor((low + high) / 2);
              if (fits(middle)) low = middle; else high = middle;
            }
            return low;""")
        damaged = "estirpe records 1\n" + "x" * (most * 3 // 5)
        self.browser.run(f"localStorage.setItem('{self.KEY}', arguments[0]);", damaged)
        self.load()
        self.assertEqual(self.menu_table(), self.EMPTY)
        notice = self.browser.wait_for(
            "document.getElementById('notice').textContent.includes('dañada') && "
            "document.getElementById('notice').textContent", timeout=10)
        self.assertIn("se descarga como «estirpe-records-damaged.txt»", notice)
        path = os.path.join(downloads, "estirpe-records-damaged.txt")
        deadline = time.monotonic() + 20
        while not os.path.exists(path):
            self.assertLess(time.monotonic(), deadline, "no file downloaded")
            time.sleep(0.1)
        with open(path, encoding="utf-8", newline="") as file:
            self.assertEqual(file.read(), damaged)
        # The damaged table is gone from the storage: the next record starts a new one.
        self.assertEqual(self.stored(), {})
        self.load()
        self.assertEqual(self.menu_table(), self.EMPTY)
        self.assertIsNone(self.notice())

    def test_storage_that_cannot_be_used_is_said_and_the_game_plays(self):
        script = self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
            Object.defineProperty(window, 'localStorage', {
              get() { throw new DOMException('no storage here', 'SecurityError'); },
            });"""})
        try:
            self.start_game()
            self.assertEqual(self.notice(),
                             "El navegador no deja guardar los récords: no se conservarán.")
        finally:
            self.browser.cdp("Page.removeScriptToEvaluateOnNewDocument",
                             {"identifier": script["identifier"]})


class ScriptTest(PageTest):
    """Scripts on the virtual clock give the same output in the page as natively."""

    @staticmethod
    def whole_game(seed):
        moves = ["down P", "wait 12", "up P", "down SPACE", "wait 1", "up SPACE", "down A",
                 "down O", "wait 9", "up A", "up O", "down Q", "wait 5", "up Q"]
        lines = [f"# seed {seed}", "wait 20", "text screens.txt", "state title.json",
                 "down 1", "wait 60", "up 1", "wait 1"]
        lines += moves
        for check in range(16):
            lines += ["wait 15", "text screens.txt", f"state game{check:02}.json"]
        lines += ["type Ñandú", "down ENTER", "wait 1", "up ENTER", "wait 10",
                  "text screens.txt", "state end.json", "down SPACE", "wait 1", "up SPACE", "wait 40",
                  "down 4", "wait 30", "up 4", "wait 20", "text screens.txt",
                  "state records.json", "down SPACE", "wait 1", "up SPACE", "wait 30",
                  "down ESC", "wait 30", "up ESC", "wait 5"]
        return "\n".join(lines) + "\n"

    def native(self, script, seed):
        with tempfile.TemporaryDirectory() as work:
            # Named as the page names the script of its address.
            path = os.path.join(work, "script")
            with open(path, "w", encoding="utf-8") as file:
                file.write(script)
            run = subprocess.run([NATIVE, "--headless", "--script", "script", "--seed", str(seed)],
                                 cwd=work, capture_output=True, text=True, timeout=120)
            last = (run.stdout + run.stderr).strip().splitlines()[-1]
            files = {}
            for name in sorted(os.listdir(work)):
                # The page hands over what the text and state commands wrote.
                if name != "script" and not name.endswith(".png"):
                    with open(os.path.join(work, name), encoding="utf-8") as file:
                        files[name] = file.read()
            return {"files": files, "last": last}

    def in_page(self, script, seed):
        self.load(f"?seed={seed}&script={urllib.parse.quote(script)}")
        return self.browser.wait_for("window.estirpeScriptResult", timeout=120)

    def test_whole_games_match_the_native_runs(self):
        for seed in (1, 2):
            with self.subTest(seed=seed):
                script = self.whole_game(seed)
                native = self.native(script, seed)
                self.assertTrue(native["last"].startswith("quit at tick"), native["last"])
                states = [json.loads(native["files"][f"game{i:02}.json"]) for i in range(16)]
                self.assertEqual(states[-1]["screen"], "end", "the game ran to its end")
                page = self.in_page(script, seed)
                self.assertEqual(sorted(page["files"]), sorted(native["files"]))
                for name, content in native["files"].items():
                    self.assertEqual(page["files"][name], content, name)
                self.assertEqual(page["last"], native["last"])

    def test_the_screenshot_game_matches_with_its_record(self):
        # The recorded play-through of the README's pictures: a scoring game and a new record.
        here = os.path.dirname(os.path.abspath(__file__))
        with open(os.path.join(here, "..", "..", "docs", "screenshots", "game.script"),
                  encoding="utf-8") as file:
            script = file.read() + "text final.txt\nstate final.json\n"
        native = self.native(script, 1)
        self.assertIn("ROCA", json.loads(native["files"]["final.json"])["recordName"])
        page = self.in_page(script, 1)
        self.assertEqual(page["files"], native["files"])
        self.assertEqual(page["last"], native["last"])

    def test_script_errors_read_as_natively(self):
        for script in ("wait 5\nfrobnicate\n", "down NOKEY\n"):
            with self.subTest(script=script):
                self.assertEqual(self.in_page(script, 1)["last"], self.native(script, 1)["last"])


class AppTest(PageTest):
    """The page as an app: its manifest and icons, offline play, and the page opened as a file."""

    def image_size(self, url):
        return self.browser.run_async("""
            const done = arguments[arguments.length - 1];
            const image = new Image();
            image.onload = () => done(`${image.naturalWidth}x${image.naturalHeight}`);
            image.onerror = () => done(null);
            image.src = arguments[0];""", url, timeout=10)

    def test_the_manifest_parses_and_its_icons_are_the_sizes_it_claims(self):
        self.load()
        # The browser's own reading of the manifest the page links.
        manifest = self.browser.cdp("Page.getAppManifest")
        self.assertEqual(manifest["url"], self.server.url + "estirpe.webmanifest")
        self.assertEqual(manifest["errors"], [])
        data = json.loads(manifest["data"])
        self.assertEqual((data["name"], data["start_url"], data["display"]),
                         ("Estirpe", "./", "fullscreen"))
        self.assertEqual({icon["purpose"] for icon in data["icons"]}, {"any", "maskable"})
        for icon in data["icons"]:
            with self.subTest(icon=icon["src"]):
                self.assertEqual(self.image_size(self.server.url + icon["src"]), icon["sizes"])
        # The tab's icon, where the page links it and where a browser asks for it unbidden.
        self.assertEqual(self.browser.run("return document.querySelector('link[rel=icon]').href"),
                         self.server.url + "favicon.ico")
        self.assertIn(self.image_size(self.server.url + "favicon.ico"),
                      ("16x16", "32x32", "48x48"))

    def test_the_site_stays_within_a_megabyte(self):
        total = sum(os.path.getsize(os.path.join(SITE, name)) for name in os.listdir(SITE))
        self.assertLessEqual(total, 1_000_000, f"the site is {total} bytes")

    def test_a_page_seen_once_plays_offline(self):
        # A server of its own, as it is cut: another origin, whose worker serves no other test.
        self.server = Server(SITE)
        try:
            self.load()
            # The first page is the network's; once the worker is ready, it serves the next.
            cached = self.browser.run_async("""
                const done = arguments[arguments.length - 1];
                navigator.serviceWorker.ready
                  .then(() => caches.keys())
                  .then((names) => caches.open(names[0]).then((cache) => cache.keys())
                    .then((requests) => done({names, urls: requests.map((r) => r.url)})));""",
                timeout=30)
            self.assertEqual(cached["names"], [cached["names"][0]])
            self.assertRegex(cached["names"][0], r"^estirpe-[0-9a-f]{16} " + self.server.url + "$")
            files = sorted(name for name in os.listdir(SITE) if name != "sw.js")
            self.assertEqual(sorted(cached["urls"]), [self.server.url + name for name in files])
            self.load()
            self.assertTrue(self.browser.run("return !!navigator.serviceWorker.controller"))
            self.browser.cdp("Network.enable")
            self.browser.cdp("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            self.server.close()
            answer = self.start_game("?seed=1")
            self.assertIn("MUJERES:", answer["text"])
        finally:
            self.browser.cdp("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            self.server.close()

    def test_the_loading_notice_shows_how_far_the_module_has_come(self):
        # A first visit on a slow line (1.6 Mbit/s): every text the notice shows is kept.
        with Server(SITE) as server, Browser(width=844, height=390) as browser:
            browser.cdp("Network.enable")
            browser.cdp("Network.emulateNetworkConditions", {
                "offline": False, "latency": 40, "downloadThroughput": 200_000,
                "uploadThroughput": 200_000})
            browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
                window.loadingSeen = [];
                new MutationObserver(() => {
                  const e = document.getElementById('loading');
                  if (!e || e.hidden || !e.getClientRects().length) return;
                  const seen = window.loadingSeen;
                  if (seen[seen.length - 1] !== e.textContent) seen.push(e.textContent);
                }).observe(document, {subtree: true, childList: true, characterData: true,
                                      attributes: true});"""})
            browser.open(server.url + "index.html")
            browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
            seen = browser.run("return window.loadingSeen")
            self.assertTrue(browser.run("return document.getElementById('loading').hidden"))
        shares = [int(text.split()[-2]) for text in seen if text.endswith(" %")]
        self.assertTrue(all(text.startswith("Cargando") for text in seen), seen)
        self.assertEqual(shares, sorted(shares), seen)
        self.assertTrue(any(0 < share < 100 for share in shares), seen)

    def test_a_module_that_cannot_be_loaded_is_reported_on_the_page(self):
        with Server(SITE) as server, Browser(width=800, height=600) as browser:
            server.httpd.refused = {"estirpe.wasm"}
            browser.open(server.url + "index.html")
            report = browser.wait_for("document.getElementById('report').hidden === false && "
                                      "document.getElementById('report').textContent")
            self.assertEqual(report, "No se pudo cargar el juego: Error: estirpe.wasm: 500 "
                                     "Internal Server Error")
            self.assertTrue(browser.run("return document.getElementById('loading').hidden"))
            # Tried again once the server answers (and the offline copy has failed too, so that
            # no download of it is cut), the page plays.
            browser.wait_for("document.getElementById('notice').hidden === false")
            server.httpd.refused = set()
            browser.run("document.getElementById('again').click()")
            browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
            self.assertTrue(browser.run("return document.getElementById('report').hidden"))

    def cache_names(self):
        return sorted(self.browser.run_async(
            "caches.keys().then(arguments[arguments.length - 1]);", timeout=10))

    def worker_ready(self):
        self.browser.run_async("navigator.serviceWorker.ready.then("
                               "() => arguments[arguments.length - 1]());", timeout=30)

    def test_a_failed_first_install_is_said_and_tried_again_at_the_next_start(self):
        self.server = Server(SITE)
        try:
            self.server.httpd.refused = {"favicon.ico"}
            self.load()
            self.browser.wait_for("document.getElementById('notice').textContent"
                                  ".includes('sin conexión')", timeout=30)
            self.assertIn("se intentará otra vez", self.browser.run(
                "return document.getElementById('notice').textContent;"))
            self.assertEqual(self.cache_names(), [])
            # The server mended, the next start installs the worker whole, and says nothing.
            self.server.httpd.refused = set()
            self.load()
            self.worker_ready()
            (name,) = self.cache_names()
            urls = self.browser.run_async("""
                caches.open(arguments[0]).then((cache) => cache.keys())
                  .then((requests) => arguments[arguments.length - 1](
                    requests.map((r) => r.url)));""", name, timeout=10)
            files = sorted(n for n in os.listdir(SITE) if n != "sw.js")
            self.assertEqual(sorted(urls), [self.server.url + n for n in files])
            self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
            self.assertTrue(self.browser.run("return document.getElementById('notice').hidden"))
        finally:
            self.server.close()

    def test_copies_of_the_site_on_one_origin_keep_their_own_offline_copies(self):
        here = os.path.dirname(os.path.abspath(__file__))
        worker = os.path.join(here, "..", "..", "src", "host", "web", "ServiceWorker.cmake")
        template = os.path.join(here, "..", "..", "src", "host", "web", "site", "sw.js.in")
        with tempfile.TemporaryDirectory() as folder:
            for copy in ("a", "b"):
                shutil.copytree(SITE, os.path.join(folder, copy))
            self.server = Server(folder)
            base = self.server.url
            try:
                names = {}
                for copy in ("a", "b"):
                    self.browser.open(base + copy + "/index.html")
                    self.worker_ready()
                # The same build in two places: a cache each.
                for name in self.cache_names():
                    names[name.split(" ")[1]] = name
                self.assertEqual(sorted(names), [base + "a/", base + "b/"])
                # Caches of the builds before scoped names: each goes with its own copy only.
                self.browser.run_async("""
                    const [base, done] = [arguments[0], arguments[arguments.length - 1]];
                    Promise.all([['estirpe-000000000000000a', 'a'], ['estirpe-000000000000000b', 'b']]
                      .map(([name, copy]) => caches.open(name).then((cache) =>
                        cache.put(base + copy + '/index.html', new Response('old')))))
                      .then(() => done());""", base, timeout=10)
                # A new build at /b/, and no tab of the old one left: it takes over, and clears
                # the old caches of /b/ alone.
                b = os.path.join(folder, "b")
                with open(os.path.join(b, "index.html"), encoding="utf-8") as file:
                    page = file.read()
                with open(os.path.join(b, "index.html"), "w", encoding="utf-8") as file:
                    file.write(page.replace("<title>", '<meta name="build" content="2"><title>', 1))
                subprocess.run(["cmake", f"-DSITE={b}", f"-DTEMPLATE={template}", "-P", worker],
                               check=True, capture_output=True)
                self.assertEqual(self.update(), "installed")
                self.browser.open("about:blank")
                self.browser.open(base + "b/index.html")
                # A page is served by a worker only once its activation is done.
                self.browser.wait_for("navigator.serviceWorker.controller && "
                                      "document.querySelector('meta[name=build]')", timeout=30)
                left = self.cache_names()
                self.assertIn(names[base + "a/"], left)
                self.assertIn("estirpe-000000000000000a", left)
                self.assertNotIn("estirpe-000000000000000b", left)
                self.assertEqual(len(left), 3, left)
                # /a/ still plays offline.
                self.browser.open("about:blank")
                self.browser.cdp("Network.enable")
                self.browser.cdp("Network.emulateNetworkConditions", {
                    "offline": True, "latency": 0, "downloadThroughput": -1,
                    "uploadThroughput": -1})
                self.server.close()
                self.browser.open(base + "a/index.html?seed=1")
                self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
                self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
            finally:
                self.browser.cdp("Network.emulateNetworkConditions", {
                    "offline": False, "latency": 0, "downloadThroughput": -1,
                    "uploadThroughput": -1})
                self.server.close()

    def update(self):
        """Asks the page's worker to look for a new one: what became of it, or "none"."""
        return self.browser.run_async("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.getRegistration().then((r) => r.update().then(() => {
              const worker = r.installing || r.waiting;
              if (!worker) return done('none');
              const settled = () => ['installed', 'redundant'].includes(worker.state);
              if (settled()) return done(worker.state);
              worker.addEventListener('statechange', () => settled() && done(worker.state));
            })).catch((error) => done(String(error)));""", timeout=30)

    def build(self):
        return self.browser.run("const m = document.querySelector('meta[name=build]');"
                                "return m ? m.content : null;")

    def test_an_update_waits_for_the_tabs_of_the_old_build_and_comes_whole(self):
        here = os.path.dirname(os.path.abspath(__file__))
        worker = os.path.join(here, "..", "..", "src", "host", "web", "ServiceWorker.cmake")
        template = os.path.join(here, "..", "..", "src", "host", "web", "site", "sw.js.in")
        with tempfile.TemporaryDirectory() as folder:
            site = os.path.join(folder, "site")
            shutil.copytree(SITE, site)

            def deploy(build, wasm=None):
                """A new build: index.html marked, its worker written anew; then, if told, a
                module that is not the one its worker was written for."""
                with open(os.path.join(SITE, "index.html"), encoding="utf-8") as file:
                    page = file.read()
                with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as file:
                    file.write(page.replace("<title>", f'<meta name="build" content="{build}">'
                                            "<title>", 1))
                shutil.copy(os.path.join(SITE, "estirpe.wasm"), site)
                subprocess.run(["cmake", f"-DSITE={site}", f"-DTEMPLATE={template}", "-P",
                                worker], check=True)
                if wasm is not None:
                    with open(os.path.join(site, "estirpe.wasm"), "ab") as file:
                        file.write(wasm)

            self.server = Server(site)
            try:
                self.load()
                self.browser.run_async("navigator.serviceWorker.ready.then("
                                       "arguments[arguments.length - 1]);", timeout=30)
                self.load()
                self.assertIsNone(self.build())
                # A module that does not match its worker's list fails the install whole.
                deploy(2, wasm=b"not this build's")
                self.assertEqual(self.update(), "redundant")
                # A whole new build waits: the open tab, reloaded, is still the old one.
                deploy(3)
                self.assertEqual(self.update(), "installed")
                self.load()
                self.assertIsNone(self.build())
                self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
                # With no tab of the old build left, the new worker takes over, in its own
                # time: a page opened before it has may still be the old build, and holds it
                # back, so the tab leaves again until the next page is the new one, alone.
                deadline = time.monotonic() + PATIENCE
                while True:
                    self.browser.open("about:blank")
                    self.load()
                    self.browser.wait_for("navigator.serviceWorker.controller")
                    if self.build() is not None or time.monotonic() > deadline:
                        break
                self.assertEqual(self.build(), "3")
                self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the new menu")
                self.assertEqual(len(self.browser.run_async(
                    "caches.keys().then(arguments[arguments.length - 1]);", timeout=10)), 1)
            finally:
                self.server.close()

    def test_a_page_opened_as_a_file_says_it_needs_a_web_server(self):
        self.browser.open("file://" + os.path.abspath(os.path.join(SITE, "index.html")))
        notice = self.browser.wait_for(
            "document.getElementById('needs-server').hidden === false && "
            "document.getElementById('needs-server').textContent", timeout=10)
        self.assertIn("python3 -m http.server", notice)
        self.assertTrue(self.browser.run(
            "return document.getElementById('app').hidden && !window.estirpe && "
            "!document.querySelector('script[src=\"estirpe.js\"]')"))


class ReplayTest(PageTest):
    """Sessions are recorded as the desktop records them, and recordings replay in the page
    with the checks and the last line of a native replay."""

    WINDOW_GAME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app",
                               "window-game.rec")

    # What an address's recording may inflate to, at most.
    MOST_INFLATED = 8 * 1024 * 1024
    TOO_LONG = ("estirpe: the recording in the page's address inflates to more than 8388608 "
                "bytes, longer than nine hours of play need: it is not taken")

    @staticmethod
    def address_data(text):
        data = text if isinstance(text, bytes) else text.encode("utf-8")
        return base64.urlsafe_b64encode(zlib.compress(data)).rstrip(b"=").decode()

    def window_game(self):
        with open(self.WINDOW_GAME, "rb") as file:
            return file.read()

    def drop(self, name, data, wait=True):
        """Drops a file called `name` holding the bytes `data` on the page, once it runs; the
        result of replaying it, when told to wait for it."""
        self.browser.open("about:blank")
        self.load()
        self.browser.wait_for("window.estirpe && window.estirpe.drawTimes.length > 0")
        self.browser.run("""
            const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
            const files = new DataTransfer();
            files.items.add(new File([bytes], arguments[0]));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, cancelable: true}));
        """, name, base64.b64encode(data).decode())
        if wait:
            return self.browser.wait_for("window.estirpeReplayResult", timeout=60)
        return None

    def report(self):
        return self.browser.run("return document.getElementById('report').textContent")

    @staticmethod
    def data_directory():
        return os.path.join(os.path.dirname(NATIVE), "data")

    def native_replay(self, text, name="partida.rec"):
        """The native replay's last line, named and with its data files where the page has them."""
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, name), "wb") as file:
                file.write(text if isinstance(text, bytes) else text.encode("utf-8"))
            run = subprocess.run([NATIVE, "--headless", "--replay", name,
                                  "--data", self.data_directory()],
                                 cwd=work, capture_output=True, text=True, timeout=120)
            last = (run.stdout + run.stderr).strip().splitlines()[-1]
            return last.replace(self.data_directory(), "/data")

    def replay_in_page(self, data, timeout=150):
        # A new document each time: a change of the address's fragment alone reloads nothing.
        self.browser.open("about:blank")
        self.browser.open(self.server.url + "index.html#replay=" + data)
        return self.browser.wait_for("window.estirpeReplayResult", timeout=timeout)

    def recording(self):
        return self.browser.run_async(
            "window.estirpe.recording().then(arguments[arguments.length - 1]);", timeout=10)

    def test_a_game_from_the_window_replays_in_the_page(self):
        with open(self.WINDOW_GAME, encoding="utf-8") as file:
            text = file.read()
        result = self.replay_in_page(self.address_data(text))
        self.assertTrue(result["matches"], result)
        self.assertEqual(result["line"], self.native_replay(text))
        self.assertEqual(result["line"], f"replay matches at tick {result['tick']}: the program quit")
        # The page stays on the replay's end, where its viewer may go back from.
        self.browser.wait_for("document.getElementById('replay-status').textContent"
                              ".endsWith('FIN')", timeout=5)

    def watch_window_game(self):
        """Opens the game recorded in the window in the page's viewer, playing at x1: its text
        and the expression of the strip's line."""
        with open(self.WINDOW_GAME, encoding="utf-8") as file:
            text = file.read()
        self.browser.open("about:blank")
        self.browser.open(self.server.url + "index.html#replay=" + self.address_data(text))
        status = "document.getElementById('replay-status').textContent"
        self.browser.wait_for(f"{status}.endsWith('x1')", timeout=20)
        return text, status

    def test_a_replay_is_watched_with_the_viewers_keys_and_taken_over(self):
        text, status = self.watch_window_game()
        self.assertIn("T, tomar la partida", self.browser.run(
            "return document.getElementById('notice').textContent;"))
        self.hold("3", 50)
        self.browser.wait_for(f"{status}.endsWith('x4')", timeout=5)
        # To the end, unseen: every checksum on the way checked, as natively.
        self.hold(KEYS["END"], 50)
        result = self.browser.wait_for("window.estirpeReplayResult", timeout=30)
        self.assertTrue(result["matches"], result)
        self.assertEqual(result["line"], self.native_replay(text))
        self.browser.wait_for(f"{status}.endsWith('FIN')", timeout=5)
        # Back to the start, then on at x1 and 5 s forward: run again from the start.
        self.hold(KEYS["HOME"], 50)
        self.hold("1", 50)
        self.browser.wait_for(f"{status}.startsWith('REPETICIÓN  0:0')", timeout=10)
        self.hold(KEYS["RIGHT"], 50)
        self.browser.wait_for(f"/0:0[5-9]/.test({status})", timeout=10)
        # Taken over: the strip says the game is the player's and that the page records it,
        # the bar goes, and the session records the whole.
        self.hold("t", 50)
        self.browser.wait_for(f"/^JUEGAS TÚ desde el tic \\d+  grabando en la página/.test({status})",
                              timeout=5)
        self.assertTrue(self.browser.run("return document.getElementById('replay-seek').hidden;"))
        self.assertIn("Partida tomada", self.browser.run(
            "return document.getElementById('notice').textContent;"))
        taken = self.recording()
        self.assertRegex(taken, r"\n\d+\+\d+ takeover\n")
        self.assertRegex(self.native_replay(taken), r"^replay matches up to tick \d+.*cut short$")

    def test_the_replays_bar_is_dragged_to_a_place_and_goes_there_once_let_go(self):
        text, status = self.watch_window_game()
        self.hold(" ", 50)
        self.browser.wait_for(f"{status}.endsWith('PAUSA')", timeout=5)
        # The keys the replay holds, shown in the strip, which lies below the picture.
        self.hold("i", 50)
        self.browser.wait_for(f"{status}.includes('  teclas: ')", timeout=5)
        boxes = self.browser.run("""
            const box = (id) => document.getElementById(id).getBoundingClientRect();
            return {picture: box('screen').bottom, strip: box('replay-strip').top,
                    bar: box('bar').top, below: box('replay-strip').bottom};""")
        self.assertGreaterEqual(boxes["strip"], boxes["picture"] - 0.5)
        self.assertLessEqual(boxes["below"], boxes["bar"] + 0.5)
        paused = self.browser.run(f"return {status};")
        bar = self.browser.run("""
            const bar = document.getElementById('replay-seek');
            const box = bar.getBoundingClientRect();
            return {hidden: bar.hidden, max: Number(bar.max), left: box.left, width: box.width,
                    y: box.top + box.height / 2};""")
        self.assertFalse(bar["hidden"])
        self.assertGreater(bar["max"], 600)
        # Held down and moved to two thirds of the way: nothing moves yet but the bar.
        self.browser.mouse(("move", bar["left"] + 8, bar["y"]), ("down",),
                           ("move", bar["left"] + bar["width"] * 0.66, bar["y"]), ("pause", 200))
        held = self.browser.run("return Number(document.getElementById('replay-seek').value);")
        self.assertGreater(held, bar["max"] // 2)
        self.assertEqual(self.browser.run(f"return {status};"), paused)
        # Let go: there, paused as it was, at the tick where the bar was let go.
        self.browser.mouse(("up",))
        place = held
        self.browser.wait_for(f"{status}.includes('tic {place} de ') && {status}.includes('PAUSA')",
                              timeout=20)
        self.assertEqual(
            self.browser.run("return Number(document.getElementById('replay-seek').value);"), place)
        # The keys go to the viewer again: a comma is one tick back.
        self.hold(",", 50)
        self.browser.wait_for(f"{status}.includes('tic {place - 1} de ')", timeout=20)

    def test_a_game_played_in_the_page_replays_natively(self):
        self.start_game()
        self.hold("p", 500)
        self.hold(" ", 100)
        self.hold("a", 400)
        # Still running, the recording has no end: natively, a recording cut short.
        cut = self.recording()
        self.assertTrue(cut.startswith("estirpe-recording 1\nprogram "), cut[:80])
        self.assertNotIn(" end ", cut)
        self.assertRegex(self.native_replay(cut),
                         r"^replay matches up to tick \d+, score 0, lives \d: the recording was cut short$")
        self.hold(KEYS["F1"], 100)
        paused = self.wait_steady()
        self.hold(" ", 100)
        self.wait_state(lambda a: a["state"] != paused, timeout=5, what="the game to go on")
        self.hold(KEYS["ESC"], 300)
        self.browser.wait_for("document.getElementById('end').hidden === false", timeout=10)
        whole = self.recording()
        self.assertTrue(whole.startswith(cut))
        self.assertRegex(whole.splitlines()[-1], r" end quit [0-9a-f]{16} [0-9a-f]+$")
        self.assertRegex(self.native_replay(whole),
                         r"^replay matches at tick \d+, score 0, lives \d: the program quit$")

    def test_a_scripted_native_game_replays_in_the_page(self):
        script = "\n".join(["wait 20", "down 1", "wait 40", "up 1", "down P", "wait 12", "up P",
                            "down SPACE", "wait 2", "up SPACE", "down A", "wait 9", "up A",
                            "wait 60", "down ESC", "wait 20", "up ESC", "wait 5"]) + "\n"
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "script"), "w", encoding="utf-8") as file:
                file.write(script)
            subprocess.run([NATIVE, "--headless", "--script", "script", "--record", "game.rec"],
                           cwd=work, check=True, capture_output=True, timeout=120)
            with open(os.path.join(work, "game.rec"), encoding="utf-8") as file:
                text = file.read()
        result = self.replay_in_page(self.address_data(text))
        self.assertTrue(result["matches"], result)
        self.assertEqual(result["line"], self.native_replay(text))

    def test_recordings_that_do_not_belong_or_are_damaged_are_refused(self):
        with open(self.WINDOW_GAME, encoding="utf-8") as file:
            good = file.read()
        other_data = good.replace("data T2.CMP 8aa3f2c9d9006bd4", "data T2.CMP 0123456789abcdef")
        self.assertNotEqual(other_data, good)
        lines = good.splitlines(keepends=True)
        damaged = "".join(lines[:20] + ["45+14336 down lots\n"] + lines[20:])
        cases = [
            ("other data files", self.address_data(other_data), None),
            ("damaged", self.address_data(damaged), None),
            ("not base64url", "no*such!",
             "estirpe: the recording in the page's address is not base64url"),
            ("not deflated", base64.urlsafe_b64encode(b"plain text").rstrip(b"=").decode(),
             "estirpe: the recording in the page's address is damaged: it does not inflate"),
        ]
        for name, data, line in cases:
            with self.subTest(name):
                result = self.replay_in_page(data, timeout=30)
                if line is None:
                    line = self.native_replay(other_data if name == "other data files" else damaged)
                    self.assertTrue(line.startswith("estirpe: partida.rec"), line)
                self.assertEqual(result, {"matches": False, "tick": 0, "line": line})
                self.assertEqual(self.browser.run(
                    "return document.getElementById('report').textContent"), line)

    def test_a_file_dropped_during_a_session_is_replayed_under_its_name(self):
        with open(self.WINDOW_GAME, encoding="utf-8") as file:
            other_data = file.read().replace("data T1.CMP fdfba67845541e05",
                                             "data T1.CMP 0123456789abcdef")
        self.start_game()
        self.browser.run("""
            const files = new DataTransfer();
            files.items.add(new File([arguments[0]], 'otra.rec'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, cancelable: true}));
        """, other_data)
        result = self.browser.wait_for("window.estirpeReplayResult", timeout=30)
        self.assertEqual(result["line"], self.native_replay(other_data, "otra.rec"))
        self.assertFalse(result["matches"])
        # The address stays the page's own, and a reload plays again.
        self.assertNotIn("#replay", self.browser.run("return location.href"))
        self.browser.run("location.reload();")
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")

    def test_a_control_character_or_a_stray_byte_is_read_as_natively(self):
        lines = self.window_game().splitlines(keepends=True)
        self.assertEqual(lines[11], b'45+14336 text "3"\n')
        nul = b"".join(lines[:11] + [b'45+14336 text "\x003"\n'] + lines[12:])
        # A byte that is no UTF-8, shown as the desktop shows it, not as a character put for it.
        stray = b"".join(lines[:1] + [b"\xffprogram 0.1.0\n"] + lines[2:])
        native = {"nul": self.native_replay(nul), "stray": self.native_replay(stray)}
        self.assertEqual(native["nul"],
                         "estirpe: partida.rec line 12: a control character at column 16")
        self.assertEqual(native["stray"],
                         "estirpe: partida.rec line 2: not expected here: \\xffprogram")
        for name, data in (("nul", nul), ("stray", stray)):
            with self.subTest(name, through="a file"):
                result = self.drop("partida.rec", data)
                self.assertEqual(result["line"], native[name])
                self.assertFalse(result["matches"])
            with self.subTest(name, through="the address"):
                result = self.replay_in_page(self.address_data(data), timeout=30)
                self.assertEqual(result["line"], native[name])

    def test_a_replayed_file_is_downloaded_byte_for_byte(self):
        downloads = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, downloads, ignore_errors=True)
        self.browser.cdp("Browser.setDownloadBehavior",
                         {"behavior": "allow", "downloadPath": downloads})
        lines = self.window_game().splitlines(keepends=True)
        # Typed text that is no UTF-8 replays as natively, and stays what it was.
        stray = b"".join(lines[:11] + [b'45+14336 text "\xff"\n'] + lines[12:])
        self.drop("extraña.rec", stray, wait=False)
        self.browser.wait_for("document.getElementById('replay-status').textContent", timeout=20)
        self.browser.run("document.getElementById('download').click();")
        deadline = time.monotonic() + 10
        while not [n for n in os.listdir(downloads) if n.endswith(".rec")]:
            self.assertLess(time.monotonic(), deadline, "no file downloaded")
            time.sleep(0.1)
        (name,) = os.listdir(downloads)
        with open(os.path.join(downloads, name), "rb") as file:
            self.assertEqual(file.read(), stray)

    def test_a_files_own_name_stays_out_of_the_pages_files_and_is_shown_short(self):
        good = self.window_game()
        # Kept under the page's own name, it replaces no data file: the game replays.
        result = self.drop("../data/T1.CMP", good)
        self.assertTrue(result["matches"], result)
        self.assertEqual(result["line"], self.native_replay(good))
        other = good.replace(b"data T2.CMP 8aa3f2c9d9006bd4", b"data T2.CMP 0123456789abcdef")
        long_name = "\x1b[2J" + "x" * 100_000 + ".rec"
        result = self.drop(long_name, other)
        shown = "\\x1B[2J" + "x" * 36 + "..."
        self.assertEqual(result["line"],
                         self.native_replay(other, "otra.rec").replace("otra.rec", shown))
        self.assertEqual(self.report(), result["line"])

    def test_an_address_past_nine_hours_of_play_is_refused_at_once_for_that(self):
        lines = self.window_game().decode().splitlines(keepends=True)
        self.assertEqual(lines[7], "0+0 sum 7820cea2ea59f538\n")
        # Records the reader takes, a key pressed and let go at the start again and again.
        filler = "0+0 down 30\n0+0 up 30\n"
        valid = ("".join(lines[:8]) + filler * (self.MOST_INFLATED // len(filler) + 1) +
                 "".join(lines[8:]))
        # Zeros deflate a thousandfold: 400,000 characters of address that inflate to 300 MB.
        zeros = zlib.compressobj(9)
        bomb = b""
        while len(bomb) < 300_000:
            bomb += zeros.compress(bytes(1 << 20))
        bomb += zeros.flush()
        cases = [("valid records", self.address_data(valid)),
                 ("zeros", base64.urlsafe_b64encode(bomb).rstrip(b"=").decode())]
        for name, data in cases:
            with self.subTest(name):
                result = self.replay_in_page(data, timeout=30)
                self.assertEqual(result, {"matches": False, "tick": 0, "line": self.TOO_LONG})
                self.assertEqual(self.report(), self.TOO_LONG)

    def test_a_seed_or_a_script_beside_a_replay_is_refused_on_the_page(self):
        data = self.address_data(self.window_game())
        cases = [("?seed=5", "?seed= y #replay="),
                 ("?script=" + urllib.parse.quote("wait 5\n"), "?script= y #replay=")]
        for query, said in cases:
            with self.subTest(query):
                self.browser.open("about:blank")
                self.browser.open(self.server.url + "index.html" + query + "#replay=" + data)
                result = self.browser.wait_for("window.estirpeReplayResult", timeout=30)
                self.assertFalse(result["matches"])
                self.assertIn(said, result["line"])
                self.assertIn("una excluye a la otra", result["line"])
                self.assertEqual(self.report(), result["line"])
                self.assertEqual(self.browser.run("return window.estirpeScriptResult.last"),
                                 result["line"])
                self.assertTrue(self.browser.run(
                    "return document.getElementById('end').hidden === false"))

    def test_a_long_report_keeps_its_lines_and_its_place(self):
        # A key pressed or let go every tick: a checksum among them, changed, is reported with
        # the input since the last one that matched, a line each.
        script = ["wait 20", "down 1", "wait 40", "up 1"]
        script += ["down P", "wait 1", "up P", "down A", "wait 1", "up A"] * 60
        script += ["down ESC", "wait 20", "up ESC", "wait 5"]
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "script"), "w", encoding="utf-8") as file:
                file.write("\n".join(script) + "\n")
            subprocess.run([NATIVE, "--headless", "--script", "script", "--record", "game.rec"],
                           cwd=work, check=True, capture_output=True, timeout=120)
            with open(os.path.join(work, "game.rec"), encoding="utf-8") as file:
                lines = file.read().splitlines(keepends=True)
        at = [i for i, line in enumerate(lines) if " sum " in line][7]
        moment, _, whole, *parts = lines[at].split()
        lines[at] = " ".join([moment, "sum", "0" * 16, *parts]) + "\n"
        damaged = "".join(lines)
        result = self.replay_in_page(self.address_data(damaged), timeout=60)
        self.assertFalse(result["matches"])
        self.assertGreater(result["line"].count("\n"), 20, result["line"])
        self.assertEqual(result["line"].splitlines()[-1], self.native_replay(damaged))
        looks = self.browser.run("""
            const $ = (id) => document.getElementById(id);
            const report = $('report');
            const range = document.createRange();
            range.selectNodeContents(report);
            const tops = new Set(Array.from(range.getClientRects()).map((r) => Math.round(r.top)));
            // The bar scrolls sideways when the viewer's line makes it too wide: what is past
            // its edge is looked at where it is scrolled to.
            const covered = ['again', 'mute', 'fullscreen', 'download', 'share', 'open']
              .filter((id) => {
                $(id).scrollIntoView({block: 'nearest', inline: 'nearest'});
                const box = $(id).getBoundingClientRect();
                return document.elementFromPoint(box.left + box.width / 2,
                                                 box.top + box.height / 2) !== $(id);
              });
            return {lines: tops.size, covered: covered,
                    bottom: report.getBoundingClientRect().bottom,
                    again: $('again').getBoundingClientRect().top,
                    scrolls: report.scrollHeight > report.clientHeight};""")
        self.assertEqual(looks["covered"], [])
        self.assertLessEqual(looks["bottom"], looks["again"])
        self.assertTrue(looks["scrolls"], "a report this long scrolls in its place")
        self.assertGreaterEqual(looks["lines"], result["line"].count("\n") + 1)

    def test_a_game_too_long_for_an_address_is_downloaded_instead(self):
        downloads = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, downloads, ignore_errors=True)
        self.browser.cdp("Browser.setDownloadBehavior",
                         {"behavior": "allow", "downloadPath": downloads})
        lines = self.window_game().decode().splitlines(keepends=True)
        # Typed text that deflates badly, enough for an address past Chromium's 2 MB.
        letters = random.Random(24)
        typed = ["0+0 text \"" + "".join(letters.choices(string.ascii_letters, k=1000)) + "\"\n"
                 for _ in range(2600)]
        long_game = "".join(lines[:8] + typed + lines[8:])
        self.drop("larga.rec", long_game.encode())
        self.browser.run("document.getElementById('share').click();")
        notice = self.browser.wait_for(
            "document.getElementById('notice').textContent.includes('demasiado larga') && "
            "document.getElementById('notice').textContent", timeout=30)
        self.assertIn("2097152", notice)
        self.assertIn("«Abrir partida»", notice)
        deadline = time.monotonic() + 20
        while not [n for n in os.listdir(downloads) if n.endswith(".rec")]:
            self.assertLess(time.monotonic(), deadline, "no file downloaded")
            time.sleep(0.1)
        (name,) = os.listdir(downloads)
        with open(os.path.join(downloads, name), encoding="utf-8", newline="") as file:
            self.assertEqual(file.read(), long_game)

    def test_the_download_is_the_recording_and_the_shared_address_replays(self):
        downloads = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, downloads, ignore_errors=True)
        self.browser.cdp("Browser.setDownloadBehavior",
                         {"behavior": "allow", "downloadPath": downloads})
        self.start_game("?seed=7")
        self.hold("p", 300)
        self.browser.run("document.getElementById('download').click();")
        deadline = time.monotonic() + 10
        while not [n for n in os.listdir(downloads) if n.endswith(".rec")]:
            self.assertLess(time.monotonic(), deadline, "no file downloaded")
            time.sleep(0.1)
        (name,) = os.listdir(downloads)
        self.assertRegex(name, r"^estirpe-\d{8}-\d{6}\.rec$")
        with open(os.path.join(downloads, name), encoding="utf-8") as file:
            saved = file.read()
        self.assertIn("\nseed 7\n", saved)
        self.assertTrue(self.recording().startswith(saved))

        origin = self.server.url.rstrip("/")
        self.browser.cdp("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.browser.run("document.getElementById('share').click();")
        self.browser.wait_for("document.getElementById('notice').textContent === "
                              "'Dirección copiada'", timeout=10)
        address = self.browser.run_async(
            "navigator.clipboard.readText().then(arguments[arguments.length - 1]);", timeout=10)
        prefix = self.server.url + "index.html#replay="
        self.assertTrue(address.startswith(prefix), address[:100])
        shared = zlib.decompress(base64.urlsafe_b64decode(
            address[len(prefix):] + "=" * (-len(address[len(prefix):]) % 4))).decode()
        self.assertTrue(shared.startswith(saved))
        result = self.replay_in_page(address[len(prefix):])
        self.assertTrue(result["matches"], result)
        self.assertEqual(result["line"], self.native_replay(shared))


class TouchSoundTest(PageTest):
    """On a touch screen, with the browser's rule that a page sounds only after a gesture."""

    browser_options = {"gesture_free": False}

    def test_the_first_tap_starts_the_sound(self):
        self.load()
        self.wait_state(lambda a: a["state"]["screen"] == "menu", what="the menu")
        # The rule holds here: a context made before any gesture stays suspended.
        self.assertEqual(self.browser.run("return new AudioContext().state;"), "suspended")
        self.browser.run("""
            window.contexts = [];
            const Made = window.AudioContext;
            window.AudioContext = class extends Made {
              constructor(...options) { super(...options); window.contexts.push(this); }
            };""")
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True,
                                                                "maxTouchPoints": 1})
        point = {"x": 400, "y": 200}
        self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.browser.wait_for("window.contexts.length === 1 && "
                              "window.contexts[0].state === 'running'", timeout=5)
        self.browser.wait_for("Module.estirpe.audioRate() > 0", timeout=5)


class DamagedDataTest(PageTest):
    @classmethod
    def setUpClass(cls):
        cls.site = DAMAGED_SITE
        super().setUpClass()

    def test_a_damaged_data_file_is_reported_on_the_page(self):
        self.load()
        report = self.browser.wait_for(
            "document.getElementById('report').hidden === false && "
            "document.getElementById('report').textContent", timeout=20)
        self.assertEqual(report, "estirpe: .\\T3.CMP: error 54 (Bad file mode): no image header")
        self.assertTrue(self.browser.run("return document.getElementById('end').hidden === false"))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    SITE, DAMAGED_SITE, NATIVE = sys.argv[1:4]
    NATIVE = os.path.abspath(NATIVE)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
