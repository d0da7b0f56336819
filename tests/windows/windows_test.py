#!/usr/bin/env python3
"""The Windows build, tested under Wine on Linux.

  windows_test.py ZIP WINDOWS_BUILD NATIVE_PROGRAM

1. The unit and program tests of WINDOWS_BUILD, cross-built, through ctest under Wine.
2. The zip: its files, the program's subsystem (GUI) and resources (icon, version, manifest),
   and that it runs from the folder it is unzipped to.
3. Across systems: the kept scripts and one with names from other scripts give the same files,
   byte for byte, on Windows and on Linux; the window's kept recording replays under Wine; a
   recording made under Wine replays on Linux.
4. Files shared with other programs: a file another program holds open (a small holder of the
   tests' own, sharing read, write and delete) is found before the run, and runs that share one
   record file keep every record; names that differ only in letter case are one file.
5. The window under a private X server: the title shows, key 1 starts a game, the window closes
   cleanly; with no sound device it says so in one line.

Wine keeps its own prefix in build-win/wine. Everything runs under one private Xvfb.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATA_FILES = ["T1.CMP", "T2.CMP", "T3.CMP", "TECLAINT.BIN"]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(command, cwd=None, timeout=600, stdin=subprocess.DEVNULL):
    """Runs `command` to its end, its output and error taken through files: Wine's own
    processes, started on the way, would hold pipes open long after the program ends."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([str(c) for c in command], cwd=cwd, stdin=stdin, stdout=out,
                              stderr=err, timeout=timeout)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())


def last_line(data):
    lines = data.decode("utf-8", "replace").strip().splitlines()
    return lines[-1] if lines else ""


# -- The private X server and Wine's prefix --------------------------------------------------

def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                               "-screen", "0", "1280x1024x24"], pass_fds=[write],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return server


