#!/usr/bin/env python3
"""Turns bench/run.sh's results into one table per data set, then sets the
results against the targets listed in bench/README.md ("## Targets"), once
for our reader as it runs by default (two threads) and once for the same
reader on one thread (what a one-core machine gets).

Usage: report.py [--targets README] RESULTS_DIR SET...
"""
import json
import os
import re
import sys

DESCRIPTIONS = {
    "A": "~200 MB in six large compressible files",
    "B": "10,000 small files of 0.5-20 KB in 100 folders",
    "C": "2,000 files, ~50 MB, small and large mixed",
}

# Names the targets use for a command of run.sh, where they differ from the
# command's own name.
ALIASES = {
    "single-threaded decrypt+inflate+crc": "limit: decrypt+inflate+crc",
}

# Each target names "ours"; it is read once for each of these commands.
READERS = [
    ("ours", "our reader as it runs by default (two threads)"),
    ("ours, one thread", "our reader on one thread (`-1`, a one-core machine)"),
]

RATIO = re.compile(r"^(?P<a>.+?) / (?P<b>.+?), at (?P<side>least|most) (?P<bound>[0-9.]+)"
                   r"(?: \(set (?P<sets>[A-Z, ]+)\))?$")
MEMORY = re.compile(r"^peak RSS of (?P<a>.+?), at most (?P<bound>[0-9.]+) MB"
                    r"(?: \(set (?P<sets>[A-Z, ]+)\))?$")


def read_targets(path):
    """The bullet lines of the README's "## Targets" section."""
    targets = []
    inside = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("## "):
                inside = line == "## Targets"
                continue
            if not inside or not line.startswith("- "):
                continue
            text = line[2:].strip()
            match = RATIO.match(text) or MEMORY.match(text)
            if not match:
                raise SystemExit("report: %s: cannot read the target %r" % (path, text))
            fields = match.groupdict()
            targets.append({
                "text": text,
                "a": fields["a"],
                "b": fields.get("b"),
                "side": fields.get("side") or "most",
                "bound": float(fields["bound"]),
                "sets": re.findall(r"[A-Z]", fields["sets"]) if fields["sets"] else None,
            })
    if not targets:
        raise SystemExit("report: %s has no target lines under '## Targets'" % path)
    return targets


def load_set(results, which):
    with open(os.path.join(results, which + ".json")) as f:
        runs = json.load(f)["results"]
    rss = {}
    with open(os.path.join(results, which + ".rss")) as f:
        for line in f:
            name, kb = line.rstrip("\n").split("\t")
            rss[name] = int(kb)
    with open(os.path.join(results, which + ".bytes")) as f:
        size = int(f.read())
    with open(os.path.join(results, which + ".files")) as f:
        files = int(f.read())
    return {"runs": runs, "median": {r["command"]: r["median"] for r in runs},
            "rss": rss, "bytes": size, "files": files}


def print_set(which, data):
    ours = data["median"]["ours"]
    print()
    print("#### Set %s: %s (%.0f MB, %d files)" % (
        which, DESCRIPTIONS.get(which, ""), data["bytes"] / 1e6, data["files"]))
    print()
    print("| command | median s | MB/s | files/s | peak RSS MB | time / ours | CPU s |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for r in data["runs"]:
        median = r["median"]
        print("| %s | %.3f | %.0f | %.0f | %.1f | %.2f | %.2f |" % (
            r["command"], median, data["bytes"] / 1e6 / median, data["files"] / median,
            data["rss"].get(r["command"], 0) / 1024, median / ours,
            r["user"] + r["system"]))


def command(name, reader):
    name = ALIASES.get(name, name)
    return reader if name == "ours" else name


def value(target, reader, data):
    """The target's figure on one set, or None where it does not apply."""
    a = command(target["a"], reader)
    if target["b"] is None:
        kb = data["rss"].get(a)
        return None if kb is None else kb / 1024
    b = command(target["b"], reader)
    median = data.get("median", {})
    if a not in median or b not in median:
        return None
    return median[a] / median[b]


def reached(target, figure):
    if target["side"] == "least":
        return figure >= target["bound"]
    return figure <= target["bound"]


def print_targets(targets, sets, large, source):
    misses = []
    columns = list(sets) + (["L"] if large else [])
    for reader, description in READERS:
        print()
        print("#### Against the targets: %s" % description)
        print()
        print("Targets as `%s` states them; \"ours\" is `%s` here. A figure that misses"
              " its target is marked \"missed\"." % (source, reader))
        print()
        heads = ["1 GB" if c == "L" else c for c in columns]
        print("| target | " + " | ".join(heads) + " |")
        print("|---|" + "---:|" * len(columns))
        for target in targets:
            cells = []
            for column in columns:
                applies = target["sets"] is None or column in target["sets"]
                # The 1 GB archive is timed by no other tool: memory only.
                if column == "L" and target["b"] is not None:
                    applies = False
                data = large if column == "L" else sets[column]
                figure = value(target, reader, data) if applies else None
                if figure is None:
                    cells.append("")
                    continue
                cell = "%.2f" % figure if target["b"] else "%.1f" % figure
                if not reached(target, figure):
                    cell += " missed"
                    misses.append((reader, target["text"], column, cell.split()[0]))
                cells.append(cell)
            print("| %s | %s |" % (target["text"], " | ".join(cells)))
    print()
    if not misses:
        print("Every target is reached, on two threads and on one.")
        return
    print("Missed:")
    print()
    for reader, text, column, figure in misses:
        print("- `%s`: %s: %s on %s" % (reader, text, figure,
                                         "1 GB" if column == "L" else "set " + column))


def main():
    args = sys.argv[1:]
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.md")
    if len(args) >= 2 and args[0] == "--targets":
        source = args[1]
        args = args[2:]
    if not args:
        raise SystemExit(__doc__)
    results, which = args[0], args[1:]
    targets = read_targets(source)
    with open(os.path.join(results, "machine.txt")) as f:
        print("```")
        print(f.read().rstrip())
        print("```")
    sets = {}
    for name in which:
        sets[name] = load_set(results, name)
        print_set(name, sets[name])
    large = None
    if os.path.exists(os.path.join(results, "L.rss")):
        large = {"rss": {}}
        with open(os.path.join(results, "L.rss")) as f:
            for line in f:
                name, kb = line.rstrip("\n").split("\t")
                large["rss"][name] = int(kb)
    shown = os.path.relpath(source, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    print_targets(targets, sets, large, shown)


if __name__ == "__main__":
    main()
