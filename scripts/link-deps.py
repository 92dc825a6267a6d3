#!/usr/bin/env python3
"""Prints what the application's libraries link, and which folders' compiled code calls which,
and fails when code calls up the folder order or calls a library its own library does not link.

    python3 scripts/link-deps.py [BUILD_DIR]     # default: build (configured and built)

1. The link graph: each project library and the project libraries it links directly, as CMake
   has them (re-runs CMake on BUILD_DIR with --graphviz).
2. The symbol graph: for every object file of the application, the global symbols it uses and
   where they are defined, summed up by source folder. An edge from a lower folder to a higher one
   is a call up the order (a cycle at link time), whatever the #include lines say.
3. Per library: every folder library must find the symbols its objects use in the libraries it
   links (directly or through them), so each one links on its own with what it declares."""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
folder_deps = __import__("folder-deps")

LEVEL = dict(folder_deps.LEVEL)
LEVEL["resources"] = LEVEL["scene"]  # compiled-in pages and icons; they call nothing of ours
PROJECT_LIBRARY = re.compile(r"^(Quend|velmora_[a-z_]+)$")
STRONG = set("TDBRG")  # defined once; weak and common symbols may be defined everywhere


def link_graph(build):
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "links.dot")
        subprocess.run(["cmake", "--graphviz=" + dot, "."], cwd=build, check=True,
                       stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as source:
            text = source.read()
    # Static and shared libraries of the project only: no programs, plugins or object libraries.
    names = {node: name for node, name, shape in
             re.findall(r'"(node\d+)" \[ label = "([^"]+)", shape = (\w+)', text)
             if shape in ("octagon", "doubleoctagon") and PROJECT_LIBRARY.match(name)}
    links = {name: {} for name in names.values()}
    for source, target, style in re.findall(r'"(node\d+)" -> "(node\d+)"(?: \[ style = (\w+) \])?', text):
        if source in names and target in names:
            links[names[source]][names[target]] = "private" if style == "dotted" else "public"
    return links


def closure(links, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in links.get(todo.pop(), {}):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def objects(build, source_dir, libraries):
    """(object path, target, folder) of each compiled file of the project's libraries."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as source:
        commands = json.load(source)
    found = []
    for entry in commands:
        output = entry.get("output") or re.search(r"-o (\S+)", entry["command"]).group(1)
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if not match or match.group(1) not in libraries or match.group(1) == "Quend":
            continue
        target = match.group(1)
        source = os.path.realpath(entry["file"])
        # Generated code (moc, rcc) belongs to the folder of its build directory.
        base = build if source.startswith(os.path.realpath(build) + os.sep) else source_dir
        path = os.path.relpath(source, os.path.realpath(base))
        folder = path.split(os.sep, 1)[0]
        if folder not in LEVEL:
            folder = "(" + target + " generated)"
        found.append((os.path.join(entry["directory"], output), target, folder))
    return found


def symbols(path):
    out = subprocess.run(["nm", "-g", "--no-sort", path], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "U":
            used.add(parts[1])
        elif len(parts) == 3 and parts[1] in STRONG:
            defined.add(parts[2])
    return defined, used


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        source_dir = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache.read(), re.M).group(1)
    failures = []

    links = link_graph(build)
    print("Link graph (CMake; (p) = private):")
    for library in sorted(links, key=lambda name: (name != "Quend", name)):
        targets = links[library]
        text = ", ".join(name + (" (p)" if kind == "private" else "") for name, kind in sorted(targets.items()))
        print(f"  {library:20} -> {text or '-'}")

    compiled = objects(build, source_dir, links)
    missing = [path for path, _, _ in compiled if not os.path.exists(path)]
    if missing:
        sys.exit(f"{len(missing)} object files are not built yet (first: {missing[0]}); build first")
    owner = {}  # symbol -> (target, folder)
    uses = []
    for path, target, folder in compiled:
        defined, used = symbols(path)
        for name in defined:
            owner[name] = (target, folder)
        uses.append((path, target, folder, used))

    folder_edges, target_edges = {}, {}
    for path, target, folder, used in uses:
        for name in used:
            if name not in owner:
                continue
            other_target, other_folder = owner[name]
            if other_folder != folder:
                folder_edges.setdefault((folder, other_folder), set()).add((os.path.basename(path), name))
            if other_target != target:
                target_edges.setdefault((target, other_target), set()).add((os.path.basename(path), name))

    print("\nSymbol graph (folder -> folders whose symbols its objects use, with the count):")
    for folder in sorted({a for a, _ in folder_edges}, key=lambda f: (LEVEL.get(f, 99), f)):
        targets = sorted((b for a, b in folder_edges if a == folder), key=lambda f: (LEVEL.get(f, 99), f))
        print(f"  {folder:12} -> " + ", ".join(f"{b} ({len(folder_edges[(folder, b)])})" for b in targets))
    for (a, b), where in sorted(folder_edges.items()):
        if a in LEVEL and b in LEVEL and LEVEL[b] > LEVEL[a]:
            obj, name = sorted(where)[0]
            failures.append(f"{a} calls up into {b}: {obj} uses {demangle(name)}"
                            + (f" and {len(where) - 1} more" if len(where) > 1 else ""))

    for (a, b), where in sorted(target_edges.items()):
        if a in links and b not in closure(links, a):
            obj, name = sorted(where)[0]
            failures.append(f"{a} does not link {b} but {obj} uses {demangle(name)}"
                            + (f" and {len(where) - 1} more" if len(where) > 1 else ""))

    if failures:
        print("\n" + "\n".join("FAIL " + failure for failure in failures))
        return 1
    print("\nNo call up the folder order, and every library links what its code uses.")
    return 0


def demangle(name):
    result = subprocess.run(["c++filt", name], capture_output=True, text=True)
    return result.stdout.strip() or name


if __name__ == "__main__":
    sys.exit(main())
