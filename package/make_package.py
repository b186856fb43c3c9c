#!/usr/bin/env python3
"""Writes the client's install package: a deflated ZIP archive whose entries
are given as NAME=FILE, in that order.

Every entry gets the same fixed time stamp and attributes and no extra fields,
so the same files always give the same bytes, whenever and wherever the build
runs. (CMake's own archive writer fixes only the modification time and stores
the files' access and change times as well.)
"""
import argparse
import os
import sys
import zipfile

# The earliest time a ZIP entry can hold; any fixed time would do.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
# Made on and for Windows, plain files without attributes.
MS_DOS = 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("entries", nargs="+", metavar="NAME=FILE")
    args = parser.parse_args()

    entries = []
    for entry in args.entries:
        name, separator, path = entry.partition("=")
        # The client's installer takes plain ASCII names only.
        if not separator or not name or not name.isascii():
            sys.exit(f"make_package: '{entry}' is not an ASCII NAME=FILE")
        entries.append((name, path))

    partial = args.output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = MS_DOS
            info.external_attr = 0
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
