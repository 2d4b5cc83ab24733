#!/usr/bin/env python3
"""A screen-staging run of the real program, on the X server scripts/with-xvfb.sh gives:
with TAVELO_SNAPSHOT naming a PNG and TAVELO_TABS two samples, `tavelo` writes a PNG of
the window's size whose top rows are the app bar (its brand and its two tabs drawn on
the bar's own colour), ends with status 0, and leaves the data folder without a session
file or recovery copies; with TAVELO_MENU the app bar's menu and that submenu are open
in the picture. With an empty TAVELO_SNAPSHOT it ends with status 1 and says
that the screenshot could not be written.

    check_snapshot.py TAVELO OUTPUT_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import png_read  # noqa: E402

WIDTH, HEIGHT = 1200, 760
BAR = 34  # points: the "title" panel's height


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGBA or RGB PNG."""
    with open(path, "rb") as f:
        return png_read.rgb_rows(f.read())


def far(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) > 120


def main():
    tavelo, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    if not os.environ.get("DISPLAY"):
        print("no display: run under scripts/with-xvfb.sh", file=sys.stderr)
        return 1
    failures = []

    data = tempfile.mkdtemp(prefix="tavelo-staging-")
    shot = os.path.join(output, "staged.png")
    if os.path.exists(shot):
        os.remove(shot)
    env = dict(os.environ, TAVELO_DATA_DIR=data, TAVELO_WINDOW=f"{WIDTH}x{HEIGHT}", TAVELO_SNAPSHOT=shot,
               TAVELO_TABS="bordered-patch*,routed-logo")
    done = subprocess.run([tavelo], env=env, capture_output=True, text=True, timeout=90)
    if done.returncode != 0:
        failures.append(f"the staging run ended with status {done.returncode}: {done.stderr.strip()!r}")
    if not os.path.exists(shot):
        failures.append("no screenshot was written")
    else:
        width, height, rows = read_png(shot)
        if (width, height) != (WIDTH, HEIGHT):
            failures.append(f"the screenshot is {width} x {height}, the window {WIDTH} x {HEIGHT}")
        else:
            bar = [p for row in rows[2:BAR - 2] for p in row]
            colour = max(set(bar), key=bar.count)
            if bar.count(colour) < len(bar) // 2:
                failures.append("the top rows have no one background colour")
            # The brand at the left, and the two tabs' titles after the menu button.
            for name, x0, x1 in (("brand", 4, 80), ("tabs", 100, 420)):
                ink = sum(far(p, colour) for row in rows[4:BAR - 4] for p in row[x0:x1])
                if ink < 20:
                    failures.append(f"the app bar shows no {name} ({ink} pixels off its colour)")
            # Below the bar lies something else than the bar.
            if all(p == colour for p in rows[BAR + 20][:WIDTH // 2]):
                failures.append("the window below the app bar is the bar's colour throughout")
    left = sorted(os.listdir(data))
    if "session.json" in left or "Recovery" in left and os.listdir(os.path.join(data, "Recovery")):
        failures.append(f"the staging run wrote the person's session or recovery copies: {left}")
    shutil.rmtree(data, ignore_errors=True)

    # The app bar's menu, clicked open and walked into: the area under the menu button
    # differs from the same scene without it.
    if os.path.exists(shot) and not failures:
        data = tempfile.mkdtemp(prefix="tavelo-staging-")
        menu_shot = os.path.join(output, "staged-menu.png")
        env = dict(os.environ, TAVELO_DATA_DIR=data, TAVELO_WINDOW=f"{WIDTH}x{HEIGHT}", TAVELO_SNAPSHOT=menu_shot,
                   TAVELO_TABS="bordered-patch*,routed-logo", TAVELO_MENU="View")
        done = subprocess.run([tavelo], env=env, capture_output=True, text=True, timeout=90)
        if done.returncode != 0 or not os.path.exists(menu_shot):
            failures.append(f"the menu run ended with status {done.returncode}: {done.stderr.strip()!r}")
        else:
            _, _, plain = read_png(shot)
            _, _, opened = read_png(menu_shot)
            changed = sum(far(a, b) for y in range(BAR + 10, BAR + 180)
                          for a, b in zip(plain[y][75:260], opened[y][75:260]))
            if changed < 150:
                failures.append(f"TAVELO_MENU opened no menu under the app bar ({changed} pixels changed)")
            # The submenu of "View" opens to the right of the menu.
            side = sum(far(a, b) for y in range(BAR + 120, BAR + 400)
                       for a, b in zip(plain[y][290:470], opened[y][290:470]))
            if side < 500:
                failures.append(f"TAVELO_MENU's submenu did not open ({side} pixels changed)")
        shutil.rmtree(data, ignore_errors=True)

    # The empty path: staging runs, the capture is taken, and nothing can be written.
    data = tempfile.mkdtemp(prefix="tavelo-staging-")
    env = dict(os.environ, TAVELO_DATA_DIR=data, TAVELO_SNAPSHOT="")
    done = subprocess.run([tavelo], env=env, capture_output=True, text=True, timeout=90)
    if done.returncode != 1 or "screenshot" not in done.stderr:
        failures.append(f"with an empty path: status {done.returncode}, stderr {done.stderr!r}")
    shutil.rmtree(data, ignore_errors=True)

    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
