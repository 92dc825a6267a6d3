#!/usr/bin/env python3
"""Prints which source folders include which, from the #include lines, and fails on any
include that goes up the folder order (a lower folder must never include a higher one).

    python3 scripts/folder-deps.py          # graph, then the upward includes; exit 1 if any

Folders of one level may include each other only where no cycle results; a cycle between
folders is reported as well."""
import os
import re
import sys

# Lower levels first; a folder may include its own level and the levels below.
LEVELS = [
    ["library"],
    ["scene"],
    ["fileformat", "editors", "layout"],
    ["panels", "plugins", "commands"],
    ["app"],
]
LEVEL = {folder: rank for rank, folders in enumerate(LEVELS) for folder in folders}
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of_include(path_in_include, including_folder, including_dir, root):
    first = path_in_include.split("/", 1)[0]
    if first == "libQuend":
        return "library"
    if first in LEVEL and "/" in path_in_include:
        return first
    # A name relative to the including file stays in its folder.
    if os.path.exists(os.path.join(including_dir, path_in_include)):
        return including_folder
    return None


def scan(root):
    edges = {}  # (from, to) -> [(file, line, text)]
    for folder in LEVEL:
        top = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            # The library's own tests are not part of the library.
            dirnames[:] = [d for d in dirnames if d != "tests"]
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = folder_of_include(match.group(2), folder, dirpath, root)
                        if target is None or target == folder:
                            continue
                        edges.setdefault((folder, target), []).append(
                            (os.path.relpath(path, root), number, line.strip()))
    return edges


def cycles(edges):
    graph = {}
    for source, target in edges:
        graph.setdefault(source, set()).add(target)
    found = set()

    def walk(node, trail):
        for nxt in sorted(graph.get(node, ())):
            if nxt in trail:
                cycle = trail[trail.index(nxt):]
                start = cycle.index(min(cycle))
                found.add(tuple(cycle[start:] + cycle[:start]))
            else:
                walk(nxt, trail + [nxt])

    for node in sorted(graph):
        walk(node, [node])
    return sorted(found)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    edges = scan(root)
    print("Folder dependencies (includes):")
    for folder in sorted(LEVEL, key=lambda f: (LEVEL[f], f)):
        targets = sorted((t for (s, t) in edges if s == folder), key=lambda f: (LEVEL[f], f))
        shown = ", ".join(f"{t} ({len(edges[(folder, t)])})" for t in targets)
        print(f"  {folder:<10} -> {shown or '-'}")

    upward = {key: sites for key, sites in edges.items() if LEVEL[key[1]] > LEVEL[key[0]]}
    loops = cycles(edges)
    if upward:
        print("\nUpward includes (a lower folder including a higher one):")
        for (source, target), sites in sorted(upward.items()):
            for path, number, text in sites:
                print(f"  {source} -> {target}: {path}:{number}: {text}")
    if loops:
        print("\nCycles between folders:")
        for loop in loops:
            print("  " + " -> ".join(loop + (loop[0],)))
    if upward or loops:
        return 1
    print("\nNo upward include and no cycle.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
