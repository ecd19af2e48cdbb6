#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into corpus/<reader>/.

Run from anywhere: python3 fuzz/make_corpus.py. The seeds are committed; rerun this only
to change them. The LZW encoder here is a plain dictionary coder written apart from the
library's, with the same code-width rule, so the seeds do not depend on the code under test.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def lzw_codes(data, m):
    """The GIF-style code stream of data: (code, width) pairs."""
    clear, end = 1 << m, (1 << m) + 1
    width, next_code, table = m + 1, clear + 2, {bytes([i]): i for i in range(clear)}
    codes = [(clear, width)]
    at = 0
    while at < len(data):
        # Each step widens once the code 2 ** width is taken, and clears a full table.
        if next_code > (1 << width):
            width += 1
        if next_code == 4096:
            codes.append((clear, width))
            width, next_code, table = m + 1, clear + 2, {bytes([i]): i for i in range(clear)}
        prefix = data[at:at + 1]
        at += 1
        while at < len(data) and prefix + data[at:at + 1] in table:
            prefix += data[at:at + 1]
            at += 1
        if at < len(data):
            table[prefix + data[at:at + 1]] = next_code
            next_code += 1
        codes.append((table[prefix], width))
    codes.append((end, width))
    return codes


def sub_blocks(codes):
    """Packs codes least significant bit first into 254-byte sub-blocks and a terminator."""
    bits = count = 0
    packed = bytearray()
    for code, width in codes:
        bits |= code << count
        count += width
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits & 0xFF)
    out = bytearray()
    for at in range(0, len(packed), 254):
        block = packed[at:at + 254]
        out += bytes([len(block)]) + block
    return bytes(out + b"\0")


def native(kind, width, height, bits, colormap=None, pixels=b"", coded=False):
    header = b"wox\0" + struct.pack("<IHHHH", 0, 1, 1, kind, 0)
    entries = len(colormap) if colormap else 0
    info = struct.pack("<iiHHB", width, height, bits, entries, 1 if coded else 0) + bytes(35)
    body = b""
    if colormap:
        body = struct.pack("<I", 4 * len(colormap)) + b"".join(
            bytes([b, g, r, 0]) for r, g, b in colormap)
    if coded:
        block = b""
        for k in range(4):
            plane = sub_blocks(lzw_codes(pixels[k::4], 8))
            block += struct.pack("<I", len(plane)) + plane
    else:
        block = struct.pack("<I", len(pixels)) + pixels
    return header + info + body + block


def photo(width, height, channels):
    return bytes(((x * 3 + y * 5) // 4 + (x * y) % 7 + c * 40) & 0xFF
                 for y in range(height) for x in range(width) for c in range(channels))


def png_chunk(kind, data=b""):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_file(width, height, depth, color_type, rows, before=(), after=()):
    """A PNG file of unfiltered rows with extra chunks before and after the image data."""
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + b"".join(before) +
            png_chunk(b"IDAT", zlib.compress(raw)) + b"".join(after) + png_chunk(b"IEND"))


def write(reader, name, data):
    folder = HERE / "corpus" / reader
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def mimg(chunks, count=None):
    """An MIMG container of (type, data) chunks; the header's count defaults to theirs."""
    count = len(chunks) if count is None else count
    out = b"MIMG\r\n\x1a\x00" + struct.pack(">I", 4) + b"MHDR" + struct.pack(">I", count)
    for kind, data in chunks:
        out += struct.pack(">I", len(data)) + kind + data
    return out + struct.pack(">I", 0) + b"MEND"


def bmp(width, height, bits, pixels, palette=b"", compression=0, colors=0, info_size=40,
        array=False, masks=b""):
    """A BMP file: file header, Windows (or, below 40 bytes, OS/2 core) header, palette or
    masks, pixels; with array an OS/2 bitmap-array header in front."""
    if info_size < 40:
        info = struct.pack("<IHHHH", info_size, width, height, 1, bits) + bytes(info_size - 12)
    else:
        info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                           len(pixels), 2834, 2834, colors, 0)
        info += masks if info_size >= 52 else b""
        info += bytes(info_size - len(info))
        masks = b"" if info_size >= 52 else masks
    lead = 14 if array else 0
    offset = lead + 14 + len(info) + len(palette) + len(masks)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    front = b"BA" + bytes(12) if array else b""
    return front + head + info + palette + masks + pixels


def quads(colors, size=4):
    return b"".join(bytes([b, g, r, 0][:size]) for r, g, b in colors)


def tiff_directory(big, entries, values_first=False):
    """A file whose directory lies at offset 8: entries are (tag, type, count, value bytes)."""
    order = ">" if big else "<"
    head = (b"MM\0*" if big else b"II*\0") + struct.pack(order + "I", 8)
    values_at = 8 + 2 + 12 * len(entries) + 4
    table, values = struct.pack(order + "H", len(entries)), b""
    for tag, kind, count, raw in entries:
        table += struct.pack(order + "HHI", tag, kind, count)
        if len(raw) <= 4 and kind not in (5, 10):
            table += raw.ljust(4, b"\0")
        else:
            table += struct.pack(order + "I", values_at + len(values))
            values += raw + b"\0" * (len(raw) % 2)
    return head + table + b"\0\0\0\0" + values


