#!/usr/bin/env python3
"""Checks the shape of src/: which folder may include which, and that nothing includes in a circle.

The layers, lowest first (design.md says the same in words):
  common/    what any part may use, no feature
  settings/  the settings file, the options and their table
  base/      what the features share and app/ builds: the tray follower, the page host and
             the language switch of the window
  features   delivery/ contacts/ compose/ scheduler/ tvguide/ rates/ weather/ online/
             transfer/ (and the browser module webportal/)
  app/       the composition root: builds the features and the window; nothing includes it
  main.cpp   the entry point, at the top of src/: puts the program and its window up

A folder includes its own layer or lower ones. Each folder's widgets live in its widgets/
subfolder: logic never includes widgets; widgets may include the logic of their layer and below.
A class is its header and its source taken as one; no classes and no folders include one another
in a circle, whether a feature's widgets/ subfolder is taken apart from the feature or with it.

Prints each fault and exits 1 when there is one.
"""

import os
import re
import sys

LAYERS = [
    ["common"],
    ["settings"],
    ["base"],
    ["delivery", "contacts", "compose", "scheduler", "tvguide", "rates", "weather", "online",
     "transfer", "webportal"],
    ["app"],
    ["main.cpp"],
]
LAYER_OF = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_includes(src):
    """Maps each source file (relative to src/) to the project files it includes."""
    graph = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            with open(os.path.join(src, path), encoding="utf-8") as text:
                included = INCLUDE.findall(text.read())
            graph[path] = [f for f in included if os.path.exists(os.path.join(src, f))]
    return graph


def folder_of(path):
    return os.path.dirname(path)


def top_of(path):
    return path.split("/", 1)[0]


def is_widgets(path):
    # The entry point puts the window up.
    return "/widgets/" in "/" + path or path in LAYERS[-1]


def cycles(edges):
    """The strongly connected parts of more than one node (Tarjan's algorithm), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        # An explicit stack, so that a deep include chain cannot exhaust Python's recursion.
        work = [(node, iter(sorted(edges.get(node, ()))))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter[0]
                    counter[0] += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[current] = min(low[current], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == current:
                        break
                if len(part) > 1:
                    found.append(sorted(part))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def check(src):
    graph = read_includes(src)
    faults = []
    for path, included in sorted(graph.items()):
        top = top_of(path)
        if top not in LAYER_OF:
            faults.append(f"{path}: the folder {top}/ has no layer in scripts/check-layers.py")
            continue
        for target in included:
            target_top = top_of(target)
            if LAYER_OF.get(target_top, len(LAYERS)) > LAYER_OF[top]:
                faults.append(f"{path} includes {target}: a layer up ({top}/ is below "
                              f"{target_top}/)")
            elif is_widgets(target) and not is_widgets(path):
                faults.append(f"{path} includes {target}: logic includes widgets")

    def grouped(key):
        edges = {}
        for path, included in graph.items():
            for target in included:
                if key(path) != key(target):
                    edges.setdefault(key(path), set()).add(key(target))
        return edges

    for name, key in (("classes", lambda p: os.path.splitext(p)[0]),
                      ("folders", folder_of), ("feature folders", top_of)):
        for part in cycles(grouped(key)):
            faults.append(f"{name} that include one another in a circle: " + ", ".join(part))
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")
    faults = check(os.path.normpath(src))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} faults in the include graph of {src}",
              file=sys.stderr)
        return 1
    print("check-layers: no include goes up a layer or round in a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
