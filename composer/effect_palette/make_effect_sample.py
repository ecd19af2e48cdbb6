#!/usr/bin/env python3
"""Draws the Effect Palette's sample picture: a 128 x 128 landscape (sky, sun, hills, a
house with a red roof and a blue door) that shows colour, tone, edges and distortions
well. Writes an uncompressed 24-bit BMP to the path given."""

import math
import struct
import sys

SIZE = 128


def colour_at(x, y):
    # Sky: light blue at the horizon, deeper above.
    t = y / 80.0
    r, g, b = int(120 + 100 * t), int(170 + 60 * t), 250
    # The sun with a soft rim.
    d = math.hypot(x - 96, y - 28)
    if d < 16:
        r, g, b = 255, 214, 60
    elif d < 20:
        k = (d - 16) / 4.0
        r, g, b = int(255 * (1 - k) + r * k), int(214 * (1 - k) + g * k), int(60 * (1 - k) + b * k)
    # Two hills.
    far = 78 + 10 * math.sin(x / 14.0)
    near = 96 + 8 * math.cos(x / 20.0 + 1.0)
    if y >= far:
        r, g, b = 70, 150, 70
    if y >= near:
        shade = 1.0 - (y - near) / 64.0
        r, g, b = int(40 * shade + 20), int(120 * shade + 40), int(30 * shade + 10)
    # The house: white walls, a red roof, a blue door and a yellow window.
    if 24 <= x < 60 and 70 <= y < 100:
        r, g, b = 236, 232, 220
        if 38 <= x < 46 and 84 <= y < 100:
            r, g, b = 40, 70, 180
        if 28 <= x < 36 and 76 <= y < 84:
            r, g, b = 250, 230, 90
    if 58 <= y < 70 and abs(x - 42) <= (y - 56) * 1.6:
        r, g, b = 200, 40, 40
    return min(r, 255), min(g, 255), min(b, 255)


def bmp_bytes():
    row_size = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # bottom row first
        row = bytearray()
        for x in range(SIZE):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_effect_sample.py <output.bmp>")
    with open(sys.argv[1], "wb") as out:
        out.write(bmp_bytes())


if __name__ == "__main__":
    main()
