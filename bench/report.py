#!/usr/bin/env python3
"""Turns bench/run.sh's results into one table per data set.

Usage: report.py RESULTS_DIR SET...
"""
import json
import os
import sys

DESCRIPTIONS = {
    "A": "~200 MB in six large compressible files",
    "B": "10,000 small files of 0.5-20 KB in 100 folders",
    "C": "2,000 files, ~50 MB, small and large mixed",
}


def main():
    results = sys.argv[1]
    with open(os.path.join(results, "machine.txt")) as f:
        print(f.read().rstrip())
    for which in sys.argv[2:]:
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
        ours = next(r["median"] for r in runs if r["command"] == "ours")
        print()
        print("Set %s: %s (%.0f MB, %d files)" % (which, DESCRIPTIONS.get(which, ""),
                                                  size / 1e6, files))
        print()
        print("| command | median s | MB/s | files/s | peak RSS MB | time / ours | CPU s |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for r in runs:
            median = r["median"]
            print("| %s | %.3f | %.0f | %.0f | %.1f | %.2f | %.2f |" % (
                r["command"], median, size / 1e6 / median, files / median,
                rss.get(r["command"], 0) / 1024, median / ours, r["user"] + r["system"]))


if __name__ == "__main__":
    main()