def exif_seeds():
    for big in (False, True):
        o = ">" if big else "<"
        entries = [
            (0x829A, 5, 1, struct.pack(o + "II", 1, 125)),
            (0x8827, 3, 3, struct.pack(o + "HHH", 100, 200, 400)),
            (0x9000, 7, 4, b"0220"),
            (0x9003, 2, 20, b"2001:02:03 04:05:06\0"),
            (0x9204, 10, 1, struct.pack(o + "ii", -1, 3)),
            (0x927C, 7, 9, b"makernote"),
            (0xA002, 3, 1, struct.pack(o + "H", 640)),
            (0xA005, 4, 1, struct.pack(o + "I", 0)),
            (0xA302, 7, 8, bytes([0, 1, 1, 2, 0, 1, 1, 2])),
        ]
        name = "big_endian" if big else "little_endian"
        write("exif_directory", name, bytes([1 if big else 0]) + tiff_directory(big, entries))
    write("exif_directory", "wrong_types", b"\0" + tiff_directory(False, [
        (0x829A, 10, 1, struct.pack("<ii", 1, 60)), (0xA001, 3, 2, b"\1\0\1\0")]))
    one_page = tiff_directory(False, [(256, 4, 1, struct.pack("<I", 1)),
                                      (257, 4, 1, struct.pack("<I", 1))])
    write("tiff_append", "one_page", one_page)
    write("tiff_append", "new_file", b"")
    looped = bytearray(one_page)
    looped[8 + 2 + 24:8 + 2 + 28] = struct.pack("<I", 8)
    write("tiff_append", "looped_chain", bytes(looped))
    write("tiff_append", "big_endian", b"MM\0*\0\0\0\x08")


def ifd_at(big, entries, at):
    """A directory placed at offset at with its values after it; entries are (tag, type,
    count, value bytes) in tag order. Answers its bytes."""
    order = ">" if big else "<"
    values_at = at + 2 + 12 * len(entries) + 4
    table, values = struct.pack(order + "H", len(entries)), b""
    for tag, kind, count, raw in entries:
        table += struct.pack(order + "HHI", tag, kind, count)
        if len(raw) <= 4 and kind not in (5, 10):
            table += raw.ljust(4, b"\0")
        else:
            table += struct.pack(order + "I", values_at + len(values))
            values += raw + b"\0" * (len(raw) % 2)
    return table + b"\0\0\0\0" + values


def tiff_page(big, width, height, tags, data, marker=b"", private=None):
    """One page: header (and marker), the pixel data, the directory, and a private
    sub-directory (tag 39043) when private entries are given. tags: (tag, type, values)."""
    o = ">" if big else "<"
    kinds = {3: "H", 4: "I"}

    def entry(tag, kind, vals):
        if kind in kinds:
            return (tag, kind, len(vals), struct.pack(o + kinds[kind] * len(vals), *vals))
        return (tag, kind, len(vals), bytes(vals))

    data_at = 8 + len(marker)
    ifd_at_offset = data_at + len(data) + len(data) % 2
    tiled = any(t == 322 for t, _, _ in tags)
    entries = [entry(256, 4, [width]), entry(257, 4, [height])]
    entries += [entry(t, k, v) for t, k, v in tags]
    entries.append(entry(324 if tiled else 273, 4, [data_at]))
    entries.append(entry(325 if tiled else 279, 4, [len(data)]))
    if private is not None:
        entries.append(entry(39043, 4, [0]))
    entries.sort()
    main = ifd_at(big, entries, ifd_at_offset)
    if private is not None:
        sub_at = ifd_at_offset + len(main)
        entries[-1] = entry(39043, 4, [sub_at]) if entries[-1][0] == 39043 else entries[-1]
        main = ifd_at(big, entries, ifd_at_offset) + ifd_at(big, private, sub_at)
    head = (b"MM\0*" if big else b"II*\0") + struct.pack(o + "I", ifd_at_offset)
    return head + marker + data + b"\0" * (len(data) % 2) + main


