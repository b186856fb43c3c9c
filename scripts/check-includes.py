#!/usr/bin/env python3
"""Checks that the plugin's includes run one way, from the top floor down:
plugin -> input -> view, present -> model -> messages, settings, host, lcd ->
platform. A folder may include its own files and those of a lower floor;
view may include present (the frames it lays out), never the other way; and
within one folder no two files include each other, directly or round about.
Prints every include against that order and exits 1 when there is one."""
import os
import re
import sys

FLOORS = {
    "plugin": 5,
    "input": 4,
    "view": 3,
    "present": 3,
    "model": 2,
    "messages": 1,
    "settings": 1,
    "host": 1,
    "lcd": 1,
    "platform": 0,
}
# Beside each other on one floor, and the one way between them.
SIDEWAYS = {("view", "present"), ("messages", "host"), ("settings", "messages"), ("settings", "host"), ("lcd", "platform")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([A-Za-z0-9_.]+)"', re.M)


def main(source_root):
    problems = []
    graph = {}
    for folder in sorted(FLOORS):
        path = os.path.join(source_root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            here = f"{folder}/{name}"
            graph.setdefault(here, set())
            for target_folder, target in INCLUDE.findall(text):
                if target_folder not in FLOORS:
                    continue
                there = f"{target_folder}/{target}"
                if target_folder == folder:
                    # A header and its own source are one room.
                    if os.path.splitext(there)[0] != os.path.splitext(here)[0]:
                        graph[here].add(there)
                    continue
                lower = FLOORS[target_folder] < FLOORS[folder]
                if not lower and (folder, target_folder) not in SIDEWAYS:
                    problems.append(f"{here} includes {there}: against the floors' order")
    for start in graph:
        # Files of a folder, taken as rooms: foo.h and foo.cpp are one.
        seen = set()
        stack = [start]
        while stack:
            node = stack.pop()
            for nxt in graph.get(node, ()):
                room = os.path.splitext(nxt)[0]
                if room == os.path.splitext(start)[0] and start.endswith(".h"):
                    problems.append(f"{start} is included back by {node}: a loop inside its folder")
                for ext in (".h", ".cpp"):
                    if room + ext in graph and room + ext not in seen:
                        seen.add(room + ext)
                        stack.append(room + ext)
    for problem in sorted(set(problems)):
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")))
