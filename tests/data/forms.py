#!/usr/bin/env python3
"""Writes the fixtures and samples that hold a font, sheet or emitter in another form than the
text or XML file they are made from, so a test can check that both read alike:

  fonts/test.fnt            -> fonts/test-xml.fnt, fonts/test-binary.fnt
  sheets/two-frames.plist   -> sheets/two-frames-binary.plist
  particles/steady.plist    -> particles/steady-binary.plist, particles/steady-embedded.plist
                               (spark.png, gzip, base64), particles/steady-tiff.plist (plain TIFF)
  particles/spark.png       -> textures/: the embedded pictures as the emitter reader gets them
                               once base64 is undone (gzip, zlib, TIFF), seeds of its fuzzer
  docs/samples: the game's font as XML, fire.plist with its picture embedded, a binary-plist sheet
               of ember.png (trimmed) and bar.png (turned a quarter)

Needs python3 and ImageMagick's convert. Run from anywhere: tests/data/forms.py
"""
import base64
import gzip
import os
import plistlib
import shlex
import struct
import subprocess
import tempfile
import zlib
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def read_fnt(path):
    """The text form's records: (tag, [(key, value), ...]) in file order."""
    records = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = shlex.split(line.strip(), posix=True)
            if not parts:
                continue
            fields = []
            for p in parts[1:]:
                key, _, value = p.partition("=")
                fields.append((key, value))
            records.append((parts[0], fields))
    return records


def fnt_to_xml(records):
    out = ['<?xml version="1.0"?>', "<font>"]
    groups = {"page": "pages", "char": "chars", "kerning": "kernings"}
    open_group = None
    for tag, fields in records:
        if tag in ("chars", "kernings"):
            continue
        group = groups.get(tag)
        if group != open_group:
            if open_group:
                out.append("  </%s>" % open_group)
            if group:
                count = next((dict(f)["count"] for t, f in records if t == group and "count" in dict(f)), None)
                attrs = ' count="%s"' % count if count is not None else ""
                out.append("  <%s%s>" % (group, attrs))
            open_group = group
        attrs = " ".join("%s=%s" % (k, quoteattr(v)) for k, v in fields)
        out.append("%s<%s %s/>" % ("    " if group else "  ", tag, attrs))
    if open_group:
        out.append("  </%s>" % open_group)
    out.append("</font>")
    return "\n".join(out) + "\n"


def fnt_to_binary(records):
    def one(tag):
        return next((dict(f) for t, f in records if t == tag), {})

    def num(d, key, default=0):
        return int(d.get(key, default))

    info, common = one("info"), one("common")
    padding = [int(v) for v in info.get("padding", "0,0,0,0").split(",")]
    spacing = [int(v) for v in info.get("spacing", "0,0").split(",")]
    bits = (num(info, "smooth") << 0) | (num(info, "unicode") << 1) | (num(info, "italic") << 2) | (
        num(info, "bold") << 3) | (num(info, "fixedHeight") << 4)
    block1 = struct.pack("<hBBHB4B2BB", num(info, "size"), bits, 0, num(info, "stretchH", 100),
                         num(info, "aa", 1), *padding, *spacing, num(info, "outline"))
    block1 += info.get("face", "").encode("utf-8") + b"\0"
    block2 = struct.pack("<5H5B", num(common, "lineHeight"), num(common, "base"), num(common, "scaleW"),
                         num(common, "scaleH"), num(common, "pages"), num(common, "packed") << 7,
                         num(common, "alphaChnl"), num(common, "redChnl"), num(common, "greenChnl"),
                         num(common, "blueChnl"))
    pages = sorted((int(dict(f)["id"]), dict(f)["file"]) for t, f in records if t == "page")
    block3 = b"".join(name.encode("utf-8") + b"\0" for _, name in pages)
    block4 = b""
    for t, f in records:
        if t == "char":
            c = dict(f)
            block4 += struct.pack("<I4H3hBB", num(c, "id"), num(c, "x"), num(c, "y"), num(c, "width"),
                                  num(c, "height"), num(c, "xoffset"), num(c, "yoffset"), num(c, "xadvance"),
                                  num(c, "page"), num(c, "chnl", 15))
    block5 = b""
    for t, f in records:
        if t == "kerning":
            k = dict(f)
            block5 += struct.pack("<IIh", num(k, "first"), num(k, "second"), num(k, "amount"))
    out = b"BMF\x03"
    for kind, block in ((1, block1), (2, block2), (3, block3), (4, block4), (5, block5)):
        if kind == 5 and not block:
            continue
        out += struct.pack("<BI", kind, len(block)) + block
    return out


def write(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)
    print("wrote", os.path.relpath(path, ROOT))


