#!/usr/bin/env python3
"""Writes hsv_cases.txt: reference values of the colour picker's HSV model.

Run once by hand when the cases should change; the test reads the file and needs no
Python. The model is Python's own colorsys over the linear (decoded) channels, with
the value encoded back to sRGB, so the picker's conversion is checked against code
that shares none of it.

    python3 make_hsv_cases.py > hsv_cases.txt

Lines:
    rgb R G B  H S V   a colour and its hue, saturation and value
    hsv H S V  R G B   an HSV (exact 32-bit floats) and the colour it gives
"""
import colorsys
import math
import random
import struct

rng = random.Random(108)


def decode(e):
    return e / 12.92 if e <= 0.04045 else ((e + 0.055) / 1.055) ** 2.4


def encode(lin):
    return 12.92 * lin if lin <= 0.0031308 else 1.055 * lin ** (1 / 2.4) - 0.055


def f32(x):
    """The 32-bit float nearest to x, as the picker stores its state."""
    return struct.unpack("f", struct.pack("f", x))[0]


def hsv_of(rgb):
    h, s, v = colorsys.rgb_to_hsv(*(decode(c / 255) for c in rgb))
    return h, s, encode(v)


def scaled(h, s, v):
    """Each channel in 8-bit steps before rounding."""
    lin = colorsys.hsv_to_rgb(h % 1.0, s, decode(v))
    return [min(max(encode(max(c, 0.0)), 0.0), 1.0) * 255 for c in lin]


def near_half(x):
    return abs(x - math.floor(x) - 0.5) < 1e-6


def main():
    print("# Made by make_hsv_cases.py; do not edit by hand.")
    colours = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
               (255, 0, 255), (128, 128, 128), (1, 0, 0), (255, 254, 254), (10, 143, 60), (18, 52, 86),
               (255, 128, 0), (0, 1, 2), (254, 255, 253)]
    colours += [tuple(rng.randrange(256) for _ in range(3)) for _ in range(200)]
    for rgb in colours:
        h, s, v = hsv_of(rgb)
        print("rgb %d %d %d %r %r %r" % (*rgb, h, s, v))
    hsvs = [(0.0, 1.0, 1.0), (1.0, 1.0, 1.0), (1 / 3, 1.0, 1.0), (2 / 3, 1.0, 1.0), (0.5, 0.0, 0.5), (0.25, 0.5, 0.0),
            (1 / 120, 1.0, 1.0), (1 - 1 / 120, 1.0, 1.0), (0.999, 0.02, 0.98)]
    hsvs += [(k / 72, 1.0, 1.0) for k in range(73)]
    hsvs += [(rng.random(), rng.random(), rng.random()) for _ in range(300)]
    for h, s, v in hsvs:
        h, s, v = f32(h), f32(s), f32(v)
        steps = scaled(h, s, v)
        # A channel this close to a rounding tie could go either way with another pow.
        if any(near_half(c) for c in steps):
            continue
        print("hsv %r %r %r %d %d %d" % (h, s, v, *(math.floor(c + 0.5) for c in steps)))


if __name__ == "__main__":
    main()
