#!/usr/bin/env python3
"""Holds the argument check of the MCP server against python3-jsonschema's Draft 7
validator: over a table of (schema, arguments) cases both must give the same verdict,
except where the check is meant to be stricter or kinder, which each such case says.

usage: rpc_schema_check.py VERDICTS_PROGRAM
"""
import json
import subprocess
import sys

try:
    from jsonschema import Draft7Validator
except ImportError:
    print("python3-jsonschema is missing", file=sys.stderr)
    sys.exit(77)

COMMAND = {"type": "object", "properties": {"id": {"type": "string"}, "params": {"type": "object"}},
           "required": ["id"], "additionalProperties": False}
LIMIT = {"type": "object", "properties": {"limit": {"type": "integer"}, "query": {"type": "string"}},
         "additionalProperties": False}
WHAT = {"type": "object", "properties": {"what": {"type": "string", "enum": ["ui", "commands"]}},
        "additionalProperties": False}
EITHER = {"type": "object", "properties": {"v": {"type": ["string", "null"]}}, "additionalProperties": False}
OPEN = {"type": "object", "properties": {"a": {"type": "string"}}, "additionalProperties": True}
EMPTY = {"type": "object", "properties": {}, "additionalProperties": False}
BARE = {"type": "object", "additionalProperties": False}
VALUES = {"type": "object", "properties": {
    "o": {"enum": [{"a": 1, "b": [1, 2]}]}, "n": {"enum": [1]}, "t": {"enum": [True]}, "z": {"enum": [None, 0]}},
    "additionalProperties": False}
KINDS = {"type": "object", "properties": {
    "b": {"type": "boolean"}, "x": {"type": "number"}, "l": {"type": "array"}, "o": {"type": "object"},
    "u": {"type": "null"}, "\u00e9": {"type": "string"}}, "additionalProperties": False}
BOTH = {"type": "object", "properties": {"a": {"type": "integer"}, "b": {"type": "integer"}},
        "required": ["a", "b"], "additionalProperties": False}
NULLABLE_REQUIRED = {"type": "object", "properties": {"v": {"type": ["string", "null"]}},
                     "required": ["v"], "additionalProperties": False}

# Where the check differs from Draft 7 on purpose.
WHOLE_FLOAT = "a number written with a fraction or an exponent is not an integer"
WIDE = "an integer must fit 64 bits"
NULL = "null stands for an argument left out"

# (schema, arguments as JSON text, None or the reason the verdicts differ)
CASES = [
    (COMMAND, '{"id":"file.open"}', None),
    (COMMAND, '{"id":"x","params":{"path":"a"}}', None),
    (COMMAND, '{}', None),
    (COMMAND, '{"id":null}', None),
    (COMMAND, '{"id":5}', None),
    (COMMAND, '{"id":"x","params":[]}', None),
    (COMMAND, '{"id":"x","other":1}', None),
    (COMMAND, '[]', None),
    (COMMAND, '"x"', None),
    (COMMAND, '7', None),
    (LIMIT, '{"limit":5}', None),
    (LIMIT, '{"limit":-3,"query":"open"}', None),
    (LIMIT, '{"limit":-0}', None),
    (LIMIT, '{"limit":5.5}', None),
    (LIMIT, '{"limit":"5"}', None),
    (LIMIT, '{"limit":true}', None),
    (LIMIT, '{"limit":[5]}', None),
    (LIMIT, '{"limit":18446744073709551615}', None),
    (LIMIT, '{"limit":-9223372036854775808}', None),
    (LIMIT, '{"limit":5.0}', WHOLE_FLOAT),
    (LIMIT, '{"limit":2.0}', WHOLE_FLOAT),
    (LIMIT, '{"limit":1e2}', WHOLE_FLOAT),
    (LIMIT, '{"limit":18446744073709551616}', WIDE),
    (LIMIT, '{"limit":-9223372036854775809}', WIDE),
    (LIMIT, '{"limit":null}', NULL),
    (LIMIT, '{"query":null}', NULL),
    (WHAT, '{"what":"ui"}', None),
    (WHAT, '{"what":"commands"}', None),
    (WHAT, '{"what":"design"}', None),
    (WHAT, '{"what":"UI"}', None),
    (WHAT, '{"what":7}', None),
    (WHAT, '{}', None),
    (EITHER, '{"v":"x"}', None),
    (EITHER, '{"v":null}', None),
    (EITHER, '{"v":1}', None),
    (EITHER, '{"v":false}', None),
    (OPEN, '{"z":1}', None),
    (OPEN, '{"a":"x","z":[1]}', None),
    (OPEN, '{"a":1}', None),
    (EMPTY, '{}', None),
    (EMPTY, '{"x":1}', None),
    (BARE, '{}', None),
    (BARE, '{"x":1}', None),
    (VALUES, '{"o":{"b":[1,2],"a":1}}', None),
    (VALUES, '{"o":{"a":1}}', None),
    (VALUES, '{"o":{"a":1,"b":[2,1]}}', None),
    (VALUES, '{"n":1.0}', None),
    (VALUES, '{"n":true}', None),
    (VALUES, '{"t":true}', None),
    (VALUES, '{"t":1}', None),
    (VALUES, '{"z":null}', None),
    (VALUES, '{"z":0}', None),
    (VALUES, '{"z":false}', None),
    (KINDS, '{"b":true,"x":1.5,"l":[],"o":{},"u":null,"\u00e9":"s"}', None),
    (KINDS, '{"x":2}', None),
    (KINDS, '{"b":0}', None),
    (KINDS, '{"x":true}', None),
    (KINDS, '{"x":"1"}', None),
    (KINDS, '{"l":{}}', None),
    (KINDS, '{"o":[]}', None),
    (KINDS, '{"\u00e9":1}', None),
    (BOTH, '{"a":1,"b":2}', None),
    (BOTH, '{"a":1}', None),
    (BOTH, '{"b":"x","a":"y"}', None),
    (NULLABLE_REQUIRED, '{"v":"x"}', None),
    (NULLABLE_REQUIRED, '{"v":null}', NULL),
]


def main():
    program = sys.argv[1]
    lines = []
    for schema, arguments, _ in CASES:
        Draft7Validator.check_schema(schema)  # every case is a schema Draft 7 itself accepts
        lines.append('{"schema":%s,"arguments":%s}' % (json.dumps(schema), arguments))
    run = subprocess.run([program], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    verdicts = [json.loads(line) for line in run.stdout.splitlines()]
    if len(verdicts) != len(CASES):
        print(f"{len(verdicts)} verdicts for {len(CASES)} cases", file=sys.stderr)
        return 1
    failed = 0
    for (schema, arguments, differs), verdict in zip(CASES, verdicts):
        draft7 = Draft7Validator(schema).is_valid(json.loads(arguments))
        ours = verdict["passes"]
        expected = draft7 if differs is None else not draft7
        if ours != expected:
            failed += 1
            why = "" if differs is None else f" (meant to differ: {differs})"
            print(f"FAIL {json.dumps(schema)} with {arguments}: Draft 7 says {draft7}, the check says "
                  f"{ours} {verdict['sentence']!r}{why}", file=sys.stderr)
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
