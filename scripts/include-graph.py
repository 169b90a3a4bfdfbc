#!/usr/bin/env python3
"""Prints the folder include graph of src/ and of src/core/, and fails when a folder includes
one that (directly or through others) includes it back, or when an include runs up the floors.

Floors only look down. In src/: the executable (kivo/) and the side programs (tools/) on top,
then the Qt shell (app/, settings_ui/), then the platform adapters (platform/), then core/. In
src/core/: util/ and model/ at the bottom, ports/ above them, pipeline/ on top; the folders in
between are peers that may include each other as long as no cycle forms. A few arrows are
refused although they look down (FORBIDDEN): the windows (settings_ui/) meet the platform only
through what app/ hands them.

An arrow is one folder's files including another folder's files with a quoted
"folder/..." include (the spelling every file under src/ uses). Usage:
    scripts/include-graph.py [--quiet] [--root DIR]
--quiet prints only problems; --root checks another tree laid out like src/ (the tests' own
fixtures). Exit status: 0 clean, 1 a cycle, an upward or a forbidden arrow (each offending
include listed), 2 bad usage.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp", ".h.in")

# Floor of every folder: an include may go to the same floor or lower, never higher.
SRC_FLOORS = {"kivo": 3, "tools": 3, "app": 2, "settings_ui": 2, "platform": 1, "core": 0}
# Arrows refused at one level although they run down, with the reason.
FORBIDDEN = {
    "src": {
        ("settings_ui", "platform"): "the windows reach the platform only through what app/ "
        "hands them (AppEnvironment, PackLibrary)",
    },
    "core": {},
}
CORE_FLOORS = {
    "util": 0,
    "model": 1,
    "ports": 2,
    "settings": 3,
    "feedback": 3,
    "audio": 3,
    "input": 3,
    "soundpack": 3,
    "trace": 3,
    "quiet": 3,
    "pipeline": 4,
}


def includes(root):
    """Yields (including file relative to root, line number, included path) for every quoted
    include whose path starts with a folder of src/."""
    top = set(SRC_FLOORS)
    for directory, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1).split("/")[0] in top:
                        yield relative, number, match.group(1)


def build(root, level):
    """The graph at one level: 'src' (top-level folders) or 'core' (folders of src/core)."""
    edges = defaultdict(list)  # (from, to) -> ["file:line", ...]
    nodes = set()
    for relative, number, target in includes(root):
        source_parts = relative.split(os.sep)
        target_parts = target.split("/")
        if level == "src":
            if len(source_parts) < 2:
                continue
            a, b = source_parts[0], target_parts[0]
        else:
            if source_parts[0] != "core" or target_parts[0] != "core":
                continue
            if len(source_parts) < 3 or len(target_parts) < 3:
                continue
            a, b = source_parts[1], target_parts[1]
        nodes.update((a, b))
        if a != b:
            edges[(a, b)].append(f"src/{relative}:{number} includes \"{target}\"")
    return nodes, edges


def cycles(nodes, edges):
    """Strongly connected components of more than one folder (Tarjan's algorithm)."""
    successors = defaultdict(list)
    for a, b in edges:
        successors[a].append(b)
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(successors[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return found


def shortest_cycle(start, members, edges):
    """One shortest path from `start` back to itself through `members` (breadth first)."""
    successors = defaultdict(list)
    for a, b in sorted(edges):
        if a in members and b in members:
            successors[a].append(b)
    paths = [[start]]
    seen = {start}
    while paths:
        path = paths.pop(0)
        for nxt in successors[path[-1]]:
            if nxt == start:
                return path + [start]
            if nxt not in seen:
                seen.add(nxt)
                paths.append(path + [nxt])
    return [start]


def check(root, title, level, floors, quiet):
    nodes, edges = build(root, level)
    problems = []
    for node in sorted(nodes - set(floors)):
        problems.append(f"{title}: folder {node}/ has no floor; add it to {level.upper()}_FLOORS")
    if not quiet:
        print(f"{title} (folder -> folder: includes)")
        for (a, b), where in sorted(edges.items(), key=lambda e: (-floors.get(e[0][0], 99), e[0])):
            print(f"  {a} -> {b}: {len(where)}")
    for (a, b), where in sorted(edges.items()):
        if a in floors and b in floors and floors[b] > floors[a]:
            problems.append(f"{title}: {a}/ includes {b}/, a floor above it:")
            problems.extend(f"    {w}" for w in where)
        elif (a, b) in FORBIDDEN[level]:
            problems.append(f"{title}: {a}/ includes {b}/, which it may not: "
                            f"{FORBIDDEN[level][(a, b)]}:")
            problems.extend(f"    {w}" for w in where)
    for component in cycles(nodes, edges):
        problems.append(f"{title}: these folders include each other: {', '.join(component)}")
        path = shortest_cycle(component[0], set(component), edges)
        problems.append("  for example " + " -> ".join(f"{node}/" for node in path) + ":")
        for a, b in zip(path, path[1:]):
            problems.extend(f"    {w}" for w in edges[(a, b)])
    return problems


def main(arguments):
    quiet = False
    root = ROOT
    while arguments:
        word = arguments.pop(0)
        if word == "--quiet":
            quiet = True
        elif word == "--root" and arguments:
            root = arguments.pop(0)
        else:
            print(f"include-graph: unknown argument '{word}' (see the script's header)",
                  file=sys.stderr)
            return 2
    if not os.path.isdir(root):
        print(f"include-graph: no folder {root}", file=sys.stderr)
        return 2
    problems = check(root, "src/", "src", SRC_FLOORS, quiet)
    problems += check(root, "src/core/", "core", CORE_FLOORS, quiet)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("include-graph: floors broken (see above)", file=sys.stderr)
        return 1
    print("include-graph: no cycle, no include runs up a floor or is forbidden")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
