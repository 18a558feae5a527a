#!/usr/bin/env python3
"""Writes pictures that no decoder should be handed, into tests/data/pictures/, and one emitter that
embeds the first of them (tests/data/particles/embedded-idat-claims-512mib.plist):

  idat-claims-512mib.png        564 bytes: a 64 x 64 picture whose one IDAT chunk claims 512 MiB
  late-idat-claims-512mib.png   669 bytes: its data in three IDAT chunks, the last claiming 512 MiB
  ihdr-60000x60000.png          a whole PNG whose header claims 60000 x 60000 pixels (13 GiB decoded)
  no-iend.png                   a whole picture but for its IEND chunk
  jpeg-segment-past-end.jpg     an APP1 segment claiming 16 KiB of a 60-byte file
  jpeg-65535x65535.jpg          a frame header of 65535 x 65535 pixels
  jpeg-no-scan.jpg              tables and a frame, but no scan

Python 3 alone. Run from anywhere: tests/data/bad-pictures.py
"""
import base64
import gzip
import os
import plistlib
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(name, data, length=None):
    crc = zlib.crc32(name + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data) if length is None else length) + name + data + struct.pack(">I", crc)


def ihdr(w, h, depth=8, colour=6):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def pixels(w, h):
    """Rows of RGBA with a filter byte each: a pattern that does not compress to nothing."""
    rows = bytearray()
    x = 12345
    for _ in range(h):
        rows.append(0)
        for _ in range(w):
            x = (x * 1103515245 + 12345) & 0x7FFFFFFF
            rows += bytes((x >> 8 & 0x0F, x >> 12 & 0x0F, x >> 16 & 0x0F, 255))
    return bytes(rows)


def padded(head, target, tail=b""):
    """head + a tEXt chunk sized so the whole is `target` bytes + tail."""
    room = target - len(head) - len(tail) - 12
    text = b"Comment\0" + b"x" * (room - 8)
    out = head + chunk(b"tEXt", text) + tail
    assert len(out) == target, len(out)
    return out


def main():
    out = os.path.join(HERE, "pictures")
    os.makedirs(out, exist_ok=True)
    written = {}

    def write(name, data, folder=out):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        written[name] = data
        print("wrote %s (%d bytes)" % (os.path.relpath(path, HERE), len(data)))

    claim = 512 * 1024 * 1024
    data = zlib.compress(pixels(8, 8), 9)
    # The chunk's data is all there is after it: no CRC, no IEND, 512 MiB promised.
    head = SIGNATURE + ihdr(64, 64)
    idat = struct.pack(">I", claim) + b"IDAT" + data
    body = padded(head, 564 - len(idat))
    write("idat-claims-512mib.png", body + idat)

    whole = zlib.compress(pixels(16, 16), 9)
    thirds = [whole[: len(whole) // 3], whole[len(whole) // 3: 2 * len(whole) // 3], whole[2 * len(whole) // 3:]]
    head = SIGNATURE + ihdr(16, 16) + chunk(b"IDAT", thirds[0]) + chunk(b"IDAT", thirds[1])
    last = struct.pack(">I", claim) + b"IDAT" + thirds[2]
    write("late-idat-claims-512mib.png", padded(head, 669 - len(last)) + last)

    # Its first rows are there, black; a decoder would allocate the rest before it found out.
    z = zlib.compressobj(9)
    rows = z.compress(b"\0" * (1 + 60000 * 4) * 4) + z.flush()
    write("ihdr-60000x60000.png", SIGNATURE + ihdr(60000, 60000) + chunk(b"IDAT", rows) + chunk(b"IEND", b""))

    write("no-iend.png", SIGNATURE + ihdr(8, 8) + chunk(b"IDAT", zlib.compress(pixels(8, 8))))

    def segment(marker, body):
        return b"\xFF" + bytes((marker,)) + struct.pack(">H", len(body) + 2) + body

    soi = b"\xFF\xD8"
    app0 = segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    write("jpeg-segment-past-end.jpg", soi + app0 + b"\xFF\xE1\x40\x00" + b"Exif" + b"y" * 30)
    frame = lambda w, h: segment(0xC0, b"\x08" + struct.pack(">HH", h, w) + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01")
    scan = segment(0xDA, b"\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00") + b"\x00" * 16 + b"\xFF\xD9"
    write("jpeg-65535x65535.jpg", soi + app0 + frame(65535, 65535) + scan)
    write("jpeg-no-scan.jpg", soi + app0 + segment(0xDB, b"\0" + b"\x01" * 64) + frame(8, 8) + b"\xFF\xD9")

    # The first of them as an emitter carries it: gzip, then base64, as editors write it.
    particles = os.path.join(HERE, "particles")
    with open(os.path.join(particles, "steady.plist"), "rb") as f:
        emitter = plistlib.load(f)
    emitter["textureImageData"] = base64.b64encode(
        gzip.compress(written["idat-claims-512mib.png"], mtime=0)).decode("ascii")
    emitter.pop("textureFileName", None)
    path = os.path.join(particles, "embedded-idat-claims-512mib.plist")
    with open(path, "wb") as f:
        plistlib.dump(emitter, f, fmt=plistlib.FMT_XML, sort_keys=False)
    print("wrote", os.path.relpath(path, HERE))


if __name__ == "__main__":
    main()
