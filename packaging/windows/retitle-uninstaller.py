#!/usr/bin/env python3
"""Gives the uninstaller its own description: makensis builds it from the installer's stub, so
its version resource says what the installer's says. Run by makensis (!uninstfinalize) on the
uninstaller it has just made, before it is packed into the installer:

    retitle-uninstaller.py FILE

The text is written in place of the installer's in the version resource, the rest of the value
filled with zeros: the resource keeps its size, and the file its layout. The integrity check
the uninstaller runs at start (a CRC-32 of everything past the first 512 bytes, in the last
four) is made again to match."""

import struct
import sys
import zlib

SETUP = "Kiva screen saver setup"
UNINSTALLER = "Kiva uninstaller"


def crc(data):
    return zlib.crc32(bytes(data[512:-4]))


def main(path):
    data = bytearray(open(path, "rb").read())
    checked = struct.unpack("<I", data[-4:])[0] == crc(data)
    # The value follows its key, both UTF-16 and zero-terminated, the value aligned to 4 bytes.
    old = ("FileDescription\0").encode("utf-16-le")
    value = (SETUP + "\0").encode("utf-16-le")
    at = data.find(old)
    if at < 0 or data.find(old, at + 1) >= 0:
        print(f"retitle-uninstaller: no single FileDescription in {path}", file=sys.stderr)
        return 1
    start = data.find(value, at + len(old), at + len(old) + 4 + len(value))
    if start < 0:
        print(f"retitle-uninstaller: FileDescription of {path} is not '{SETUP}'", file=sys.stderr)
        return 1
    new = UNINSTALLER.encode("utf-16-le")
    assert len(new) < len(value)
    data[start:start + len(value)] = new + bytes(len(value) - len(new))
    if checked:
        data[-4:] = struct.pack("<I", crc(data))
    open(path, "wb").write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
