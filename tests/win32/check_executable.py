#!/usr/bin/env python3
"""check_executable.py EXE FORM VERSION OBJDUMP: reads the built QZV417.exe as
Windows would load it: a 32-bit GUI program with ASLR, DEP, the stack
protector and no SEH handlers, no link time, that needs only DLLs of Windows
itself, carrying its manifest, its icon, its version resource (of VERSION, the
project's) and the stored definition of its window (which must equal FORM,
the file it was built from) with the name of that file. OBJDUMP is binutils'
objdump for the image."""

import os
import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

EXE, FORM, VERSION, OBJDUMP = sys.argv[1:5]

IMAGE_FILE_MACHINE_I386 = 0x14C
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
DYNAMIC_BASE, NX_COMPAT, NO_SEH = 0x0040, 0x0100, 0x0400
RT_ICON, RT_GROUP_ICON, RT_RCDATA, RT_VERSION, RT_MANIFEST = 3, 14, 10, 16, 24
# DLLs that every Windows from Vista on ships.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "shell32.dll", "user32.dll", "uxtheme.dll",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10
}


class Image:
    """The headers, imports and resources of a PE32 file.
    https://learn.microsoft.com/windows/win32/debug/pe-format"""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, self.timestamp, symbols, symbol_count, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.symbol_table = (symbols, symbol_count)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        directories = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i)
                            for i in range(directories)]
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((address, max(size, raw_size), raw))

    def symbols(self):
        """The names in the COFF symbol table (an unstripped image has one)."""
        at, count = self.symbol_table
        strings = at + 18 * count
        names, i = [], 0
        while i < count:
            raw = self.data[at + 18 * i:at + 18 * i + 8]
            if raw[:4] == b"\0\0\0\0":
                start = strings + struct.unpack_from("<I", raw, 4)[0]
                raw = self.data[start:self.data.index(b"\0", start)]
            names.append(raw.rstrip(b"\0").decode("ascii", "replace"))
            i += 1 + self.data[at + 18 * i + 17]  # and its auxiliary records
        return names

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError("RVA %#x is in no section" % rva)

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        names = []
        for directory, size in (1, 20), (13, 32):  # imports, delay-load imports
            if directory >= len(self.directories) or self.directories[directory][0] == 0:
                continue
            at = self.offset(self.directories[directory][0])
            while True:
                entry = struct.unpack_from("<%dI" % (size // 4), self.data, at)
                if not any(entry):
                    break
                names.append(self.c_string(entry[3] if directory == 1 else entry[1]))
                at += size
        return names

    def resources(self):
        """[(type, name, language, bytes)] in the order of the directory;
        names are ints or strings."""
        found = []
        if len(self.directories) <= 2 or self.directories[2][0] == 0:
            return found
        root = self.offset(self.directories[2][0])

        def key(value):
            if value & 0x80000000 == 0:
                return value
            at = root + (value & 0x7FFFFFFF)
            length = struct.unpack_from("<H", self.data, at)[0]
            return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

        def walk(at, path):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                if target & 0x80000000:
                    walk(root + (target & 0x7FFFFFFF), path + [key(name)])
                else:
                    rva, size = struct.unpack_from("<II", self.data, root + target)
                    start = self.offset(rva)
                    found.append((*path, key(name), self.data[start:start + size]))

        walk(root, [])
        return found


with open(EXE, "rb") as f:
    IMAGE = Image(f.read())
with open(FORM, "rb") as f:
    FORM_TEXT = f.read()


def resources_of(kind):
    return [(name, data) for type_, name, _, data in IMAGE.resources() if type_ == kind]


class Executable(unittest.TestCase):
    def test_is_a_32_bit_gui_program_with_aslr_and_dep(self):
        self.assertEqual(IMAGE.machine, IMAGE_FILE_MACHINE_I386)
        self.assertEqual(IMAGE.magic, 0x10B, "PE32, not PE32+")
        self.assertEqual(IMAGE.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)
        self.assertTrue(IMAGE.dll_characteristics & DYNAMIC_BASE, "no DYNAMIC_BASE")
        self.assertTrue(IMAGE.dll_characteristics & NX_COMPAT, "no NX_COMPAT")

    def test_has_the_stack_protector_and_registers_no_seh_handler(self):
        symbols = set(IMAGE.symbols())
        self.assertTrue({"___stack_chk_guard", "___stack_chk_fail"} <= symbols,
                        "no stack protector linked in")
        # NO_SEH makes Windows refuse any handler of this image, so no code may
        # put one on the SEH chain at fs:[0]: exceptions are DWARF-2.
        self.assertTrue(IMAGE.dll_characteristics & NO_SEH, "no NO_SEH")
        code = subprocess.run([OBJDUMP, "-d", EXE], capture_output=True, text=True,
                              check=True).stdout
        chain = [line for line in code.splitlines() if re.search(r"%fs:0x0\b", line)]
        self.assertEqual(chain, [])

    def test_links_no_demangler(self):
        # The program's own terminate handler (QZV417/QZV417Win32.cpp) stands
        # in for the runtime's, which brings the demangler, about 46 KB.
        self.assertFalse("___cxa_demangle" in set(IMAGE.symbols()), "the demangler is linked")

    def test_carries_no_link_time(self):
        self.assertEqual(IMAGE.timestamp, 0)

    def test_imports_only_dlls_of_windows(self):
        imports = {name.lower() for name in IMAGE.imports()}
        self.assertIn("kernel32.dll", imports)
        self.assertEqual(imports - SYSTEM_DLLS, set())

    def test_imports_no_com(self):
        # ole32 is loaded when a client first asks a label for its accessible
        # object (widgetsets/win32/Win32LiveRegion.cpp), not at every start.
        self.assertNotIn("ole32.dll", {name.lower() for name in IMAGE.imports()})


class Manifest(unittest.TestCase):
    def setUp(self):
        manifests = resources_of(RT_MANIFEST)
        self.assertEqual([name for name, _ in manifests], [1], "one manifest, resource 1")
        self.root = ET.fromstring(manifests[0][1])

    def test_identifies_the_application(self):
        self.assertEqual(self.root.tag, ASM_V1 + "assembly")
        self.assertEqual(self.root.get("manifestVersion"), "1.0")
        self.assertEqual(self.root.find(ASM_V1 + "assemblyIdentity").attrib, {
            "name": "CompanyName.ProductName.YourApp", "version": "1.0.0.0",
            "processorArchitecture": "*", "type": "win32"})
        self.assertEqual(self.root.findtext(ASM_V1 + "description"),
                         "Your application description here.")

    def test_asks_for_common_controls_6(self):
        identity = self.root.find(
            ASM_V1 + "dependency/" + ASM_V1 + "dependentAssembly/" + ASM_V1 + "assemblyIdentity")
        self.assertIsNotNone(identity)
        self.assertEqual(identity.attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})

    def test_runs_as_the_invoker(self):
        # trustInfo is read in the asm.v2 and the asm.v3 namespace alike.
        levels = self.root.findall("{*}trustInfo/{*}security/{*}requestedPrivileges/"
                                   "{*}requestedExecutionLevel")
        self.assertEqual([level.attrib for level in levels],
                         [{"level": "asInvoker", "uiAccess": "false"}])

    def test_supports_vista_to_10(self):
        found = [os.get("Id") for os in self.root.findall(
            COMPAT + "compatibility/" + COMPAT + "application/" + COMPAT + "supportedOS")]
        self.assertEqual(sorted(found), sorted(SUPPORTED_OS))


class Icon(unittest.TestCase):
    def test_the_first_group_has_six_sizes_in_32_bpp_and_pngs_for_128_and_256(self):
        groups = resources_of(RT_GROUP_ICON)
        self.assertTrue(groups, "no icon group")
        data = groups[0][1]
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind), (0, 1))
        icons = dict(resources_of(RT_ICON))
        sizes = []
        for i in range(count):
            width, height, _, _, _, bits, length, icon = struct.unpack_from(
                "<BBBBHHIH", data, 6 + 14 * i)
            size = width or 256
            sizes.append(size)
            self.assertEqual(height or 256, size, "square")
            self.assertEqual(bits, 32, "%d px in 32 bpp" % size)
            image = icons[icon]
            self.assertEqual(len(image), length)
            if size >= 128:
                # The sizes no window takes below 300 % scaling: PNG, which
                # Windows reads since Vista.
                self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n", "the %d px image is a PNG" % size)
                # IHDR: width, height, bit depth 8, colour type 6 (RGBA)
                self.assertEqual(struct.unpack_from(">IIBB", image, 16), (size, size, 8, 6))
            else:
                header, w, h, _, bpp = struct.unpack_from("<IiiHH", image, 0)
                self.assertEqual((header, w, h, bpp), (40, size, 2 * size, 32))
        self.assertEqual(sorted(sizes, reverse=True), [256, 128, 64, 48, 32, 16])


