#!/usr/bin/env python3
"""Writes the digitizing benchmark's case set: artwork drawn here, pixel by pixel, as PNG
files (written with zlib alone), each with its case file. Cases whose truth the artwork's
own colours would get wrong (a saturated field reaching the edge, white inside the art) come
with a grey label image: each pixel's grey value is the index of its colour in the case's
palette, 255 where the fabric shows.

usage: make_cases.py OUT_DIR"""
import json
import math
import os
import struct
import sys
import zlib


def png(path, w, h, pixel, grey=False):
    """pixel(x, y) -> (r, g, b, a), or a grey value when grey."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend((pixel(x, y),) if grey else pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0 if grey else 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


WHITE, NAVY, RED, GOLD, GREEN = (250, 250, 248, 255), (24, 36, 110, 255), (200, 30, 40, 255), (235, 180, 40, 255), (30, 130, 60, 255)


def logo(x, y):
    if (x - 110) ** 2 + (y - 100) ** 2 < 70 ** 2:
        return GOLD if (x - 110) ** 2 + (y - 100) ** 2 < 30 ** 2 else NAVY
    if 200 <= x < 360 and 70 <= y < 130:
        return RED
    return WHITE


def badge(x, y):
    d = math.hypot(x - 150, y - 150)
    if d < 140:
        if d >= 124:
            return NAVY  # the border band
        if 60 <= x < 240 and 130 <= y < 170:
            return RED
        return WHITE
    return (0, 0, 0, 0)


def lines(x, y):
    # Thin strokes: a zig-zag and a ring, 4 pixels wide, on paper. On transparency their
    # one colour would be taken for the background and dropped, leaving nothing to measure.
    on = abs(((x // 40) % 2 and (40 - x % 40) or x % 40) - (y - 40)) < 3 and 40 <= y < 80
    on = on or abs(math.hypot(x - 200, y - 160) - 50) < 2
    return GREEN if on else WHITE


def photo(x, y):
    return (int(255 * x / 299), int(255 * y / 199), int(128 + 100 * math.sin(x / 20)), 255)


def star_at(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def inside(x, y):
        # Even-odd crossings of the ray to the right.
        hit = False
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit

    return inside


FIELD, STAR = (218, 37, 29, 255), (255, 222, 0, 255)
in_star = star_at(90.5, 80.5, 48, 19)


def flag_label(x, y):
    # A red field filling the canvas behind a yellow star: both are the flag.
    return 1 if in_star(x + 0.5, y + 0.5) else 0


ORANGE, LETTER, SHADOW = (242, 140, 40, 255), (255, 255, 255, 255), (90, 42, 10, 255)
LETTERS = [(70, 95, 97, 200), (70, 95, 140, 120), (70, 137, 125, 160), (160, 95, 187, 200), (160, 175, 228, 200)]


def button_label(x, y):
    # White letters with dark shadows on an orange button, on white paper.
    if math.hypot(x + 0.5 - 150, y + 0.5 - 150) >= 135:
        return 255
    if any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in LETTERS):
        return 1
    if any(x0 <= x - 6 < x1 and y0 <= y - 6 < y1 for x0, y0, x1, y1 in LETTERS):
        return 2
    return 0


HEART_RED, INK = (214, 40, 57, 255), (17, 17, 17, 255)


def heart_labels(w, h):
    """A red heart with an even black outline 7 pixels wide, on white paper: labels 0 red,
    1 black, 255 paper."""
    def inside(x, y):
        u, v = (x + 0.5 - w / 2) / (w * 0.36), -(y + 0.5 - h * 0.45) / (h * 0.36)
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0

    mask = [[inside(x, y) for x in range(w)] for y in range(h)]
    # Chamfer distance (3-4) from the paper, in thirds of a pixel.
    big = 10 ** 9
    d = [[0 if not mask[y][x] else big for x in range(w)] for y in range(h)]
    for y in range(h):
        for x in range(w):
            if d[y][x]:
                for dx, dy, c in ((-1, 0, 3), (-1, -1, 4), (0, -1, 3), (1, -1, 4)):
                    if 0 <= x + dx < w and 0 <= y + dy < h:
                        d[y][x] = min(d[y][x], d[y + dy][x + dx] + c)
    for y in reversed(range(h)):
        for x in reversed(range(w)):
            if d[y][x]:
                for dx, dy, c in ((1, 0, 3), (1, 1, 4), (0, 1, 3), (-1, 1, 4)):
                    if 0 <= x + dx < w and 0 <= y + dy < h:
                        d[y][x] = min(d[y][x], d[y + dy][x + dx] + c)
    return [[255 if not mask[y][x] else 1 if d[y][x] <= 21 else 0 for x in range(w)] for y in range(h)]


def margin_heart_label(x, y):
    # A red heart a third of the page wide, on a wide paper margin: the width asked is the
    # heart's.
    u, v = (x + 0.5 - 300) / 90.0, -(y + 0.5 - 190) / 90.0
    return 0 if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0 else 255


LEMON, LEAF, STALK, SHINE = (250, 215, 40, 255), (60, 150, 50, 255), (110, 70, 30, 255), (255, 240, 150, 255)


def flat_photo_label(x, y):
    # Flat clip-art under the photo preset: a lemon with a lighter shine, its leaf and its
    # stalk, each one flat colour that must stay one part with its own thread.
    px, py = x + 0.5, y + 0.5
    if ((px - 130) / 40) ** 2 + ((py - 105) / 22) ** 2 <= 1:
        return 3  # a lighter shine on the lemon
    if ((px - 170) / 120) ** 2 + ((py - 135) / 80) ** 2 <= 1:
        return 0
    if ((px - 280) / 50) ** 2 + ((py - 55) / 22) ** 2 <= 1:
        return 1
    if 222 <= px < 236 and 40 <= py < 70:
        return 2
    return 255


KHAKI_DARK, KHAKI_LIGHT, OUTLINE_GREEN = (110, 100, 60), (220, 205, 155), (20, 50, 25)


def khaki_label(x, y):
    # A khaki gradient panel in a dark green outline 6 pixels wide, on paper: labels 0 the
    # panel, 1 the outline.
    if not (40 <= x < 360 and 40 <= y < 240):
        return 255
    return 1 if x < 46 or x >= 354 or y < 46 or y >= 234 else 0


def khaki(x, y):
    label = khaki_label(x, y)
    if label == 255:
        return (250, 250, 248, 255)
    if label == 1:
        return OUTLINE_GREEN + (255,)
    f = (x - 46) / 307.0
    return tuple(math.floor(d + (l - d) * f + 0.5) for d, l in zip(KHAKI_DARK, KHAKI_LIGHT)) + (255,)

# ---- Round parts and covered parts ----

TREE, EDGE, TRUNK, BAUBLES = (40, 140, 60, 255), (10, 70, 30, 255), (120, 70, 30, 255), [
    (210, 30, 40, 255), (240, 190, 30, 255), (40, 80, 200, 255)]
TIERS = [(240, 60, 200, 80), (240, 170, 330, 120), (240, 290, 460, 160)]  # apex x, apex y, base y, half width
BAUBLE_AT = [(205, 170, 0), (285, 185, 1), (240, 130, 2), (160, 290, 1), (320, 300, 0), (240, 260, 2),
             (120, 420, 2), (200, 430, 0), (290, 400, 1), (370, 430, 2)]


def tree_label(x, y):
    # A tree of three tiers, each drawn over the one below with a dark edge line 5 px high
    # along its base, a trunk, and round baubles 26 px across (about 4.3 mm): labels 0 the
    # tiers, 1 the edge lines, 2 the trunk, 3 to 5 the baubles.
    px, py = x + 0.5, y + 0.5
    for bx, by, colour in BAUBLE_AT:
        if (px - bx) ** 2 + (py - by) ** 2 <= 13 ** 2:
            return 3 + colour
    for ax, ay, base, half in TIERS:  # the upper tier lies over the lower
        if ay <= py < base and abs(px - ax) <= half * (py - ay) / (base - ay):
            return 1 if py >= base - 5 else 0
    if 215 <= px < 265 and 460 <= py < 520:
        return 2
    return 255


def letter_shapes():
    # C, O, L and T, 120 px high with strokes 24 px wide, as tests of a pixel centre.
    def ring(cx, cy, a, b, t):
        return lambda x, y: ((x - cx) / a) ** 2 + ((y - cy) / b) ** 2 <= 1 and \
            ((x - cx) / (a - t)) ** 2 + ((y - cy) / (b - t)) ** 2 > 1
    o_c = ring(115, 110, 55, 60, 24)
    o_o = ring(235, 110, 55, 60, 24)

    def c(x, y):
        return o_c(x, y) and not (x > 115 and abs(y - 110) < 0.75 * (x - 115))

    def l(x, y):
        return (305 <= x < 329 and 50 <= y < 170) or (305 <= x < 385 and 146 <= y < 170)

    def t(x, y):
        return (395 <= x < 495 and 50 <= y < 74) or (433 <= x < 457 and 50 <= y < 170)
    return [c, o_o, l, t]


LETTERS_RED, DROP = (200, 30, 40, 255), (45, 40, 50, 255)
SHAPES = letter_shapes()


def shadowed_label(x, y):
    # Red letters over drop shadows 8 px down and right, on paper: labels 0 the letters, 1
    # the crescents of shadow that show.
    px, py = x + 0.5, y + 0.5
    if any(s(px, py) for s in SHAPES):
        return 0
    if any(s(px - 8, py - 8) for s in SHAPES):
        return 1
    return 255


SHAPE_CASES = [
    ("baubles", 480, 540, tree_label, [TREE, EDGE, TRUNK] + BAUBLES, {"width_mm": 80.0}),
    ("shadowed-letters", 520, 200, shadowed_label, [LETTERS_RED, DROP], {"width_mm": 90.0}),
]


# Paper inside the art, backdrops and alternating colours.
BAND_GOLD, EYE_WHITE, PUPIL = (220, 170, 30, 255), (255, 255, 255, 255), (20, 30, 90, 255)
BAND_HOLES = [(70, 75), (130, 75), (190, 75), (250, 75)]


def band_label(x, y):
    # A gold band with four round see-through holes (the fabric shows) and, at its end, an
    # eye: a white disc holding a navy pupil, which is art and sewn. Labels 0 gold, 1 the
    # eye's white, 2 the pupil, 255 paper.
    px, py = x + 0.5, y + 0.5
    if not (30 <= px < 370 and 40 <= py < 110):
        return 255
    if any(math.hypot(px - cx, py - cy) < 16 for cx, cy in BAND_HOLES):
        return 255
    d = math.hypot(px - 320, py - 75)
    if d < 9:
        return 2
    if d < 24:
        return 1
    return 0


PETAL, HEART_OF_FLOWER, STEM = (225, 60, 120, 255), (245, 200, 30, 255), (40, 130, 50, 255)


def flower_label(x, y):
    # A flower: five pink petals round a yellow heart, on a green stem. Labels 0 petals,
    # 1 heart, 2 stem, 255 the backdrop.
    px, py = x + 0.5, y + 0.5
    if math.hypot(px - 160, py - 110) < 22:
        return 1
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        cx, cy = 160 + 42 * math.cos(a), 110 + 42 * math.sin(a)
        u, v = px - cx, py - cy
        along = u * math.cos(a) + v * math.sin(a)
        across = -u * math.sin(a) + v * math.cos(a)
        if (along / 34) ** 2 + (across / 20) ** 2 <= 1:
            return 0
    if 154 <= px < 166 and 150 <= py < 232:
        return 2
    return 255


def flower(x, y):
    label = flower_label(x, y)
    if label != 255:
        return (PETAL, HEART_OF_FLOWER, STEM)[label]
    # A soft backdrop over the whole canvas: pale blue at the top fading to paper white.
    f = y / 239.0
    top, bottom = (214, 228, 244), (250, 250, 248)
    return tuple(math.floor(t + (b - t) * f + 0.5) for t, b in zip(top, bottom)) + (255,)


GREY_DARK, GREY_LIGHT, GREY_INK = (90, 90, 90, 255), (175, 175, 175, 255), (20, 20, 20, 255)


def greys_label(x, y):
    # Concentric rings of two greys taking turns, each ring 10 pixels wide and drawn with a
    # black line at its outer edge, on paper. Labels 0 dark grey, 1 light grey, 2 the lines.
    r = math.hypot(x + 0.5 - 150, y + 0.5 - 150)
    if r >= 130:
        return 255
    ring, inside = divmod(r, 13)
    if inside >= 11:
        return 2
    return int(ring) % 2


GREY_TOP, GREY_FOOT = (95, 95, 95), (185, 185, 185)


def grey_bars_label(x, y):
    # Four bars side by side, each fading between the same two greys from top to foot,
    # each in a black outline 5 pixels wide. Labels 0 the bars, 1 the outlines.
    if not 40 <= y < 260:
        return 255
    for k in range(4):
        x0 = 20 + 90 * k
        if x0 <= x < x0 + 75:
            return 1 if x < x0 + 5 or x >= x0 + 70 or y < 45 or y >= 255 else 0
    return 255


def grey_bars(x, y):
    label = grey_bars_label(x, y)
    if label == 255:
        return (250, 250, 248, 255)
    if label == 1:
        return GREY_INK
    f = (y - 45) / 209.0
    return tuple(math.floor(t + (b - t) * f + 0.5) for t, b in zip(GREY_TOP, GREY_FOOT)) + (255,)


def paper_cases(out, paper):
    for name, w, h, label, palette, fields in [
        ("band-holes", 400, 150, band_label, [BAND_GOLD, EYE_WHITE, PUPIL], {"width_mm": 100.0}),
        ("greys", 300, 300, greys_label, [GREY_DARK, GREY_LIGHT, GREY_INK], {"width_mm": 80.0}),
    ]:
        def colours(x, y, label=label, palette=palette):
            return palette[label(x, y)] if label(x, y) != 255 else paper
        write_case(out, name, w, h, colours, {**fields, "truth": name + "-truth.png",
                                              "palette": [list(c[:3]) for c in palette]})
        png(os.path.join(out, name + "-truth.png"), w, h, label, grey=True)
    # The same flower on its fading backdrop, digitized as a logo and as a photo.
    for name, kind in (("gradient-flower", {}), ("gradient-flower-photo", {"kind": "photo"})):
        write_case(out, name, 320, 240, flower, {"width_mm": 80.0, **kind, "truth": "gradient-flower-truth.png",
                                                 "palette": [list(c[:3]) for c in (PETAL, HEART_OF_FLOWER, STEM)]})
    png(os.path.join(out, "gradient-flower-truth.png"), 320, 240, flower_label, grey=True)
    # The bars' truth colour is their middle grey; the artwork is drawn with the fade.
    mid = tuple(round((t + b) / 2) for t, b in zip(GREY_TOP, GREY_FOOT))
    write_case(out, "grey-bars", 380, 300, grey_bars, {"width_mm": 90.0, "truth": "grey-bars-truth.png",
                                                      "palette": [list(mid), list(GREY_INK[:3])]})
    png(os.path.join(out, "grey-bars-truth.png"), 380, 300, grey_bars_label, grey=True)


def write_case(out, name, w, h, draw, fields):
    png(os.path.join(out, name + ".png"), w, h, draw)
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump({"artwork": name + ".png", **fields}, f, indent=2)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    cases = [
        ("logo", 400, 200, logo, {"width_mm": 80.0, "tips": [[360.0, 70.0], [200.0, 130.0]]}),
        ("badge", 300, 300, badge, {"width_mm": 76.0}),
        ("lines", 300, 220, lines, {"width_mm": 60.0}),
        ("photo", 300, 200, photo, {"width_mm": 70.0, "kind": "photo"}),
    ]
    heart = heart_labels(300, 280)
    paper = (250, 250, 248, 255)
    truth_cases = [
        ("flag", 300, 200, flag_label, [FIELD, STAR], {"width_mm": 90.0}),
        ("button", 300, 300, button_label, [ORANGE, LETTER, SHADOW], {"width_mm": 80.0}),
        ("outlined-heart", 300, 280, lambda x, y: heart[y][x], [HEART_RED, INK], {"width_mm": 80.0}),
        ("margin-heart", 600, 400, margin_heart_label, [HEART_RED], {"width_mm": 95.0}),
        ("flat-photo", 360, 240, flat_photo_label, [LEMON, LEAF, STALK, SHINE], {"width_mm": 80.0, "kind": "photo"}),
    ]
    for name, w, h, label, palette, fields in truth_cases + SHAPE_CASES:
        def colours(x, y, label=label, palette=palette):
            return palette[label(x, y)] if label(x, y) != 255 else paper
        cases.append((name, w, h, colours, {**fields, "truth": name + "-truth.png",
                                            "palette": [list(c[:3]) for c in palette]}))
        png(os.path.join(out, name + "-truth.png"), w, h, label, grey=True)
    # The gradient's truth colour is its middle khaki; the artwork is drawn with the ramp.
    mid = tuple(round((d + l) / 2) for d, l in zip(KHAKI_DARK, KHAKI_LIGHT))
    cases.append(("khaki-gradient", 400, 280, khaki, {"width_mm": 90.0, "truth": "khaki-gradient-truth.png",
                                                       "palette": [list(mid), list(OUTLINE_GREEN)]}))
    png(os.path.join(out, "khaki-gradient-truth.png"), 400, 280, khaki_label, grey=True)
    for name, w, h, draw, fields in cases:
        write_case(out, name, w, h, draw, fields)
    paper_cases(out, paper)


if __name__ == "__main__":
    main()
