#!/usr/bin/env python3
"""The `mcp` word as a process: its options and exit codes, the lines on standard error,
and standard output kept for MCP replies alone. Runs without a display and with a data
folder of its own, so no window is ever found.

usage: check_entry.py TAVELO OUT_DIR"""
import json
import os
import shutil
import socket
import subprocess
import sys

tavelo, out = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
data = os.path.join(out, "data")
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
env.update(TAVELO_DATA_DIR=data, HOME=os.path.join(out, "home"))

usage = ("usage: tavelo mcp [--window | --headless | --port N]\n"
         "  An MCP server on stdin and stdout: the running Tavelo window, or headless.")


def run(args, stdin=b""):
    return subprocess.run([tavelo, *args], input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=120)


def expect(args, code, stderr, stdin=b""):
    r = run(args, stdin)
    shown = " ".join(args)
    check(r.returncode == code, f"{shown}: exit {r.returncode}, want {code}; stderr {r.stderr!r}")
    check(r.stdout == b"", f"{shown}: printed {r.stdout!r}")
    check(r.stderr.decode("utf-8", "replace") == stderr, f"{shown}: stderr {r.stderr!r}, want {stderr!r}")


# Help, and everything after it unread.
for args in (["mcp", "-h"], ["mcp", "--help"], ["mcp", "-h", "--bogus"], ["mcp", "--window", "--help"]):
    expect(args, 0, usage + "\n")

# A port that isn't a number from 1 to 65535, or none at all.
port_line = "--port needs a port number\n" + usage + "\n"
for port in ("0", "65536", "-1", "27920x", "", "+"):
    expect(["mcp", "--port", port], 2, port_line)
expect(["mcp", "--port"], 2, port_line)
expect(["mcp", "--window", "--port"], 2, port_line)

# Arguments that aren't options, echoed with at most 64 characters.
expect(["mcp", "--bogus", "-h"], 2, "unknown argument --bogus\n" + usage + "\n")
expect(["mcp", "--port=27920"], 2, "unknown argument --port=27920\n" + usage + "\n")
expect(["mcp", "y" * 100], 2, "unknown argument " + "y" * 64 + "\n" + usage + "\n")
expect(["mcp", "ü" * 100], 2, "unknown argument " + "ü" * 64 + "\n" + usage + "\n")

# Headless can't go with insisting on the window, even with a port that reads.
conflict = "--headless can't go with --window or --port\n" + usage + "\n"
for args in (["mcp", "--headless", "--port", "27920"], ["mcp", "--window", "--headless"],
             ["mcp", "--port", "+27920", "--headless"]):
    expect(args, 2, conflict)

# Insisting on a window that isn't there: one line, status 1, nothing served.
discovery = os.path.join(data, "control", "current.json")
for args in (["mcp", "--window"], ["mcp", "--window", "--window"]):
    r = run(args, b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n')
    err = r.stderr.decode("utf-8", "replace")
    shown = " ".join(args)
    check(r.returncode == 1, f"{shown}: exit {r.returncode}, want 1; stderr {err!r}")
    check(r.stdout == b"", f"{shown}: printed {r.stdout!r}")
    check(err.count("\n") == 1 and err.startswith("tavelo mcp: ") and discovery in err,
          f"{shown}: stderr {err!r}, want one line naming {discovery}")

# A port where nothing listens is also a window required and unreachable.
with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    free = s.getsockname()[1]
r = run(["mcp", "--window", "--port", str(free)])
err = r.stderr.decode("utf-8", "replace")
check(r.returncode == 1, f"mcp --window --port {free}: exit {r.returncode}, want 1; stderr {err!r}")
check(r.stdout == b"", f"mcp --window --port {free}: printed {r.stdout!r}")
check(err.count("\n") == 1 and err.startswith("tavelo mcp: ") and not err.endswith("; serving headless\n"),
      f"mcp --window --port {free}: stderr {err!r}")


def replies(stdout, shown):
    """The reply lines, each one JSON-RPC object; anything else on standard output fails."""
    got = []
    text = stdout.decode("utf-8", "replace")
    check(text == "" or text.endswith("\n"), f"{shown}: output doesn't end with a line feed: {text[-80:]!r}")
    for line in text.splitlines():
        try:
            value = json.loads(line)
        except ValueError:
            failures.append(f"{shown}: not a JSON line on standard output: {line[:200]!r}")
            continue
        check(isinstance(value, dict) and value.get("jsonrpc") == "2.0", f"{shown}: not a JSON-RPC reply: {line[:200]!r}")
        got.append(value)
    return got


requests = b"".join(json.dumps(m).encode() + b"\n" for m in (
    {"jsonrpc": "2.0", "id": 1, "method": "initialize",
     "params": {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "check", "version": "1"}}},
    {"jsonrpc": "2.0", "method": "notifications/initialized"},
    {"jsonrpc": "2.0", "id": 2, "method": "tools/list"},
    {"jsonrpc": "2.0", "id": 3, "method": "ping"},
))

# The word alone with no window: the line about serving headless, then the answers.
r = run(["mcp"], requests)
err = r.stderr.decode("utf-8", "replace")
check(r.returncode == 0, f"mcp: exit {r.returncode}, want 0; stderr {err!r}")
check(err.startswith("tavelo mcp: ") and err.endswith("; serving headless\n") and err.count("\n") == 1,
      f"mcp: stderr {err!r}, want one line ending in '; serving headless'")
got = replies(r.stdout, "mcp")
check([m.get("id") for m in got] == [1, 2, 3], f"mcp: reply ids {[m.get('id') for m in got]}")
if len(got) == 3:
    info = got[0].get("result", {}).get("serverInfo", {})
    check(info.get("name") == "tavelo" and info.get("title") == "Tavelo", f"mcp: server info {info}")
    names = [t.get("name") for t in got[1].get("result", {}).get("tools", [])]
    check(names[:4] == ["find_commands", "call_command", "inspect", "screenshot"], f"mcp: tools {names}")
    check(got[2].get("result") == {}, f"mcp: ping answered {got[2]}")

# Headless from the start: no line about the choice; the end of input ends it with 0.
r = run(["mcp", "--headless"], requests)
check(r.returncode == 0, f"mcp --headless: exit {r.returncode}; stderr {r.stderr!r}")
check(r.stderr == b"", f"mcp --headless: stderr {r.stderr!r}")
check([m.get("id") for m in replies(r.stdout, "mcp --headless")] == [1, 2, 3], "mcp --headless: replies")
expect(["mcp", "--headless"], 0, "")

# The headless run keeps the person's data folder as it was: no session, no recovery copies.
left = sorted(os.path.relpath(os.path.join(d, f), data) for d, _, fs in os.walk(data) for f in fs) if os.path.isdir(data) else []
check(all(not f.startswith(("session", "recovery")) for f in left), f"the headless runs left {left}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("mcp entry: options, exit codes and standard output as expected")
