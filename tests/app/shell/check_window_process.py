#!/usr/bin/env python3
"""The design window as a person starts it, on the X server scripts/with-xvfb.sh gives:
`tavelo` with no arguments and a fresh TAVELO_DATA_DIR maps a window named "Tavelo"
(xwininfo), and once it has drawn it uses no processor time while nobody touches it
(/proc/<pid>/stat over one second). Without a display it says so in one sentence and
exits with status 1.

    check_window_process.py TAVELO OUTPUT_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are the 14th and 15th fields of the whole line.
    return int(fields[11]) + int(fields[12])


def window_named(name):
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return any(f'"{name}"' in line for line in out.splitlines())


def main():
    tavelo, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    failures = []

    # Without a display: the host's sentence and status 1, nothing else.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    data = tempfile.mkdtemp(prefix="tavelo-nodisplay-")
    env["TAVELO_DATA_DIR"] = data
    done = subprocess.run([tavelo], env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 1 or "display" not in done.stderr or done.stderr.count("\n") != 1:
        failures.append(f"without a display: status {done.returncode}, stderr {done.stderr!r}")
    shutil.rmtree(data, ignore_errors=True)

    if not os.environ.get("DISPLAY"):
        print("no display: run under scripts/with-xvfb.sh", file=sys.stderr)
        return 1
    data = tempfile.mkdtemp(prefix="tavelo-window-")
    env = dict(os.environ, TAVELO_DATA_DIR=data, TAVELO_BACKGROUND="")
    started = time.monotonic()
    proc = subprocess.Popen([tavelo], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        mapped = None
        while time.monotonic() - started < 60 and proc.poll() is None:
            if window_named("Tavelo"):
                mapped = time.monotonic() - started
                break
            time.sleep(0.05)
        if mapped is None:
            failures.append("no window named \"Tavelo\" was mapped"
                            + (f" (exited with {proc.returncode})" if proc.poll() is not None else ""))
        else:
            print(f"window mapped after {mapped:.2f} s")
            # Let the first frames and the greeting settle, then watch it idle. On a loaded
            # machine the first frames can still be under way after the pause, so it gets a
            # few seconds in which to fall quiet; a window that draws frames while idle burns
            # tens of ticks in every one of them.
            time.sleep(2.0)
            hz = os.sysconf("SC_CLK_TCK")
            seconds = []
            for _ in range(6):
                before = cpu_ticks(proc.pid)
                time.sleep(1.0)
                seconds.append(cpu_ticks(proc.pid) - before)
                if seconds[-1] <= 2:
                    break
            used = seconds[-1]
            print(f"idle processor time over 1 s: {used / hz * 1000:.0f} ms (seconds watched: {len(seconds)})")
            if used > 2:
                failures.append(f"the idle window used {min(seconds)} or more clock ticks in each of "
                                f"{len(seconds)} seconds")
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    out, err = proc.communicate()
    if err.strip():
        print("stderr: " + err.strip())
    shutil.rmtree(data, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
