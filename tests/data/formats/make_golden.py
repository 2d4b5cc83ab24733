#!/usr/bin/env python3
"""Writes the golden machine files of the small test design, from the format rules alone.

A second, independent encoder: the C++ writers are compared against these bytes, so this
script must never import or call the program. Run it from this folder; it overwrites
small.dst, small.dsb, small.exp, small.pec, small.pes, small.jef and small.svg.
"""
import math
import struct

S, J, T, P, C, E = 0, 1, 2, 3, 4, 5

# The design the tests build by hand (formats_test.cpp: small_design()).
STITCHES = [
    (100, -50, J), (100, -50, S), (130, -50, S), (130, -20, S), (100, -20, S), (100, -50, S),
    (100, -50, T), (100, -50, C), (0, 40, J), (-40, 60, S), (-40, 20, S), (-40, 20, T),
    (-40, 20, P), (-20, 20, S), (-20, 0, S), (-20, 0, T), (-20, 0, E),
]
COLOURS = [((0xED, 0x17, 0x1F), "Red, bright"), ((0x0A, 0x55, 0xA3), "Blue")]
LABEL = "Tavelo test \u00fc design!"
NEEDLES = [3, 20]
STAMP = b"20260304050607"

BROTHER = [
    "000000", "0E1F7C", "0A55A3", "008777", "4B6BAF", "ED171F", "D15C00", "913697", "E49ACB", "915FAC",
    "9ED67D", "E8A900", "FEBA35", "FFFF00", "70BC1F", "BA9800", "A8A8A8", "7D6F00", "FFFFB3", "4F5556",
    "000000", "0B3D91", "770176", "293133", "2A1301", "F64A8A", "B27624", "FCBBC5", "FE370F", "F0F0F0",
    "6A1C8A", "A8DDC4", "2584BB", "FEB343", "FFF36B", "D0A660", "D15400", "66BA49", "134A46", "878787",
    "D8CCC6", "435607", "FDD9DE", "F993BC", "003822", "B2AFD4", "686AB0", "EFE3B9", "F73866", "B54B64",
    "132B1A", "C70156", "FE9E32", "A8DEEB", "00673E", "4E2990", "2F7E20", "FFCCCC", "FFD911", "095BA6",
    "F0F970", "E3F35B", "FF9900", "FFF08D", "FFC8C8",
]
JANOME = [
    "000000", "000000", "FFFFFF", "FFFF17", "FF6600", "2F5933", "237336", "65C2C8", "AB5A96", "F669A0",
    "FF0000", "B1704E", "0B2F84", "E4C35D", "481A05", "AC9CC7", "FCF294", "F999B7", "FAB381", "C9A480",
    "970533", "A0B8CC", "7FC21C", "E5E5E5", "889B9B", "98D6BD", "B2E1E3", "368BA0", "4F83AB", "386A91",
    "071650", "F999A2", "F9676B", "E3311F", "E2A188", "B59474", "E4CF99", "FFCB00", "E1ADD4", "C3007E",
    "80004B", "540571", "B10525", "CAE0C0", "899856", "5C941A", "003114", "5DAE94", "4CBF8F", "007772",
    "595B61", "FFFFF2", "B15818", "CB8A07", "986C80", "98692D", "4D3419", "4C330B", "33200A", "523A97",
    "0D217E", "1E77AC", "B2DD53", "F33689", "DE649E", "984161", "4C5612", "4C881F", "E4DE79", "CB8A1A",
    "CBA21C", "FF9805", "FCB257", "FFE505", "F0331F", "1A842D", "386CAE", "E3C4B4", "E3AC81",
]


