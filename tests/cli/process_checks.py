"""What the command-line process checks share: the folder a run writes in, a home of its
own, the failures they collect, the check of a refused command (status 1, nothing on
standard output, one line on standard error, no file written) and the end of a run."""
import os
import shutil
import sys

failures = []


def output_folder(out):
    """Empties the folder `out` and answers the path of a name inside it."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    return lambda name: os.path.join(out, name)


def private_home(p):
    """The environment with a home inside the run's folder: the library is read from the
    data folder, and the person's own must stay out of the runs."""
    return dict(os.environ, HOME=p("home"), XDG_DATA_HOME=p("home/data"), XDG_CONFIG_HOME=p("home/config"))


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
