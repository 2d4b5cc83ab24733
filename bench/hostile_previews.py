#!/usr/bin/env python3
"""Peak memory and wall time of `tavelo convert FILE out.png` over damaged and hostile
machine files, each in a fresh process: PES files whose PEC offset is zero (the PES
header read as stitches), EXP files of long jumps, DST files whose body is repeated,
and DST, DSB and JEF files whose jumps reach the ends of the coordinate range. Prints
the count, the largest peak (the kernel's count of the child's resident pages), the
longest processor time (user and system, which a busy machine does not stretch) and the
longest wall time per kind, and every file over the limits (64 MB, 2 s of processor
time); exits 1 if any is.

    bench/hostile_previews.py [build/src/tavelo] [FILES, default 3600]
"""
import os
import random
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
tavelo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "src", "tavelo")
total = int(sys.argv[2]) if len(sys.argv) > 2 else 3600
limit_kib, limit_s = 64 * 1024, 2.0

# DST records by the format's plain rules: balanced ternary digits of each axis.
X = {1: (0, 0x01, 0x02), 3: (1, 0x01, 0x02), 9: (0, 0x04, 0x08), 27: (1, 0x04, 0x08), 81: (2, 0x04, 0x08)}
Y = {1: (0, 0x80, 0x40), 3: (1, 0x80, 0x40), 9: (0, 0x20, 0x10), 27: (1, 0x20, 0x10), 81: (2, 0x20, 0x10)}


def dst_record(dx, dy, jump):
    out = [0, 0, 0x83 if jump else 0x03]
    for v, table in ((dx, X), (-dy, Y)):
        for weight in (1, 3, 9, 27, 81):
            r = v % 3
            v //= 3
            if r == 2:
                r, v = -1, v + 1
            byte, plus, minus = table[weight]
            if r == 1:
                out[byte] |= plus
            elif r == -1:
                out[byte] |= minus
    return bytes(out)


def dst_header(text=b"LA:hostile\r"):
    return (text + b"\x1a").ljust(512, b" ")


def pes_offset_zero(rng):
    # "#PES0001", a PEC offset of 0, then the rest of a small file: the PEC block is
    # read from the PES header itself, its bytes taken as colours and long moves.
    body = bytes(rng.randrange(256) for _ in range(rng.randrange(600, 4000)))
    return b"#PES0001" + struct.pack("<I", 0) + body


def long_jump_exp(rng):
    # 80 0x04 marks a jump; moves of up to 127 units each way, thousands of them in a row.
    out = bytearray()
    for _ in range(rng.randrange(1000, 4000)):
        step = rng.choice((127, -127, 126, -128))
        out += bytes([0x80, 0x04, step & 0xFF, rng.choice((127, -127, 0)) & 0xFF])
        if rng.random() < 0.05:
            out += bytes([rng.randrange(-20, 20) & 0xFF, rng.randrange(-20, 20) & 0xFF])
    return bytes(out)


def duplicated_dst(rng):
    # A design body written again and again without its end: each copy moves on from the
    # last one's end, so the whole reaches far.
    body = b"".join(dst_record(rng.randrange(-121, 122), rng.randrange(-121, 122), rng.random() < 0.3)
                    for _ in range(rng.randrange(50, 400)))
    return dst_header() + body * rng.randrange(20, 200) + bytes([0, 0, 0xF3])


def huge_extent_dst(rng):
    # Jumps of 121 units as far as the file's size allows, then a few stitches.
    n = rng.randrange(2000, 30000)
    rec = dst_record(121 * rng.choice((1, -1)), 121 * rng.choice((1, -1, 0)), True)
    out = dst_header() + rec * n
    out += b"".join(dst_record(rng.randrange(-30, 30), rng.randrange(-30, 30), False) for _ in range(50))
    return out + bytes([0, 0, 0xF3])


def huge_extent_dsb(rng):
    n = rng.randrange(2000, 30000)
    ctl = 0x81 | (0x40 if rng.random() < 0.5 else 0) | (0x20 if rng.random() < 0.5 else 0)
    return dst_header() + bytes([0xE9, 0, 0]) + bytes([ctl, 255, 255]) * n + bytes([0x80, 5, 5, 0xF8, 0, 0])


def huge_extent_jef(rng):
    # A JEF header (stitch offset at 0, thread count at 24, the thread table from 116)
    # with one thread, then long jumps (80 02 dx dy) as far as they go.
    n = rng.randrange(2000, 20000)
    stitches = bytes([0x80, 0x02, 0x7F, 0x7F]) * n + bytes([5, 5, 0x80, 0x10])
    head = bytearray(116)
    head[0:4] = struct.pack("<I", 120)
    head[24:28] = struct.pack("<I", 1)
    return bytes(head) + struct.pack("<i", 2) + stitches


kinds = [("pes", "pes", pes_offset_zero), ("exp", "exp", long_jump_exp), ("dup-dst", "dst", duplicated_dst),
         ("far-dst", "dst", huge_extent_dst), ("far-dsb", "dsb", huge_extent_dsb), ("far-jef", "jef", huge_extent_jef)]

work = tempfile.mkdtemp(prefix="tavelo-hostile-")
try:
    rng = random.Random(125)
    worst = {}
    over = []
    for i in range(total):
        kind, ext, make = kinds[i % len(kinds)]
        path = os.path.join(work, f"f.{ext}")
        with open(path, "wb") as f:
            f.write(make(rng))
        start = time.monotonic()
        child = subprocess.Popen([tavelo, "convert", path, os.path.join(work, "out.png")], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - start
        seconds = usage.ru_utime + usage.ru_stime
        kib = usage.ru_maxrss
        count, most_kib, most_s, most_wall, failed = worst.get(kind, (0, 0, 0.0, 0.0, 0))
        worst[kind] = (count + 1, max(most_kib, kib), max(most_s, seconds), max(most_wall, wall),
                       failed + (child.returncode != 0))
        if kib > limit_kib or seconds > limit_s:
            keep = os.path.join(tempfile.gettempdir(), f"tavelo-hostile-{i}.{ext}")
            shutil.copy(path, keep)
            over.append(f"{keep}: {kib / 1024:.1f} MB, {seconds:.2f} s")
    print(f"{'kind':8} {'files':>6} {'refused':>8} {'peak MB':>8} {'longest cpu s':>14} {'longest wall s':>15}")
    for kind, (count, most_kib, most_s, most_wall, failed) in worst.items():
        print(f"{kind:8} {count:6d} {failed:8d} {most_kib / 1024:8.1f} {most_s:14.2f} {most_wall:15.2f}")
    for line in over:
        print("over the limits:", line)
    sys.exit(1 if over else 0)
finally:
    shutil.rmtree(work, ignore_errors=True)