def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def lab(c):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b
    z = (0.0193339 * r + 0.119192 * g + 0.9503041 * b) / 1.08883
    f = lambda t: t ** (1 / 3) if t > 0.008856451679035631 else (903.2962962962963 * t + 16) / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def ciede2000(l1, l2):
    L1, a1, b1 = l1
    L2, a2, b2 = l2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - math.sqrt(cm ** 7 / (cm ** 7 + 25 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0
    dl, dc = L2 - L1, c2p - c1p
    if c1p * c2p == 0:
        dh = 0
    elif abs(h2p - h1p) <= 180:
        dh = h2p - h1p
    elif h2p - h1p > 180:
        dh = h2p - h1p - 360
    else:
        dh = h2p - h1p + 360
    dH = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    lm, cmp_ = (L1 + L2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hm = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hm = (h1p + h2p + 360) / 2
    else:
        hm = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm))
         + 0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63)))
    sl = 1 + 0.015 * (lm - 50) ** 2 / math.sqrt(20 + (lm - 50) ** 2)
    sc = 1 + 0.045 * cmp_
    sh = 1 + 0.015 * cmp_ * t
    rt = -2 * math.sqrt(cmp_ ** 7 / (cmp_ ** 7 + 25 ** 7)) * math.sin(math.radians(60 * math.exp(-((hm - 275) / 25) ** 2)))
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dH / sh) ** 2 + rt * (dc / sc) * (dH / sh))


def nearest(chart, c, allowed=lambda i: True):
    """Position 0 of a chart names no thread and is never matched."""
    best, bd = None, 0
    for i, h in enumerate(chart):
        if i == 0 or not allowed(i):
            continue
        d = ciede2000(lab(c), lab(rgb(h)))
        if best is None or d < bd:
            best, bd = i, d
    return best


def working():
    """Stops become colour changes; the stop's block repeats its colour."""
    out, colours, block = [], [COLOURS[0]], 0
    for x, y, c in STITCHES:
        if c == P:
            out.append((x, y, C))
            colours.append(COLOURS[block])
        else:
            if c == C:
                block += 1
                colours.append(COLOURS[block])
            out.append((x, y, c))
    return out, colours


def deltas(st):
    px = py = 0
    for x, y, c in st:
        yield x - px, y - py, c
        px, py = x, y


def bounds(st):
    pts = [(x, y) for x, y, c in st if c in (S, J)]
    if not pts:
        return 0, 0, 0, 0
    return min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts)


def printable(s):
    return "".join(ch for ch in s if 32 <= ord(ch) <= 126)


def dst_header(st, colours, tc, records, trim_jumps=False):
    mnx, mny, mxx, mxy = bounds(st)
    if trim_jumps:
        # A DST trim is three jumps, which reach 2 units past it on both axes.
        for x, y, c in st:
            if c == T:
                mnx, mny, mxx, mxy = min(mnx, x - 2), min(mny, y - 2), max(mxx, x + 2), max(mxy, y + 2)
    last = [s for s in st if s[2] != E][-1]
    ax, ay = last[0], -last[1]
    t = "LA:" + printable(LABEL)[:16].ljust(16) + "\r"
    t += "ST:%7d\r" % records
    t += "CO:%3d\r" % sum(1 for s in st if s[2] == C)
    t += "+X:%5d\r-X:%5d\r+Y:%5d\r-Y:%5d\r" % (max(0, mxx), max(0, -mnx), max(0, -mny), max(0, mxy))
    t += "AX:%s%5d\r" % ("-" if ax < 0 else "+", abs(ax))
    t += "AY:%s%5d\r" % ("-" if ay < 0 else "+", abs(ay))
    t += "MX:+    0\rMY:+    0\rPD:******\r"
    if tc:
        for (r, g, b), name in colours:
            t += "TC:#%02x%02x%02x,%s,\r" % (r, g, b, printable(name).replace(",", ""))
    t = t.encode()[:511] + b"\x1a"
    return t.ljust(512, b" ")


def ternary(v):
    digits = {}
    for unit, thr in ((81, 40), (27, 13), (9, 4), (3, 1), (1, 0)):
        d = 1 if v > thr else -1 if v < -thr else 0
        v -= d * unit
        digits[unit] = d
    return digits


