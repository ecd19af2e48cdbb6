#!/usr/bin/env python3
"""Writes the small sample files of the PICT and Photo CD readers.

Run from anywhere: python3 tests/data/make_samples.py. The samples are committed; rerun
this only to change them. Each file is built here from the public layout of its format,
byte by byte, and also lands in the fuzz corpus of its reader (fuzz/corpus/<reader>/).
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
FUZZ = HERE.parent.parent / "fuzz" / "corpus"


def save(folder, reader, name, data):
    for target in (HERE / folder, FUZZ / reader):
        target.mkdir(parents=True, exist_ok=True)
        (target / name).write_bytes(data)


# QuickDraw pictures ----------------------------------------------------------------------


def rect(top, left, bottom, right):
    return struct.pack(">4h", top, left, bottom, right)


class Pict:
    """A version 2 picture built opcode by opcode; opcodes start on even counts."""

    def __init__(self, width, height):
        self.b = bytearray(512) + struct.pack(">H", 0) + rect(0, 0, height, width)
        self.b += bytes([0x00, 0x11, 0x02, 0xFF]) + struct.pack(">H", 0x0C00) + bytes(24)

    def op(self, code, data=b""):
        if len(self.b) & 1:
            self.b.append(0)
        self.b += struct.pack(">H", code) + data
        return self

    def done(self):
        return bytes(self.op(0x00FF).b)


def pixmap(row_bytes, width, height, pack_type, pixel_size, components, component_size):
    pixel_type = 16 if pixel_size in (16, 32) else 0
    return (struct.pack(">H", row_bytes | 0x8000) + rect(0, 0, height, width) +
            struct.pack(">HHIIIHHHHIII", 0, pack_type, 0, 0x480000, 0x480000, pixel_type,
                        pixel_size, components, component_size, 0, 0, 0))


def color_table(colors):
    out = struct.pack(">IHH", 0, 0x8000, len(colors) - 1)
    for i, (r, g, b) in enumerate(colors):
        out += struct.pack(">4H", i, r, g, b)
    return out


def packbits(data, unit=1):
    """Literal runs of at most 128 units."""
    out = bytearray()
    step = 128 * unit
    for at in range(0, len(data), step):
        chunk = data[at:at + step]
        out.append(len(chunk) // unit - 1)
        out += chunk
    return bytes(out)


def counted(row):
    return bytes([len(row)]) + row


def placement(width, height):
    return rect(0, 0, height, width) + rect(0, 0, height, width) + struct.pack(">H", 0)


def pict_seeds():
    width, height = 16, 8
    ramp = [(i * 0x0101, (255 - i) * 0x0101, (i * 7 & 255) * 0x0101) for i in range(256)]
    rows = b"".join(counted(packbits(bytes((x * 16 + y) & 255 for x in range(width))))
                    for y in range(height))
    indexed = pixmap(width, width, height, 0, 8, 1, 8) + color_table(ramp)
    save("pict", "pict", "indexed8.pct",
         Pict(width, height).op(0x98, indexed + placement(width, height) + rows).done())

    def rgb555(x, y):
        return struct.pack(">H", (x * 2) << 10 | (y * 4) << 5 | (x + y))

    rows16 = b"".join(counted(packbits(b"".join(rgb555(x, y) for x in range(width)), 2))
                      for y in range(height))
    direct16 = struct.pack(">I", 0xFF) + pixmap(width * 2, width, height, 3, 16, 3, 5)
    save("pict", "pict", "direct16.pct",
         Pict(width, height).op(0x9A, direct16 + placement(width, height) + rows16).done())

    planes = b"".join(
        counted(packbits(bytes(x * 16 for x in range(width)) + bytes(y * 32 for _ in range(width)) +
                         bytes(128 for _ in range(width)))) for y in range(height))
    direct32 = struct.pack(">I", 0xFF) + pixmap(width * 4, width, height, 4, 32, 3, 8)
    save("pict", "pict", "direct32.pct",
         Pict(width, height).op(0x9A, direct32 + placement(width, height) + planes).done())

    # A version 1 bit map between a fill pattern and a comment.
    v1 = bytearray(512) + struct.pack(">H", 0) + rect(0, 0, 8, 8) + bytes([0x11, 0x01])
    v1 += bytes([0x0A]) + bytes([0xAA, 0x55] * 4)
    v1 += bytes([0x90]) + struct.pack(">H", 1) + rect(0, 0, 8, 8) + placement(8, 8)
    v1 += bytes([0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81])
    v1 += bytes([0xA0]) + struct.pack(">H", 100) + bytes([0xFF])
    save("pict", "pict", "bitmap_v1.pct", bytes(v1))


# Photo CD image pacs -------------------------------------------------------------------


# The uncompressed resolutions of an image pac: width, height and where the data starts.
PCD_RESOLUTIONS = [(192, 128, 0x2000), (384, 256, 0xB800), (768, 512, 0x30000)]


def photo_ycc(width, height):
    """PhotoYCC rows of a picture: two luma rows, then a row of each chroma channel at half
    width, for each pair of rows."""
    data = bytearray()
    for pair in range(height // 2):
        for row in (2 * pair, 2 * pair + 1):
            data += bytes((x + row) & 255 for x in range(width))
        data += bytes(156 + (x * 64 // width) - 32 for x in range(width // 2))
        data += bytes(137 + (pair * 64 // (height // 2)) - 32 for _ in range(width // 2))
    return data


def pcd_pac(resolutions, turns=0):
    """An image pac holding the first `resolutions` uncompressed resolutions: "PCD_IPI" at
    0x800, the stored quarter turns at 0xE02, and each resolution's PhotoYCC at its offset."""
    data = bytearray(0x2000)
    data[0x800:0x807] = b"PCD_IPI"
    data[0xE02] = turns
    for width, height, offset in PCD_RESOLUTIONS[:resolutions]:
        data += bytes(offset - len(data))
        data += photo_ycc(width, height)
    return bytes(data)


def pcd_seeds():
    """Base/16 alone, no stored turn, for the tests and the fuzz corpus; for the fuzz corpus
    only, a pac up to Base/4 and one up to Base, each with a stored turn, so that every
    resolution and turn has a seed."""
    save("pcd", "pcd", "base16.pcd", pcd_pac(1))
    for name, resolutions, turns in (("base4_turned_once.pcd", 2, 1),
                                     ("base_turned_three_times.pcd", 3, 3),
                                     ("base16_turned_twice.pcd", 1, 2)):
        (FUZZ / "pcd").mkdir(parents=True, exist_ok=True)
        (FUZZ / "pcd" / name).write_bytes(pcd_pac(resolutions, turns))


if __name__ == "__main__":
    pict_seeds()
    pcd_seeds()
