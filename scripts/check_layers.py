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
  - an include that runs up the folder tree: from a module into a module of a folder
    above its own (a subfolder holds the lower modules, so `design/paths` never includes
    `design`), or one that closes a cycle between folders. Every folder's subfolders, and
    at the top the folders of src/ with the framework's libraries, must form a graph
    without cycles, each arrow being an include from a file below one into a file below
    the other. Tests are left out: they may use the modules above the one they test;
  - a namespace that does not spell its module's folder: the files of src/design/paths
    (and its tests) open `tavelo::design::paths`, the namespace of the folder above
    (`tavelo::design`), or namespaces nested in their own, but never one nested name
    that is the namespace of a subfolder module; the modules below a folder of
    SHARED_NAMESPACES share that folder's namespace instead (the window's state areas
    are all `tavelo::app`, as the state was before it had areas);
  - an engine module (under src/, but not src/app or src/ui) that links a GUI package,
    itself or through the libraries it links; the application's state (src/app/state)
    counts as engine here: it meets the window only through its port.
Usage: check_layers.py SOURCE_DIR LAYERS_FILE
       check_layers.py --self-test
"""
import os
import re
import sys
import shutil
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
NAMESPACE = re.compile(r'^\s*namespace\s+(tavelo(?:::\w+)*)\s*\{', re.M)
# A namespace opened only to declare another module's types ahead.
FORWARD_ONLY = re.compile(r'\s*(?:(?:class|struct|enum(?:\s+class)?)\s+\w+(?:\s*:\s*[\w:]+)?\s*;\s*)+\}')

# What draws windows: the toolkit, its window system and OpenGL, and the framework's
# toolkit layer (every library in its folder).
GUI_PACKAGES = {"PkgConfig::IMGUI", "glfw", "OpenGL::GL", "OpenGL::OpenGL", "X11::X11"}
GUI_FOLDER = "framework/zorl-gui"
# Only the application's screens and widget kit may draw; the executable links them.
GUI_ALLOWED = ("src/app", "src/ui")
# Folders inside those that still may not: the application's state, tested without a window.
GUI_FORBIDDEN = ("src/app/state",)
# Folders whose modules below all open one namespace: the state's areas keep the one the
# state and its screens have always used.
SHARED_NAMESPACES = {"src/app/state": "tavelo::app"}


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
        def under(folders):
            return any(lib.folder == a or lib.folder.startswith(a + "/") for a in folders)

        if under(GUI_ALLOWED) and not under(GUI_FORBIDDEN):
            continue
        # Static libraries pass on what they link privately too, so both lists are followed.
        seen, stack = set(), [(d, [d]) for d in lib.public + lib.private]
        while stack:
            name, chain = stack.pop()
            if name in seen:
                continue
            seen.add(name)
            if is_gui(name):
                problems.append(f"{lib.folder}: {lib.name} links the GUI package {name} "
                                f"({' -> '.join([lib.name] + chain)}); only {' and '.join(GUI_ALLOWED)} may, "
                                f"and not {' or '.join(GUI_FORBIDDEN)}")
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
    # Include arrows between modules of the program's own files, for the folder check.
    arrows = {}

    folders_of = {l.folder for l in libs.values()}

    def check_namespaces(rel, lib, text):
        if lib.framework or lib.name == "tavelo":
            return
        parts = lib.folder.split("/")[1:]
        own = "::".join(["tavelo"] + parts)
        parent = "::".join(["tavelo"] + parts[:-1])
        shared = {name for folder, name in SHARED_NAMESPACES.items() if lib.folder.startswith(folder + "/")}
        for m in NAMESPACE.finditer(text):
            ns = m.group(1)
            if ns in (own, parent) or ns in shared or FORWARD_ONLY.match(text, m.end()):
                continue
            if ns.startswith(own + "::"):
                sub = ns[len(own) + 2:].split("::")[0]
                if f"{lib.folder}/{sub}" in folders_of:
                    problems.append(f"{rel}: opens {ns}, the namespace of the folder {lib.folder}/{sub}")
                continue
            problems.append(f"{rel}: opens {ns}, but {lib.folder} is {own}" +
                            (f" or {parent}" if parts[:-1] or parent == "tavelo" else ""))

    def check(rel, lib, allowed, header_allowed=None, folders=False):
        nonlocal checked
        checked += 1
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        check_namespaces(rel, lib, text)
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
            if folders and dep is not lib:
                arrows.setdefault((lib.name, dep.name), f"{rel} includes {inc}")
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
                check(rel, lib, visible(lib, lib.public + lib.private), visible(lib, lib.public), folders=True)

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

    problems.extend(folder_problems(libs, arrows))
    problems.extend(gui_links(libs))

    if problems:
        print("\n".join(problems))
        print(f"{len(problems)} include(s) break the layers ({checked} files checked)")
        return 1
    print(f"layers hold: {checked} files checked against {len(libs)} modules")
    return 0


def folder_path(lib):
    """The folders a module sits in, from the top: src/design/paths gives [design, paths];
    a framework library is one top folder of its own; the executable's src/ is none."""
    if lib.framework:
        return [lib.folder]
    parts = lib.folder.split("/")[1:]
    return parts or None


