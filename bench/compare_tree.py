#!/usr/bin/env python3
"""Compares an installed tree with the packed files, byte for byte.

Usage: compare_tree.py STAGE INSTALLED [--system SUBDIR DIR] [--extra PATH]...

STAGE is the folder that was packed into the volume, INSTALLED the folder
the installer placed it in. Files below STAGE/SUBDIR (with --system) are
expected in DIR instead (the installer puts the volume's SYSTEM folder into
the system folder), and only those are looked at there. Each --extra names a
file, relative to INSTALLED, that the installer adds itself: it must be
there and is not compared. Any missing, extra or different file, and any
expected addition that is absent, is printed and makes the exit code 1.
Names are compared exactly (letters as packed).
"""
import filecmp
import os
import sys


def files_below(top):
    found = set()
    for folder, _, names in os.walk(top):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    stage, installed = args[0], args[1]
    system = None
    extras = set()
    rest = args[2:]
    while rest:
        if rest[0] == "--system" and len(rest) >= 3:
            system = (rest[1].strip("/"), rest[2])
            rest = rest[3:]
        elif rest[0] == "--extra" and len(rest) >= 2:
            extras.add(os.path.normpath(rest[1].replace("\\", "/")))
            rest = rest[2:]
        else:
            raise SystemExit(__doc__)

    packed = files_below(stage)
    # Where each packed file should be, relative to its folder.
    expected = {}
    for name in packed:
        if system and name.startswith(system[0] + "/"):
            expected[name] = os.path.join(system[1], name[len(system[0]) + 1:])
        else:
            expected[name] = os.path.join(installed, name)

    problems = []
    for name in sorted(packed):
        where = expected[name]
        if not os.path.isfile(where):
            problems.append("missing: %s (expected at %s)" % (name, where))
        elif not filecmp.cmp(os.path.join(stage, name), where, shallow=False):
            problems.append("different: %s" % name)
    present = files_below(installed) if os.path.isdir(installed) else set()
    placed_here = {n for n in packed if expected[n] == os.path.join(installed, n)}
    for name in sorted(present - placed_here - extras):
        problems.append("extra: %s" % name)
    for name in sorted(extras - present):
        problems.append("expected addition missing: %s" % name)

    for line in problems:
        print("compare_tree: " + line, file=sys.stderr)
    if problems:
        print("compare_tree: %s differs from %s in %d places" % (installed, stage, len(problems)),
              file=sys.stderr)
        return 1
    print("compare_tree: %d packed files intact, %d additions as expected" % (
        len(packed), len(extras)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