def load_plist(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


def binary_plist(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=False)


def xml_plist(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=False)


def embedded(emitter, picture, compress, file_name):
    """The emitter with its picture in textureImageData, as base64 text as editors write it."""
    e = dict(emitter)
    data = gzip.compress(picture, mtime=0) if compress else picture
    e["textureImageData"] = base64.b64encode(data).decode("ascii")
    if file_name is None:
        e.pop("textureFileName", None)
    else:
        e["textureFileName"] = file_name
    return e


def run(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout


def main():
    fonts = os.path.join(HERE, "fonts")
    records = read_fnt(os.path.join(fonts, "test.fnt"))
    write(os.path.join(fonts, "test-xml.fnt"), fnt_to_xml(records))
    write(os.path.join(fonts, "test-binary.fnt"), fnt_to_binary(records))

    sheets = os.path.join(HERE, "sheets")
    write(os.path.join(sheets, "two-frames-binary.plist"),
          binary_plist(load_plist(os.path.join(sheets, "two-frames.plist"))))

    particles = os.path.join(HERE, "particles")
    steady = load_plist(os.path.join(particles, "steady.plist"))
    write(os.path.join(particles, "steady-binary.plist"), binary_plist(steady))
    with open(os.path.join(particles, "spark.png"), "rb") as f:
        spark = f.read()
    # The name points nowhere here, as it does when an editor's file travels without its picture.
    write(os.path.join(particles, "steady-embedded.plist"),
          xml_plist(embedded(steady, spark, True, "spark-left-behind.png")))
    with tempfile.TemporaryDirectory() as tmp:
        tiff = os.path.join(tmp, "spark.tiff")
        run("convert", os.path.join(particles, "spark.png"), "-define", "tiff:alpha=unassociated",
            "-compress", "none", tiff)
        with open(tiff, "rb") as f:
            tiff_bytes = f.read()
        write(os.path.join(particles, "steady-tiff.plist"), xml_plist(embedded(steady, tiff_bytes, False, None)))
    textures = os.path.join(HERE, "textures")
    os.makedirs(textures, exist_ok=True)
    write(os.path.join(textures, "spark.png.gz"), gzip.compress(spark, mtime=0))
    write(os.path.join(textures, "spark.png.zlib"), zlib.compress(spark, 9))
    write(os.path.join(textures, "spark.tiff"), tiff_bytes)

    samples = os.path.join(ROOT, "docs", "samples")
    write(os.path.join(samples, "defenderfont-xml.fnt"),
          fnt_to_xml(read_fnt(os.path.join(ROOT, "resources", "defenderfont.fnt"))))
    fire = load_plist(os.path.join(samples, "fire.plist"))
    with open(os.path.join(samples, "ember.png"), "rb") as f:
        write(os.path.join(samples, "fire-embedded.plist"), xml_plist(embedded(fire, f.read(), True, None)))
    write_sample_sheet(samples)


def write_sample_sheet(samples):
    """ember.png trimmed to its pixels and bar.png turned a quarter clockwise, side by side."""
    ember, bar = os.path.join(samples, "ember.png"), os.path.join(samples, "bar.png")
    trim = run("convert", ember, "-trim", "-format", "%w %h %X %Y", "info:").decode().split()
    tw, th, tx, ty = int(trim[0]), int(trim[1]), int(trim[2]), int(trim[3])
    ew, eh = [int(v) for v in run("identify", "-format", "%w %h", ember).decode().split()]
    bw, bh = [int(v) for v in run("identify", "-format", "%w %h", bar).decode().split()]
    gap = 2
    sheet_w, sheet_h = tw + gap + bh, max(th, bw)
    sheet = os.path.join(samples, "sheet.png")
    run("convert", "-size", "%dx%d" % (sheet_w, sheet_h), "xc:none",
        "(", ember, "-trim", "+repage", ")", "-geometry", "+0+0", "-composite",
        "(", bar, "-rotate", "90", ")", "-geometry", "+%d+0" % (tw + gap), "-composite",
        "-define", "png:exclude-chunks=date,time", "-strip", sheet)
    print("wrote", os.path.relpath(sheet, ROOT))
    ox, oy = tx + tw / 2 - ew / 2, eh / 2 - (ty + th / 2)

    def number(v):
        return str(int(v)) if v == int(v) else str(v)

    frames = {
        "ember.png": {
            "frame": "{{0,0},{%d,%d}}" % (tw, th),
            "offset": "{%s,%s}" % (number(ox), number(oy)),
            "rotated": False,
            "sourceColorRect": "{{%d,%d},{%d,%d}}" % (tx, ty, tw, th),
            "sourceSize": "{%d,%d}" % (ew, eh),
        },
        "bar.png": {
            "frame": "{{%d,0},{%d,%d}}" % (tw + gap, bw, bh),
            "offset": "{0,0}",
            "rotated": True,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (bw, bh),
            "sourceSize": "{%d,%d}" % (bw, bh),
        },
    }
    metadata = {"format": 2, "realTextureFileName": "sheet.png", "size": "{%d,%d}" % (sheet_w, sheet_h),
                "textureFileName": "sheet.png"}
    write(os.path.join(samples, "sheet-binary.plist"), binary_plist({"frames": frames, "metadata": metadata}))


if __name__ == "__main__":
    main()
