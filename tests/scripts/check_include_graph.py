#!/usr/bin/env python3
"""Checks that the folders of the house stack one way.

The floors and what each may use are read from the ondrel_add_floor() lines of the root
CMakeLists.txt; plugin/, the top floor, may use every floor. Every #include "..." of every source and
header is then resolved to the folder that holds the file, and the check fails when a file includes
from a floor its own floor does not use (directly or through a floor it uses), or when the floors'
declared uses themselves run round a loop.

The build already refuses an upward include in a .cpp file; this also covers headers that only a
higher floor compiles.

Usage: check_include_graph.py PROJECT_ROOT
"""
import pathlib
import re
import sys

TOP = "plugin"
FLOOR_LINE = re.compile(r"^\s*ondrel_add_floor\((\w+)((?:\s+USES(?:\s+[\w:]+)+)?)\)", re.MULTILINE)
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_floors(root):
    """{floor: set of floors it names after USES}; other libraries it links are left out."""
    text = (root / "CMakeLists.txt").read_text()
    floors = {}
    for name, uses in FLOOR_LINE.findall(text):
        named = uses.split()[1:]
        floors[name] = {u[len("ondrel_"):] for u in named if u.startswith("ondrel_")}
    return floors


def find_loop(uses):
    """A list of floors that run round a loop, or None."""
    state = {}

    def visit(floor, path):
        state[floor] = "open"
        for used in sorted(uses.get(floor, ())):
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                loop = visit(used, path + [used])
                if loop:
                    return loop
        state[floor] = "done"
        return None

    for floor in sorted(uses):
        if floor not in state:
            loop = visit(floor, [floor])
            if loop:
                return loop
    return None


def reachable(uses, floor):
    seen, todo = set(), [floor]
    while todo:
        for used in uses.get(todo.pop(), ()):
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    uses = read_floors(root)
    if not uses:
        print("no ondrel_add_floor() lines in CMakeLists.txt")
        return 1
    uses[TOP] = set(uses)
    problems = []

    loop = find_loop(uses)
    if loop:
        problems.append("the floors use each other round a loop: " + " -> ".join(loop))

    owner = {}
    for folder in uses:
        for path in (root / folder).glob("*"):
            if path.suffix in (".h", ".cpp"):
                owner.setdefault(path.name, set()).add(folder)

    for folder in sorted(uses):
        allowed = reachable(uses, folder) | {folder}
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for included in INCLUDE_LINE.findall(path.read_text()):
                name = pathlib.PurePosixPath(included).name
                if (path.parent / included).exists() and folder in owner.get(name, ()):
                    continue
                for home in sorted(owner.get(name, ())):
                    if home not in allowed:
                        problems.append(
                            f"{folder}/{path.name} includes {included} from {home}/, which {folder}/ "
                            f"may not use (it uses: {', '.join(sorted(allowed - {folder})) or 'nothing'})")

    for problem in problems:
        print(problem)
    if not problems:
        print("floors: " + ", ".join(f"{f} uses {', '.join(sorted(u)) or 'nothing'}"
                                     for f, u in sorted(uses.items())))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
