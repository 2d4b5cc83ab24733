#!/usr/bin/env python3
"""The updater's build settings as the build checks them: cmake/UpdateSettings.cmake run in
script mode on keys and addresses the build must refuse or turn into C++ initializers.
Usage: build_settings_test.py CMAKE SETTINGS_FILE"""
import subprocess
import sys

cmake, settings = sys.argv[1], sys.argv[2]
public = "7d" * 32


def run(name, value):
    done = subprocess.run([cmake, f"-D{name}={value}", "-P", settings], capture_output=True, text=True, timeout=60)
    # CMake wraps the lines of its error messages.
    return done.returncode == 0, " ".join((done.stdout + done.stderr).split())


failures = 0


def expect(ok, what):
    global failures
    if not ok:
        failures += 1
        print("FAILED:", what)


# Keys: (value, accepted, text the output must hold)
key_cases = [
    (f"b1:{public}", True, "{\"b1\", {" + "0x7d," * 32 + "}},"),
    (f"b1:{public.upper()}", True, "{\"b1\", {" + "0x7d," * 32 + "}},"),
    (f"b1:{public};b2:{'00' * 32}", True, "}}, {\"b2\", {" + "0x00," * 32 + "}},"),
    ("", False, "names no key"),
    (f"b1:{public}00", False, "66 hexadecimal digits"),
    (f"b1:{public[:-2]}", False, "62 hexadecimal digits"),
    # A libsodium secret key (seed and public key) pasted by mistake.
    (f"b1:{'ab' * 64}", False, "128 hexadecimal digits"),
    (public, False, "is not ID:HEX"),
    (f":{public}", False, "is not ID:HEX"),
    (f"b\"1:{public}", False, "is not ID:HEX"),
    (f"b1:{public[:-1]}g", False, "is not ID:HEX"),
]
for value, accepted, text in key_cases:
    ok, output = run("KEYS", value)
    expect(ok == accepted and text in output, f"KEYS={value!r}: ok={ok} output={output!r}")

address_cases = [
    ("https://tavelo.example.org/download", True),
    ("https://updates.example.org", True),
    ("https://a.example:8443/x?y=1", True),
    ("https://tavelo.example.org/download/", False),
    ("http://tavelo.example.org", False),
    ("https://", False),
    ("https:///x", False),
    ("https://a.example/\"x", False),
    ("https://a.example/\\x", False),
    ("https://a example", False),
    ("tavelo.example.org", False),
]
for value, accepted in address_cases:
    ok, output = run("ADDRESS", value)
    expect(ok == accepted, f"ADDRESS={value!r}: ok={ok} output={output!r}")

total = len(key_cases) + len(address_cases)
print(f"{total - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
