#!/usr/bin/env python3
"""Writes expr_cases.txt: generated expressions of the field language with their values.

Run once by hand when the cases should change; the test reads the file and needs no
Python. Each expression is built as a tree and printed with the parentheses its shape
needs (plus some extra ones, signs, × and ÷, commas as decimal marks), and its value is
the tree's value in IEEE double arithmetic, so the parser is checked against an
evaluation that never parses. A division by zero, a non-finite result or an entry of
more than 1024 bytes has no value.

    python3 make_expr_cases.py > expr_cases.txt
"""
import math
import random

rng = random.Random(46)


class NoValue(Exception):
    pass


def literal():
    """A floating literal as a person types it, and its value."""
    kind = rng.random()
    if kind < 0.08:
        text = rng.choice(["0", "0.0", "0,0", ".0", "0."])
    elif kind < 0.15:
        # Long digit strings: the reader must round them as Python does.
        text = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(rng.randint(15, 30)))
        if rng.random() < 0.5:
            text = text[:rng.randint(1, len(text) - 1)] + "." + text[len(text) // 2:]
    elif kind < 0.2:
        # Huge or tiny values, so that products overflow and quotients underflow.
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 4)))
        text = rng.choice(["9" * rng.randint(150, 320), "0." + "0" * rng.randint(150, 330) + digits])
    else:
        whole = str(rng.randint(0, 10 ** rng.randint(0, 6)))
        frac = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 8)))
        shape = rng.random()
        if shape < 0.15:
            text = "." + (frac or "5")
        elif shape < 0.25:
            text = whole + "."
        elif shape < 0.7 and frac:
            text = whole + "." + frac
        else:
            text = whole
    value = float(text.replace(",", "."))
    if rng.random() < 0.2:
        text = text.replace(".", ",")
    return text, value


PRECEDENCE = {"+": 1, "-": 1, "*": 2, "/": 2}


def build(depth):
    """A tree: ("num", text, value), ("neg"/"pos", child), (op, left, right)."""
    if depth <= 0 or rng.random() < 0.3:
        text, value = literal()
        return ("num", text, value)
    r = rng.random()
    if r < 0.15:
        return (rng.choice(["neg", "pos"]), build(depth - 1))
    return (rng.choice("+-*/"), build(depth - 1), build(depth - 1))


def evaluate(node):
    kind = node[0]
    if kind == "num":
        return node[2]
    if kind == "neg":
        return -evaluate(node[1])
    if kind == "pos":
        return evaluate(node[1])
    left, right = evaluate(node[1]), evaluate(node[2])
    if kind == "+":
        return left + right
    if kind == "-":
        return left - right
    if kind == "*":
        return left * right
    if right == 0.0:
        raise NoValue()
    return left / right


def show(node):
    """Text for a node; a sign takes a number or a parenthesised operand, so it binds as tightly as the tree says."""
    kind = node[0]
    if kind == "num":
        text = node[1]
    elif kind in ("neg", "pos"):
        sign = "-" if kind == "neg" else "+"
        child = show(node[1])
        if node[1][0] in PRECEDENCE:
            child = "(" + child + ")"
        text = sign + child
    else:
        p = PRECEDENCE[kind]
        left, right = show(node[1]), show(node[2])
        # Left-associative: a right operand of the same level needs parentheses.
        if node[1][0] in PRECEDENCE and PRECEDENCE[node[1][0]] < p:
            left = "(" + left + ")"
        if node[2][0] in PRECEDENCE and PRECEDENCE[node[2][0]] <= p:
            right = "(" + right + ")"
        op = kind
        if kind == "*" and rng.random() < 0.15:
            op = "\u00d7"
        if kind == "/" and rng.random() < 0.15:
            op = "\u00f7"
        text = left + op + right
    if rng.random() < 0.05:
        text = "(" + text + ")"
    return text


def main():
    seen = set()
    lines = []
    while len(lines) < 3000:
        node = build(rng.randint(1, 6))
        text = show(node)
        if text in seen:
            continue
        seen.add(text)
        try:
            value = evaluate(node)
            result = repr(value) if math.isfinite(value) else "none"
        except NoValue:
            result = "none"
        # Longer entries are refused whatever they hold.
        if len(text.encode()) > 1024:
            result = "none"
        lines.append(text + "\t" + result)
    print("# expression<TAB>value (\"none\": no value); written by make_expr_cases.py")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
