#!/usr/bin/env python3
"""Writes what each painted icon draws, worked out from the icons' formulas on their own.

Every number is rounded to single precision after each operation, as the painters' floats
are, so the C++ test can hold each point within 1e-4 of these. One case a block:

  case NAME MINX MINY MAXX MAXY R G B A
  seg AX AY BX BY WIDTH R G B A
  path CLOSED FILL(R G B A) WIDTH R G B A N X Y ...
  dash DASH GAP WIDTH R G B A N X Y ...
  circle CX CY RADIUS FILL(R G B A)
  rect MINX MINY MAXX MAXY RADIUS FILL(R G B A) WIDTH R G B A
  end

Usage: painted_icons.py OUT        writes the table
       painted_icons.py --check F  fails when F is not what this script writes
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def ieee_div(a, b):
    if b != 0:
        return a / b
    if a == 0 or math.isnan(a) or math.isnan(b):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)


class F(float):
    """A float that rounds to single precision after every operation."""

    def __new__(cls, x):
        return float.__new__(cls, f32(x))

    def _op(self, other, fn):
        return F(fn(float(self), f32(other)))

    __add__ = lambda s, o: s._op(o, lambda a, b: a + b)
    __radd__ = lambda s, o: s._op(o, lambda a, b: b + a)
    __sub__ = lambda s, o: s._op(o, lambda a, b: a - b)
    __rsub__ = lambda s, o: s._op(o, lambda a, b: b - a)
    __mul__ = lambda s, o: s._op(o, lambda a, b: a * b)
    __rmul__ = lambda s, o: s._op(o, lambda a, b: b * a)
    __truediv__ = lambda s, o: s._op(o, ieee_div)
    __rtruediv__ = lambda s, o: s._op(o, lambda a, b: ieee_div(b, a))
    __neg__ = lambda s: F(-float(s))


def sin(x):
    return F(math.sin(float(x)))


def cos(x):
    return F(math.cos(float(x)))


def sqrt(x):
    return F(math.sqrt(float(x)))


def fmax(a, b):
    if math.isnan(a):
        return F(b)
    if math.isnan(b):
        return F(a)
    return F(max(a, b))


def fmin(a, b):
    if math.isnan(a):
        return F(b)
    if math.isnan(b):
        return F(a)
    return F(min(a, b))


def clamp(v, lo, hi):
    if v < lo:
        return F(lo)
    if hi < v:
        return F(hi)
    return F(v)


PI = F(math.pi)
TWO_PI = F(2.0) * PI
DEGREE = PI / F(180.0)
DIAG = F(0.70711)
MAX_MARKS = 1000
MAX_LINES = 64


def scaled(tint, f):
    out = []
    for c in tint:
        v = F(c) * f + 0.5
        out.append(0 if math.isnan(v) else int(min(max(float(v), 0.0), 255.0)))
    return tuple(out)


class Box:
    def __init__(self, r):
        self.left, self.top, self.right, self.bottom = r
        self.w = self.right - self.left
        self.h = self.bottom - self.top
        self.cx = (self.left + self.right) / 2.0
        self.cy = (self.top + self.bottom) / 2.0


def inset(r, k):
    d = k * (r[2] - r[0])
    return (r[0] + d, r[1] + d, r[2] - d, r[3] - d)


def scaled_about_centre(r, s):
    b = Box(r)
    hw = b.w * 0.5 * s
    hh = b.h * 0.5 * s
    return (b.cx - hw, b.cy - hh, b.cx + hw, b.cy + hh)


def blob(r):
    b = Box(r)
    pts = []
    for i in range(24):
        theta = TWO_PI * F(i) / 24.0
        rad = b.w / 2.0 * (0.88 + 0.12 * sin(3.0 * theta + 0.6))
        pts.append((b.cx + rad * cos(theta), b.cy + rad * sin(theta)))
    return pts


NONE = (0, 0, 0, 0)


class Out:
    def __init__(self):
        self.lines = []

    def seg(self, a, b, width, color):
        self.lines.append(("seg", a, b, F(width), color))

    def path(self, pts, closed, fill, width, color):
        self.lines.append(("path", list(pts), closed, fill, F(width), color))

    def dash(self, pts, dash, gap, width, color):
        self.lines.append(("dash", list(pts), F(dash), F(gap), F(width), color))

    def circle(self, c, radius, fill):
        self.lines.append(("circle", c, F(radius), fill))

    def rect(self, r, radius, fill, width, color):
        self.lines.append(("rect", r, F(radius), fill, F(width), color))


def outline(out, r, tint):
    out.path(blob(r), True, NONE, 1.1, scaled(tint, 0.75))


def chord(r, y):
    b = Box(r)
    t = clamp((y - b.cy) / (b.h / 2.0), -1.0, 1.0)
    return sqrt(fmax(1.0 - t * t, 0.0)) * 0.44 * b.w


def underlay_area(out, r, tint):
    inner = inset(r, 0.16)
    out.path(blob(inner), True, NONE, 1.0, scaled(tint, 0.45))
    return inner, (F(1.3), tint)


def wave(b, n, amp):
    return [(b.left + F(i) / F(n) * b.w, b.cy + sin(TWO_PI * F(i) / F(n)) * amp * b.h) for i in range(n + 1)]


def hatch(h, step, line):
    o = step / 2.0 - h
    n = 0
    while o < h and n < MAX_LINES:
        line(o, 0.96 * sqrt(fmax(h * h - o * o, 0.0)))
        o = o + step
        n += 1


def stitch_run(out, r, tint):
    pts = wave(Box(inset(r, 0.18)), 24, 0.32)
    for i in range(24):
        if i & 2 == 0:
            out.seg(pts[i], pts[i + 1], 1.6, tint)


def style_bean(out, r, tint):
    pts = wave(Box(inset(r, 0.16)), 18, 0.30)
    for i in range(18):
        if i % 3 != 2:
            out.seg(pts[i], pts[i + 1], 2.6, tint)


def style_zigzag(out, r, tint):
    b = Box(inset(r, 0.16))
    pts = [(b.left + F(i) * b.w / 7.0, b.cy + 0.22 * b.h if i % 2 == 0 else b.cy - 0.22 * b.h) for i in range(8)]
    out.path(pts, False, NONE, 1.4, tint)


def stitch_satin(out, r, tint):
    b = Box(inset(r, 0.18))
    xl = b.left + 0.22 * b.w
    xr = b.right - 0.22 * b.w
    pts = []
    for k in range(10):
        x = (xl if k % 2 == 0 else xr) + 0.18 * b.w * sin(20.0 * F(k) * DEGREE)
        pts.append((x, b.bottom - F(k) * b.h / 9.0))
    for k in range(9):
        out.seg(pts[k], pts[k + 1], 1.6, tint)


def stitch_fill(out, r, tint):
    b = Box(inset(r, 0.18))
    ring = []
    for i in range(20):
        theta = TWO_PI * F(i) / 20.0
        rad = b.w / 2.0 * (0.86 + 0.14 * sin(3.0 * theta))
        ring.append((b.cx + rad * cos(theta), b.cy + rad * sin(theta)))
    out.path(ring, True, NONE, 1.3, tint)
    for k in range(5):
        y = b.top + (F(k) + 0.75) * b.h / 5.5
        t = (y - b.cy) / (0.55 * b.h)
        half = sqrt(fmax(1.0 - t * t, 0.0)) * 0.43 * b.w
        end = b.cx + half
        x = b.cx - half + (2.0 if k % 2 == 1 else 0.0)
        n = 0
        while x + 2.5 < end and n < MAX_MARKS:
            out.seg((x, y), (fmin(x + 3.0, end), y), 1.2, tint)
            x = x + 4.5
            n += 1


def style_satin_fill(out, r, tint):
    inner = inset(r, 0.16)
    b = Box(inner)
    outline(out, inner, tint)

    def line(o, half):
        c = (b.cx + o * DIAG, b.cy + o * DIAG)
        along = (half * DIAG, -half * DIAG)
        out.seg((c[0] - along[0], c[1] - along[1]), (c[0] + along[0], c[1] + along[1]), 1.2, tint)

    hatch(0.44 * b.w, b.w / 5.5, line)


def style_contour(out, r, tint):
    inner = inset(r, 0.16)
    for s in (1.0, 0.68, 0.36):
        out.path(blob(scaled_about_centre(inner, F(s))), True, NONE, 1.2, tint)


def style_guided(out, r, tint):
    inner = inset(r, 0.16)
    b = Box(inner)
    outline(out, inner, tint)
    for k in (-1.5, -0.5, 0.5, 1.5):
        d = F(k) * 0.19 * b.h
        pts = []
        for i in range(13):
            x = b.left + (0.08 + 0.84 * F(i) / 12.0) * b.w
            y = b.cy + d + sin(-PI * F(i) / 12.0) * 0.16 * b.h
            if chord(inner, y) > abs(x - b.cx):
                pts.append((x, y))
        if len(pts) >= 2:
            out.path(pts, False, NONE, 1.2, tint)


def style_motif(out, r, tint):
    inner = inset(r, 0.16)
    b = Box(inner)
    outline(out, inner, tint)
    for y in (b.top + 0.28 * b.h, b.cy, b.top + 0.72 * b.h):
        m = chord(inner, y)
        end = b.cx + m
        x = b.cx - m + 2.0
        n = 0
        while x + 4.0 < end and n < MAX_MARKS:
            out.path([(x, y), (x + 2.0, y - 2.0), (x + 4.0, y), (x + 2.0, y + 2.0)], True, NONE, 1.0, tint)
            x = x + 5.0
            n += 1


def style_stipple(out, r, tint):
    inner = inset(r, 0.16)
    b = Box(inner)
    outline(out, inner, tint)
    pts = []
    for i in range(61):
        theta = F(i) / 60.0 * TWO_PI * 1.5
        rad = 0.3 * b.w * (0.55 + 0.45 * sin(2.3 * theta))
        pts.append((b.cx + rad * cos(1.7 * theta), b.cy + rad * sin(2.1 * theta)))
    out.path(pts, False, NONE, 1.1, tint)


def style_applique(out, r, tint):
    q = scaled_about_centre(inset(r, 0.16), F(0.92))
    out.rect(q, 4.0, scaled(tint, 0.22), 0.0, NONE)
    out.rect(q, 4.0, NONE, 2.2, tint)
    i = (q[0] + 3.5, q[1] + 3.5, q[2] - 3.5, q[3] - 3.5)
    out.dash([(i[0], i[1]), (i[2], i[1]), (i[2], i[3]), (i[0], i[3]), (i[0], i[1])], 2.0, 2.0, 1.0, tint)


def underlay_center(out, r, tint):
    inner, (w, c) = underlay_area(out, r, tint)
    b = Box(inner)
    out.dash([(b.cx, b.top + 3.0), (b.cx, b.bottom - 3.0)], 2.5, 2.0, w, c)


def underlay_edge(out, r, tint):
    inner, (w, c) = underlay_area(out, r, tint)
    ring = blob(scaled_about_centre(inner, F(0.72)))
    out.dash(ring + [ring[0]], 2.5, 2.0, w, c)


def underlay_zigzag(out, r, tint):
    inner, (w, c) = underlay_area(out, r, tint)
    b = Box(inner)
    pts = []
    for i in range(7):
        y = b.top + 3.0 + F(i) * (b.h - 6.0) / 6.0
        ch = 0.7 * chord(inner, y)
        pts.append((b.cx - ch if i % 2 == 0 else b.cx + ch, y))
    out.path(pts, False, NONE, w, c)


def underlay_fill(out, r, tint):
    inner, (w, c) = underlay_area(out, r, tint)
    b = Box(inner)

    def line(d, half):
        x = b.cx - d
        out.seg((x, b.cy - half), (x, b.cy + half), w, c)

    hatch(0.44 * b.w, b.w / 3.5, line)


def tool_width(out, r, tint):
    b = Box(inset(r, 0.18))
    top, bottom = [], []
    for i in range(17):
        t = F(i) / 16.0
        x = b.left + t * b.w
        yc = b.cy + sin(TWO_PI * t) * 0.08 * b.h
        w = (0.22 * sin(PI * t) + 0.06) * b.h
        top.append((x, yc - w))
        bottom.append((x, yc + w))
    out.path(top + bottom[::-1], True, NONE, 1.3, tint)
    out.seg(top[8], bottom[8], 1.0, scaled(tint, 0.6))
    out.circle(top[8], 2.2, tint)
    out.circle(bottom[8], 2.2, tint)


def tool_direction(out, r, tint):
    b = Box(inset(r, 0.2))
    k = DIAG * b.w
    d = (k, -k)
    n = (k, k)
    for side in (-1.0, 1.0):
        c = (b.cx + F(side) * 0.26 * n[0], b.cy + F(side) * 0.26 * n[1])
        out.seg((c[0] - 0.3 * d[0], c[1] - 0.3 * d[1]), (c[0] + 0.3 * d[0], c[1] + 0.3 * d[1]), 1.2, scaled(tint, 0.7))
    tail = (b.cx - 0.5 * d[0], b.cy - 0.5 * d[1])
    tip = (b.cx + 0.5 * d[0], b.cy + 0.5 * d[1])
    out.seg(tail, tip, 1.6, tint)
    out.path([(tip[0], tip[1] - 3.6), (tip[0] + 3.6, tip[1]), (tip[0], tip[1] + 3.6), (tip[0] - 3.6, tip[1])], True,
             tint, 0.0, NONE)
    out.circle(tail, 1.6, tint)


def mark(out, r, tint):
    b = Box(r)
    s = fmin(b.w, b.h)
    v = float(s * 0.03)
    k = 0.0 if math.isnan(v) else float(min(max(math.floor(abs(v) + 0.5) * (1 if v >= 0 else -1), 0), 255))
    bars = [(-0.30, -0.10, -0.30, 0.30), (-0.35, -0.05, -0.34, -0.26), (-0.35, -0.05, 0.26, 0.34),
            (0.10, 0.30, -0.30, 0.30), (0.05, 0.35, -0.34, -0.26), (0.05, 0.35, 0.26, 0.34),
            (-0.12, 0.12, -0.07, 0.07)]
    for i, (x0, x1, y0, y1) in enumerate(bars):
        q = (b.cx + F(x0) * s, b.cy + F(y0) * s, b.cx + F(x1) * s, b.cy + F(y1) * s)
        out.rect(q, k if i + 1 < len(bars) else 0.0, tint, 0.0, NONE)


PAINTERS = [
    ("tavelo", mark), ("stitch_run", stitch_run), ("stitch_satin", stitch_satin), ("stitch_fill", stitch_fill),
    ("style_bean", style_bean), ("style_zigzag", style_zigzag), ("style_satin_fill", style_satin_fill),
    ("style_contour", style_contour), ("style_guided", style_guided), ("style_motif", style_motif),
    ("style_stipple", style_stipple), ("style_applique", style_applique), ("underlay_center", underlay_center),
    ("underlay_edge", underlay_edge), ("underlay_zigzag", underlay_zigzag), ("underlay_fill", underlay_fill),
    ("tool_direction", tool_direction), ("tool_width", tool_width),
]

# A square at 48 points, the smallest size, one twice as wide as tall and one on quarter
# points; an opaque tint and a half-transparent premultiplied one whose faint parts round.
CASES = [
    ((10.0, 20.0, 58.0, 68.0), (200, 120, 40, 255)),
    ((0.0, 0.0, 16.0, 16.0), (101, 59, 10, 128)),
    ((5.0, 5.0, 105.0, 55.0), (200, 120, 40, 255)),
    ((3.25, 7.5, 27.25, 31.5), (101, 59, 10, 128)),
]


def num(x):
    return repr(float(f32(x)))


def rgba(c):
    return " ".join(str(v) for v in c)


def pts_text(pts):
    return " ".join(f"{num(x)} {num(y)}" for x, y in pts)


def table():
    lines = []
    for name, painter in PAINTERS:
        for rect, tint in CASES:
            out = Out()
            painter(out, tuple(F(v) for v in rect), tint)
            lines.append(f"case {name} {' '.join(num(v) for v in rect)} {rgba(tint)}")
            for s in out.lines:
                kind = s[0]
                if kind == "seg":
                    _, a, b, w, c = s
                    lines.append(f"seg {pts_text([a, b])} {num(w)} {rgba(c)}")
                elif kind == "path":
                    _, pts, closed, fill, w, c = s
                    lines.append(f"path {int(closed)} {rgba(fill)} {num(w)} {rgba(c)} {len(pts)} {pts_text(pts)}")
                elif kind == "dash":
                    _, pts, dash, gap, w, c = s
                    lines.append(f"dash {num(dash)} {num(gap)} {num(w)} {rgba(c)} {len(pts)} {pts_text(pts)}")
                elif kind == "circle":
                    _, c, radius, fill = s
                    lines.append(f"circle {pts_text([c])} {num(radius)} {rgba(fill)}")
                elif kind == "rect":
                    _, q, radius, fill, w, c = s
                    lines.append(f"rect {' '.join(num(v) for v in q)} {num(radius)} {rgba(fill)} {num(w)} {rgba(c)}")
            lines.append("end")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            if f.read() != table():
                print(f"{argv[2]} is not what {argv[0]} writes: run it again to refresh the table")
                return 1
        return 0
    if len(argv) == 2:
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(table())
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
