"""What the browser benchmarks share: the CPU of Chromium's processes, and the page's screens
as the program reports them."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from webdriver import KEYS  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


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


def back_to_menu(browser):
    """Waits for the game's end and goes back to the menu with a key, once the end screen
    waits for one."""
    wait_screen(browser, "end", 120)
    while inspect(browser)["screen"] != "menu":
        browser.keys(("down", KEYS["SPACE"]), ("pause", 200), ("up", KEYS["SPACE"]),
                     ("pause", 300))
