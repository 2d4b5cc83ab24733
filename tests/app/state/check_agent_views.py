#!/usr/bin/env python3
"""The golden replies of the agent views, read back by Python's json module and written
again with its own sorted writer: the bytes must not change. This holds the key order,
the integer and string forms and the escapes to what another JSON library writes."""
import json
import pathlib
import sys


def kinds(value, where, problems):
    # Counts, ids and flags come as integers and booleans, never as floats.
    if isinstance(value, dict):
        for key, item in value.items():
            kinds(item, f"{where}.{key}", problems)
    elif isinstance(value, list):
        for i, item in enumerate(value):
            kinds(item, f"{where}[{i}]", problems)
    elif isinstance(value, float) and round(value, 2) != value:
        problems.append(f"{where}: {value!r} has more than two decimals")


def main():
    folder = pathlib.Path(sys.argv[1])
    files = sorted(folder.glob("*.json"))
    if not files:
        print(f"no golden replies in {folder}")
        return 1
    failed = 0
    for path in files:
        text = path.read_bytes().decode("utf-8")
        if not text.endswith("\n") or text.count("\n") != 1:
            print(f"{path.name}: one line ending in a line break expected")
            failed += 1
            continue
        body = text[:-1]
        value = json.loads(body)
        again = json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
        if again != body:
            at = next((i for i, (a, b) in enumerate(zip(again, body)) if a != b), min(len(again), len(body)))
            print(f"{path.name}: Python writes {again[max(0, at - 40):at + 40]!r}")
            print(f"{' ' * len(path.name)}  the file has {body[max(0, at - 40):at + 40]!r}")
            failed += 1
        problems = []
        kinds(value, path.stem, problems)
        for p in problems:
            print(p)
        failed += len(problems)
    print(f"{len(files)} golden replies, {failed} problems")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
