#!/usr/bin/env python3
"""Keeps the folders of engine/ and game/ one-way.

The order of the folders, bottom to top, is read from README.md's Layout section: the lines
`engine/ ... layers: core → io → ...` and `game/ ... layers: common → data → ...`. A file may
include its own folder and any folder below it; engine/ never includes game/. Every include that
reaches up is printed as `file:line: #include ... (folder X is above folder Y)` and the check fails.

Usage: check_layers.py [REPO_ROOT]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"(engine|game)/([^/"]+)/')
LAYERS = re.compile(r'^(engine|game)/\s.*\blayers:\s*(.+)$')


def read_orders(readme):
    orders = {}
    in_layout = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_layout = line.strip() == "## Layout"
                continue
            m = LAYERS.match(line.strip()) if in_layout else None
            if m:
                names = [n.strip().strip("/") for n in m.group(2).split("→")]
                orders[m.group(1)] = {n: i for i, n in enumerate(names) if n}
    return orders


def check(root):
    orders = read_orders(os.path.join(root, "README.md"))
    problems = []
    for top in ("engine", "game"):
        if top not in orders:
            problems.append(f"README.md: the Layout section gives no '{top}/ ... layers: a → b → ...' line")
    if problems:
        return problems
    for top in ("engine", "game"):
        order = orders[top]
        base = os.path.join(root, top)
        for dirpath, _, files in os.walk(base):
            rel = os.path.relpath(dirpath, base)
            folder = rel.split(os.sep)[0] if rel != "." else None
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                shown = os.path.relpath(path, root)
                if folder is not None and folder not in order:
                    problems.append(f"{shown}: folder {top}/{folder}/ is not in README's {top}/ layers")
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        to_top, to_folder = m.group(1), m.group(2)
                        text = line.strip()
                        if top == "engine" and to_top == "game":
                            problems.append(f"{shown}:{n}: {text} (engine/ never includes game/)")
                        elif to_top == top and folder is not None and to_folder != folder:
                            if to_folder not in order:
                                problems.append(f"{shown}:{n}: {text} ({top}/{to_folder}/ is not in README's layers)")
                            elif order[to_folder] > order[folder]:
                                problems.append(f"{shown}:{n}: {text} ({top}/{to_folder}/ is above {top}/{folder}/)")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layers written in README.md")
        return 1
    print("includes follow the layers written in README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