def tiff_seeds():
    rgb = photo(4, 3, 3)
    # One LZW strip of 9 x 5 pixels, each sample the difference to the pixel before.
    lzw_rgb = photo(9, 5, 3)
    differences = bytes((lzw_rgb[i] - (lzw_rgb[i - 3] if i % 27 >= 3 else 0)) & 0xFF
                        for i in range(len(lzw_rgb)))
    write("tiff", "rgb8_lzw_predictor",
          tiff_page(False, 9, 5, [(258, 3, [8, 8, 8]), (259, 3, [5]), (262, 3, [2]),
                                  (277, 3, [3]), (278, 4, [5]), (317, 3, [2])],
                    tiff_lzw(differences)))
    write("tiff", "rgb8", tiff_page(False, 4, 3, [(258, 3, [8, 8, 8]), (262, 3, [2]),
                                                  (277, 3, [3]), (278, 4, [3])], rgb))
    grey4 = bytes([0x01, 0x23, 0x45, 0x67, 0x89, 0xAB])
    write("tiff", "grey4_big_endian_bottom_up",
          tiff_page(True, 4, 3, [(258, 3, [4]), (262, 3, [1]), (274, 3, [4])], grey4))
    palette = [v * 257 for v in (0, 255, 10, 200, 0, 30, 90, 255, 0, 0, 128, 64)]
    write("tiff", "palette2", tiff_page(False, 4, 2, [(258, 3, [2]), (262, 3, [3]),
                                                      (320, 3, palette)], bytes([0x1B, 0xE4])))
    # PackBits: one literal run per row of RGBA, unassociated alpha.
    rgba = photo(3, 2, 4)
    packed = b"".join(bytes([11]) + rgba[r * 12:(r + 1) * 12] for r in range(2))
    write("tiff", "rgba8_packbits", tiff_page(False, 3, 2, [
        (258, 3, [8, 8, 8, 8]), (259, 3, [32773]), (262, 3, [2]), (277, 3, [4]),
        (338, 3, [2])], packed))
    write("tiff", "grey8_tile", tiff_page(False, 20, 10, [
        (258, 3, [8]), (262, 3, [1]), (322, 4, [16]), (323, 4, [16])], photo(16, 16, 1)))
    units = bytes([10, 20, 30, 40, 100, 160, 50, 60, 70, 80, 128, 128])
    write("tiff", "ycbcr22", tiff_page(False, 4, 2, [
        (258, 3, [8, 8, 8]), (262, 3, [6]), (277, 3, [3]), (530, 3, [2, 2])], units))
    write("tiff", "planar_rgb", tiff_page(False, 2, 2, [
        (258, 3, [8, 8, 8]), (262, 3, [2]), (277, 3, [3]), (284, 3, [2])], photo(2, 2, 3)))

    marker = b"WOX\0\0\0"
    sig = (0, 1, 4, b"WOX\0")
    layer = [sig, (1, 3, 1, struct.pack("<H", 2)), (0x200, 2, 6, b"layer\0"),
             (0x201, 4, 2, struct.pack("<ii", -4, 9)), (0x202, 3, 1, struct.pack("<H", 1)),
             (0x206, 4, 1, struct.pack("<I", 180))]
    write("wox", "layer", tiff_page(False, 4, 3, [(258, 3, [8, 8, 8]), (262, 3, [2]),
                                                  (277, 3, [3])], rgb, marker, layer))
    info = [sig, (1, 3, 1, struct.pack("<H", 1)), (2, 3, 2, struct.pack("<HH", 4, 1)),
            (0x102, 5, 1, struct.pack("<II", 300, 2)), (0x106, 2, 9, b"document\0")]
    write("wox", "info", tiff_page(False, 4, 3, [(258, 3, [8, 8, 8]), (262, 3, [2]),
                                                 (277, 3, [3])], rgb, marker, info))
    block = [sig, (1, 3, 1, struct.pack("<H", 4)), (0x301, 7, 40, bytes(range(40)))]
    write("wox", "text_block", tiff_page(False, 4, 2, [(258, 3, [2]), (262, 3, [3]),
                                                       (320, 3, palette)],
                                         bytes([0x1B, 0xE4]), marker, block))


def bmp_seeds():
    ramp = [(i * 16, 255 - i * 16, i * 8) for i in range(16)]
    rows8 = bytes((x * 7 + y) % 16 for y in range(5) for x in range(8))
    write("bmp", "pal8", bmp(8, 5, 8, rows8, quads(ramp), colors=16))
    rle4 = bytes([3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 2, 0x77, 0, 2, 2, 1, 2, 0xAB, 0, 1])
    write("bmp", "rle4", bmp(6, 3, 4, rle4, quads(ramp), compression=2, colors=16))
    rle8 = bytes([3, 9, 0, 3, 1, 2, 3, 0, 0, 0, 6, 4, 0, 1])
    write("bmp", "rle8", bmp(6, 2, 8, rle8, quads(ramp), compression=1, colors=16))
    rgb = photo(5, 3, 3)
    rows24 = b"".join(rgb[y * 15:(y + 1) * 15] + bytes(1) for y in range(3))
    write("bmp", "rgb24_topdown", bmp(5, -3, 24, rows24))
    m565 = struct.pack("<III", 0xF800, 0x7E0, 0x1F)
    write("bmp", "fields16", bmp(3, 2, 16, photo(4, 2, 2), compression=3, masks=m565))
    m888 = struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)
    write("bmp", "fields32_v5", bmp(2, 2, 32, photo(2, 2, 4), compression=3, masks=m888,
                                    info_size=124))
    write("bmp", "os2_mono_array", bmp(9, 2, 1, bytes([0xA5, 0x80, 0, 0, 0x5A, 0, 0, 0]),
                                       quads([(0, 0, 0), (255, 255, 255)], 3), info_size=12,
                                       array=True))


