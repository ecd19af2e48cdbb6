#!/usr/bin/env python3
"""Reads a FlashPix file with Pillow's FlashPix reader, an independent reader of the format:
prints "MODE WIDTH HEIGHT" and writes the pixels, row by row, to the output file.

    pillow_fpx_pixels.py FILE.fpx PIXELS.raw
"""

import sys

from PIL import Image


def main():
    with Image.open(sys.argv[1]) as image:
        image.load()
        print(image.mode, image.size[0], image.size[1])
        with open(sys.argv[2], "wb") as out:
            out.write(image.tobytes())


if __name__ == "__main__":
    main()
