#!/usr/bin/env python3
"""How long after a key its sound comes out of the desktop program, measured at the sound
server: the key redefinition screen beeps at each key taken, with nothing else sounding. The
sink's monitor is recorded in 5 ms pieces, each stamped as it arrives, and the first loud
sample after a key is its sound. The piece's own latency counts in, so the figures are, if
anything, a little long. The first key comes after a long silence, in which the program lets
its sound device go: its figure includes opening a device again. Also checks that the menu's
music reaches the sink unbroken (no block of it missing). Needs Xvfb, xdotool and PulseAudio;
the bench starts a server of its own with a null sink (bench/with-pulse.sh) unless PULSE_PID
names one that has a sink "nul":
  xvfb-run -a -s "-screen 0 1280x1024x24" bench/key-sound.py BUILD_DIR [KEYS]
"""
import os
import statistics
import subprocess
import sys
import threading
import time

RATE = 48000
PIECE = 240  # samples: 5 ms
LOUD = 2000  # of 32767


class Recorder:
    """The sink's monitor as (arrival time, samples) pieces, gathered in a thread."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["parec", "-d", "nul.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=5", "--raw"], stdout=subprocess.PIPE)
        self.pieces = []
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        while True:
            data = self.process.stdout.read(PIECE * 2)
            if not data:
                return
            samples = memoryview(data).cast("h")
            self.pieces.append((time.monotonic(), list(samples)))

    def onset_after(self, moment, within=1.0):
        """The moment of the first loud sample heard after `moment`, or None."""
        for arrived, samples in list(self.pieces):
            start = arrived - len(samples) / RATE
            if start + len(samples) / RATE < moment:
                continue
            for i, sample in enumerate(samples):
                at = start + i / RATE
                if at >= moment and abs(sample) > LOUD:
                    return at if at - moment < within else None
        return None

    def stop(self):
        self.process.terminate()
        self.process.wait()


def main():
    if "PULSE_PID" not in os.environ:
        here = os.path.dirname(os.path.abspath(__file__))
        wrapper = os.path.join(here, "with-pulse.sh")
        os.execv(wrapper, [wrapper, sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    recorder = Recorder()
    program = subprocess.Popen([f"{build}/estirpe", "--scale", "2"])
    typist = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True)

    def type_line(line):
        typist.stdin.write(line + "\n")
        typist.stdin.flush()

    try:
        window = ""
        while not window:
            window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Estirpe"],
                                    capture_output=True, text=True).stdout.split()
            time.sleep(0.05)
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=True)
        time.sleep(6)  # the menu's music
        music = [s for _, piece in recorder.pieces for s in piece]
        # The menu reads its keys once per music string: hold the key that long.
        type_line("keydown 2")
        time.sleep(0.8)
        type_line("keyup 2")
        time.sleep(3)  # the music drains, the screen waits for the keys to be let go
        delays = []
        for key in "qwertyuiop"[:keys]:
            time.sleep(1.0)
            type_line(f"keydown {key}")
            pressed = time.monotonic()
            time.sleep(0.3)
            type_line(f"keyup {key}")
            time.sleep(0.5)
            heard = recorder.onset_after(pressed)
            delays.append(None if heard is None else (heard - pressed) * 1000)
        heard = [d for d in delays if d is not None]
        print("key-to-sound ms: " + " ".join("none" if d is None else f"{d:.1f}" for d in delays))
        if heard:
            print(f"key-to-sound median {statistics.median(heard):.1f} ms, worst {max(heard):.1f}")
        # Gaps in the music: runs of exact zeros longer than its notes' own rests would be a
        # block gone missing; the music's rests ring out through the filters, not to zero.
        longest = run = 0
        for sample in music:
            run = run + 1 if sample == 0 else 0
            longest = max(longest, run)
        print(f"menu music: {len(music) / RATE:.1f} s recorded, longest run of zeros "
              f"{longest * 1000 / RATE:.1f} ms")
    finally:
        program.terminate()
        program.wait()
        typist.stdin.close()
        typist.wait()
        recorder.stop()


if __name__ == "__main__":
    main()
