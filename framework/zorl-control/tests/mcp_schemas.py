"""Checks every "inputSchema" of the MCP tool catalogue against JSON Schema draft-07.

Usage: mcp_schemas.py <catalogue writer> <output file>. Exits with 77 (skipped) where
python3-jsonschema is not installed.
"""

import json
import os
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed; skipped")
    sys.exit(77)

EXPECTED = ["find_commands", "call_command", "inspect", "screenshot",
            "inspect_design", "inspect_objects", "inspect_hoop"]


def main():
    writer, output = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.dirname(output), exist_ok=True)
    subprocess.run([writer, output], check=True)
    with open(output, encoding="utf-8") as f:
        tools = json.load(f)
    names = [t.get("name") for t in tools]
    if names != EXPECTED:
        print(f"tools {names}, expected {EXPECTED}")
        return 1
    failed = 0
    for tool in tools:
        schema = tool["inputSchema"]
        try:
            jsonschema.Draft7Validator.check_schema(schema)
        except jsonschema.exceptions.SchemaError as e:
            print(f"{tool['name']}: not a draft-07 schema: {e.message}")
            failed += 1
            continue
        if schema.get("type") != "object":
            print(f"{tool['name']}: its arguments are not an object")
            failed += 1
    # A schema the meta-schema accepts still has to mean something: the validator built
    # from it must accept arguments the tool takes and refuse one it doesn't.
    by_name = {t["name"]: t["inputSchema"] for t in tools}
    probes = [
        ("inspect", {"what": "objects", "params": {"limit": 5}}, True),
        ("inspect", {"what": "nothing"}, False),
        ("call_command", {"id": "edit.undo"}, True),
        ("call_command", {}, False),
        ("find_commands", {"query": "undo", "limit": 3}, True),
        ("find_commands", {"limit": 2.5}, False),
        ("screenshot", {}, True),
        ("screenshot", {"x": 1}, False),
        ("inspect_objects", {"order": "name", "limit": 3, "ids": [1, 2]}, True),
        ("inspect_objects", {"limit": 3}, False),
        ("inspect_design", {"units": "cm"}, False),
        ("inspect_hoop", {"margin": 10.5}, True),
    ]
    for name, arguments, valid in probes:
        ok = jsonschema.Draft7Validator(by_name[name]).is_valid(arguments)
        if ok != valid:
            print(f"{name} {json.dumps(arguments)}: {'accepted' if ok else 'refused'}")
            failed += 1
    if failed:
        return 1
    print(f"{len(tools)} input schemas are valid draft-07")
    return 0


if __name__ == "__main__":
    sys.exit(main())