def folder_problems(libs, arrows):
    problems = []
    # Arrows between sibling folders, by the folder they share ("" at the top).
    graphs = {}
    for (a, b), example in sorted(arrows.items()):
        pa, pb = folder_path(libs[a]), folder_path(libs[b])
        if pa is None or pb is None:
            continue
        n = 0
        while n < min(len(pa), len(pb)) and pa[n] == pb[n]:
            n += 1
        if n == len(pb):  # b's folder holds a's: an include up the tree
            problems.append(f"{example}: {a} includes {b}, whose folder lies above its own")
            continue
        if n == len(pa):  # a's folder holds b's: down into a subfolder
            continue
        parent = "/".join(pa[:n])
        graphs.setdefault(parent, {}).setdefault(pa[n], {}).setdefault(pb[n], example)
    for parent, graph in sorted(graphs.items()):
        for cycle in cycles(graph):
            where = f"below {parent}" if parent else "at the top"
            steps = [f"{x} -> {y} ({graph[x][y]})" for x, y in zip(cycle, cycle[1:] + cycle[:1])]
            problems.append(f"the folders {where} include each other in a circle: " + "; ".join(steps))
    return problems


def cycles(graph):
    """One cycle of each strongly connected part with more than one folder, found by
    Tarjan's method with an explicit stack; each cycle as the list of its folders."""
    index, low, on, stack, parts = {}, {}, set(), [], []
    nodes = sorted(set(graph) | {y for x in graph for y in graph[x]})
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on.add(start)
        while work:
            node, it = work[-1]
            nxt = next(it, None)
            if nxt is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    part = []
                    while True:
                        x = stack.pop()
                        on.discard(x)
                        part.append(x)
                        if x == node:
                            break
                    if len(part) > 1:
                        parts.append(set(part))
            elif nxt not in index:
                index[nxt] = low[nxt] = len(index)
                stack.append(nxt)
                on.add(nxt)
                work.append((nxt, iter(sorted(graph.get(nxt, {})))))
            elif nxt in on:
                low[node] = min(low[node], index[nxt])
    out = []
    for part in parts:
        # A shortest way back to the smallest folder of the part.
        first = min(part)
        prev, queue = {first: None}, [first]
        found = None
        while queue and found is None:
            x = queue.pop(0)
            for y in sorted(graph.get(x, {})):
                if y not in part:
                    continue
                if y == first:
                    found = x
                    break
                if y not in prev:
                    prev[y] = x
                    queue.append(y)
        path = [found]
        while prev[path[-1]] is not None:
            path.append(prev[path[-1]])
        out.append(list(reversed(path)))
    return out


