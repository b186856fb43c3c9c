#!/usr/bin/env python3
"""Splits a linked DLL into the copy users get, without debug information or
symbols, and a file holding just those, which the copy names in its
.gnu_debuglink section so a debugger finds it next to the DLL.

objcopy stamps what it writes with the current time unless SOURCE_DATE_EPOCH
says otherwise; both files get the DLL's own link time instead, so the same
DLL always gives the same two files and the copy still carries the time of
the build it comes from.
"""
import argparse
import os
import struct
import subprocess
import sys


def link_time(path):
    """The TimeDateStamp of the DLL's COFF file header."""
    with open(path, "rb") as dll:
        image = dll.read(4096)
    if image[:2] != b"MZ":
        sys.exit(f"strip_dll: {path} is not a PE image")
    (pe,) = struct.unpack_from("<I", image, 0x3C)
    if image[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"strip_dll: {path} has no PE signature")
    (stamp,) = struct.unpack_from("<I", image, pe + 8)
    return stamp


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objcopy", required=True)
    parser.add_argument("--debug", required=True, help="where the debug information goes")
    parser.add_argument("--output", required=True, help="where the stripped copy goes")
    parser.add_argument("dll")
    args = parser.parse_args()

    env = dict(os.environ, SOURCE_DATE_EPOCH=str(link_time(args.dll)))

    def run(*command):
        subprocess.run([args.objcopy, *command], env=env, check=True)

    run("--only-keep-debug", args.dll, args.debug)
    # An image's loader reads neither the debug sections nor the COFF symbol
    # table (the exports have a directory of their own), so both go; the debug
    # file keeps them.
    partial = args.output + ".partial"
    run("--strip-all", f"--add-gnu-debuglink={args.debug}", args.dll, partial)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