def version_blocks(data, at=0):
    """The VS_VERSIONINFO tree: {key: (value bytes, children)}.
    https://learn.microsoft.com/windows/win32/menurc/vs-versioninfo"""
    blocks = {}
    while at + 6 <= len(data):
        length, value_length, text = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        end = data.index(b"\0\0", at + 6)
        while (end - at) % 2:  # the terminator of a UTF-16 key is 2-aligned
            end = data.index(b"\0\0", end + 1)
        key = data[at + 6:end].decode("utf-16-le")
        value_at = (end + 2 + 3) & ~3
        size = value_length * 2 if text else value_length
        value = data[value_at:value_at + size]
        children = version_blocks(data[:at + length], (value_at + size + 3) & ~3)
        blocks[key] = (value, children)
        at = (at + length + 3) & ~3
    return blocks


class Version(unittest.TestCase):
    def setUp(self):
        versions = resources_of(RT_VERSION)
        self.assertEqual([name for name, _ in versions], [1], "one version resource, 1")
        self.info = version_blocks(versions[0][1])

    def test_fixed_numbers_are_the_projects_version(self):
        fixed, _ = self.info["VS_VERSION_INFO"]
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from(
            "<6I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        numbers = [int(n) for n in VERSION.split(".")] + [0] * (4 - VERSION.count(".") - 1)
        expected = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
        self.assertEqual((file_ms, file_ls), expected)
        self.assertEqual((product_ms, product_ls), expected)

    def test_strings_name_the_product_and_its_makers(self):
        _, children = self.info["VS_VERSION_INFO"]
        tables = children["StringFileInfo"][1]
        self.assertEqual(list(tables), ["040904B0"], "U.S. English, Unicode")
        strings = {key: value.decode("utf-16-le").rstrip("\0")
                   for key, (value, _) in tables["040904B0"][1].items()}
        self.assertEqual({key: strings.get(key) for key in (
            "FileVersion", "ProductVersion", "ProductName", "OriginalFilename",
            "CompanyName")}, {
            "FileVersion": VERSION, "ProductVersion": VERSION, "ProductName": "QZV417",
            "OriginalFilename": "QZV417.exe", "CompanyName": "QZV417 developers"})
        self.assertRegex(strings.get("LegalCopyright", ""),
                         r"^Copyright \(c\) \d{4} the QZV417 developers$")
        self.assertTrue(strings.get("FileDescription"), "no FileDescription")
        # Explorer picks the table that the translation names.
        translation = children["VarFileInfo"][1]["Translation"][0]
        self.assertEqual(struct.unpack("<HH", translation), (0x0409, 1200))


class FormDefinition(unittest.TestCase):
    def test_is_the_window_definition_once(self):
        # Resource names are matched without regard to case.
        found = [data for name, data in resources_of(RT_RCDATA)
                 if isinstance(name, str) and name.upper() == "TQZV417F1"]
        self.assertEqual(len(found), 1)
        self.assertEqual(found[0], FORM_TEXT)

    def test_names_its_file_for_messages(self):
        found = [data for name, data in resources_of("FORMFILE") if name == "TQZV417F1"]
        self.assertEqual(found, [os.path.basename(FORM).encode()])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