def prepare_wine():
    os.environ["WINEPREFIX"] = str(ROOT / "build-win" / "wine")
    os.environ["WINEDEBUG"] = "-all"
    # No Mono or Gecko installer dialogs: nothing here needs them. No sound driver either: the
    # machine is a Windows PC without a sound device, whatever Linux's ALSA would say.
    os.environ["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winealsa.drv,winepulse.drv="
    os.environ.pop("SDL_AUDIODRIVER", None)
    os.environ.pop("SDL_VIDEODRIVER", None)
    started = time.monotonic()
    # One Wine server for every program of the run, rather than one started for each.
    subprocess.run(["wineserver", "--kill"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.Popen(["wineserver", "--persistent"], stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
    run(["wineboot", "--init"], timeout=300)
    print(f"Wine's prefix ready in {time.monotonic() - started:.1f} s", flush=True)


def wine(arguments, cwd, timeout=600, stdin=subprocess.DEVNULL):
    return run(["wine", *arguments], cwd=cwd, timeout=timeout, stdin=stdin)


# -- 1. The tests under Wine -------------------------------------------------------------------

def unit_tests(build):
    """Every native test, cross-built, under Wine. None of them depends on how fast the machine
    is, so they share it as on Linux and each runs once. A new Wine prefix still settles its own
    services during its first seconds: prepare_wine() makes it and waits for it first. A service
    that Wine starts later, on a test's call, may still take that test's output pipe along and
    hold it open for good, so that ctest never sees the test end: a test that runs out of its
    (generous) time is run once more."""
    started = time.monotonic()
    ran = subprocess.run(["ctest", "--test-dir", str(build), "--output-on-failure", "--timeout",
                          "300", "--repeat", "after-timeout:2",
                          "--parallel", str(min(4, len(os.sched_getaffinity(0))))])
    check(ran.returncode == 0, f"the tests pass under Wine ({time.monotonic() - started:.0f} s)")


# -- 2. The zip ----------------------------------------------------------------------------------

def pe_sections(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        return None, []
    sections, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", image, pe + 6)
    optional = pe + 24
    subsystem = struct.unpack_from("<H", image, optional + 68)[0]
    table = optional + optional_size
    found = []
    for index in range(sections):
        entry = table + 40 * index
        name = image[entry:entry + 8].rstrip(b"\0").decode()
        virtual, raw_size, raw = struct.unpack_from("<III", image, entry + 12)
        found.append((name, virtual, raw, raw_size))
    return subsystem, found


def resource_types(image, sections):
    """The resource types of the image's .rsrc section, and its icon group's sizes."""
    rsrc = next((s for s in sections if s[0] == ".rsrc"), None)
    if rsrc is None:
        return {}, []
    _, virtual, raw, _ = rsrc

    def directory(offset):
        named, ids = struct.unpack_from("<HH", image, raw + offset + 12)
        for index in range(named + ids):
            ident, target = struct.unpack_from("<II", image, raw + offset + 16 + 8 * index)
            yield ident, target

    def leaves(target):
        # Type -> name -> language -> data entry.
        while target & 0x80000000:
            target = next(directory(target & 0x7FFFFFFF))[1]
        rva, size = struct.unpack_from("<II", image, raw + target)
        return image[raw + rva - virtual: raw + rva - virtual + size]

    types = {ident: leaves(target) for ident, target in directory(0)}
    sizes = []
    group = types.get(14)  # RT_GROUP_ICON
    if group:
        count = struct.unpack_from("<H", group, 4)[0]
        for index in range(count):
            width = group[6 + 14 * index]
            sizes.append(width or 256)
    return types, sorted(sizes)


def zip_checks(archive, unzipped):
    with zipfile.ZipFile(archive) as package:
        names = sorted(name for name in package.namelist() if not name.endswith("/"))
        top = names[0].split("/")[0]
        expected = sorted(f"{top}/{name}" for name in
                          ["estirpe.exe", "estirpe-console.exe", "estirpe-program.dll",
                           "SDL2.dll", "LEEME.txt", *DATA_FILES])
        check(names == expected, f"the zip holds {', '.join(n.split('/')[-1] for n in names)}")
        package.extractall(unzipped)
    size = archive.stat().st_size
    check(size <= 2_500_000, f"the zip is {size / 1e6:.2f} MB (at most 2.5 MB)")
    folder = Path(unzipped) / top
    image = (folder / "estirpe.exe").read_bytes()
    subsystem, sections = pe_sections(image)
    check(subsystem == 2, f"estirpe.exe is a Windows (GUI) program (subsystem {subsystem})")
    types, icon_sizes = resource_types(image, sections)
    check(icon_sizes == [16, 32, 48, 64, 128, 256], f"its icon holds the sizes {icon_sizes}")
    check(16 in types, "it carries its version information")
    check(24 in types and b"UTF-8" in types[24], "its manifest makes UTF-8 its code page")
    check(24 in types and b"<longPathAware" in types[24] and b">true</longPathAware>" in types[24],
          "its manifest takes paths longer than 260 characters")
    twin = (folder / "estirpe-console.exe").read_bytes()
    subsystem, sections = pe_sections(twin)
    check(subsystem == 3 and resource_types(twin, sections)[1] == icon_sizes,
          f"estirpe-console.exe is its console twin, with the same icon (subsystem {subsystem})")
    leeme = (folder / "LEEME.txt").read_bytes()
    check(b"\r\n" in leeme and b"estirpe.exe" in leeme and b"estirpe-console.exe" in leeme,
          "LEEME.txt is there for Notepad, and names both programs")
    return folder


def runs_from_its_folder(folder):
    version = wine([folder / "estirpe.exe", "--version"], cwd=tempfile.gettempdir())
    check(version.returncode == 0 and version.stdout.startswith(b"estirpe "),
          f"--version reaches the caller from the unzipped folder: {version.stdout!r}")
    usage = wine([folder / "estirpe.exe", "--help"], cwd=tempfile.gettempdir())
    check(usage.returncode == 0 and b"--headless" in usage.stdout, "--help reaches the caller")
    bad = wine([folder / "estirpe.exe", "--bogus"], cwd=tempfile.gettempdir())
    check(bad.returncode == 2 and b"--bogus" in bad.stderr,
          f"an error says why on its standard error, status {bad.returncode}")
    # cmd waits for the console twin and sees its status; a batch file reads %errorlevel% after
    # each line.
    with tempfile.TemporaryDirectory(prefix="estirpe-cmd-") as scratch:
        batch = Path(scratch) / "twin.bat"
        batch.write_bytes(b"@echo off\r\nestirpe-console.exe --version\r\necho status %errorlevel%"
                          b"\r\nestirpe-console.exe --bogus 2>&1\r\necho status %errorlevel%\r\n")
        said = wine(["cmd", "/c", "Z:" + str(batch).replace("/", "\\")], cwd=folder)
        lines = said.stdout.decode("utf-8", "replace").split()
        text = " ".join(lines)
        check(text.startswith("estirpe ") and " status 0 " in text and text.endswith("status 2")
              and text.index("--bogus") < text.rindex("status 2"),
              f"from cmd, the console twin prints before the prompt comes back, and its status "
              f"is seen: {text!r}")


# -- 3. Across systems -----------------------------------------------------------------------

NAMES_SCRIPT = """\
wait 30
text pantalla-ñ.txt
state estado-é.txt
down 1
wait 40
up 1
wait 200
shot juego-ü.png
state estado-é.txt
"""


def outputs(folder):
    return {path.relative_to(folder).as_posix(): path.read_bytes()
            for path in sorted(folder.rglob("*")) if path.is_file()}


def play(program, script, seed, cwd, windows, native_data):
    """Runs `script` headless in `cwd` with every output file, on one system: on Windows with
    the data beside the program, as unzipped."""
    arguments = ["--headless", "--seed", str(seed), "--script", script, "--wav", "звук.wav",
                 "--sound-log", "sonido.log", "--record", "partida.rec",
                 "--records", "récords.txt"]
    if windows:
        return wine([program, *arguments], cwd=cwd, timeout=300)
    return run([program, *arguments, "--data", native_data], cwd=cwd, timeout=300)


def across_systems(folder, native, work):
    native_data = Path(native).resolve().parent / "data"
    scripts = [(ROOT / "docs/screenshots/title.script", 1),
               (ROOT / "docs/screenshots/game.script", 1)]
    work.mkdir(parents=True)
    names = work / "names.script"
    names.write_text(NAMES_SCRIPT, encoding="utf-8")
    scripts.append((names, 7))
    for script, seed in scripts:
        places = {}
        for system in ("linux", "windows"):
            place = work / system / script.stem
            place.mkdir(parents=True)
            shutil.copy(script, place / "run.script")
            result = play(folder / "estirpe.exe" if system == "windows" else native,
                          "run.script", seed, place, system == "windows", native_data)
            check(result.returncode == 0,
                  f"{script.name} plays on {system}: {last_line(result.stdout)} "
                  f"{result.stderr.decode('utf-8', 'replace').strip()}")
            places[system] = place
        linux, windows = outputs(places["linux"]), outputs(places["windows"])
        differ = sorted(name for name in linux.keys() | windows.keys()
                        if linux.get(name) != windows.get(name))
        check(not differ and len(linux) >= 5,
              f"{script.name}: the {len(linux)} files are the same on both systems"
              + (f" (they differ: {differ})" if differ else ""))

    replay = wine([folder / "estirpe.exe", "--headless", "--replay",
                   ROOT / "tests/app/window-game.rec"], cwd=work, timeout=300)
    check(replay.returncode == 0 and last_line(replay.stdout).startswith("replay matches at tick"),
          f"the window's kept recording replays under Wine: {last_line(replay.stdout)}")
    made = work / "windows" / "game" / "partida.rec"
    back = run([native, "--headless", "--replay", made, "--data", native_data], cwd=work)
    check(back.returncode == 0 and last_line(back.stdout).startswith("replay matches at tick"),
          f"a recording made under Wine replays on Linux: {last_line(back.stdout)}")


# -- 4. Files shared with other programs --------------------------------------------------------

def build_holder(work):
    holder = work / "holder.exe"
    subprocess.run(["x86_64-w64-mingw32-gcc", "-municode", "-O2", "-o", str(holder),
                    str(ROOT / "tests/windows/holder.c")], check=True)
    return holder


class Held:
    """The holder keeping `path` open while the block runs: entered once it says it holds it."""

    def __init__(self, holder, path):
        self.holder, self.path = holder, path

    def __enter__(self):
        self.process = subprocess.Popen(["wine", str(self.holder), str(self.path)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        said = self.process.stdout.readline()
        if said.strip() != b"held":
            raise RuntimeError(f"the holder did not hold {self.path}: {said!r}")
        return self

    def __exit__(self, *exception):
        self.process.stdin.close()
        self.process.wait(timeout=300)
        self.process.stdout.close()


def headless(folder, cwd, script, *options):
    return wine([folder / "estirpe.exe", "--headless", "--seed", "1", "--script", script,
                 *options], cwd=cwd, timeout=300)


def held_files(folder, work):
    holder = build_holder(work)
    (work / "title.script").write_bytes((ROOT / "docs/screenshots/title.script").read_bytes())
    table = "estirpe records 1\n300 ANA\n" + "0 \n" * 5
    for option, name, before in [("--records", "compartida.txt", table.encode()),
                                 ("--wav", "ok.wav", b"an older sound"),
                                 ("--sound-log", "sonido.log", b"")]:
        (work / name).write_bytes(before)
        with Held(holder, work / name):
            result = headless(folder, work, "title.script", option, name)
        said = result.stderr.decode("utf-8", "replace").strip()
        check(result.returncode == 4 and b"script done" not in result.stdout
              and said == f"estirpe: cannot write {name}: another program has it open"
              and (work / name).read_bytes() == before,
              f"{option} held open by another program is refused before the run, the file as it "
              f"was: status {result.returncode}, {said!r}")
    leftovers = sorted(p.name for p in work.iterdir() if ".part" in p.name or ".kept" in p.name)
    check(not leftovers, f"nothing is left beside them: {leftovers}")


def shared_record_file(folder, work):
    """Four runs on one record file, each making a record, at the same time: while one moves
    its table in place, the others read the file, check it and read it again."""
    script = (ROOT / "docs/screenshots/game.script").read_text(encoding="utf-8")
    names = ["ANA", "BEA", "CARLOS", "DORA"]
    for name in names:
        lines = [line for line in script.splitlines() if not line.startswith("shot ")]
        text = "\n".join("type " + name if line == "type ROCA" else line for line in lines)
        (work / f"{name}.script").write_text(text + "\n", encoding="utf-8")
    for round in range(6):
        table = work / "compartida.txt"
        table.unlink(missing_ok=True)
        runs = []
        for name in names:
            out = tempfile.TemporaryFile()
            err = tempfile.TemporaryFile()
            runs.append((subprocess.Popen(
                ["wine", str(folder / "estirpe.exe"), "--headless", "--seed", "1", "--script",
                 f"{name}.script", "--records", "compartida.txt"], cwd=work,
                stdin=subprocess.DEVNULL, stdout=out, stderr=err), err))
        statuses, errors = [], []
        for process, err in runs:
            statuses.append(process.wait(timeout=300))
            err.seek(0)
            errors.append(err.read().decode("utf-8", "replace").strip())
            err.close()
        kept = table.read_text(encoding="utf-8").splitlines() if table.exists() else []
        has = sorted(line.split(" ", 1)[1] for line in kept[1:5] if " " in line)
        check(statuses == [0] * 4 and has == names,
              f"round {round}: four runs on one record file keep all four records: "
              f"statuses {statuses}, records {has}, {[e for e in errors if e]}")


def letter_case(folder, work):
    for options, first, second in [
            (["--wav", "Nuevo.wav", "--sound-log", "NUEVO.wav"], "--wav Nuevo.wav",
             "--sound-log NUEVO.wav"),
            (["--records", "Tabla.txt", "--record", "TABLA.TXT"], "--records Tabla.txt",
             "--record TABLA.TXT")]:
        result = headless(folder, work, "title.script", *options)
        said = result.stderr.decode("utf-8", "replace").strip()
        check(result.returncode == 2 and said == f"estirpe: {first} and {second} are the same file"
              and not any(p.name.lower() in ("nuevo.wav", "tabla.txt") for p in work.iterdir()),
              f"names that differ in letter case only are one file: {said!r}")


def device_names(folder, work):
    """Windows' names of its ports and printers are refused, inputs and outputs alike, before
    the run touches them; NUL still swallows what it is given."""
    for options, named in [(["--wav", "COM1.wav"], "--wav COM1.wav"),
                           (["--sound-log", "sub\\lpt1.log"], "--sound-log sub\\lpt1.log"),
                           (["--record", "aux"], "--record aux"),
                           (["--replay", "PRN.rec"], "--replay PRN.rec")]:
        arguments = [folder / "estirpe.exe", "--headless", *options]
        if options[0] != "--replay":
            arguments += ["--seed", "1", "--script", "title.script"]
        result = wine(arguments, cwd=work, timeout=300)
        said = result.stderr.decode("utf-8", "replace").strip()
        device = Path(options[1].replace("\\", "/")).name.split(".")[0].upper()
        check(result.returncode == 2 and said == f"estirpe: {named}: {device} names a device, not a file"
              and b"script done" not in result.stdout,
              f"{named} is refused as a device: status {result.returncode}, {said!r}")
    sunk = headless(folder, work, "title.script", "--wav", "NUL", "--record", "nul.rec")
    check(sunk.returncode == 0 and b"script done" in sunk.stdout,
          f"--wav NUL still writes nowhere: status {sunk.returncode}, {sunk.stderr!r}")
    (work / "nul.rec").unlink(missing_ok=True)


def long_paths(folder, work):
    """A folder whose full name is longer than 300 characters takes every output and gives its
    inputs back."""
    deep = work
    while len(str(deep)) < 310:
        deep = deep / "una carpeta con un nombre bastante largo Ñandú"
    deep.mkdir(parents=True)
    (deep / "title.script").write_text("wait 40\nshot " + str(deep / "título.png") + "\n",
                                       encoding="utf-8")
    result = wine([folder / "estirpe.exe", "--headless", "--seed", "1", "--script",
                   deep / "title.script", "--wav", deep / "sonido.wav", "--record",
                   deep / "partida.rec", "--records", deep / "records.txt"], cwd=work, timeout=300)
    made = sorted(p.name for p in deep.iterdir())
    check(result.returncode == 0 and made == ["partida.rec", "sonido.wav", "title.script",
                                              "título.png"],
          f"a path of {len(str(deep / 'sonido.wav'))} characters takes the outputs: status "
          f"{result.returncode}, {made}, {result.stderr!r}")
    replayed = wine([folder / "estirpe.exe", "--headless", "--replay", deep / "partida.rec"],
                    cwd=work, timeout=300)
    check(replayed.returncode == 0, f"and its recording replays from there: {replayed.stderr!r}")
    shutil.rmtree(work / "una carpeta con un nombre bastante largo Ñandú")


def windows_path(unix):
    return "Z:" + str(unix).replace("/", "\\")


def default_records(folder, work):
    """A game in the window keeps its table in %APPDATA%\\Estirpe\\records.txt, or beside a
    program that has portable.txt (or a records.txt) beside it. A damaged table there is
    refused, and the message shows where it was looked for; the window never opens."""
    said = wine(["cmd", "/c", "echo %APPDATA%"], cwd=work).stdout.decode("utf-8").strip()
    appdata = Path(run(["winepath", "-u", said]).stdout.decode("utf-8").strip())
    damaged = "estirpe records 1\n300 ANA\nmucho PEPE\n"
    place = appdata / "Estirpe" / "records.txt"
    place.parent.mkdir(parents=True, exist_ok=True)
    place.write_text(damaged, encoding="utf-8")
    try:
        for where, shown in [("the user's data", said + "\\Estirpe\\records.txt"),
                             ("beside the program", windows_path(folder / "records.txt"))]:
            if where == "beside the program":
                (folder / "records.txt").write_text(damaged, encoding="utf-8")
            result = wine([folder / "estirpe.exe"], cwd=work, timeout=300)
            error = result.stderr.decode("utf-8", "replace").strip()
            check(result.returncode == 3
                  and error.lower() == f"estirpe: {shown}:3: bad score 'mucho'".lower(),
                  f"a game in the window reads its table in {where}: status "
                  f"{result.returncode}, {error!r}")
        # With portable.txt alone, the table is beside the program, not there yet: the one in
        # the user's data is not read, and the same-file check names the place.
        (folder / "records.txt").unlink()
        (folder / "portable.txt").write_text("", encoding="utf-8")
        portable = wine([folder / "estirpe.exe", "--wav", "records.txt"], cwd=folder)
        error = portable.stderr.decode("utf-8", "replace").strip()
        shown = windows_path(folder / "records.txt")
        check(portable.returncode == 2 and error.lower() ==
              f"estirpe: --records {shown} and --wav records.txt are the same file".lower(),
              f"portable.txt keeps the table beside the program: status {portable.returncode}, "
              f"{error!r}")
        ignored = wine([folder / "estirpe.exe", "--no-records", "--version"], cwd=work)
        check(ignored.returncode == 0, "--no-records is taken")
    finally:
        place.unlink(missing_ok=True)
        (folder / "records.txt").unlink(missing_ok=True)
        (folder / "portable.txt").unlink(missing_ok=True)


def no_console(folder, work, keep):
    """Started with no console (as by a double click: `start` gives a window program none), an
    error shows in a box titled as the window is, and the status is the error's all the same.
    The names are ASCII: `start` passes its arguments on in the ANSI code page."""
    work = work.parent / "no-console"
    work.mkdir()
    (work / "empty").mkdir()
    (work / "damaged.txt").write_text("estirpe records 1\n300 ANA\nmucho PEPE\n", encoding="utf-8")
    for what, arguments, expected in [
            ("a bad option", ["--bogus"], 2),
            ("a damaged record file", ["--records", "damaged.txt"], 3),
            ("missing data files", ["--data", "empty"], 1)]:
        # `start` runs the program in the folder /d names (Wine's Z: is the root).
        started = subprocess.Popen(["wine", "start", "/wait", "/d", "Z:" + str(work).replace("/", "\\"),
                                    "/unix", str(folder / "estirpe.exe"), *arguments],
                                   cwd=work, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            box = []

            def shown():
                # The box, not a game's window of the same title: a box is a few lines high.
                box[:] = [window for window in
                          xdotool("search", "--name", "^Estirpe$").stdout.split()
                          if "x" in (size := xdotool("getwindowgeometry", window).stdout
                                     .rsplit(" ", 1)[-1]) and int(size.split("x")[1]) < 200]
                return bool(box) or started.poll() is not None
            eventually(shown)
            picture = keep / f"error-box-{expected}.png"
            status = None
            if box:
                subprocess.run(["import", "-window", box[0], str(picture)], capture_output=True)

                def dismissed():
                    nonlocal status
                    xdotool("windowfocus", "--sync", box[0])
                    xdotool("key", "Return")
                    try:
                        status = started.wait(timeout=5)
                        return True
                    except subprocess.TimeoutExpired:
                        return False
                eventually(dismissed)
            check(bool(box) and status == expected,
                  f"with no console, {what} shows in a box ({picture}), status {status}")
        finally:
            if started.poll() is None:
                started.kill()
                started.wait()


# -- 5. The window -------------------------------------------------------------------------------

def screenshot(path):
    shot = subprocess.run(["import", "-window", "root", str(path)], capture_output=True)
    return shot.returncode == 0


def colours(path):
    out = subprocess.run(["convert", str(path), "-format", "%k", "info:"],
                         capture_output=True, text=True)
    return int(out.stdout.strip() or 0)


def share_of(path, colour):
    """The share of the picture's pixels that are `colour` (#RRGGBB)."""
    out = subprocess.run(["convert", str(path), "-fill", "black", "+opaque", colour, "-fill",
                          "white", "-opaque", colour, "-colorspace", "gray", "-format",
                          "%[fx:mean]", "info:"], capture_output=True, text=True)
    return float(out.stdout.strip() or 0)


def eventually(condition, most=300, every=0.5):
    """Whether `condition` came true, looked at every `every` seconds: the bound only keeps a
    broken run from hanging, far longer than any machine takes."""
    until = time.monotonic() + most
    while True:
        if condition():
            return True
        if time.monotonic() > until:
            return False
        time.sleep(every)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=30)


def the_window(folder, work):
    out = open(work / "window.out", "w+b")
    err = open(work / "window.err", "w+b")
    game = subprocess.Popen(["wine", str(folder / "estirpe.exe"), "--seed", "1"], cwd=work,
                            stdout=out, stderr=err)
    try:
        # Each step waits for the window to show what it should, for as long as any machine
        # needs, and no more once it does.
        window = ""

        def found():
            nonlocal window
            ids = xdotool("search", "--onlyvisible", "--name", "Estirpe").stdout.split()
            window = ids[0] if ids else ""
            return bool(window) or game.poll() is not None
        eventually(found)
        if not check(bool(window), "the window opens"):
            return
        title = work / "window-title.png"
        check(eventually(lambda: screenshot(title) and colours(title) >= 3)
              and share_of(title, "#FFFF55") == 0, f"the title shows ({title})")
        # A click gives the window the keyboard, as a player's would: with no window manager
        # Wine may not take a focus set from outside. The menu reads its keys only now and then,
        # so 1 is held until the game is on.
        xdotool("mousemove", "--window", window, "480", "360", "click", "1")
        played = work / "window-game.png"
        xdotool("keydown", "1")
        # The game's field is yellow, a colour the title has not.
        started = eventually(lambda: screenshot(played) and share_of(played, "#FFFF55") > 0.2)
        xdotool("keyup", "1")
        check(started, f"key 1 starts a game ({played})")
        # Alt+F4 as a player presses it, on the focused window (XTEST, not a sent event, which
        # a new Wine prefix may not take), pressed again while the window stays, as a player
        # would when Wine, settling, lets the first go by.
        status = None

        def closed():
            nonlocal status
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "alt+F4")
            try:
                status = game.wait(timeout=5)
                return True
            except subprocess.TimeoutExpired:
                return False
        eventually(closed)
        check(status == 0, f"the window closes cleanly (status {status})")
        err.seek(0)
        lines = err.read().decode("utf-8", "replace").strip().splitlines()
        sound = [line for line in lines if "sound" in line or "audio" in line]
        check(len(lines) <= 1 and (not lines or sound == lines),
              f"no more than one line about the sound: {lines}")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        out.close()
        err.close()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    archive, build, native = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]).resolve()
    server = start_xvfb()
    try:
        prepare_wine()
        unit_tests(build)
        with tempfile.TemporaryDirectory(prefix="estirpe-win-") as scratch:
            work = Path(scratch)
            folder = zip_checks(archive, work / "unzipped")
            runs_from_its_folder(folder)
            across_systems(folder, native, work / "across")
            shared = work / "Juegos Ñandú"
            shared.mkdir()
            held_files(folder, shared)
            shared_record_file(folder, shared)
            letter_case(folder, shared)
            device_names(folder, shared)
            long_paths(folder, shared)
            default_records(folder, shared)
            keep = ROOT / "build-win" / "window-shots"
            shutil.rmtree(keep, ignore_errors=True)
            keep.mkdir(parents=True)
            the_window(folder, keep)
            no_console(folder, shared, keep)
    finally:
        subprocess.run(["wineserver", "-k"], capture_output=True)
        server.terminate()
        server.wait()
    if failures:
        print(f"{len(failures)} Windows check(s) failed", file=sys.stderr)
        sys.exit(1)
    print("Every Windows check passed")


if __name__ == "__main__":
    main()
