/*
 * Converts tiles of 64 x 64 pixels between the toolkit's form (alpha first, plain colour) and the
 * stored form (opacity last, colour premultiplied), and maps channel layouts to and from the
 * subimage colour blob. decode_tile has decode_stored unpack a single-colour, raw or JPEG tile
 * into a full tile in file order, then reorders it. encode_tile goes the other way: it reorders,
 * tries a single colour if asked, cuts the tile to its size, and appends raw or JPEG bytes to the
 * shared data, with entry recording where they lie. The ChannelLayout must be the same throughout,
 * as its count is the pixel stride.
 */
#include "fpx/fpx_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fpx/fpx_jpeg.h"

namespace fpx {

namespace {

// Channel descriptors of the subimage colour: the colour space in bits 16 to 30, bit 15
// set for colour stored premultiplied by an opacity channel, the channel in bits 0 to 14.
constexpr uint32_t kMonochrome = 1, kPhotoYcc = 2, kNifRgb = 3;
constexpr uint32_t kOpacityChannel = 0x7FFE;
constexpr uint32_t kPremultiplied = 0x8000;
// The table id encode_tile puts into the subtype of a JPEG tile. decode_stored looks it up in its
// JpegTables, so the matching table datastream has to be filed under this id; id 0 means that the
// tile brings its own tables.
constexpr uint32_t kSharedTable = 1;

// Rounds first and clamps the long before narrowing it, so 271.68 gives 255 and -3.2 gives 0
// instead of wrapping.
uint8_t clamp_byte(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

/// PhotoYCC to red, green and blue (8-bit, as Photo CD stores it; the extended range is
/// clipped).
void photo_ycc_to_rgb(uint8_t* px) {
    // The inputs are read before px is overwritten. Chroma is neutral at 156 and 137: the pixel
    // 100, 156, 137 has l = 135.84 and no colour, which gives 136 three times.
    const double l = 1.3584 * px[0], c1 = 2.2179 * (px[1] - 156.0), c2 = 1.8215 * (px[2] - 137.0);
    px[0] = clamp_byte((l + c2));
    px[1] = clamp_byte((l - 0.194 * c1 - 0.509 * c2));
    px[2] = clamp_byte((l + c1));
}

/// JPEG's YCbCr to red, green and blue, for the four-channel tiles the codec leaves alone.
void ycbcr_to_rgb(uint8_t* px) {
    // With 128 as neutral chroma, the pixel 100, 128, 228 has cb = 0 and cr = 100 and becomes 240,
    // 29, 100.
    const double y = px[0], cb = px[1] - 128.0, cr = px[2] - 128.0;
    px[0] = clamp_byte(y + 1.402 * cr);
    px[1] = clamp_byte(y - 0.344136 * cb - 0.714136 * cr);
    px[2] = clamp_byte(y + 1.772 * cb);
}

/// Red, green and blue to JPEG's YCbCr, for four-channel tiles.
void rgb_to_ycbcr(uint8_t* px) {
    // Pure red 255, 0, 0 gives 76, 85 and 255; the last comes out as 255.5, rounds to 256 and
    // needs the clamp.
    const double r = px[0], g = px[1], b = px[2];
    px[0] = clamp_byte(0.299 * r + 0.587 * g + 0.114 * b);
    px[1] = clamp_byte(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
    px[2] = clamp_byte(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
}

// Byte i counted from the low end, for i from 0 to 3.
uint8_t subtype_byte(uint32_t subtype, int i) {
    return uint8_t(subtype >> (8 * i));
}

/// File order (colours, opacity) to the toolkit's order (alpha, colours) with colour
/// taken out of its premultiplication.
void to_toolkit_order(const ChannelLayout& layout, const uint8_t* file, uint8_t* out) {
    const int n = layout.count;
    for (size_t p = 0; p < kTilePixels; ++p) {
        const uint8_t* in = file + p * size_t(n);
        uint8_t* to = out + p * size_t(n);
        uint8_t colour[3] = {};
        std::memcpy(colour, in, size_t(layout.colours));
        if (layout.photo_ycc) photo_ycc_to_rgb(colour);
        if (layout.opacity) {
            const unsigned a = in[n - 1];
            to[0] = uint8_t(a);
            // Divides with rounding: colour 64 at opacity 128 gives (16320 + 64) / 128 = 128.
            // Stored colour above its opacity would exceed 255 and is capped; at opacity 0 the
            // colour is lost and becomes 0.
            for (int c = 0; c < layout.colours; ++c)
                to[1 + c] = a ? uint8_t(std::min(255u, (colour[c] * 255u + a / 2) / a)) : 0;
        } else {
            std::memcpy(to, colour, size_t(layout.colours));
        }
    }
}

/// The toolkit's order to file order, colour premultiplied by opacity.
void to_file_order(const ChannelLayout& layout, const uint8_t* tile, uint8_t* out) {
    const int n = layout.count;
    for (size_t p = 0; p < kTilePixels; ++p) {
        const uint8_t* in = tile + p * size_t(n);
        uint8_t* to = out + p * size_t(n);
        if (!layout.opacity) {
            std::memcpy(to, in, size_t(n));
            continue;
        }
        const unsigned a = in[0];
        // Multiplies with rounding: colour 128 at opacity 128 gives (16384 + 127) / 255 = 64,
        // which to_toolkit_order turns back into 128.
        for (int c = 0; c < layout.colours; ++c)
            to[c] = uint8_t((in[1 + c] * a + 127) / 255);
        to[n - 1] = uint8_t(a);
    }
}

/// Spreads rows of `size.width` pixels over the tile's rows of 64.
void uncut(const uint8_t* cut, TileSize size, size_t n, uint8_t* file) {
    // Goes from the last row up because cut and file may be the same buffer. With width 10 and 3
    // channels, row 1 moves from byte 30 to byte 192, where row 6 lay, so row 6 must have moved
    // already. Pixels outside size get no defined value.
    for (uint32_t y = size.height; y-- > 0;)
        std::memmove(file + size_t(y) * kTile * n, cut + size_t(y) * size.width * n,
                     size.width * n);
}

bool decode_stored(const ChannelLayout& layout, const TileEntry& entry, TileSize size,
                   const Bytes& data, const JpegTables& tables, uint8_t* file) {
    const size_t n = size_t(layout.count);
    const size_t bytes = kTilePixels * n, cut_bytes = size_t(size.width) * size.height * n;
    switch (entry.compression) {
    case kTileSingleColour:
        // The subtype itself holds the colour, one byte per channel in file order, so the entry's
        // offset and size are not looked at.
        for (size_t p = 0; p < kTilePixels; ++p)
            for (int c = 0; c < layout.count; ++c)
                file[p * size_t(layout.count) + size_t(c)] = subtype_byte(entry.subtype, c);
        return true;
    case kTileRaw:
    case kTileJpeg:
        break;
    default:
        return false;
    }
    // Compares by subtraction, since the sum of offset and size could wrap.
    if (entry.offset > data.size() || entry.size > data.size() - entry.offset) return false;
    const uint8_t* stored = data.data() + entry.offset;
    if (entry.compression == kTileRaw) {
        // A raw tile is accepted either as a full tile or cut to the subimage; its byte count
        // alone tells which.
        if (entry.size != bytes && entry.size != cut_bytes) return false;
        std::memcpy(file, stored, entry.size);
        if (entry.size != bytes) uncut(file, size, n, file);
        return true;
    }
    const uint32_t table = subtype_byte(entry.subtype, 3);
    const Span* shared = nullptr;
    if (table) {
        const auto it = tables.find(table);
        if (it == tables.end()) return false;
        shared = &it->second;
    }
    JpegSetup setup;
    setup.components = layout.count;
    setup.convert = subtype_byte(entry.subtype, 2) != 0;
    // A JPEG tile may also be full or cut. jpeg_decode refuses other dimensions before it decodes
    // a pixel, so the full size is simply tried first.
    if (!jpeg_decode(setup, shared, stored, entry.size, kTile, kTile, file)) {
        if (!jpeg_decode(setup, shared, stored, entry.size, int(size.width), int(size.height),
                         file))
            return false;
        uncut(file, size, n, file);
    }
    // The codec converts three channels itself; four it leaves as they were coded.
    if (setup.convert && layout.count == 4)
        for (size_t p = 0; p < kTilePixels; ++p)
            ycbcr_to_rgb(file + p * 4);
    return true;
}

} // namespace

// Lists the channels in the order to_toolkit_order produces: alpha first, then the colours.
// PhotoYCC counts as red, green and blue here because decoding converts it.
FpxColorSpace ChannelLayout::space() const {
    FpxColorSpace s;
    s.count = count;
    int i = 0;
    if (opacity) s.codes[i++] = FPX_ALPHA;
    if (colours == 1)
        s.codes[i++] = FPX_MONOCHROME;
    else
        for (int code : {FPX_RED, FPX_GREEN, FPX_BLUE})
            s.codes[i++] = code;
    return s;
}

// Accepts one or three colours in a single colour space, with or without opacity. In hex, the
// descriptors 38000, 38001, 38002 and 37FFE give three colours and opacity in space 3. On a false
// return, out may be partly filled.
bool parse_subimage_colour(const uint8_t* blob, uint32_t size, ChannelLayout& out) {
    ByteReader r(blob, size);
    r.u32(); // the number of subimages the colour describes
    const uint32_t count = r.u32();
    if (r.failed || count < 1 || count > 4) return false;
    uint32_t space = 0;
    out = ChannelLayout{};
    out.count = int(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t d = r.u32() & 0x7FFFFFFF; // bit 31: uncalibrated
        const uint32_t channel = d & 0x7FFF, this_space = d >> 16;
        if (r.failed || (i > 0 && this_space != space)) return false;
        space = this_space;
        // Opacity has to be the last channel and the colours must be numbered by position, because
        // the pixel loops rely on that order.
        if (channel == kOpacityChannel) {
            if (i != count - 1) return false;
            out.opacity = true;
        } else if (channel != i) {
            return false;
        }
    }
    out.colours = out.count - (out.opacity ? 1 : 0);
    out.photo_ycc = space == kPhotoYcc;
    // Refuses a lone opacity channel and four plain colours, so colours is 1 or 3 in an accepted
    // layout.
    if (space == kMonochrome) return out.colours == 1;
    return (space == kNifRgb || space == kPhotoYcc) && out.colours == 3;
}

Bytes store_subimage_colour(const ChannelLayout& layout) {
    ByteWriter w;
    w.u32(1);
    w.u32(uint32_t(layout.count));
    // Three colours are described as RGB even if the layout says PhotoYCC, since encode_tile never
    // codes that space.
    const uint32_t space = layout.colours == 1 ? kMonochrome : kNifRgb;
    const uint32_t premultiplied = layout.opacity ? kPremultiplied : 0;
    for (int c = 0; c < layout.colours; ++c)
        w.u32(space << 16 | premultiplied | uint32_t(c));
    if (layout.opacity) w.u32(space << 16 | kOpacityChannel);
    return std::move(w.out);
}

ChannelLayout layout_for(const FpxColorSpace& space, bool opacity) {
    ChannelLayout layout;
    const bool has_alpha = space.count == 2 || space.count == 4;
    layout.colours = space.count - (has_alpha ? 1 : 0);
    // Without opacity the alpha is left out of the count: a space of 4 gives 3 channels, and
    // encode_tile then expects tiles packed at 3 bytes a pixel.
    layout.opacity = has_alpha && opacity;
    layout.count = layout.colours + (layout.opacity ? 1 : 0);
    return layout;
}

JpegSetup jpeg_setup(const ChannelLayout& layout, int quality) {
    JpegSetup setup;
    setup.components = layout.count;
    setup.quality = quality;
    // Three channels are converted to YCbCr by the codec; four (colour and opacity) are
    // converted before coding, so the codec codes them as they come.
    setup.convert = layout.count == 3;
    return setup;
}

bool decode_tile(const ChannelLayout& layout, const TileEntry& entry, TileSize size,
                 const Bytes& data, const JpegTables& tables, Bytes& out) {
    // Keeps a cut tile within the full-size buffer that uncut spreads it over.
    if (size.width < 1 || size.width > kTile || size.height < 1 || size.height > kTile)
        return false;
    Bytes file(kTilePixels * size_t(layout.count));
    if (!decode_stored(layout, entry, size, data, tables, file.data())) return false;
    out.assign(file.size(), 0);
    to_toolkit_order(layout, file.data(), out.data());
    return true;
}

// tile must hold a full tile of layout.count channels even when size is smaller, and size must lie
// between 1 and kTile each way.
bool encode_tile(const ChannelLayout& layout, int compression, int quality, const Bytes& tile,
                 TileSize size, Bytes& data, TileEntry& entry) {
    const size_t n = size_t(layout.count);
    Bytes file(kTilePixels * n);
    to_file_order(layout, tile.data(), file.data());
    entry = TileEntry{};
    // The tile will start where data ends now, so entries stay right only if data grows by
    // appending.
    entry.offset = uint32_t(data.size());
    if (compression == FPX_SINGLE_COLOR) {
        // Compares the full tile, including pixels beyond size. A tile that is not uniform falls
        // through and is stored raw.
        bool uniform = true;
        for (size_t p = 1; uniform && p < kTilePixels; ++p)
            uniform = std::memcmp(&file[p * n], &file[0], n) == 0;
        if (uniform) {
            // Nothing is appended to data. The bytes 10, 20 and 30 in hex make the subtype 302010,
            // which decode_stored takes apart the same way.
            entry.compression = kTileSingleColour;
            for (size_t c = 0; c < n; ++c)
                entry.subtype |= uint32_t(file[c]) << (8 * c);
            return true;
        }
    }
    // Edge tiles are stored cut to the subimage, as the readers of the format take them.
    Bytes cut(size_t(size.width) * size.height * n);
    for (uint32_t y = 0; y < size.height; ++y)
        std::memcpy(&cut[size_t(y) * size.width * n], &file[size_t(y) * kTile * n], size.width * n);
    if (compression == FPX_JPEG_BY_QUALITY || compression == FPX_JPEG_BY_TABLE_GROUP) {
        // The tables are left out of the coded tile, so the table datastream must come from
        // jpeg_setup with the same layout and quality.
        const JpegSetup setup = jpeg_setup(layout, quality);
        // The codec converts three channels itself; four are converted here.
        if (n == 4)
            for (size_t p = 0; p < cut.size(); p += 4)
                rgb_to_ycbcr(&cut[p]);
        Bytes coded;
        if (!jpeg_encode(setup, cut.data(), int(size.width), int(size.height), true, coded))
            return false;
        entry.compression = kTileJpeg;
        entry.size = uint32_t(coded.size());
        // Three channels are coded as YCbCr, where libjpeg halves the chroma both ways by default;
        // other counts are not subsampled.
        const uint32_t chroma = n == 3 ? 0x22 : 0x11;
        const uint32_t converted = n >= 3 ? 1 : 0;
        // Three channels give 01012200 in hex, four 01011100, one or two 01001100. decode_stored
        // reads the top byte as table id and the next as the conversion flag.
        entry.subtype = chroma << 8 | converted << 16 | kSharedTable << 24;
        data.insert(data.end(), coded.begin(), coded.end());
        return true;
    }
    entry.size = uint32_t(cut.size());
    data.insert(data.end(), cut.begin(), cut.end());
    return true;
}

} // namespace fpx