def png_seeds():
    rgba = photo(9, 6, 4)
    write("png", "rgba8_private",
          png_file(9, 6, 8, 6, [rgba[y * 36:(y + 1) * 36] for y in range(6)],
                   before=[png_chunk(b"glDA", b"keyword\0value"), png_chunk(b"glDA"),
                           png_chunk(b"tEXt", b"Software\0Composer")],
                   after=[png_chunk(b"glDA", b"late")]))
    write("png", "grey2_trns",
          png_file(4, 1, 2, 0, [bytes([0x1B])], before=[png_chunk(b"tRNS", b"\0\2")]))
    write("png", "palette4_alpha",
          png_file(5, 2, 4, 3, [bytes([0x01, 0x23, 0x40]), bytes([0x32, 0x10, 0x00])],
                   before=[png_chunk(b"PLTE", bytes(range(12))), png_chunk(b"tRNS", b"\0\x4d"),
                           png_chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))]))
    rgb16 = photo(3, 4, 6)
    write("png", "rgb16_times",
          png_file(3, 4, 16, 2, [rgb16[y * 18:(y + 1) * 18] for y in range(4)],
                   before=[png_chunk(b"gAMA", struct.pack(">I", 45455)),
                           png_chunk(b"tIME", bytes([7, 234, 12, 14, 9, 30, 0]))]))


def archive_class(name, schema=0):
    """A new-class record of the object archive: tag 0xFFFF, schema, name length, name."""
    return struct.pack("<HHH", 0xFFFF, schema, len(name)) + name


def gif_screen(width, height, table_bits, version=b"89a", background=0):
    """Header, logical screen and a global table of 2 ** table_bits entries (none for 0)."""
    packed = 0x80 | (table_bits - 1) if table_bits else 0
    return (b"GIF" + version + struct.pack("<HHBBB", width, height, packed, background, 0)
            + gif_table(table_bits))


def gif_table(bits):
    return b"".join(bytes([i * 10 & 0xFF, i * 10 + 1 & 0xFF, i * 10 + 2 & 0xFF])
                    for i in range(1 << bits)) if bits else b""


def gif_frame(left, top, width, height, pixels, m=2, packed=0, table_bits=0):
    """An image descriptor, its local table and its LZW data of code size m."""
    return (b"\x2c" + struct.pack("<HHHHB", left, top, width, height, packed)
            + gif_table(table_bits) + bytes([m]) + sub_blocks(lzw_codes(pixels, m)))


def gif_control(disposal, transparent, delay, index):
    return b"\x21\xf9\x04" + struct.pack("<BHB", disposal << 2 | transparent, delay, index) + b"\0"


def gif_text_blocks(text):
    return b"".join(bytes([len(text[at:at + 255])]) + text[at:at + 255]
                    for at in range(0, len(text), 255)) + b"\0"


def gif_netscape(loops):
    return b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", loops) + b"\0"


def archive_string(text):
    return bytes([len(text)]) + text


def archive_object_seeds():
    """Canvas objects and textures as the composer stores them."""
    def base_object(w, h):
        # Source size and pixels, the quad of the plain rectangle at (3, 4), the alpha.
        quad = (3, 4, 3 + w - 1, 4, 3 + w - 1, 4 + h - 1, 3, 4 + h - 1)
        return (struct.pack("<ii", w, h) + photo(w, h, 4) + struct.pack("<8i", *quad)
                + struct.pack("<i", 200))

    def texture_part(path=b""):
        return struct.pack("<ii", 0, 0) + archive_string(path)

    colour = archive_class(b"CComTexColor") + texture_part() + struct.pack("<I", 0x00336699)
    wave = (archive_class(b"CComTexGradWave") + bytes(64 * 64 * 4)
            + texture_part(b"/g/wave.mif") + struct.pack("<IIii", 0xFF, 0xFFFFFF, 0, 25))
    picture = (archive_class(b"CComTexImage") + texture_part(b"/g/tile.png")
               + struct.pack("<ii", 3, 2) + photo(3, 2, 4))
    write("archive", "image_object", archive_class(b"CComImage") + base_object(5, 3))
    write("archive", "textures", colour + wave + picture)
    write("archive", "button_and_frame",
          archive_class(b"CComButton") + struct.pack("<i", 8) + archive_string(b"/g/b.png")
          + colour + base_object(4, 4)
          + archive_class(b"CComFrame") + struct.pack("<i", 9) + archive_string(b"")
          + picture + base_object(3, 3))
    write("archive", "texture_carrier", archive_class(b"CComDibTex") + wave)
    # A logo: its text mask (alpha word, layout, the font record, the text), a colour, no
    # outline or effect (null objects), and its quad and alpha.
    mask = (archive_class(b"CComLogoAlpha") + struct.pack("<I", 0xFF000000)
            + struct.pack("<7i", 0, 1, 0, 0, 0, 2, 2) + struct.pack("<5i", -16, 0, 0, 0, 700)
            + bytes([1, 0, 0, 0, 3, 2, 1, 0]) + b"Sans".ljust(32, b"\0")
            + archive_string(b"Hi\r\nyo"))
    write("archive", "logo", archive_class(b"CComLogo") + mask + colour + struct.pack("<HH", 0, 0)
          + struct.pack("<8i", 3, 4, 40, 4, 40, 30, 3, 30) + struct.pack("<i", 255))
    write("archive", "object_list", archive_class(b"CComObList") + struct.pack("<i", 1)
          + archive_class(b"CComImage") + base_object(2, 2))
    return base_object


