#!/usr/bin/env python3
"""Writes the hostile inputs of crashers/<reader>/ that are made rather than found.

Run from anywhere: python3 fuzz/make_crashers.py. Each input once made its reader allocate
or work far beyond what its bytes justify; the replay tests keep running them, and each must
now be refused (or read) fast and small. The files are committed; rerun this only to change
them.
"""

import struct
import sys

from make_corpus import (HERE, archive_class, bmp, fpx_directory_run, gif_screen, mif_page,
                         mif_place, mif_texture, mimg, png_chunk, png_file, sub_blocks)


def write(reader, name, data):
    folder = HERE / "crashers" / reader
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def expanding_lzw(repeats):
    """LZW data of minimum code size 2 that expands as far as LZW can: each code names the
    entry it defines (strings of zeros one byte longer each time) up to the full table, whose
    last string of 4091 bytes is then repeated at 12 bits a code."""
    codes = [(4, 3), (0, 3)]
    width, next_code = 3, 6
    while next_code < 4096:
        codes.append((next_code, width))
        next_code += 1
        if next_code > (1 << width) - 1 and next_code < 4096:
            width += 1
    codes += [(4095, 12)] * repeats + [(5, 12)]
    return bytes([2]) + sub_blocks(codes)


def property_place(stream, prop_id):
    """The offset in a property set stream of the value of prop_id (after its type word)."""
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    for i in range(count):
        pid, offset = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        if pid == prop_id:
            return section + offset + 4
    raise KeyError(hex(prop_id))


def fpx_crashers():
    """FlashPix files whose sizes, counts and offsets point beyond what they hold: made from
    the corpus's colour file by changing values in place (olefile writes streams of the same
    size). Each must be refused, never read beyond its streams or allocated for."""
    try:
        import olefile
    except ImportError:
        print("olefile is missing: the FlashPix crashers are left as they are")
        return
    source = ["Data Object Store 000001"]
    contents = source + ["\x05Image Contents"]
    header = source + ["Resolution 0001", "Subimage 0000 Header"]
    colour = 0x02010002

    def patched(name, stream, place_of, value):
        path = HERE / "crashers" / "fpx" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes((HERE / "corpus" / "fpx" / "colour_jpeg.fpx").read_bytes())
        ole = olefile.OleFileIO(str(path), write_mode=True)
        data = bytearray(ole.openstream(stream).read())
        struct.pack_into("<I", data, place_of(bytes(data)), value)
        ole.write_stream(stream, bytes(data))
        ole.close()

    def prop(prop_id, extra=0):
        return lambda data: property_place(data, prop_id) + extra

    patched("full_size_of_sixteen_gigapixels", contents, prop(0x01000002), 0x20000)
    patched("resolutions_beyond_count", contents, prop(0x01000000), 0xFFFFFFFF)
    patched("colour_of_endless_channels", contents, prop(colour, 8), 0x7FFFFFFF)
    patched("jpeg_tables_beyond_count", contents, prop(0x03000002), 0xFFFFFFFF)
    patched("properties_beyond_their_section", contents, lambda data: 52, 0x10000000)
    patched("property_value_beyond_its_section", contents, lambda data: 60, 0x7FFFFFF0)
    patched("tile_table_beyond_its_stream", header, lambda data: 28 + 28, 0x7FFFFFF0)
    patched("tile_count_beyond_the_subimage", header, lambda data: 28 + 12, 0xFFFFFFFF)
    patched("tile_entries_of_no_length", header, lambda data: 28 + 32, 0)
    patched("tile_beyond_its_data", header, lambda data: 64 + 16, 0xFFFFFF00)
    patched("tile_of_endless_size", header, lambda data: 64 + 4, 0xFFFFFFF0)
    patched("tile_of_a_missing_jpeg_table", header, lambda data: 64 + 12, 0xC8001100)
    patched("tile_of_unknown_compression", header, lambda data: 64 + 8, 7)
    patched("transform_of_endless_values", ["\x05Transform 000001"],
            prop(0x00010202), 0xFFFFFFFF)


def pict_crashers():
    """QuickDraw pictures whose sizes the bytes behind them cannot fill: a 4096 x 4096 band of
    component planes, and a one-pixel band in an 8192 x 4096 frame. Each was allocated for
    (64 to 128 MB) before a row was read."""
    sys.path.insert(0, str(HERE.parent / "tests" / "data"))
    from make_samples import Pict, pixmap, placement, rect

    band = (struct.pack(">I", 0xFF) + pixmap(16384, 4096, 4096, 4, 32, 3, 8)
            + placement(4096, 4096) + bytes(8))
    write("pict", "band_beyond_what_its_bytes_hold", bytes(Pict(4096, 4096).op(0x9A, band).b))
    frame = (bytearray(512) + struct.pack(">H", 0) + rect(0, 0, 4096, 8192) + bytes([0x11, 0x01])
             + bytes([0x90]) + struct.pack(">H", 2) + rect(0, 0, 1, 1) + placement(1, 1)
             + bytes([0x80, 0, 0xFF]))
    write("pict", "frame_beyond_what_its_bytes_hold", bytes(frame))


def far_strip_tiff(compression):
    """A 16 x 16 grey TIFF of 110 bytes whose one strip lies at 0xFFD1000E: read from
    memory, the stream's position is then more than 2^31 bytes past the end, where a
    narrowed count once turned positive and libtiff cleared millions of bytes."""
    entries = [(256, 3, 16), (257, 3, 16), (258, 3, 8), (259, 3, compression), (262, 3, 1),
               (273, 4, 0xFFD1000E), (278, 3, 16), (279, 4, 256)]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHII", tag, kind, 1, value) for tag, kind, value in entries)
    return b"II*\0" + struct.pack("<I", 8) + ifd + bytes(4)


