#!/usr/bin/env python3
"""Counts, per installed file, what one installation and one floor run ask
of Wine: requests to Wine's server (every process's, from the trace of a
server started for the run with -d1) and file calls into Wine's DLLs (from
the +relay trace), side by side. Run by bench/wine-install.sh -p.

Usage: wine_profile.py WINE_DIR FILES
WINE_DIR holds server-installer.txt, server-floor.txt, relay-installer.txt
and relay-floor.txt; FILES is the number of files in the volume.
"""
import collections
import os
import re
import sys

# "0024: create_file( access=..." is a request; "0024: create_file() = 0 {"
# its reply.
REQUEST = re.compile(r"^[0-9a-f]{4,}: ([a-z_0-9]+)\( ")
# "0024:Call KERNEL32.GetFileAttributesW(...)" and
# "0024:Ret  KERNEL32.GetFileAttributesW() retval=ffffffff ret=...".
CALL = re.compile(r"^[0-9a-f]{4,}:Call ([A-Za-z0-9_]+)\.([A-Za-z0-9_]+)\(")
FAILED_ATTRIBUTES = re.compile(
    r"^[0-9a-f]{4,}:Ret  (?:KERNEL32|KERNELBASE)\.GetFileAttributesW\(\) retval=ffffffff")
# Printed even when rare: the requests the installer was made to avoid.
ALWAYS = {"add_fd_completion", "get_message"}
FILE_CALL = re.compile(r"File|Dir|Attr|Move|Path|^Nt(Create|Open|Query|Set|Write|Read|Close)")


def count(path, pattern, wanted=None):
    counts = collections.Counter()
    failed = 0
    with open(path, errors="replace") as f:
        for line in f:
            match = pattern.match(line)
            if match:
                key = ".".join(match.groups()) if match.lastindex > 1 else match.group(1)
                if wanted is None or wanted.search(match.group(match.lastindex)):
                    counts[key] += 1
            elif pattern is CALL and FAILED_ATTRIBUTES.match(line):
                failed += 1
    return counts, failed


def table(title, installer, floor, files, least, always=frozenset()):
    print("#### %s, per file (%d files)" % (title, files))
    print()
    print("| what | installation | floor |")
    print("|---|---:|---:|")
    names = sorted(set(installer) | set(floor) | set(always),
                   key=lambda n: (-installer[n], -floor[n], n))
    for name in names:
        if max(installer[name], floor[name]) / files < least and name not in always:
            continue
        print("| %s | %.2f | %.2f |" % (name, installer[name] / files, floor[name] / files))
    print()


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    folder, files = sys.argv[1], int(sys.argv[2])
    servers = [count(os.path.join(folder, "server-%s.txt" % n), REQUEST)[0]
               for n in ("installer", "floor")]
    relays = [count(os.path.join(folder, "relay-%s.txt" % n), CALL, FILE_CALL)
              for n in ("installer", "floor")]
    for name, c in zip(("installer", "floor"), servers):
        if not c:
            raise SystemExit("wine_profile: no server requests in the %s's trace" % name)
    table("Requests to Wine's server (+server)", servers[0], servers[1], files, 0.05, ALWAYS)
    relay_i, relay_f = relays[0][0], relays[1][0]
    relay_i["GetFileAttributesW returning INVALID_FILE_ATTRIBUTES"] = relays[0][1]
    relay_f["GetFileAttributesW returning INVALID_FILE_ATTRIBUTES"] = relays[1][1]
    # The relay trace shows every call that crosses into a DLL: a kernel32
    # call and the ntdll calls it makes count each.
    table("File calls into Wine's DLLs (+relay)",
          relay_i, relay_f, files, 0.05)


if __name__ == "__main__":
    main()
