"""The site in real headless Chromium, driven through WebDriver.

    python3 tests/web/browser_test.py SITE DAMAGED_SITE NATIVE_ESTIRPE

SITE is a built site (build-web/site), DAMAGED_SITE the same built with a damaged T3.CMP, and
NATIVE_ESTIRPE the native program, whose headless runs the page's scripted runs must match.
"""

import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import KEYS, Browser  # noqa: E402

SITE, DAMAGED_SITE, NATIVE = (None, None, None)

BLACK, CYAN, MAGENTA, WHITE = 0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF
YELLOW = 0xFFFF55


class Server:
    """Serves a directory on a free local port, as any static web server would."""

    def __init__(self, directory):
        handler = functools.partial(Quiet, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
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


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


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
        deadline = time.monotonic() + timeout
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
        deadline = time.monotonic() + timeout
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

    def score_a_woman(self):
        """Steers the caveman by what the page says: clubs the woman, carries her home."""
        deadline = time.monotonic() + 40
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

    def test_name_entry_takes_accented_letters(self):
        # A woman brought home scores; left alone after that, the caveman is soon worn down,
        # with a new record. A beast may get him first: then he tries again.
        for attempt in range(3):
            self.start_game("?seed=1")
            state = self.score_a_woman()
            if state["score"] > 0:
                break
        self.assertGreater(state["score"], 0, f"a woman brought home; last: {state}")
        self.wait_state(lambda a: "INTRODUCE TU NOMBRE" in a["text"], timeout=60,
                        what="the name entry")
        self.browser.type_text("Ñandú")
        self.hold(KEYS["ENTER"], 100)
        answer = self.wait_state(lambda a: a["state"]["playerName"] != "", timeout=10,
                                 what="the name")
        self.assertEqual(answer["state"]["playerName"], "Ñandú")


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


class TouchTest(PageTest):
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
