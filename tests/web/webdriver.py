"""A small WebDriver client for Debian's chromium and chromedriver, on the standard library.

It starts chromedriver on a free local port, opens one headless Chromium session with a fresh
profile that never goes to the network, and speaks the protocol's HTTP and JSON.
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def chromium_arguments(profile, width, height, headless=True, muted=True, gesture_free=True):
    """Headless and muted unless told; `gesture_free` lets a page sound before any gesture."""
    arguments = [
        "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--disable-extensions", "--disable-dev-shm-usage",
        "--window-position=0,0", f"--window-size={width},{height}", f"--user-data-dir={profile}",
    ]
    if headless:
        arguments.append("--headless")
    if muted:
        arguments.append("--mute-audio")
    if gesture_free:
        arguments.append("--autoplay-policy=no-user-gesture-required")
    # Chromium's sandbox refuses to start as root.
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")
    return arguments


class WebDriverError(RuntimeError):
    pass


class Browser:
    """`display`, an X display such as ":99", is where a browser that is not headless opens."""

    def __init__(self, width=800, height=600, headless=True, muted=True, gesture_free=True,
                 display=None):
        self.profile = tempfile.mkdtemp(prefix="estirpe-chromium-")
        self.port = free_port()
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        environment = dict(os.environ, DISPLAY=display) if display else None
        self.driver = subprocess.Popen(
            [driver, f"--port={self.port}"], env=environment,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        try:
            self._wait_for_driver()
            options = {
                "binary": shutil.which("chromium") or "/usr/bin/chromium",
                "args": chromium_arguments(self.profile, width, height, headless, muted,
                                           gesture_free),
            }
            if not headless:
                # No bar in the window saying that software drives the browser: a player's
                # window has none.
                options["excludeSwitches"] = ["enable-automation"]
            capabilities = {"capabilities": {"alwaysMatch": {
                "browserName": "chrome", "goog:chromeOptions": options}}}
            self.session = self._call("POST", "/session", capabilities)["sessionId"]
        except BaseException:
            self.close()
            raise

    def _wait_for_driver(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                urllib.request.urlopen(self.base + "/status", timeout=2).read()
                return
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.05)
        raise WebDriverError("chromedriver did not start")

    def _call(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            answer = json.loads(error.read() or b"{}")
            raise WebDriverError(f"{method} {path}: {answer.get('value')}") from None
        return answer.get("value")

    def _session(self, method, path, body=None, timeout=120):
        return self._call(method, f"/session/{self.session}{path}", body, timeout)

    # ---- what the tests use ----
    def open(self, url):
        self._session("POST", "/url", {"url": url})

    def run(self, script, *arguments):
        return self._session("POST", "/execute/sync", {"script": script, "args": list(arguments)})

    def run_async(self, script, *arguments, timeout=120):
        """`script` ends by calling arguments[arguments.length - 1] with its answer; the
        timeout, at least PATIENCE, only keeps a broken page from hanging the run."""
        timeout = max(timeout, PATIENCE)
        self._session("POST", "/timeouts", {"script": int(timeout * 1000)})
        return self._session("POST", "/execute/async",
                             {"script": script, "args": list(arguments)}, timeout + 10)

    def wait_for(self, expression, timeout=30, poll=0.05):
        """Waits until the JavaScript expression is truthy and returns its value. The timeout
        is at least PATIENCE: it only keeps a broken page from hanging the run, and a loaded
        machine may take far longer than a quiet one to get there."""
        deadline = time.monotonic() + max(timeout, PATIENCE)
        while True:
            value = self.run(f"return ({expression});")
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError(f"timed out waiting for {expression}")
            time.sleep(poll)

    def keys(self, *actions):
        """Key actions: ("down", KEY), ("up", KEY), ("pause", MS); KEY as WebDriver names it."""
        steps = []
        for kind, value in actions:
            if kind == "pause":
                steps.append({"type": "pause", "duration": int(value)})
            else:
                steps.append({"type": "keyDown" if kind == "down" else "keyUp", "value": value})
        self._session("POST", "/actions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": steps}]})

    def type_text(self, text, pause_ms=120):
        actions = []
        for char in text:
            actions += [("down", char), ("pause", pause_ms // 2), ("up", char),
                        ("pause", pause_ms // 2)]
        self.keys(*actions)

    def screenshot(self):
        return base64.b64decode(self._session("GET", "/screenshot"))

    def cdp(self, command, params=None):
        return self._session("POST", "/goog/cdp/execute",
                             {"cmd": command, "params": params or {}})

    def close(self):
        if self.session is not None:
            try:
                self._session("DELETE", "", timeout=20)
            except (WebDriverError, OSError):
                pass
            self.session = None
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# WebDriver's names for keys that are not characters.
# The least a wait for a page's state is given: far more than any machine, however loaded,
# needs, so that no verdict depends on the machine's speed.
PATIENCE = 300

KEYS = {
    "TAB": "\ue004", "ESC": "\ue00c", "ENTER": "\ue007", "BACKSPACE": "\ue003", "F1": "\ue031",
    "UP": "\ue013", "DOWN": "\ue015", "LEFT": "\ue012", "RIGHT": "\ue014", "SPACE": " ",
    "ALT": "\ue00a", "HOME": "\ue011", "END": "\ue010",
}
