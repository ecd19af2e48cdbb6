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


def pcd_seeds():
    """An image pac holding Base/16 only: "PCD_IPI" at 0x800, no stored turn, and 192 x 128
    PhotoYCC at 0x2000 (two luma rows, then a row of each chroma channel at half width)."""
    width, height = 192, 128
    data = bytearray(0x2000)
    data[0x800:0x807] = b"PCD_IPI"
    for pair in range(height // 2):
        for row in (2 * pair, 2 * pair + 1):
            data += bytes((x + row) & 255 for x in range(width))
        data += bytes(156 + (x * 64 // width) - 32 for x in range(width // 2))
        data += bytes(137 + (pair * 64 // (height // 2)) - 32 for _ in range(width // 2))
    save("pcd", "pcd", "base16.pcd", bytes(data))


if __name__ == "__main__":
    pict_seeds()
    pcd_seeds()