def ycbcr_tiff(luma):
    """A 4 x 2 YCbCr TIFF without subsampling whose YCbCrCoefficients are the rationals
    `luma` (numerator, denominator for red, green and blue); every pixel has luma 100, Cb 56
    and Cr 200, chroma 72 away from grey either way."""
    bits_at, luma_at = 8 + 2 + 13 * 12 + 4, 8 + 2 + 13 * 12 + 4 + 6
    strip_at = luma_at + 24
    entries = [(256, 3, 1, 4), (257, 3, 1, 2), (258, 3, 3, bits_at), (259, 3, 1, 1),
               (262, 3, 1, 6), (273, 4, 1, strip_at), (277, 3, 1, 3), (278, 3, 1, 2),
               (279, 4, 1, 24), (284, 3, 1, 1), (529, 5, 3, luma_at), (530, 3, 2, 0x10001),
               (531, 3, 1, 1)]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHII", tag, kind, count, value) for tag, kind, count, value in entries)
    rationals = b"".join(struct.pack("<II", n, d) for n, d in luma)
    data = b"II*\0" + struct.pack("<I", 8) + ifd + bytes(4) + struct.pack("<HHH", 8, 8, 8)
    assert len(data) == luma_at
    return data + rationals + bytes([100, 56, 200]) * 8


def main():
    # 8 KB decoding to 16.6 million bytes, declared as a 16384 x 16384 frame: the rest was
    # filled with the background (256 MB) because it was within 16 times the decoded bytes.
    gif = (gif_screen(1, 1, 2) + b"\x2c" + struct.pack("<HHHHB", 0, 0, 16384, 16384, 0)
           + expanding_lzw(2000) + b"\x3b")
    for reader in ("gif", "loader", "anm_doc"):
        write(reader, "frame_beyond_what_its_bytes_make", gif)

    # A 8192 x 8192 1-bit image with one byte of image data and 10 KB after IEND, which were
    # counted as image data: the 128 MB image was allocated before any row arrived.
    write("png", "bytes_after_the_end_counted_as_image_data",
          png_file(8192, 8192, 1, 0, [b"\0"]) + bytes(10000))
    # A thousand text chunks, each appended by copying every earlier one.
    texts = [png_chunk(b"tEXt", b"k\0" + str(i).encode()) for i in range(1000)]
    write("png", "thousand_text_chunks", png_file(1, 1, 8, 0, [b"\0"], before=texts))

    # A 1 x 1 object placed over 23170 x 23170 pixels: a 2 GB display image from 63 bytes.
    side = 23170
    write("archive", "placement_of_two_gigabytes",
          archive_class(b"CComDib") + struct.pack("<ii", 1, 1) + bytes(4)
          + struct.pack("<8i", 0, 0, side, 0, side, side, 0, side) + struct.pack("<i", 255))

    # Four buttons of 1 x 1 pixel, each placed over 8192 x 8192: the placements fit the
    # document's budget when only display images count, but each button also renders its
    # texture at that size and copies its alpha, 3 GB in all.
    canvas = mif_page(2, 2, [(b"application name", b"Glyphon Designer")],
                      [(b"application version", 400), (b"background page index", 0)])
    button = mif_page(1, 1, [(b"object type", b"button")],
                      mif_place(8192, 8192) + [(b"button composite mode", 8),
                                               (b"button pathname", b"@")])
    pages = [canvas, mif_texture()] + [button, mif_texture()] * 4
    write("mif", "buttons_count_their_textures", mimg([(b"IPNG", p) for p in pages]))

    for name, compression in (("lzw", 5), ("deflate", 8), ("packbits", 32773)):
        data = far_strip_tiff(compression)
        assert len(data) == 110
        for reader in ("tiff", "wox", "loader"):
            write(reader, "strip_far_beyond_the_end_" + name, data)

    # YCbCr coefficients taken as they came: a green of one millionth made a factor beyond
    # an int, one of 1/1550 factors whose products with the chroma overflowed one.
    write("tiff", "ycbcr_coefficients_beyond_an_int",
          ycbcr_tiff([(299, 1000), (1, 1000000), (114, 1000)]))
    write("tiff", "ycbcr_factor_products_beyond_an_int",
          ycbcr_tiff([(1, 2), (1, 1550), (1, 2)]))

    # 16-bit pixels with an alpha bit field (compression 6): the file class reads the alpha,
    # and the round trip through a 32-bit BI_RGB file, which holds none, expected it back.
    alpha_masks = struct.pack("<IIII", 0x7C00, 0x3E0, 0x1F, 0x8000)
    write("bmp", "alpha_bit_fields_sixteen_bits",
          bmp(2, 2, 16, bytes([0x1F, 0x00, 0xE0, 0x83, 0x00, 0x7C, 0xFF, 0xFF]), compression=6,
              masks=alpha_masks, info_size=56))

    pict_crashers()
    fpx_crashers()
    # A directory of storages each the right sibling of the one before, as many as the
    # description expands to: libgsf read it by one nested call per storage, beyond the stack.
    write("fpx_directory", "storages_chained_as_siblings",
          bytes([0]) + fpx_directory_run(0, 0x10000, right=1))


if __name__ == "__main__":
    main()
