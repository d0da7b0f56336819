#!/usr/bin/env python3
"""Runs the link of the page's module (the command line given) and fails when Asyncify's lists
name a function that the module does not have. Binaryen only warns of such a name; left at
that, a function renamed or gone would change the page's build without a word. On failure the
module is removed, so that the next build links it again and fails again."""
import os
import re
import subprocess
import sys

# Binaryen's words for a name in a list that matched none of the module's functions.
UNMATCHED = re.compile(
    r"warning: Asyncify (\w+)list contained a "
    r"(?:non-existing function name|non-matching pattern): (.*) \(")


def outputs(command):
    """The files the link writes: the script after -o and the module beside it."""
    for option, value in zip(command, command[1:]):
        if option == "-o":
            return [value, os.path.splitext(value)[0] + ".wasm"]
    return []


def main(command):
    if not command:
        print("WebLink.py: no link command given", file=sys.stderr)
        return 2
    run = subprocess.run(command, stderr=subprocess.PIPE)
    errors = run.stderr.decode("utf-8", "replace")
    sys.stderr.write(errors)
    if run.returncode != 0:
        return run.returncode
    unmatched = [match.groups() for match in map(UNMATCHED.search, errors.splitlines()) if match]
    if not unmatched:
        return 0
    for path in outputs(command):
        if os.path.exists(path):
            os.remove(path)
    print("error: these lines of the Asyncify lists match no function of the module (a "
          "function renamed or gone, or one that an earlier line already takes):", file=sys.stderr)
    for kind, name in unmatched:
        print(f"  {kind} list: {name}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
