#!/usr/bin/env python3
"""Stored references that an outside library computes, and the check that they are current.

A reference script names the Python module it needs (LIBRARY, e.g. "scipy") and gives
text(*inputs): the whole reference text, from the input files it is handed, if any.

  reference.py SCRIPT OUT [INPUT...]           writes the reference
  reference.py --check SCRIPT FILE [INPUT...]  exits 0 when FILE holds what the library
                                               gives, 1 when not, 77 (which CTest reports
                                               as skipped) when the library is absent
"""
import importlib
import importlib.util
import sys

SKIPPED = 77


def load(script):
    found = importlib.util.spec_from_file_location("reference_script", script)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def main(argv):
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    script, path, inputs = args[0], args[1], args[2:]
    reference = load(script)
    try:
        importlib.import_module(reference.LIBRARY)
    except ImportError:
        print(f"{reference.LIBRARY} is not installed; nothing to compare")
        return SKIPPED
    text = reference.text(*inputs)
    if not check:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    with open(path, encoding="utf-8") as f:
        if f.read() != text:
            print(f"{path} is not what {reference.LIBRARY} gives; rewrite it with "
                  f"{argv[0]} {script} {' '.join([path] + inputs)}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
