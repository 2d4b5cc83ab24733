#!/usr/bin/env python3
"""Seeds of machine_fuzz: the small golden files and a few large files built from them.

Usage: machine_seeds.py FORMATS_DATA_DIR CORPUS_DIR
Every seed starts with two bytes, the format read and the format written, as indexes into
ORDER (the order of machine_formats in reader_fuzz.hpp).
"""
import os
import struct
import sys

ORDER = ["dst", "dsb", "exp", "pec", "pes", "jef"]

# PEC stitches start 528 bytes into the PEC block, which starts at byte 8 of a PEC file.
PEC_STITCHES = 8 + 528


def long_move(v, jump):
    """A 12-bit PEC coordinate, two bytes, with the jump flag."""
    v &= 0xFFF
    return bytes([0x80 | (0x10 if jump else 0) | (v >> 8), v & 0xFF])


def main(data, corpus):
    os.makedirs(corpus, exist_ok=True)
    golden = {}
    for name in ORDER:
        with open(os.path.join(data, f"small.{name}"), "rb") as f:
            golden[name] = f.read()

    def put(name, fmt, body, written):
        for out in written:
            with open(os.path.join(corpus, f"{name}-as-{out}"), "wb") as f:
                f.write(bytes([ORDER.index(fmt), ORDER.index(out)]) + body)

    for name in ORDER:
        put(f"small-{name}", name, golden[name], ORDER)

    pec_head = golden["pec"][:PEC_STITCHES]

    def pec(stitches):
        return pec_head + stitches + b"\xff\x00"

    def pes(stitches):
        # A PES header whose PEC block starts right after it, at byte 12.
        return b"#PES0001" + struct.pack("<I", 12) + pec_head[8:] + stitches + b"\xff\x00"

    # 2^31 / 2047 longest jumps and a few more: the needle passes the 32-bit range on
    # x going right and on y going up. Written back with moves as long; with DST's, 17
    # times shorter, one run takes some 20 s under the sanitizers, so that is left to
    # the mutations of the second byte.
    far = (long_move(2047, True) + long_move(-2047, True)) * 1_050_000
    put("far-pec", "pec", pec(far), ["pec"])
    put("far-pes", "pes", pes(far), ["pes"])
    # One colour block of 70,000 stitches: more points than a PES segment's u16 holds.
    run = (bytes([10, 0]) + bytes([0x76, 0])) * 35_000
    put("long-run-pes", "pes", pes(run), ["pes", "dsb"])
    # 300 colour blocks: more than the PEC colour table's 256 entries.
    blocks = (bytes([10, 10]) + b"\xfe\xb0\x01") * 300
    put("many-colours-pec", "pec", pec(blocks), ["pec", "jef"])
    put("many-colours-exp", "exp", (b"\x0a\x0a" + b"\x80\x01\x00\x00") * 300, ["pes", "exp"])


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