def self_test():
    """The checker on a small made-up tree: a clean one passes, and an include up into a
    parent folder and a circle between top folders are both caught."""
    def tree(files, layers):
        root = tempfile.mkdtemp(prefix="layers-")
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(root, "layers.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(layers) + "\n")
        return root

    layers = ["tavelo::low|src/low|low.cpp||||", "tavelo::mid|src/mid|mid.cpp||tavelo::low|tavelo::high;tavelo::sub|",
              "tavelo::sub|src/mid/sub|sub.cpp||tavelo::low;tavelo::mid||",
              "tavelo::high|src/high|high.cpp||tavelo::mid||"]
    base = {"src/low/low.hpp": "", "src/low/low.cpp": '#include "low/low.hpp"\n',
            "src/mid/mid.hpp": '#include "low/low.hpp"\n', "src/mid/mid.cpp": '#include "mid/sub/sub.hpp"\n',
            "src/mid/sub/sub.hpp": "", "src/mid/sub/sub.cpp": '#include "low/low.hpp"\n',
            "src/high/high.hpp": "", "src/high/high.cpp": '#include "mid/mid.hpp"\n'}
    cases = [("clean", {}, []),
             ("up into the parent", {"src/mid/sub/sub.cpp": '#include "mid/mid.hpp"\n'},
              ["whose folder lies above its own"]),
             ("a circle at the top", {"src/mid/mid.cpp": '#include "high/high.hpp"\n'},
              ["the folders at the top include each other in a circle: high -> mid", "mid -> high"]),
             ("a namespace of another folder",
              {"src/mid/sub/sub.hpp": "namespace tavelo::mid::sub {\nstruct A;\n}\nnamespace tavelo::low {\nint f();\n}\n",
               "src/low/low.hpp": "namespace tavelo::high {\nstruct Ahead;\n}\nnamespace tavelo::low {\nint g();\n}\n"},
              ["src/mid/sub/sub.hpp: opens tavelo::low, but src/mid/sub is tavelo::mid::sub or tavelo::mid"]),
             ("a nested name that is a subfolder's", {"src/mid/mid.hpp": "namespace tavelo::mid::sub {\nint h();\n}\n"},
              ["src/mid/mid.hpp: opens tavelo::mid::sub, the namespace of the folder src/mid/sub"]),
             ("the screens may draw", {"src/app/shell/shell.cpp": "", "src/app/state/state.cpp": ""},
              [], ["tavelo::shell|src/app/shell|shell.cpp||PkgConfig::IMGUI;tavelo::state||",
                   "tavelo::state|src/app/state|state.cpp||tavelo::low||"]),
             ("the state's areas share its namespace",
              {"src/app/state/core/core.hpp": "namespace tavelo::app {\nint f();\n}\n",
               "src/app/state/core/core.cpp": '#include "app/state/core/core.hpp"\n'},
              [], ["tavelo::state_core|src/app/state/core|core.cpp||tavelo::low||"]),
             ("no other folder's modules share it",
              {"src/mid/sub/sub.hpp": "namespace tavelo::app {\nint f();\n}\n"},
              ["src/mid/sub/sub.hpp: opens tavelo::app, but src/mid/sub is tavelo::mid::sub or tavelo::mid"]),
             ("the state may not draw", {"src/app/state/state.cpp": ""},
              ["src/app/state: tavelo::state links the GUI package zorl::gui (tavelo::state -> zorl::gui)"],
              ["zorl::gui|framework/zorl-gui|gui.cpp||PkgConfig::IMGUI||",
               "tavelo::state|src/app/state|state.cpp||tavelo::low|zorl::gui|"])]
    failed = 0
    for name, change, expected, *extra in cases:
        root = tree({**base, **change}, layers + (extra[0] if extra else []))
        import contextlib
        import io
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = main(root, os.path.join(root, "layers.txt"))
        shutil.rmtree(root, ignore_errors=True)
        text = out.getvalue()
        ok = (code == 0) == (not expected) and all(e in text for e in expected)
        if not ok:
            failed += 1
            print(f"self-test '{name}' failed (exit {code}):\n{text}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    sys.exit(main(sys.argv[1], sys.argv[2]))
