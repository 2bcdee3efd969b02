#!/usr/bin/env python3
"""Writes the benchmark's data sets from a fixed seed, the same bytes on every
machine:

  A  ~200 MB in six large compressible files, text-like and binary
  B  10,000 small files of 0.5-20 KB in 100 folders
  C  2,000 files, ~50 MB, mixing both
  L  ~1 GB of set A's kind, for the memory check of bench/run.sh -L

Usage: gen_data.py OUT_DIR SET...   (SET: A, B, C or L)
Every file gets the same modification time so the archives are reproducible.
"""
import os
import random
import sys

SEED = 20261216
MTIME = 1765843200  # 2025-12-16 00:00:00 UTC

WORDS = (
    "the of and to in is for on that with as by this from at be are or it an "
    "was have which not can all their will but more has one other been its "
    "file data value time system error user line record install folder path "
    "name size entry table index count total result state config option "
    "window dialog button message report version build module function "
    "return struct class public private static const void int char string "
    "Папка файл данные установка каталог ошибка значение"
).split()


def text_block(rng, size):
    """Log- and source-like lines: words, numbers, punctuation."""
    out = bytearray()
    n = 0
    while len(out) < size:
        n += 1
        kind = rng.random()
        if kind < 0.4:
            line = "%05d %02d:%02d:%02d %s %s=%d %s\n" % (
                n, rng.randrange(24), rng.randrange(60), rng.randrange(60),
                rng.choice(WORDS).upper(), rng.choice(WORDS), rng.randrange(100000),
                " ".join(rng.choice(WORDS) for _ in range(rng.randrange(3, 12))))
        elif kind < 0.7:
            line = "    %s %s(%s);\n" % (
                rng.choice(WORDS), rng.choice(WORDS) + str(rng.randrange(50)),
                ", ".join(rng.choice(WORDS) for _ in range(rng.randrange(0, 4))))
        else:
            line = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(4, 16))) + ".\n"
        out += line.encode("utf-8")
    return bytes(out[:size])


def binary_block(rng, size):
    """Executable- and table-like bytes: records of small integers, runs of
    zeros, some noise."""
    out = bytearray()
    base = rng.randrange(1 << 20)
    while len(out) < size:
        kind = rng.random()
        if kind < 0.5:
            for _ in range(64):
                base += rng.randrange(1, 300)
                out += (base & 0xFFFFFFFF).to_bytes(4, "little")
                out += rng.randrange(16).to_bytes(2, "little")
        elif kind < 0.7:
            out += bytes(rng.randrange(16, 512))
        elif kind < 0.85:
            out += rng.randbytes(rng.randrange(16, 256))
        else:
            out += bytes([0x48, 0x89, 0x5C, 0x24, rng.randrange(256), 0x57, 0x48, 0x83,
                          0xEC, 0x20]) * rng.randrange(1, 8)
    return bytes(out[:size])


class Blocks:
    """Big files are built from 1 MB blocks, each reused at shifting offsets:
    deflate sees only 32 KB back, so the ratio stays the block's own."""

    def __init__(self, rng):
        self.text = [text_block(rng, 1 << 20) for _ in range(4)]
        self.binary = [binary_block(rng, 1 << 20) for _ in range(4)]

    def large(self, rng, size, binary):
        blocks = self.binary if binary else self.text
        out = bytearray()
        while len(out) < size:
            block = rng.choice(blocks)
            at = rng.randrange(len(block) - 65536)
            out += block[at:] + block[:at]
        return bytes(out[:size])

    def small(self, rng, size):
        binary = rng.random() < 0.25
        blocks = self.binary if binary else self.text
        block = rng.choice(blocks)
        at = rng.randrange(len(block) - size)
        return block[at:at + size]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (MTIME, MTIME))


def small_files(rng, blocks, root, count, folders, low=512, high=20 * 1024):
    """count files in folders folders: half at the top, each with one below."""
    names = ["dir%03d" % i for i in range(folders // 2)]
    for i in range(count):
        folder = names[i % len(names)]
        sub = "/sub" if i % 2 else ""
        ext = rng.choice(["txt", "cfg", "dat", "htm", "bin", "pas"])
        write("%s/%s%s/file%05d.%s" % (root, folder, sub, i, ext),
              blocks.small(rng, rng.randrange(low, high)))


def make(out, which):
    rng = random.Random(SEED)
    blocks = Blocks(rng)
    root = os.path.join(out, which)
    rng = random.Random(SEED + ord(which))
    if which == "A":
        sizes = [(48, False), (40, False), (32, False), (36, True), (28, True), (16, True)]
        for i, (mb, binary) in enumerate(sizes):
            write("%s/large%d.%s" % (root, i, "bin" if binary else "log"),
                  blocks.large(rng, mb << 20, binary))
    elif which == "B":
        small_files(rng, blocks, root, 10000, 100)
    elif which == "C":
        small_files(rng, blocks, root, 1950, 40)
        for i in range(50):
            write("%s/media/part%02d.%s" % (root, i, "bin" if i % 2 else "txt"),
                  blocks.large(rng, rng.randrange(300, 900) << 10, i % 2 == 1))
    elif which == "L":
        for i in range(20):
            write("%s/large%02d.%s" % (root, i, "bin" if i % 3 == 0 else "log"),
                  blocks.large(rng, 52 << 20, i % 3 == 0))
    else:
        raise SystemExit("unknown set " + which)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    for which in sys.argv[2:]:
        make(sys.argv[1], which)


if __name__ == "__main__":
    main()
