#!/usr/bin/env python3
"""Lists the functions of the C++ sources below a folder, longest first, by
their lines from the opening line to the closing brace. A function starts at
a line that ends in '{' at nesting depth 0 (or 1 inside a namespace) and
looks like a signature. Exits 1 when one is at least --limit lines long."""
import argparse
import os
import re
import sys

SIGNATURE = re.compile(r"^[A-Za-z_].*\)\s*(const\s*)?(noexcept\s*)?(->\s*[^{]+)?\{\s*$")


def functions(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    depth = 0
    namespaces = 0
    start = None
    name = None
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if start is None and depth == namespaces and re.match(r"^namespace\b.*\{\s*$", stripped):
            namespaces += 1
            depth += 1
            continue
        if start is None and depth == namespaces and SIGNATURE.match(line[len(line) - len(line.lstrip()):]) \
                and not stripped.startswith(("if", "for", "while", "switch", "struct", "class", "enum", "union")):
            start = number
            name = stripped
        opened = line.count("{") - line.count("}")
        depth += opened
        if start is not None and depth == namespaces:
            yield number - start + 1, start, name
            start = None
        if start is None and depth < namespaces:
            namespaces = depth


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("--most", type=int, default=10)
    args = parser.parse_args()
    found = []
    for folder, _, names in os.walk(args.root):
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                for length, line, signature in functions(path):
                    found.append((length, f"{os.path.relpath(path, args.root)}:{line}", signature))
    found.sort(reverse=True)
    for length, where, signature in found[: args.most]:
        print(f"{length:4d}  {where}  {signature[:80]}")
    return 1 if found and found[0][0] >= args.limit else 0


if __name__ == "__main__":
    sys.exit(main())