def clipboard_seeds(base_object):
    """Clipboard data as other programs and processes hand it over: a selector byte (0
    object list, 1 metafile picture, 2 native image, 3 DIB, 4 colour), then the data."""
    red = [wmf_record(0x02FC, (0, 0x00FF, 0, 0)), wmf_record(0x012D, (0,)),
           wmf_record(0x020C, (10, 10)), wmf_record(0x041B, (10, 10, 0, 0))]
    metafile = wmf(red)
    objects = (archive_class(b"CComObList") + struct.pack("<i", 2)
               + archive_class(b"CComImage") + base_object(5, 3)
               + archive_class(b"CComMetafile") + struct.pack("<i", len(metafile)) + metafile
               + base_object(4, 4))
    write("clipboard", "object_list", bytes([0]) + objects)
    write("clipboard", "metafile_picture", bytes([1]) + struct.pack("<iii", 8, 500, 300) + metafile)
    write("clipboard", "native_image", bytes([2]) + native(0, 7, 5, 32, pixels=photo(7, 5, 4)))
    dib = struct.pack("<IiiHHIIiiII", 40, 3, 2, 1, 24, 0, 24, 0, 0, 0, 0) + photo(3, 2, 4)
    write("clipboard", "dib", bytes([3]) + dib)
    write("clipboard", "colour", bytes([4]) + struct.pack("<I", 0x336699))


def mif_page(width, height, texts=(), props=()):
    """One page of a composer document: an RGBA PNG with text entries and glDA chunks.
    Integer values are packed big-endian, texts given as bytes stay as they are."""
    rows = [photo(width, 1, 4) for _ in range(height)]
    text = [png_chunk(b"tEXt", key + b"\0" + value) for key, value in texts]
    private = [png_chunk(b"glDA", key + b"\0" + (value if isinstance(value, bytes)
                                                   else struct.pack(">i", value)))
               for key, value in props]
    return png_file(width, height, 8, 6, rows, before=text + private)


def mif_place(width, height, x=0, y=0):
    """The corner and alpha keys of an object placed unwarped at (x, y)."""
    corners = [(x, y), (x + width - 1, y), (x + width - 1, y + height - 1), (x, y + height - 1)]
    keys = []
    for n, (cx, cy) in enumerate(corners, 1):
        keys += [(b"image position%d x" % n, cx), (b"image position%d y" % n, cy)]
    return keys + [(b"image alpha", 255)]


def mif_texture(colour=0xFFFFFF):
    return mif_page(4, 4, [(b"object type", b"texture")],
                    mif_place(4, 4) + [(b"texture object type", b"color"),
                                       (b"texture color1", colour), (b"texture color2", 0),
                                       (b"texture angle", 0), (b"texture level", 0),
                                       (b"texture pathname", b"@")])


def mif_seeds():
    canvas = mif_page(6, 4, [(b"application name", b"Glyphon Designer")],
                      [(b"application version", 400), (b"background page index", 0)])
    picture = mif_page(3, 2, [(b"object type", b"image")], mif_place(3, 2, 1, 1))
    pages = lambda *ps: mimg([(b"IPNG", p) for p in ps])
    write("mif", "empty_document", pages(canvas, mif_texture(0x3366CC)))
    write("mif", "one_picture", pages(canvas, mif_texture(), picture, mif_texture()))
    write("mif", "logo_page", pages(canvas, mif_texture(),
                                    mif_page(2, 2, [(b"object type", b"logo")]), mif_texture()))
    logo_keys = [(b"logo fs auto", 0), (b"logo smooth", 1), (b"logo pad x", 2),
                 (b"logo pad y", 2), (b"logo margin x", 0), (b"logo margin y", 0),
                 (b"logo format", 0), (b"font height", -12), (b"font width", 0),
                 (b"font weight", 700), (b"font escapement", 0), (b"font orientation", 0),
                 (b"font italic", 1), (b"font underline", 0), (b"font strikeout", 0),
                 (b"font charset", 0), (b"font outprecision", 3), (b"font clipprecision", 2),
                 (b"font quality", 1), (b"font pitchandfamily", 0), (b"logo text", b"Hi\r\nyo"),
                 (b"font facename", b"Sans"), (b"logo outline object type", b"none"),
                 (b"logo effect object type", b"none")]
    logo = mif_page(2, 2, [(b"object type", b"logo")], mif_place(30, 24, 1, 1) + logo_keys)
    write("mif", "logo_with_text", pages(canvas, mif_texture(), logo, mif_texture()))
    write("mif", "count_past_end",
          mimg([(b"IPNG", p) for p in (canvas, mif_texture(), picture)], 6))