def dst_record(dx, dy, jump):
    x, y = ternary(dx), ternary(-dy)
    b = [0, 0, 0x83 if jump else 0x03]
    # (byte, bit) of the plus and minus digit of each unit: x then y
    xpos = {1: (0, 0, 1), 9: (0, 2, 3), 3: (1, 0, 1), 27: (1, 2, 3), 81: (2, 2, 3)}
    ypos = {1: (0, 7, 6), 9: (0, 5, 4), 3: (1, 7, 6), 27: (1, 5, 4), 81: (2, 5, 4)}
    for digits, pos in ((x, xpos), (y, ypos)):
        for unit, (byte, plus, minus) in pos.items():
            if digits[unit] > 0:
                b[byte] |= 1 << plus
            elif digits[unit] < 0:
                b[byte] |= 1 << minus
    return bytes(b)


def dst(st, colours):
    records = len(st) + 2 * sum(1 for s in st if s[2] == T)
    out = dst_header(st, colours, True, records, trim_jumps=True)
    for dx, dy, c in deltas(st):
        if c in (S, J):
            out += dst_record(dx, dy, c == J)
        elif c == T:
            out += bytes([0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83])
        elif c == C:
            out += bytes([0, 0, 0xC3])
        elif c == E:
            out += bytes([0, 0, 0xF3, 0x1A])
    return out


def needle(n):
    return 0xE9 if n == 0 else 0xF7 if n > 15 else 0xE8 + n


def dsb(st, colours):
    out = dst_header(st, colours, False, len(st) + 1)
    out += bytes([needle(NEEDLES[0]), 0, 0])
    change = 0
    for dx, dy, c in deltas(st):
        if c in (S, J):
            ctl = (0x81 if c == J else 0x80) | (0x40 if dy > 0 else 0) | (0x20 if dx < 0 else 0)
            out += bytes([ctl, min(abs(dy), 255), min(abs(dx), 255)])
        elif c == T:
            out += bytes([0xE7, 0, 0])
        elif c == C:
            change += 1
            n = NEEDLES[change] if change < len(NEEDLES) else change % 15 + 1
            out += bytes([needle(n), 0, 0])
        elif c == E:
            out += bytes([0xF8, 0, 0])
    return out


def sb(v):
    return v & 0xFF


def exp(st):
    out = b""
    for dx, dy, c in deltas(st):
        if c == S:
            out += bytes([sb(dx), sb(-dy)])
        elif c == J:
            out += bytes([0x80, 0x04, sb(dx), sb(-dy)])
        elif c == T:
            out += bytes([0x80, 0x80, 0x07, 0x00])
        elif c == C:
            out += bytes([0x80, 0x01, 0x00, 0x00])
    return out


def jef(st, colours):
    codes = []
    for i, (c, _) in enumerate(colours):
        if i > 0 and c == colours[i - 1][0]:
            codes.append(codes[-1])  # the same thread again keeps its code
            continue
        k = nearest(JANOME, c)
        if codes and k == codes[-1]:
            prev = k
            k = nearest(JANOME, c, lambda i: i != prev)
        codes.append(k)
    n = len(codes)
    mnx, mny, mxx, mxy = bounds(st)
    w, h = mxx - mnx, mxy - mny
    sides = [-mnx, -mny, mxx, mxy]  # left, top, right, bottom from the start point
    count = 1 + sum(1 if c == S else 2 if c in (J, C) else 0 for _, _, c in st)
    hoop = 1 if h < 500 and w < 500 else 3 if h < 1100 and w < 1260 else 2 if h < 2000 and w < 1400 else 4 if h < 2000 and w < 2000 else 0

    def block(bw, bh):
        m = [bw - sides[0], bh - sides[1], bw - sides[2], bh - sides[3]]
        return [-1] * 4 if min(m) < 0 else m

    out = struct.pack("<II", 116 + 8 * n, 20) + STAMP + b"\0\0" + struct.pack("<III", n, count, hoop)
    out += struct.pack("<4i", *sides)
    for vals in (block(550, 550), block(250, 250), block(700, 1000), block(700, 1000)):
        out += struct.pack("<4i", *vals)
    out += struct.pack("<%di" % n, *codes) + struct.pack("<%di" % n, *([13] * n))
    for dx, dy, c in deltas(st):
        if c == S:
            out += bytes([sb(dx), sb(-dy)])
        elif c == J:
            out += bytes([0x80, 0x02, sb(dx), sb(-dy)])
        elif c == C:
            out += bytes([0x80, 0x01, sb(dx), sb(-dy)])
        elif c == E:
            break
    return out + b"\x80\x10"


