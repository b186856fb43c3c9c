#!/usr/bin/env python3
"""The install package as the client's installer and a user meet it, read
with Python's ZIP reader and a reader of the DLL's PE headers, and compared
with the build's stripped DLL and its debug file and with what the packaged
plugin itself reports."""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

ARGS = None
ENTRIES = ["package.ini", "plugins/korvanedll.dll"]
KEYS = ["Name", "Type", "Author", "Version", "Platforms", "Description"]


def reported(dll):
    """What the plugin in `dll` answers for name, version, author and
    description: the identity program loads the korvanedll.dll beside it."""
    with tempfile.TemporaryDirectory() as scratch:
        identity = os.path.join(scratch, os.path.basename(ARGS.identity))
        shutil.copyfile(ARGS.identity, identity)
        with open(os.path.join(scratch, "korvanedll.dll"), "wb") as module:
            module.write(dll)
        command = ([ARGS.runner] if ARGS.runner else []) + [identity]
        output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return dict(line.split("=", 1) for line in output.splitlines() if "=" in line)


class PeImage:
    """The section table and export directory of a PE image, read the way
    the loader and objdump read them."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise AssertionError("no MZ header")
        (pe,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise AssertionError("no PE signature")
        (count, _, symbols_at, self.symbol_count, optional_size) = struct.unpack_from("<HIIIH", data, pe + 6)
        self.optional = optional = pe + 24
        # Section names longer than eight bytes are "/N": the name is at
        # offset N of the string table, which follows the symbol table.
        strings = symbols_at + 18 * self.symbol_count if symbols_at else None
        self.sections = []
        for index in range(count):
            header = optional + optional_size + 40 * index
            raw_name = data[header:header + 8].rstrip(b"\0")
            virtual_size, address, raw_size, raw_at = struct.unpack_from("<IIII", data, header + 8)
            name = raw_name.decode("ascii")
            if name.startswith("/"):
                if strings is None:
                    raise AssertionError(f"section {name} without a string table to name it")
                offset = strings + int(name[1:])
                (table_size,) = struct.unpack_from("<I", data, strings)
                if offset >= strings + table_size:
                    raise AssertionError(f"section {name} names a place past the string table")
                name = data[offset:data.index(b"\0", offset)].decode("ascii")
            self.sections.append((name, address, max(virtual_size, raw_size), raw_at, raw_size))

    def section_names(self):
        return [name for name, *_ in self.sections]

    def section(self, wanted):
        for name, _, _, raw_at, raw_size in self.sections:
            if name == wanted:
                return self.data[raw_at:raw_at + raw_size]
        raise AssertionError(f"no section {wanted}: {self.section_names()}")

    def at(self, rva):
        """The file offset of a relative virtual address."""
        for _, address, size, raw_at, _ in self.sections:
            if address <= rva < address + size:
                return raw_at + rva - address
        raise AssertionError(f"address {rva:#x} lies in no section")

    def text(self, rva):
        start = self.at(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        """The module name in the export directory and its exported names."""
        (magic,) = struct.unpack_from("<H", self.data, self.optional)
        if magic != 0x20B:
            raise AssertionError(f"not a PE32+ image (optional header magic {magic:#x})")
        (directory, _) = struct.unpack_from("<II", self.data, self.optional + 112)
        start = self.at(directory)
        (module,) = struct.unpack_from("<I", self.data, start + 12)
        (name_count,) = struct.unpack_from("<I", self.data, start + 24)
        (names_at,) = struct.unpack_from("<I", self.data, start + 32)
        names = struct.unpack_from(f"<{name_count}I", self.data, self.at(names_at))
        return self.text(module), [self.text(name) for name in names]


def debug_sections(image):
    return [name for name in image.section_names() if name.startswith(".debug")]


def package_ini(text):
    """The keys and values of package.ini, in file order; fails on a line
    that is neither blank nor KEY = VALUE."""
    pairs = []
    for line in text.splitlines():
        if not line.strip():
            continue
        key, separator, value = line.partition("=")
        if not separator:
            raise AssertionError(f"package.ini line without '=': {line!r}")
        pairs.append((key.strip(), value.strip()))
    return pairs


def digest(data):
    """Short enough for a failure message, unlike the bytes themselves."""
    return hashlib.sha256(data).hexdigest()


class InstallPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.archive = zipfile.ZipFile(ARGS.package)
        cls.dll = cls.archive.read("plugins/korvanedll.dll")
        cls.plugin = reported(cls.dll)

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()

    def test_holds_exactly_the_two_files_with_ascii_names_and_sound_data(self):
        names = self.archive.namelist()
        self.assertEqual(sorted(names), sorted(ENTRIES))
        for name in names:
            self.assertTrue(name.isascii(), name)
        self.assertIsNone(self.archive.testzip(), "an entry fails its CRC check")

    def test_every_entry_is_deflated(self):
        for info in self.archive.infolist():
            self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED, info.filename)

    def test_the_dll_is_the_builds_stripped_one(self):
        with open(ARGS.dll, "rb") as stripped:
            self.assertEqual(digest(self.dll), digest(stripped.read()))

    def test_the_dll_carries_neither_debug_sections_nor_symbols(self):
        packaged = PeImage(self.dll)
        self.assertEqual(debug_sections(packaged), [], packaged.section_names())
        self.assertEqual(packaged.symbol_count, 0, "COFF symbols left in the image")
        # The same reading finds them where they went, under the long names
        # the string table holds.
        with open(ARGS.debug_file, "rb") as debug:
            kept = debug_sections(PeImage(debug.read()))
        self.assertIn(".debug_info", kept)
        self.assertIn(".debug_line", kept)

    def test_the_dll_names_the_debug_file_beside_the_build(self):
        link = PeImage(self.dll).section(".gnu_debuglink")
        name = link[:link.index(b"\0")].decode("ascii")
        # The name, padded to four bytes, then the CRC-32 of the file.
        (crc,) = struct.unpack_from("<I", link, (len(name) + 4) // 4 * 4)
        self.assertEqual(name, os.path.basename(ARGS.debug_file))
        with open(ARGS.debug_file, "rb") as debug:
            self.assertEqual(crc, zlib.crc32(debug.read()), "the debug file is not the one the DLL names")

    def test_the_dll_exports_what_the_built_one_does(self):
        with open(ARGS.built_dll, "rb") as built:
            expected = PeImage(built.read()).exports()
        module, names = PeImage(self.dll).exports()
        self.assertEqual((module, names), expected)
        # The full list is the export table test's; these the client cannot
        # start the plugin without.
        self.assertEqual(module, "korvanedll.dll")
        for name in ["ts3plugin_name", "ts3plugin_version", "ts3plugin_apiVersion", "ts3plugin_author",
                     "ts3plugin_description", "ts3plugin_setFunctionPointers", "ts3plugin_init",
                     "ts3plugin_shutdown"]:
            self.assertIn(name, names)

    def test_package_ini_names_the_plugin_as_it_names_itself_and_sums_it_up(self):
        pairs = package_ini(self.archive.read("package.ini").decode("ascii"))
        keys = [key for key, _ in pairs]
        self.assertEqual(sorted(keys), sorted(KEYS), "each key once, no others")
        ini = dict(pairs)
        cases = [
            ("Name", self.plugin["name"]),
            ("Type", "Plugin"),
            ("Author", self.plugin["author"]),
            ("Version", self.plugin["version"]),
        ]
        for key, expected in cases:
            with self.subTest(key=key):
                self.assertEqual(ini[key], expected)
        self.assertEqual([p.strip() for p in ini["Platforms"].split(",")], ["win64"])
        # The installer shows it as the user's one-sentence summary; the
        # plugin's own short description is a fixed text of its own.
        self.assertRegex(ini["Description"], r'^"[A-Z][^".!?]*\."$', "one quoted sentence")

    def test_file_name_carries_the_plugins_version(self):
        self.assertEqual(os.path.basename(ARGS.package),
                         f"korvane-display-{self.plugin['version']}.ts3_plugin")

    def test_stripping_and_packing_again_give_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as scratch:
            debug = os.path.join(scratch, os.path.basename(ARGS.debug_file))
            dll = os.path.join(scratch, "korvanedll.dll")
            again = os.path.join(scratch, "again.ts3_plugin")
            subprocess.run([sys.executable, ARGS.stripper, "--objcopy", ARGS.objcopy,
                            "--debug", debug, "--output", dll, ARGS.built_dll], check=True)
            subprocess.run([sys.executable, ARGS.maker, "--output", again,
                            f"package.ini={ARGS.ini}", f"plugins/korvanedll.dll={dll}"],
                           check=True)
            for fresh, built in [(debug, ARGS.debug_file), (again, ARGS.package)]:
                with self.subTest(file=os.path.basename(built)):
                    with open(fresh, "rb") as fresh_file, open(built, "rb") as built_file:
                        self.assertEqual(digest(fresh_file.read()), digest(built_file.read()))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package", required=True)
    parser.add_argument("--ini", required=True, help="the package.ini the build packed")
    parser.add_argument("--maker", required=True, help="the script that packs it")
    parser.add_argument("--stripper", required=True, help="the script that strips the DLL for it")
    parser.add_argument("--objcopy", required=True, help="what that script strips with")
    parser.add_argument("--built-dll", required=True, help="the DLL as linked")
    parser.add_argument("--dll", required=True, help="the stripped DLL the build packed")
    parser.add_argument("--debug-file", required=True, help="the debug information stripped from it")
    parser.add_argument("--identity", required=True, help="the program that prints the plugin's identity")
    parser.add_argument("--runner", default="", help="what runs that program (Wine)")
    ARGS = parser.parse_args()
    unittest.main(argv=[sys.argv[0], "-v"])
