#!/usr/bin/env python3
"""Holds every #include to the modules its file's module declares.

Reads the declarations the build writes (build/layers.txt: one library a line, its folder,
sources, tests and dependency lists) and fails on:
  - an include of a module the file's module does not declare, directly or through the
    public dependencies of what it declares (the headers CMake lets it see);
  - a header that includes a private dependency (its includers would not see it);
  - a framework file that includes the application;
  - a source or header under src/ or framework/ that no module owns, or a .cpp that no
    module builds;
  - an engine module (under src/, but not src/app or src/ui) that links a GUI package,
    itself or through the libraries it links.
Usage: check_layers.py SOURCE_DIR LAYERS_FILE
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# What draws windows: the toolkit, its window system and OpenGL, and the framework's
# toolkit layer (every library in its folder).
GUI_PACKAGES = {"PkgConfig::IMGUI", "glfw", "OpenGL::GL", "OpenGL::OpenGL", "X11::X11"}
GUI_FOLDER = "framework/zorl-gui"
# Only the application's screens and widget kit may draw; the executable links them.
GUI_ALLOWED = ("src/app", "src/ui")


class Lib:
    def __init__(self, line):
        name, folder, sources, tests, public, private, test_deps = line.split("|")
        split = lambda s: [x for x in s.split(";") if x]
        self.name = name
        self.folder = folder
        self.sources = split(sources)
        self.tests = split(tests)
        self.public = split(public)
        self.private = split(private)
        self.test_deps = split(test_deps)
        self.framework = folder.startswith("framework/")
        # The executable owns only the files directly in its folder.
        self.recursive = name != "tavelo"

    def owns(self, rel):
        d = os.path.dirname(rel)
        if self.framework:
            return rel.startswith(self.folder + "/")
        if self.recursive:
            return d == self.folder or d.startswith(self.folder + "/")
        return d == self.folder


def gui_links(libs):
    """The engine modules that link a GUI package, each with the chain that brings it in."""
    def is_gui(name):
        lib = libs.get(name)
        return name in GUI_PACKAGES or (lib is not None and (lib.folder + "/").startswith(GUI_FOLDER + "/"))

    problems = []
    for lib in libs.values():
        if lib.framework or lib.name == "tavelo" or not lib.folder.startswith("src"):
            continue
        if any(lib.folder == a or lib.folder.startswith(a + "/") for a in GUI_ALLOWED):
            continue
        # Static libraries pass on what they link privately too, so every list is followed.
        seen, stack = set(), [(d, [d]) for d in lib.public + lib.private + lib.test_deps]
        while stack:
            name, chain = stack.pop()
            if name in seen:
                continue
            seen.add(name)
            if is_gui(name):
                problems.append(f"{lib.folder}: {lib.name} links the GUI package {name} "
                                f"({' -> '.join([lib.name] + chain)}); only {' and '.join(GUI_ALLOWED)} may")
                break
            dep = libs.get(name)
            if dep is not None:
                stack.extend((d, chain + [d]) for d in dep.public + dep.private)
    return problems


def main(root, layers_path):
    with open(layers_path, encoding="utf-8") as f:
        libs = {l.name: l for l in (Lib(x) for x in f.read().splitlines() if x.strip())}
    engine = [n for n, l in libs.items() if n.startswith("tavelo::") and n != "tavelo::product"]

    def expand(deps):
        out = []
        for d in deps:
            out.extend(engine if d == "tavelo::engine" else [d])
        return [d for d in out if d in libs]

    def public_closure(names):
        seen, stack = set(), list(names)
        while stack:
            n = stack.pop()
            if n in seen:
                continue
            seen.add(n)
            stack.extend(expand(libs[n].public))
        return seen

    def visible(lib, deps):
        return public_closure(expand(deps)) | {lib.name}

    # Deepest folder first, so a module in a subfolder wins over its parent folder.
    ordered = sorted(libs.values(), key=lambda l: -len(l.folder))

    def owner(rel):
        for l in ordered:
            if l.owns(rel):
                return l
        return None

    def resolve(including, inc):
        """The repository path an include names, or None for a system or unknown header."""
        here = os.path.dirname(including)
        if inc.startswith("zorl/"):
            lib = libs.get("zorl::" + inc.split("/")[1])
            if lib:
                return os.path.join(lib.folder, "include", inc)
        for base in (here, "src", "tests"):
            cand = os.path.normpath(os.path.join(base, inc))
            if os.path.isfile(os.path.join(root, cand)):
                return cand
        return None

    problems = []
    checked = 0

    def check(rel, lib, allowed, header_allowed=None):
        nonlocal checked
        checked += 1
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            target = resolve(rel, inc)
            if target is None:
                problems.append(f"{rel}: includes \"{inc}\", which is no file of this repository")
                continue
            if target.startswith("tests/"):
                continue  # shared test helpers
            dep = owner(target)
            if dep is None:
                problems.append(f"{rel}: includes {target}, which belongs to no module")
                continue
            if lib.framework and not dep.framework:
                problems.append(f"{rel}: the framework includes the application's {target}")
            elif dep.name not in allowed:
                problems.append(f"{rel}: {lib.name} includes {inc} of {dep.name}, which it does not declare")
            elif header_allowed is not None and rel.endswith(".hpp") and dep.name not in header_allowed:
                problems.append(f"{rel}: a header of {lib.name} includes {inc} of the private dependency {dep.name}")

    for sub in ("src", "framework"):
        for dirpath, _, names in os.walk(os.path.join(root, sub)):
            for n in sorted(names):
                if not n.endswith((".hpp", ".cpp", ".h")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, n), root)
                lib = owner(rel)
                if lib is None:
                    problems.append(f"{rel}: belongs to no module")
                    continue
                if lib.framework and "/tests/" in rel:
                    allowed = visible(lib, lib.public + lib.private + lib.test_deps)
                    check(rel, lib, allowed)
                    continue
                if rel.endswith(".cpp"):
                    base = lib.folder
                    local = os.path.relpath(rel, base)
                    if local not in lib.sources:
                        problems.append(f"{rel}: lies in {lib.name}'s folder but the module does not build it")
                check(rel, lib, visible(lib, lib.public + lib.private), visible(lib, lib.public))

    # The engine's tests, with what their module declares for them.
    for lib in libs.values():
        if lib.framework:
            continue
        test_folder = "tests" + lib.folder[len("src"):]
        for t in lib.tests:
            rel = os.path.join(test_folder, t)
            if not os.path.isfile(os.path.join(root, rel)):
                problems.append(f"{rel}: a test of {lib.name} that does not exist")
                continue
            check(rel, lib, visible(lib, lib.public + lib.private + lib.test_deps))

    problems.extend(gui_links(libs))
    if problems:
        print("\n".join(problems))
        print(f"{len(problems)} include(s) break the layers ({checked} files checked)")
        return 1
    print(f"layers hold: {checked} files checked against {len(libs)} modules")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
