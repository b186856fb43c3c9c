#!/usr/bin/env python3
"""The install package as the client's installer and a user meet it, read
with Python's ZIP reader and compared with the built DLL and with what the
plugin itself reports."""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ARGS = None
ENTRIES = ["package.ini", "plugins/korvanedll.dll"]
KEYS = ["Name", "Type", "Author", "Version", "Platforms", "Description"]


def reported():
    """What the plugin answers for name, version, author and description."""
    command = ([ARGS.runner] if ARGS.runner else []) + [ARGS.identity]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return dict(line.split("=", 1) for line in output.splitlines() if "=" in line)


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
        cls.plugin = reported()
        cls.archive = zipfile.ZipFile(ARGS.package)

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

    def test_the_dll_is_the_built_one(self):
        with open(ARGS.dll, "rb") as built:
            self.assertEqual(digest(self.archive.read("plugins/korvanedll.dll")), digest(built.read()))

    def test_package_ini_describes_the_plugin_as_it_describes_itself(self):
        pairs = package_ini(self.archive.read("package.ini").decode("ascii"))
        keys = [key for key, _ in pairs]
        self.assertEqual(sorted(keys), sorted(KEYS), "each key once, no others")
        ini = dict(pairs)
        cases = [
            ("Name", self.plugin["name"]),
            ("Type", "Plugin"),
            ("Author", self.plugin["author"]),
            ("Version", self.plugin["version"]),
            ("Description", '"' + self.plugin["description"] + '"'),
        ]
        for key, expected in cases:
            with self.subTest(key=key):
                self.assertEqual(ini[key], expected)
        self.assertEqual([p.strip() for p in ini["Platforms"].split(",")], ["win64"])

    def test_file_name_carries_the_plugins_version(self):
        self.assertEqual(os.path.basename(ARGS.package),
                         f"korvane-display-{self.plugin['version']}.ts3_plugin")

    def test_packing_again_gives_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as scratch:
            again = os.path.join(scratch, "again.ts3_plugin")
            subprocess.run([sys.executable, ARGS.maker, "--output", again,
                            f"package.ini={ARGS.ini}", f"plugins/korvanedll.dll={ARGS.dll}"],
                           check=True)
            with open(again, "rb") as fresh, open(ARGS.package, "rb") as built:
                self.assertEqual(digest(fresh.read()), digest(built.read()))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package", required=True)
    parser.add_argument("--ini", required=True, help="the package.ini the build packed")
    parser.add_argument("--maker", required=True, help="the script that packs it")
    parser.add_argument("--dll", required=True)
    parser.add_argument("--identity", required=True, help="the program that prints the plugin's identity")
    parser.add_argument("--runner", default="", help="what runs that program (Wine)")
    ARGS = parser.parse_args()
    unittest.main(argv=[sys.argv[0], "-v"])