def tiff_lzw(data):
    """TIFF's LZW stream of data: codes packed most significant bit first, each width
    growing one code before a GIF-style coder's would, Clear first and End last."""
    table = {bytes([i]): i for i in range(256)}
    next_code, width = 258, 9
    bits = count = 0
    packed = bytearray()

    def put(code):
        nonlocal bits, count
        bits = (bits << width) | code
        count += width
        while count >= 8:
            packed.append((bits >> (count - 8)) & 0xFF)
            count -= 8

    put(256)
    at = 0
    while at < len(data):
        prefix = data[at:at + 1]
        at += 1
        while at < len(data) and prefix + data[at:at + 1] in table:
            prefix += data[at:at + 1]
            at += 1
        put(table[prefix])
        if at < len(data):
            table[prefix + data[at:at + 1]] = next_code
            next_code += 1
            if next_code > (1 << width) - 1:
                width += 1
    # The decoder's entry for the last code comes before End, at the width it leads to.
    if next_code + 1 > (1 << width) - 1:
        width += 1
    put(257)
    if count:
        packed.append((bits << (8 - count)) & 0xFF)
    return bytes(packed)


def tiff_lzw_strip_seeds():
    # Byte 0: bit 0 four samples, bit 1 the predictor; the page is 1 + 5 * (byte 0 >> 2)
    # pixels wide and 1 + (byte 0 >> 5) rows high.
    def strip(first, pixels):
        samples = 4 if first & 1 else 3
        width, rows = 1 + 5 * (first >> 2), 1 + (first >> 5)
        return bytes([first]) + tiff_lzw(pixels(width, rows, samples))
    write("tiff_lzw_strip", "rgb_plain", strip(0x08, photo))
    ramp = lambda w, h, n: bytes((i // n) % 7 if i % n else 9 for i in range(w * h * n))
    write("tiff_lzw_strip", "rgba_predicted", strip(0x43, ramp))
    write("tiff_lzw_strip", "rgb_cut_off", strip(0x08, photo)[:9])

def main():
    tiff_seeds()
    tiff_lzw_strip_seeds()
    raster = photo(40, 12, 1)
    write("lzw_decoder", "m8_photo", bytes([8]) + sub_blocks(lzw_codes(raster, 8)))
    write("lzw_decoder", "m2_pattern",
          bytes([2]) + sub_blocks(lzw_codes(bytes(i % 3 for i in range(700)), 2)))
    write("lzw_decoder", "m8_long_run", bytes([8]) + sub_blocks(lzw_codes(bytes(5000), 8)))
    write("lzw_decoder", "m12_refused", bytes([12]) + bytes([3, 0xFF, 0x0F, 0x00, 0]))

    direct = photo(7, 5, 4)
    write("native_stream", "direct_raw", native(0, 7, 5, 32, pixels=direct))
    write("native_stream", "direct_coded", native(0, 7, 5, 32, pixels=direct, coded=True))
    pseudo = bytes(v for i in range(8 * 3) for v in (i % 3, 0xFF))
    write("native_stream", "pseudo_colormap",
          native(1, 6, 3, 16, [(10, 20, 30), (40, 50, 60), (70, 80, 90)], pseudo))
    write("native_stream", "colormap",
          native(2, 0, 0, 0, [(255, 0, 0), (0, 255, 0)]))

    png = b"\x89PNG\r\n\x1a\n" + bytes(range(40))
    write("mimg", "empty", mimg([]))
    write("mimg", "two_images", mimg([(b"IPNG", png), (b"IPNG", png[:20])]))
    write("mimg", "private_chunk_first", mimg([(b"glDA", b"key\0value"), (b"IPNG", png)], 7))
    write("mimg", "length_past_end", mimg([(b"IPNG", png)])[:-20])

    bmp_seeds()
    png_seeds()
    mif_seeds()
    exif_seeds()

    sized = archive_class(b"CSizedDImg") + struct.pack("<ii", 6, 4)
    alpha = archive_class(b"CComAlpha") + struct.pack("<I", 0x7F000000)
    write("archive", "holders", sized + alpha + struct.pack("<H", 0x8001) +
          struct.pack("<ii", -1, -1) + struct.pack("<H", 0))
    write("archive", "plain_holder", archive_class(b"CDImg") + struct.pack("<H", 0x8001))
    write("archive", "unknown_class", archive_class(b"CWnd") + bytes(8))
    clipboard_seeds(archive_object_seeds())

    ramp = bytes(i % 4 for i in range(8 * 6))
    write("gif", "single_pixel", gif_screen(1, 1, 1) + gif_frame(0, 0, 1, 1, b"\0") + b"\x3b")
    animation = (gif_screen(8, 6, 2, background=1) + gif_netscape(0)
                 + b"\x21\xfe" + gif_text_blocks(b"seed " * 60)
                 + gif_control(2, 1, 10, 3) + gif_frame(1, 1, 5, 3, ramp[:15])
                 + gif_control(1, 0, 20, 0) + gif_frame(0, 0, 8, 6, ramp)
                 + b"\x21\x01\x0c" + struct.pack("<HHHHBBBB", 0, 0, 8, 6, 4, 6, 1, 0)
                 + gif_text_blocks(b"text") + b"\x3b")
    write("gif", "animation", animation)
    write("gif", "cut_off", animation[:len(animation) // 2])
    write("gif", "interlaced_local_table",
          gif_screen(9, 9, 0, b"87a")
          + gif_frame(0, 0, 9, 9, bytes(i % 8 for i in range(81)), 3, 0x80 | 0x40 | 2, 3)
          + b"\x3b")
    write("gif", "huge_declared_frame",
          gif_screen(2, 2, 1) + gif_frame(0, 0, 0xFFFF, 0xFFFF, b"\1") + b"\x3b")
    zub_command_seeds()
    wmf_seeds()
    fpx_directory_seeds()


def wmf_record(function, words=(), raw=b""):
    """A Windows metafile record: size in words, function, 16-bit parameters or raw bytes."""
    body = struct.pack("<%dh" % len(words), *words) + raw + (b"\0" if len(raw) % 2 else b"")
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def wmf(records, objects=4):
    """A Windows metafile of the records with its header and end record."""
    body = b"".join(records) + wmf_record(0)
    return struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, objects, 16, 0) + body


def placeable(box, inch, metafile):
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, *box, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    return head + struct.pack("<H", checksum) + metafile


def emf_record(kind, values=(), raw=b""):
    body = struct.pack("<%di" % len(values), *values) + raw
    body += bytes(-len(body) % 4)
    return struct.pack("<II", kind, 8 + len(body)) + body


def emf(records, frame=(0, 0, 800, 800), handles=4):
    """An enhanced metafile on a reference device of 100 pixels over 100 mm."""
    body = b"".join(records) + emf_record(14, (0, 16, 20))
    total = 88 + len(body)
    bounds = tuple(v // 100 for v in frame)
    header = struct.pack("<II4i4iIIIIHHIII4i", 1, 88, *bounds, *frame, 0x464D4520, 0x10000,
                         total, len(records) + 2, handles, 0, 0, 0, 0, 100, 100, 100, 100)
    return header + body


def wmf_seeds():
    """Metafiles drawing what the programs meet: fills, lines, text, bitmaps, clipping."""
    red_fill = [wmf_record(0x02FC, (0, 0x00FF, 0, 0)), wmf_record(0x012D, (0,)),
                wmf_record(0x02FA, (0, 2, 0, 0, 0)), wmf_record(0x012D, (1,))]
    shapes = wmf(red_fill + [wmf_record(0x020C, (100, 100)), wmf_record(0x041B, (50, 50, 0, 0)),
                             wmf_record(0x0418, (90, 90, 40, 40)),
                             wmf_record(0x0324, (3, 0, 0, 99, 0, 50, 99)),
                             wmf_record(0x0214, (10, 10)), wmf_record(0x0213, (80, 20)),
                             wmf_record(0x001E), wmf_record(0x0416, (60, 60, 10, 10)),
                             wmf_record(0x061C, (9, 9, 70, 70, 20, 20)), wmf_record(0x0127, (-1,))])
    write("wmf", "windows_shapes", shapes)
    write("wmf", "placeable_shapes", placeable((0, 0, 100, 100), 1440, shapes))
    font = struct.pack("<5h8B", -20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + b"Sans\0\0"
    text = wmf([wmf_record(0x020C, (40, 80)), wmf_record(0x02FB, raw=font),
                wmf_record(0x012D, (0,)), wmf_record(0x012E, (24,)),
                wmf_record(0x0521, raw=struct.pack("<H2shh", 2, b"Hi", 30, 5)),
                wmf_record(0x0A32, raw=struct.pack("<hhHH4h2s", 5, 5, 2, 2, 0, 0, 20, 20, b"Ok"))])
    write("wmf", "windows_text", text)
    write("loader", "wmf_text", text)
    dib = struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 24, 0, 8, 0, 0, 0, 0)
    dib += bytes([0xFF, 0, 0, 0, 0, 0xFF, 0, 0])
    write("wmf", "windows_bitmap",
          wmf([wmf_record(0x020C, (4, 8)),
               wmf_record(0x0F43, raw=struct.pack("<IH8h", 0xCC0020, 0, 1, 2, 0, 0, 4, 8, 0, 0)
                          + dib)]))
    write("wmf", "record_past_end", shapes[:-10])
    write("wmf", "enhanced_shapes",
          emf([emf_record(39, (1, 0, 0x0000FF, 0)), emf_record(37, (1,)),
               emf_record(43, (0, 0, 4, 8)), emf_record(42, (2, 2, 7, 7)),
               emf_record(35, raw=struct.pack("<6f", 1, 0.5, 0, 1, 2, 1)),
               emf_record(86, (0, 0, 0, 0, 3), struct.pack("<6h", 0, 0, 8, 0, 4, 8)),
               emf_record(59), emf_record(27, (0, 0)), emf_record(54, (8, 8)),
               emf_record(54, (0, 8)), emf_record(61), emf_record(60), emf_record(63),
               emf_record(30, (1, 1, 6, 6)),
               emf_record(91, (0, 0, 0, 0, 2, 6, 3, 3), struct.pack("<12h", *range(12)))]))
    text_w = "Hi".encode("utf-16-le")
    enhanced_text = emf([emf_record(82, (1, -12, 0, 0, 0, 400, 0, 0, 0)),
               emf_record(37, (1,)),
               emf_record(84, (0, 0, 0, 0, 1, 0, 0, 1, 6, 2, 76, 0, 0, 0, 0, 0, 0), text_w),
               emf_record(81, (0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8, 0, 0xCC0020, 8, 4),
                          dib[:40] + dib[40:])])
    write("wmf", "enhanced_text_bitmap", enhanced_text)
    write("loader", "emf_text_bitmap", enhanced_text)
    mono = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 1, 0, 8, 0, 0, 2, 0)
    mono += struct.pack("<II", 0, 0xFFFFFF) + struct.pack("<II", 0x80, 0x40)
    region = struct.pack("<hhIhhh4h", 0, 6, 0, 0, 1, 4, 0, 0, 8, 8)
    region += struct.pack("<8h", 4, 0, 4, 0, 2, 4, 6, 4)  # one band of two spans
    write("wmf", "windows_pattern_region",
          wmf([wmf_record(0x020C, (8, 8)), wmf_record(0x0209, (0x00FF, 0)),
               wmf_record(0x0142, raw=struct.pack("<HH", 3, 0) + mono),
               wmf_record(0x012D, (0,)), wmf_record(0x06FF, raw=region),
               wmf_record(0x012C, (1,)), wmf_record(0x0220, (1, 1)),
               wmf_record(0x041B, (8, 8, 0, 0))]))
    rects = struct.pack("<8i", 0, 0, 2, 2, 4, 0, 6, 2)
    checker = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0)
    checker += bytes([0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0])
    write("wmf", "enhanced_pattern_region",
          emf([emf_record(94, (1, 0, 32, 40, 72, 16), checker),
               emf_record(93, (2, 0, 32, 48, 80, 8), mono), emf_record(37, (1,)),
               emf_record(75, (64, 5, 32, 1, 2, 32, 0, 0, 6, 2), rects),
               emf_record(26, (1, 1)), emf_record(43, (0, 0, 8, 8)), emf_record(37, (2,)),
               emf_record(75, (64, 4, 32, 1, 2, 32, 0, 0, 6, 2), rects),
               emf_record(42, (0, 0, 8, 8)), emf_record(75, (0, 5))]))


def zub_command_seeds():
    """A few texts as the image library's wrappers print them, and near misses."""
    seeds = {
        "negate": "Negate",
        "add": "Add",
        "wipe": "Wipe 1 0.500000 0.100000 [ 0.000000 0.000000 ] 45.000000 1.000000 "
                "1.000000 [ 4 4 ] 2.000000 [ (argb) 255 10 20 30 ]",
        "chroma_key": "ChromaKey [ (argb) 255 1 2 3 ] 0.500000",
        "blur": "BlurFilter 0.200000 0.200000 2 1",
        "convolve": "Convolve 3 3 0 0.000000 -1.000000 0.000000 -1.000000 5.000000 -1.000000 "
                    "0.000000 -1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                    "0.000000 0.000000",
        "kscope": "Kscope 0.000000 0.000000 0.000000 0.000000 1.000000 20.000000 0 0.800000 2 0",
        "tilt": "Tilt 0.000000 0.000000 20.000000 -10.000000 5.000000 2.000000 1.000000 3 0",
        "turbulence": "Turbulence 0.200000 1.000000 5.000000 100.000000 0.800000 0 0",
        "edge_out_of_range": "Edge 0 9 0",
        "missing_number": "Vortex 0.000000 0.000000 270.000000 1.000000 0.800000 0",
    }
    for name, text in seeds.items():
        write("zub_command", name, text.encode("ascii"))


def fpx_directory_run(kind, count, left=0, right=0, child=0, onward=0, far=0):
    """One run of a compound-file directory description (fuzz_fpx_directory.cpp): `count`
    entries of kind 0 (storages) or 1 (streams) whose left, right and child links follow a
    rule each (0 none, 1 the next entry, 2 a balanced tree, 3 `far`), the last one leading
    on by `onward` (0 nowhere, 1 the next run, 2 the root, 3 itself)."""
    links = left | right << 2 | child << 4 | onward << 6
    return struct.pack("<BHBB", kind, count - 1, links, far)


def fpx_directory_seeds():
    """Directories as descriptions: within the bounds, beyond them, looping, and in files
    whose sector chains are broken."""
    run = fpx_directory_run
    write("fpx_directory", "storage_and_streams",
          bytes([0]) + run(0, 1, onward=1) + run(1, 3, left=2, right=2))
    write("fpx_directory", "deepest_within_the_bound", bytes([0]) + run(0, 255, child=1))
    write("fpx_directory", "one_level_too_deep", bytes([0]) + run(0, 256, child=1))
    write("fpx_directory", "balanced_past_the_count", bytes([0]) + run(1, 5000, left=2, right=2))
    write("fpx_directory", "loops_to_earlier_entries",
          bytes([0]) + run(0, 10, left=3, right=1, child=3, onward=1, far=3)
          + run(1, 4, right=3, onward=2, far=0))
    write("fpx_directory", "links_beyond_the_directory",
          bytes([0]) + run(0, 6, left=3, right=1, far=0x85) + run(1, 2, child=3, far=0xFF))
    for faults, name in ((1, "sector_chain_loop"), (2, "sector_beyond_the_table"),
                         (3, "sector_freed"), (4, "table_claimed_larger"), (8, "file_cut")):
        write("fpx_directory", name, bytes([faults]) + run(0, 20, right=1, child=0))


if __name__ == "__main__":
    main()
