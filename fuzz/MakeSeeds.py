#!/usr/bin/env python3
"""Seed corpora for the fuzz targets from the generated art: each member as it
is, plus a small copy of each image and clip (a few pixels, a few samples) so
that the fuzzer spends its time in the headers, and a small archive with the
generated archive's directory over the small copies.

Usage: MakeSeeds.py MEMBERS_DIR ARCHIVE CORPUS_DIR
"""
import os
import struct
import sys

SMALL_WIDTH, SMALL_HEIGHT = 5, 3   # odd sizes: 24-bit rows that are not a multiple of 4
SMALL_SAMPLES = 33                 # odd: the data chunk gets its pad byte
TGA_HEADER = 18
NAME_FIELD, ENTRY = 72, 80


def small_tga(data):
    width, height, depth = struct.unpack_from("<HHB", data, 12)
    pixel = depth // 8
    if pixel not in (3, 4):
        return None
    w, h = min(width, SMALL_WIDTH), min(height, SMALL_HEIGHT)
    rows = [data[TGA_HEADER + r * width * pixel:TGA_HEADER + (r * width + w) * pixel] for r in range(h)]
    return data[:12] + struct.pack("<HH", w, h) + data[16:TGA_HEADER] + b"".join(rows)


def small_wav(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    out, at = [], 12
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
        if cid == b"data":
            body = body[:SMALL_SAMPLES]
        out.append(cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b""))
    chunks = b"".join(out)
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def small_member(name, data):
    if name.endswith(".tga"):
        return small_tga(data) or data
    if name.endswith(".wav"):
        return small_wav(data) or data
    return data


def archive_of(members):
    directory, body = b"", b""
    first = 8 + ENTRY * len(members)
    for name, data in members:
        last = first + len(body) + len(data) - 1
        directory += name.encode().ljust(NAME_FIELD, b"\0") + struct.pack("<II", first + len(body), last)
        body += data
    return b"ZRMF" + struct.pack("<I", len(members)) + directory + body


def archive_names(archive):
    count = struct.unpack_from("<I", archive, 4)[0]
    return [archive[8 + i * ENTRY:8 + i * ENTRY + NAME_FIELD].split(b"\0")[0].decode() for i in range(count)]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    members_dir, archive_path, corpus = sys.argv[1:4]
    targets = {".tga": "texture", ".wav": "sound", ".cob": "model"}
    members = {}
    for name in sorted(os.listdir(members_dir)):
        with open(os.path.join(members_dir, name), "rb") as f:
            members[name] = f.read()
        target = targets.get(os.path.splitext(name)[1])
        if not target:
            continue
        write(os.path.join(corpus, target), "seed-" + name, members[name])
        small = small_member(name, members[name])
        if small is not members[name]:
            write(os.path.join(corpus, target), "seed-small-" + name, small)
    with open(archive_path, "rb") as f:
        archive = f.read()
    names = [n for n in archive_names(archive) if n in members]
    write(os.path.join(corpus, "archive"), "seed-small-data.zrmf",
          archive_of([(n, small_member(n, members[n])) for n in names]))
    write(os.path.join(corpus, "archive"), "seed-empty.zrmf", archive_of([]))
    write(os.path.join(corpus, "archive"), "seed-cracker.zrmf", archive_of([("cracker.cob", members["cracker.cob"])]))
    # The shipped settings, and a user's file of every key the display adds.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform.cfg"), "rb") as f:
        write(os.path.join(corpus, "settings"), "seed-platform.cfg", f.read())
    write(os.path.join(corpus, "settings"), "seed-user.cfg",
          b"fireworks = 20\nvolume = 50\nflash = 0\nshow_fps = yes\nsound = no\n")


if __name__ == "__main__":
    main()
