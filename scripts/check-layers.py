#!/usr/bin/env python3
"""Checks that the folders of src/ include each other in one direction only.

Each folder is a library (cmake/ZtLibrary.cmake), and the build already refuses an include of a
library that is not linked; this check also catches a circle between folders of one library and
prints the folder graph with --graph. Exit status 1 when folders include each other in a circle.
"""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
edges = {}
for folder, _, files in os.walk(root):
    here = os.path.relpath(folder, root)
    for name in files:
        if not name.endswith((".h", ".cpp")):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for target in re.findall(r'#include "([^"]+)"', f.read()):
                there = os.path.dirname(target)
                if there and there != here:
                    edges.setdefault(here, set()).add(there)

# Tarjan's strongly connected components: any component of more than one folder is a circle.
index, low, stack, on_stack, circles = {}, {}, [], set(), []


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in sorted(edges.get(v, ())):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            circles.append(sorted(component))


for v in sorted(set(edges) | {w for ws in edges.values() for w in ws}):
    if v not in index:
        visit(v)

if "--graph" in sys.argv:
    for v in sorted(edges):
        print(f"{v} -> {', '.join(sorted(edges[v]))}")
for c in circles:
    print("check-layers: these folders include each other in a circle: " + ", ".join(c), file=sys.stderr)
sys.exit(1 if circles else 0)
