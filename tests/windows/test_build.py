"""What the cross build produced: the program needs only Windows' own DLLs, carries its archive
as a resource, and the plug-in binds to the framework inside whichever program loads it; the name, icon
and version Windows shows come from the files' own resources (read with icoutils' wrestool)."""

import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import kiva_wine as wine

VERSION = re.search(r"^project\(Kiva VERSION ([0-9.]+) ", (wine.SOURCE / "CMakeLists.txt").read_text(),
                    re.M).group(1)
VENDOR = dict(re.findall(r'^#define (KIVA_\w+) "(.*)"$', (wine.SOURCE / "app" / "Vendor.h").read_text(), re.M))
RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 6, 14, 16, 24
VERSION_SIGNATURE = 0xFEEF04BD

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll", "winmm.dll",
               "msvcrt.dll", "comctl32.dll"}  # comctl32: the settings dialog's sliders


class Build(unittest.TestCase):
    def test_only_system_dlls(self):
        for name in ("Kiva.scr", "ZRObject.dll"):
            with self.subTest(module=name):
                dlls = {dll.lower() for dll in wine.imported_dlls(wine.BIN / name)}
                self.assertEqual(dlls - SYSTEM_DLLS, set())

    def test_plugin_names_no_program_file(self):
        # It binds to the program that loads it, at its first call: not to a file named
        # Kiva.scr, which a renamed screen saver no longer has.
        self.assertNotIn("kiva.scr", {dll.lower() for dll in wine.imported_dlls(wine.BIN / "ZRObject.dll")})
        out = subprocess.run([wine.OBJDUMP, "-t", str(wine.BIN / "ZRObject.dll")], capture_output=True,
                             text=True, timeout=30, check=True).stdout
        self.assertIn("__delayLoadHelper2", out)

    def test_archive_is_the_resource_idr_data_of_type_dat(self):
        out = subprocess.run([wine.OBJDUMP, "-p", str(wine.BIN / "Kiva.scr")], capture_output=True,
                             text=True, timeout=30, check=True).stdout
        resources = out[out.index("The .rsrc Resource Directory section"):]
        self.assertRegex(resources, r"name: \[val: [0-9a-f]+ len 3\]: DAT")
        self.assertRegex(resources, r"name: \[val: [0-9a-f]+ len 8\]: IDR_DATA")
        size = (wine.NATIVE_BUILD / "art" / "data.zrmf").stat().st_size
        self.assertRegex(resources, rf"Size: 0x{size:x}\b")



def resource(path, kind, name):
    """The bytes of one resource of a PE file."""
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", str(path)],
                          capture_output=True, timeout=30, check=True).stdout


def string_table_entry(path, number):
    """String number of the string table: the block of sixteen it is in, counted-length UTF-16."""
    block = resource(path, RT_STRING, number // 16 + 1)
    at = 0
    for index in range(16):
        (length,) = struct.unpack_from("<H", block, at)
        text = block[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        if index == number % 16:
            return text
        at += 2 + 2 * length
    return None


def version_blocks(data, at, end):
    """The version resource's blocks from at to end, as (key, value, children); the value is text
    for text blocks and bytes for binary ones."""
    blocks = []
    while at + 6 <= end:
        length, value_length, is_text = struct.unpack_from("<HHH", data, at)
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if is_text else value_length
        value = data[value_at:value_at + value_size]
        value = value.decode("utf-16-le").rstrip("\0") if is_text else value
        children_at = (value_at + value_size + 3) & ~3
        blocks.append((key, value, version_blocks(data, children_at, at + length)))
        at = (at + length + 3) & ~3
    return blocks


def version_info(path):
    """The fixed file version (four numbers) and the string values of a version resource."""
    data = resource(path, RT_VERSION, 1)
    [(key, fixed, children)] = version_blocks(data, 0, len(data))
    signature, _, high, low = struct.unpack_from("<IIII", fixed)
    assert key == "VS_VERSION_INFO" and signature == VERSION_SIGNATURE
    numbers = (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
    strings = {}
    for name, _, tables in children:
        if name == "StringFileInfo":
            for _, _, values in tables:
                strings.update((key, value) for key, value, _ in values)
    return numbers, strings


class Resources(unittest.TestCase):
    def test_name_windows_lists(self):
        self.assertEqual(string_table_entry(wine.BIN / "Kiva.scr", 1), "Kiva")

    def test_icon_group_of_four_sizes(self):
        listing = subprocess.run(["wrestool", "-l", f"--type={RT_GROUP_ICON}", str(wine.BIN / "Kiva.scr")],
                                 capture_output=True, text=True, timeout=30, check=True).stdout
        self.assertEqual(len(listing.splitlines()), 1, listing)
        name = re.search(r"--name=(\S+)", listing).group(1)
        group = resource(wine.BIN / "Kiva.scr", RT_GROUP_ICON, name)
        _, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual(kind, 1)
        sizes = sorted(group[6 + 14 * i] or 256 for i in range(count))
        depths = {struct.unpack_from("<H", group, 6 + 14 * i + 6)[0] for i in range(count)}
        self.assertEqual(sizes, [16, 32, 48, 256])
        self.assertEqual(depths, {32})

    def test_version_of_both_modules(self):
        numbers = tuple(int(n) for n in VERSION.split(".")) + (0,)
        for name, description in (("Kiva.scr", "screen saver"), ("ZRObject.dll", "plug-in")):
            with self.subTest(module=name):
                fixed, strings = version_info(wine.BIN / name)
                self.assertEqual(fixed, numbers)
                self.assertEqual(strings["FileVersion"], VERSION)
                self.assertEqual(strings["ProductVersion"], VERSION)
                self.assertEqual(strings["ProductName"], "Kiva")
                self.assertEqual(strings["OriginalFilename"], name)
                self.assertEqual(strings["CompanyName"], VENDOR["KIVA_COMPANY_NAME"])
                self.assertEqual(strings["LegalCopyright"], VENDOR["KIVA_COPYRIGHT"])
                self.assertIn(description, strings["FileDescription"])

    def test_manifest_declares_per_monitor_dpi_awareness(self):
        # One manifest, the one a program's start reads (id 1): per-monitor v2 where Windows
        # knows it, the older per-monitor form before, so the full screen is in real pixels.
        listing = subprocess.run(["wrestool", "-l", f"--type={RT_MANIFEST}", str(wine.BIN / "Kiva.scr")],
                                 capture_output=True, text=True, timeout=30, check=True).stdout
        self.assertEqual(re.findall(r"--name=(\S+)", listing), ["1"], listing)
        root = ElementTree.fromstring(resource(wine.BIN / "Kiva.scr", RT_MANIFEST, 1))
        settings = root.find("{urn:schemas-microsoft-com:asm.v3}application/"
                             "{urn:schemas-microsoft-com:asm.v3}windowsSettings")
        self.assertIsNotNone(settings)
        awareness = settings.find("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
        aware = settings.find("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
        self.assertEqual([part.strip() for part in awareness.text.split(",")], ["PerMonitorV2", "PerMonitor"])
        self.assertEqual(aware.text.strip(), "true/pm")
        # The settings dialog's sliders and boxes in today's look: common controls 6.
        identity = root.find("{urn:schemas-microsoft-com:asm.v1}dependency/"
                             "{urn:schemas-microsoft-com:asm.v1}dependentAssembly/"
                             "{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        self.assertEqual((identity.get("name"), identity.get("version")),
                         ("Microsoft.Windows.Common-Controls", "6.0.0.0"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