def pec_stitches(st):
    def short_or_long(v):
        return bytes([v & 0x7F]) if -63 <= v <= 62 else bytes([0x80 | ((v >> 8) & 0x0F), v & 0xFF])

    def lng(v, flags):
        return bytes([0x80 | flags | ((v >> 8) & 0x0F), v & 0xFF])

    out, last, changes, trimmed = b"", None, 0, False
    for dx, dy, c in deltas(st):
        if c == S:
            if last in (None, J) and dx and dy:
                out += b"\0\0"
            out += short_or_long(dx) + short_or_long(dy)
            last, trimmed = S, False
        elif c == T:
            trimmed = True
        elif c == J:
            f = 0x20 if trimmed else 0x10
            out += lng(dx, f) + lng(dy, f)
            last, trimmed = J, False
        elif c == C:
            if last in (None, J):
                out += b"\0\0"
            out += bytes([0xFE, 0xB0, 2 if changes % 2 == 0 else 1])
            changes += 1
            last = C
        elif c == E:
            return out + b"\xff"
    return out + b"\xff"


def blank_icon():
    icon = bytearray(228)

    def px(x, y):
        icon[y * 6 + x // 8] |= 1 << (x % 8)
    for x in range(4, 44):
        px(x, 1)
        px(x, 36)
    for y in range(4, 34):
        px(1, y)
        px(46, y)
    for x, y in ((3, 2), (2, 3), (44, 2), (45, 3), (3, 35), (2, 34), (44, 35), (45, 34)):
        px(x, y)
    return icon, px


def icons(st):
    mnx, mny, mxx, mxy = bounds(st)
    w, h = max(mxx - mnx, 1), max(mxy - mny, 1)
    cx, cy = (mnx + mxx) / 2, (mny + mxy) / 2
    blocks = [[]]
    for x, y, c in st:
        if c == C:
            blocks.append([])
        elif c == S:
            blocks[-1].append((x, y))

    def draw(points, s):
        icon, px = blank_icon()
        for x, y in points:
            ix, iy = math.floor((x - cx) * s + 24), math.floor((y - cy) * s + 19)
            if 0 <= ix < 48 and 0 <= iy < 38:
                px(ix, iy)
        return bytes(icon)
    out = draw([p for b in blocks for p in b], min(44 / w, 34 / h))
    for b in blocks:
        out += draw(b, min(43 / w, 33 / h))
    return out


def pec_block(st, colours):
    assigned, used, idx = {}, set(), []
    for c, _ in colours:
        if c not in assigned:
            k = nearest(BROTHER, c, lambda i: i not in used)
            if k is None:
                k = nearest(BROTHER, c)
            used.add(k)
            assigned[c] = k
        idx.append(assigned[c])
    out = ("LA:" + printable(LABEL)[:8].ljust(16) + "\r").encode() + b" " * 12 + bytes([0xFF, 0, 6, 0x26])
    out += b" " * 12 + bytes([len(idx) - 1]) + bytes(idx)
    out = out.ljust(512, b" ")
    stitches = pec_stitches(st)
    mnx, mny, mxx, mxy = bounds(st)
    out += b"\0\0" + struct.pack("<I", 16 + len(stitches))[:3] + bytes([0x31, 0xFF, 0xF0])
    out += struct.pack("<HHHH", (mxx - mnx) & 0xFFFF, (mxy - mny) & 0xFFFF, 0x1E0, 0x1B0)
    return out + stitches + icons(st)


def pes(st, colours):
    mnx, mny, mxx, mxy = bounds(st)
    w, h = mxx - mnx, mxy - mny
    segs, colour, changes, end, i = [], nearest(BROTHER, colours[0][0]) if colours else 0, 0, (0, 0), 0
    while i < len(st):
        j = i
        while j < len(st) and st[j][2] == st[i][2]:
            j += 1
        c = st[i][2]
        if c == C:
            changes += j - i
            colour = nearest(BROTHER, colours[changes][0]) if changes < len(colours) else 0
        elif c == S:
            segs.append((0, colour, [(x, y) for x, y, _ in st[i:j]]))
            end = st[j - 1][:2]
        elif c == J:
            segs.append((1, colour, [end, st[j - 1][:2]]))
        i = j
    head = b"#PES0001" + b"\0\0\0\0" + struct.pack("<HHHHH", 1, 1, 1, 0xFFFF, 0) + struct.pack("<H", 7) + b"CEmbOne"
    head += b"\0" * 16 + struct.pack("<6f", 1, 0, 0, 1, 1000 - w / 2, 1000 + h / 2)
    head += struct.pack("<HHHHH", 1, 0, 0, w, h) + b"\0" * 8
    head += struct.pack("<HHH", len(segs), 0xFFFF, 0) + struct.pack("<H", 7) + b"CSewSeg"
    entries = []
    for k, (typ, col, pts) in enumerate(segs):
        if k:
            head += struct.pack("<H", 0x8003)
        head += struct.pack("<HHH", typ, col, len(pts))
        for x, y in pts:
            head += struct.pack("<HH", (x - mnx) & 0xFFFF, (y - mxy) & 0xFFFF)
        if not entries or entries[-1][1] != col:
            entries.append((k, col))
    head += struct.pack("<H", len(entries)) + b"".join(struct.pack("<HH", *e) for e in entries) + struct.pack("<HH", 0, 0)
    head = head[:8] + struct.pack("<I", len(head)) + head[12:]
    return head + pec_block(st, colours)


def shortest(v):
    """The shortest decimal that reads back as the same value, no exponent, no ".0"."""
    t = repr(float(v))
    return t[:-2] if t.endswith(".0") else t


def svg(st, colours):
    """The stitch drawing: one polyline per run of at least two points."""
    x0, y0, x1, y1 = bounds(st)
    w, h = x1 - x0, y1 - y0
    out = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%d %d %d %d" width="%smm" height="%smm">\n'
           % (x0 - 20, y0 - 20, w + 40, h + 40, shortest((w + 40) / 10), shortest((h + 40) / 10)))
    run, block = [], 0

    def draw():
        nonlocal out
        if len(run) >= 2:
            c = colours[block][0] if block < len(colours) else (0, 0, 0)
            out += ('<polyline fill="none" stroke="#%02x%02x%02x" stroke-width="3.5" stroke-linecap="round" '
                    'stroke-linejoin="round" points="%s"/>\n' % (c + (" ".join("%d,%d" % p for p in run),)))
        run.clear()

    for x, y, c in st:
        if c == E:
            break
        if c == S:
            run.append((x, y))
        elif c == J:
            draw()
            run.append((x, y))
        else:  # trim or colour change
            draw()
            if c == C:
                block += 1
    draw()
    return (out + "</svg>\n").encode()


def main():
    st, colours = working()
    files = {
        "small.dst": dst(st, colours),
        "small.dsb": dsb(st, colours),
        "small.exp": exp(st),
        "small.jef": jef(st, colours),
        "small.pec": b"#PEC0001" + pec_block(st, colours),
        "small.pes": pes(st, colours),
        "small.svg": svg(st, colours),
    }
    for name, data in files.items():
        with open(name, "wb") as f:
            f.write(data)
        print(name, len(data))


if __name__ == "__main__":
    main()
