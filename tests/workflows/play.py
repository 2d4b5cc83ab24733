#!/usr/bin/env python3
"""Plays one workflow script on the real `tavelo` window and checks how the run ended.

    play.py TAVELO SCRIPT OUTPUT_DIR

The window starts with a fresh TAVELO_DATA_DIR, the script in TAVELO_WORKFLOW, the
report in TAVELO_WORKFLOW_LOG (OUTPUT_DIR/<script name>.log) and a fixed window size.
The script itself says what the run must give, in comment lines the parser skips:

    #: status N          the exit status (default 0)
    #: line TEXT         a line of the report that starts with TEXT, in this order
    #: stderr TEXT       standard error holds TEXT
    #: no-report         no report is written
    #: fail-png          "{log}.fail.png" is a PNG of the window's size
    #: file PATH         a file the run wrote ($WORKFLOW_OUT is OUTPUT_DIR)
    #: fresh             the data folder starts empty, so the window greets as at a first
                         start; otherwise it holds a library whose setup is done
    #: then NAME         afterwards the script NAME beside this one is played on the same
                         data folder (a restart), with its own expectations

$WORKFLOW_OUT in the script (the parser expands it) and in "file" is the run's own folder
under OUTPUT_DIR; report lines show the script's lines as written, unexpanded.
$WORKFLOW_DESIGNS in the script is the folder of designs beside this runner, for scripts
that open one.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_read  # noqa: E402

WINDOW = (1280, 800)


def expectations(script_text, out):
    want = {"status": 0, "lines": [], "stderr": [], "report": True, "png": False, "files": [], "then": None, "fresh": False}
    for raw in script_text.splitlines():
        line = raw.strip()
        if not line.startswith("#:"):
            continue
        word, _, rest = line[2:].strip().partition(" ")
        if word == "status":
            want["status"] = int(rest)
        elif word == "line":
            want["lines"].append(rest)
        elif word == "stderr":
            want["stderr"].append(rest)
        elif word == "no-report":
            want["report"] = False
        elif word == "fail-png":
            want["png"] = True
        elif word == "file":
            want["files"].append(rest.replace("$WORKFLOW_OUT", out))
        elif word == "then":
            want["then"] = rest
        elif word == "fresh":
            want["fresh"] = True
        else:
            raise SystemExit(f"unknown expectation {word!r}")
    return want


def png_size(path):
    """The width and height of a PNG whose pixel rows all decode; raises on anything else."""
    with open(path, "rb") as f:
        return png_read.size(f.read())


def play_one(tavelo, script, out, data):
    """Plays one script on the window with `data` as its data folder; its failures, its
    expectations, its report and its standard error."""
    stem, ext = os.path.splitext(os.path.basename(script))
    name = stem if ext == ".workflow" else os.path.basename(script).replace(".", "-")
    with open(script, encoding="utf-8") as f:
        want = expectations(f.read(), out)
    log = os.path.join(out, name + ".log")
    env = {k: v for k, v in os.environ.items() if not k.startswith("TAVELO_")}
    env.update(TAVELO_DATA_DIR=data, TAVELO_WORKFLOW=script, TAVELO_WORKFLOW_LOG=log, WORKFLOW_OUT=out,
               WORKFLOW_DESIGNS=os.path.join(os.path.dirname(os.path.abspath(__file__)), "designs"),
               TAVELO_WINDOW=f"{WINDOW[0]}x{WINDOW[1]}")
    try:
        done = subprocess.run([tavelo], env=env, capture_output=True, text=True, timeout=90)
    except subprocess.TimeoutExpired:
        return [f"the run did not end within 90 s"], want, None, ""
    failures = []
    if done.returncode != want["status"]:
        failures.append(f"exit status {done.returncode}, wanted {want['status']}")
    for text in want["stderr"]:
        if text not in done.stderr:
            failures.append(f"standard error lacks {text!r}")
    report = None
    if os.path.exists(log):
        with open(log, encoding="utf-8") as f:
            report = f.read()
    if not want["report"]:
        if report is not None:
            failures.append("a report was written")
    elif report is None:
        failures.append(f"no report at {log}")
    else:
        lines, at = report.splitlines(), 0
        if lines[:1] != [f"Tavelo workflow {script}"]:
            failures.append(f"the report's first line is {lines[:1]!r}")
        for text in want["lines"]:
            found = next((i for i in range(at, len(lines)) if lines[i].startswith(text)), None)
            if found is None:
                failures.append(f"no report line starts with {text!r} (after line {at})")
            else:
                at = found + 1
    picture = log + ".fail.png"
    if want["png"]:
        try:
            size = png_size(picture)
            if size != WINDOW:
                failures.append(f"the failure picture is {size[0]}x{size[1]}, not {WINDOW[0]}x{WINDOW[1]}")
        except (OSError, ValueError, zlib.error) as e:
            failures.append(f"the failure picture does not decode: {e}")
    elif os.path.exists(picture):
        failures.append("a failure picture was written")
    for path in want["files"]:
        if not os.path.isfile(path):
            failures.append(f"{path} was not written")
    return failures, want, report, done.stderr


def main():
    tavelo, script, out = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    name = os.path.splitext(os.path.basename(script))[0]
    out = os.path.abspath(os.path.join(out, name))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    data = tempfile.mkdtemp(prefix="tavelo-workflow-", dir=out)
    with open(script, encoding="utf-8") as f:
        if not expectations(f.read(), out)["fresh"]:
            # Past the first-run setup, which would greet every script before its first step.
            with open(os.path.join(data, "library.json"), "w", encoding="utf-8") as lib:
                lib.write('{"setup_done": true}\n')
    status = 0
    while script:
        failures, want, report, stderr = play_one(tavelo, script, out, data)
        if failures:
            print(f"{os.path.basename(script)}:", *failures, sep="\n  ", file=sys.stderr)
            print("--- report ---", report or "(none)", "--- stderr ---", stderr, sep="\n", file=sys.stderr)
            status = 1
            break
        # A restart: the next script plays on what this run left in the data folder.
        script = os.path.join(os.path.dirname(script), want["then"]) if want["then"] else None
    shutil.rmtree(data, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
