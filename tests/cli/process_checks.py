"""What the command-line process checks share: the failures they collect, the check of a
refused command (status 1, nothing on standard output, one line on standard error, no
file written) and the end of a run."""
import os
import sys

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def expect_failure(run, args, message, prefix=False, written=None):
    """`run(*args)` must fail with `message` (or a line starting with it)."""
    r = run(*args)
    err = r.stderr.decode("utf-8", "replace")
    shown = " ".join(args)
    check(r.returncode == 1, f"{shown}: exit {r.returncode}, want 1")
    check(r.stdout == b"", f"{shown}: printed {r.stdout!r}")
    check(err.endswith("\n") and err.count("\n") == 1, f"{shown}: stderr is not one line: {err!r}")
    got = err[:-1]
    check(got.startswith(message) if prefix else got == message, f"{shown}: stderr {got!r}, want {message!r}")
    if written is not None:
        check(not os.path.exists(written), f"{shown}: wrote {written} though it failed")


def finish(passed):
    """Prints the failures and exits 1, or prints `passed`."""
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(passed)
