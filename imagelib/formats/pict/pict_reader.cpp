/*
 * Decodes a picture opcode by opcode into a single image. preamble() has to succeed first, because
 * it sets the version and the frame that later steps depend on; read() then alternates
 * next_opcode() and run() until the end opcode or a step that fails. A pixel opcode reads its
 * header, placement and rows in stream order, prepare() creates or converts picture_ to suit, and
 * place() copies the finished band into it. Each handler must consume exactly its opcode's data,
 * as the next opcode is read from wherever the stream stands.
 */
#include "formats/pict/pict_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "compose/resize_image.h"
#include "core/model/image_exports.h"
#include "formats/pict/pict_opcodes.h"
#include "formats/pict/pict_rows.h"

namespace {

constexpr int kHeaderBytes = 512;
// The zero bytes skipped before the version opcode at most: far more than the one a version
// 2 opcode begins with, or a second header.
constexpr int kMaxVersionZeros = 2 * kHeaderBytes;
constexpr int kVersionOpcode = 0x11;
constexpr int kHeaderOpcode = 0x0C00;
constexpr int kHeaderOpcodeBytes = 24;

// Widening before the multiplication keeps large sides from overflowing an int, as 65535 by 65535
// would. 8192 by 4096 is exactly the limit and passes; zero or negative sides are refused.
bool valid_size(int width, int height) {
    return width > 0 && height > 0 && int64_t(width) * height <= dPictMaxPixels;
}

// A frame of up to this many pixels is taken whatever the data holds.
constexpr int64_t kFrameAllowance = int64_t(1) << 20;
// The most pixels one byte of data can cover: eight 1-bit pixels a byte, PackBits runs
// repeating a byte 128 times for two.
constexpr int64_t kPixelsPerDataByte = 8 * 64;

// The bytes one row of a band's pixels takes unpacked.
int64_t direct_pixel_bytes(const dPictPixMap& map, int width) {
    // Type 3 holds two bytes a pixel and type 4 one byte per component, so 100 pixels of three
    // components take 300 bytes. For other types the floor of 1 keeps pixel sizes under 8 from
    // giving a cost of zero.
    if (map.pack_type == 3) return 2 * int64_t(width);
    if (map.pack_type == 4) return int64_t(map.component_count) * width;
    return int64_t(std::max(map.pixel_size / 8, 1)) * width;
}

/// The built-in table of bit maps: 0 black, 1 white.
const dPictColorTable& bit_map_table() {
    static const dPictColorTable table = {{0, 0, 0}, {0x00FF, 0x00FF, 0x00FF}};
    return table;
}

// Keeps at most 256 entries, as byte indices reach no further, and makes each one opaque.
// prepare() compares such colormaps, so tables that differ only in the high bytes of their values
// count as equal.
dColormap make_colormap(const dPictColorTable& table) {
    const int n = int(std::min<size_t>(table.size(), 256));
    dColormap map(n);
    for (int i = 0; i < n; ++i)
        map.set_color(i, table[size_t(i)].red & 0xFF, table[size_t(i)].green & 0xFF,
                      table[size_t(i)].blue & 0xFF, 255);
    return map;
}

uint32_t table_color(const dPictColorTable& table, uint8_t index) {
    // An index past the end of a short table becomes opaque black instead of reading outside the
    // vector.
    if (index >= table.size()) return 0xFF000000u;
    const dPictColor& c = table[index];
    return 0xFF000000u | uint32_t(c.red & 0xFF) << 16 | uint32_t(c.green & 0xFF) << 8 |
           uint32_t(c.blue & 0xFF);
}

/// A 5-bit component as a byte, its top bits repeated below.
uint32_t widen5(uint32_t v) {
    // This spans the full byte range: 31 gives 248 + 7 = 255, 16 gives 128 + 4 = 132 and 0 stays
    // 0.
    return v * 8 + v / 4;
}

// In these opcodes a region follows the mode, and read_placement() must step over it to reach the
// rows.
bool has_mask_region(int opcode) {
    return opcode == 0x91 || opcode == 0x99 || opcode == 0x9B;
}

} // namespace

dImagePtr dPictReader::read() {
    if (!preamble()) return nullptr;
    // The value is the same in both versions, but next_opcode() reads it as a byte in version 1
    // and as a word in version 2.
    const int end = version_ == 1 ? 0xFF : 0x00FF;
    int opcode = 0;
    while (next_opcode(opcode) && opcode != end && run(opcode)) {
    }
    // picture_ is a member, so it must be moved out explicitly. It is still null if prepare()
    // never made an image.
    return std::move(picture_);
}

bool dPictReader::preamble() {
    int size = 0;
    // The size is read only to get past it; the frame after it fixes the dimensions of the image.
    if (!in_.skip(kHeaderBytes) || !in_.u16(size) || !in_.rect(frame_)) return false;
    // Zero bytes before the version opcode are skipped, but not without end: a stream of
    // nothing but zeros (a device read as a file) is no picture.
    int byte = 0;
    int zeros = 0;
    do {
        if (zeros++ > kMaxVersionZeros || !in_.u8(byte)) return false;
    } while (byte == 0);
    // Version 1 continues with the bytes 11 01. Version 2 has 11 02 FF, then the word 0C00 and its
    // 24 bytes of data; the zero byte in front of its 11 was taken by the loop above.
    if (byte != kVersionOpcode || !in_.u8(byte)) return false;
    if (byte == 1) {
        version_ = 1;
        return true;
    }
    int opcode = 0;
    if (byte != 2 || !in_.u8(byte) || byte != 0xFF || !in_.u16(opcode) || opcode != kHeaderOpcode)
        return false;
    version_ = 2;
    return in_.skip(kHeaderOpcodeBytes);
}

bool dPictReader::next_opcode(int& opcode) {
    if (version_ == 1) return in_.u8(opcode);
    // Version 2 opcodes start at even offsets. Data that ends at offset 601 is followed by a pad
    // byte, so the opcode is read at 602; handlers therefore leave the padding alone.
    if ((in_.count() & 1) && !in_.skip(1)) return false;
    return in_.u16(opcode);
}

bool dPictReader::run(int opcode) {
    // The clip, pixel and long comment opcodes must be caught here: their table length is -1 and
    // the skip code has no rule for them, so they would otherwise end the picture.
    switch (opcode) {
    case 0x01:
        return clip();
    case 0x90:
    case 0x91:
    case 0x98:
    case 0x99:
    case 0x9A:
    case 0x9B:
        return pixels(opcode);
    case 0xA0: {
        int kind = 0;
        return in_.u16(kind);
    }
    case 0xA1:
        return long_comment();
    default:
        break;
    }
    switch (dPictSkipOpcode(in_, opcode, version_)) {
    case dPictSkip::Skipped:
        return true;
    case dPictSkip::PixPattern:
        return skip_pixel_pattern();
    case dPictSkip::Unknown:
        break;
    }
    return false;
}

bool dPictReader::clip() {
    int size = 0;
    if (!in_.u16(size)) return false;
    // A size of 10 is the size word plus one rectangle, which is a plain rectangular region.
    // Larger regions are stepped over whole, less the size word already read.
    if (size == 10) return in_.rect(clip_);
    return in_.skip(size > 2 ? uint32_t(size - 2) : 0);
}

bool dPictReader::long_comment() {
    int kind = 0, size = 0;
    // The size leaves out the two words before it, so a size of 10 means 14 bytes in all.
    return in_.u16(kind) && in_.u16(size) && in_.skip(uint32_t(size));
}

bool dPictReader::pixels(int opcode) {
    // In version 1 each pixel opcode is read as a bit map, without a pixel map record or a colour
    // table.
    if (version_ == 1) return bit_map(opcode);
    if (opcode == 0x9A || opcode == 0x9B) return direct_pixel_map(opcode);
    return pixel_map(opcode);
}

bool dPictReader::bit_map(int opcode) {
    dPictPixMap map;
    if (!in_.u16(map.raw_row_bytes) || !in_.rect(map.bounds)) return false;
    // The high bit is a flag and not part of the size: 0x8064 means 100 bytes. The raw value is
    // kept because dPictReadCodedRow() takes both. The pixel size keeps its default of 1.
    map.row_bytes = map.raw_row_bytes & 0x7FFF;
    return draw_indexed(map, bit_map_table(), opcode);
}

bool dPictReader::pixel_map(int opcode) {
    dPictPixMap map;
    dPictColorTable table;
    if (!in_.u16(map.raw_row_bytes) || !read_pixmap_record(map) || !read_color_table(table))
        return false;
    map.row_bytes = map.raw_row_bytes & 0x7FFF;
    return draw_indexed(map, table, opcode);
}

bool dPictReader::direct_pixel_map(int opcode) {
    dPictPixMap map;
    uint32_t base_address = 0;
    // Direct maps begin with a base address, which is dropped but must be read to reach the row
    // size. No colour table follows the record.
    if (!in_.u32(base_address) || !in_.u16(map.raw_row_bytes) || !read_pixmap_record(map))
        return false;
    map.row_bytes = map.raw_row_bytes & 0x7FFF;
    dPictRect source, destination;
    // The placement lies between the record and the rows, so it has to be read now although it is
    // used last.
    if (!read_placement(opcode, source, destination)) return false;
    const int width = map.bounds.width(), height = map.bounds.height();
    // Component planes are divided by the component count: only the two layouts that
    // exist are taken.
    if (map.pack_type == 4 && map.component_count != 3 && map.component_count != 4) return false;
    if (!valid_size(width, height)) return false;
    // Type 3 runs repeat two-byte pixels, the others single bytes, which changes how small a
    // packed row can be.
    const int unit = map.pack_type == 3 ? 2 : 1;
    const int64_t row_cost =
        dPictFewestRowBytes(true, map.row_bytes, direct_pixel_bytes(map, width), unit);
    // The data check comes before prepare(), so a band that the stream cannot hold allocates
    // nothing. Passing no table makes prepare() settle on depth 24.
    if (!rows_fit(row_cost, height) || prepare(map.pixel_size, nullptr) == 0) return false;
    std::vector<uint32_t> pixels;
    if (!read_direct_rows(map, pixels)) return false;
    dDirectImagePtr band(new (std::nothrow) dDirectImage);
    if (!band || band->set_dimension(width, height, nullptr) != 0) return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(band->pixels(y), pixels.data() + size_t(y) * size_t(width),
                    size_t(width) * sizeof(uint32_t));
    place(band.get(), 24, source, destination, map.bounds);
    return true;
}

bool dPictReader::skip_pixel_pattern() {
    int type = 0;
    // The 8 bytes after the type are a plain pattern, which is dropped.
    if (!in_.u16(type) || !in_.skip(8)) return false;
    if (type == 2) return in_.skip(6); // dither pattern: one RGB colour
    if (type != 1) return false;
    dPictPixMap map;
    dPictColorTable table;
    if (!in_.u16(map.raw_row_bytes) || !read_pixmap_record(map) || !read_color_table(table))
        return false;
    map.row_bytes = map.raw_row_bytes & 0x7FFF;
    // Nothing is stored, so the pixel limit is not applied and an empty map is accepted. Negative
    // sides are refused because the width goes on into the row size computation.
    if (map.bounds.width() < 0 || map.bounds.height() < 0) return false;
    // Without an index buffer the rows are read only to move the stream past them.
    return read_index_rows(map, nullptr);
}

bool dPictReader::read_pixmap_record(dPictPixMap& map) {
    int version = 0, pixel_type = 0, component_size = 0;
    uint32_t pack_size = 0, resolution = 0, plane_bytes = 0, table = 0, reserved = 0;
    // The record is 44 bytes and its fields must be read in this order. Those the decoder does not
    // need go into locals; the two resolutions overwrite each other.
    return in_.rect(map.bounds) && in_.u16(version) && in_.u16(map.pack_type) &&
           in_.u32(pack_size) && in_.u32(resolution) && in_.u32(resolution) &&
           in_.u16(pixel_type) && in_.u16(map.pixel_size) && in_.u16(map.component_count) &&
           in_.u16(component_size) && in_.u32(plane_bytes) && in_.u32(table) && in_.u32(reserved);
}

bool dPictReader::read_color_table(dPictColorTable& table) {
    uint32_t seed = 0;
    int flags = 0, size = 0;
    if (!in_.u32(seed) || !in_.u16(flags) || !in_.u16(size)) return false;
    // The stored size is one less than the number of entries: 255 means 256 colours. Entries start
    // black, so slots that the table never fills still have a defined colour.
    table.assign(size_t(size) + 1, dPictColor{});
    for (int i = 0; i <= size; ++i) {
        int value = 0;
        dPictColor c;
        int r = 0, g = 0, b = 0;
        if (!in_.u16(value) || !in_.u16(r) || !in_.u16(g) || !in_.u16(b)) return false;
        c.red = uint16_t(r), c.green = uint16_t(g), c.blue = uint16_t(b);
        // With the flag set, entries are numbered by position; otherwise each names its own slot.
        // A slot named twice keeps the later colour, and one beyond the table is dropped.
        const int index = (flags & 0x8000) ? i : value;
        if (index < int(table.size())) table[size_t(index)] = c;
    }
    return true;
}

bool dPictReader::read_placement(int opcode, dPictRect& source, dPictRect& destination) {
    int mode = 0;
    if (!in_.rect(source) || !in_.rect(destination) || !in_.u16(mode)) return false;
    if (!has_mask_region(opcode)) return true;
    int size = 0;
    dPictRect region;
    // The region size counts its own word and the rectangle, 10 bytes together, so a size of 30
    // leaves 20 to skip.
    return in_.u16(size) && in_.rect(region) && in_.skip(size > 10 ? uint32_t(size - 10) : 0);
}

bool dPictReader::rows_fit(int64_t row_cost, int height) const {
    const long left = in_.left();
    // A negative count means the length is unknown, and the rows are then left to fail while being
    // read. Otherwise 100 rows of at least 4 bytes need 400 bytes left.
    return left < 0 || row_cost * height <= left;
}

bool dPictReader::read_index_rows(const dPictPixMap& map, std::vector<uint8_t>* indices) {
    const int width = map.bounds.width(), height = map.bounds.height();
    // Unpacking stops at the bytes that the width needs, whatever row size the map claims.
    const size_t row_cap = dPictIndexBytes(width, map.pixel_size);
    std::vector<uint8_t> coded, bytes;
    for (int y = 0; y < height; ++y) {
        // Rows shorter than 8 bytes are stored unpacked, without a count in front. draw_indexed()
        // makes the same distinction for its cost check, and the two must agree.
        if (map.row_bytes >= 8) {
            if (!dPictReadCodedRow(in_, map.row_bytes, map.raw_row_bytes, coded)) return false;
            dPictUnpackBits(coded, 1, row_cap, bytes);
        } else {
            bytes.resize(size_t(map.row_bytes));
            if (!in_.bytes(bytes.data(), map.row_bytes)) return false;
        }
        if (indices)
            dPictExpandIndices(bytes, map.pixel_size, indices->data() + size_t(y) * size_t(width),
                               width);
    }
    return true;
}

bool dPictReader::read_direct_rows(const dPictPixMap& map, std::vector<uint32_t>& pixels) {
    const int width = map.bounds.width(), height = map.bounds.height();
    // Pixels that a short row does not reach stay opaque black.
    pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
    std::vector<uint8_t> coded, row;
    for (int y = 0; y < height; ++y) {
        if (!dPictReadCodedRow(in_, map.row_bytes, map.raw_row_bytes, coded)) return false;
        uint32_t* out = pixels.data() + size_t(y) * size_t(width);
        if (map.pack_type == 3) {
            dPictUnpackBits(coded, 2, size_t(width) * 2, row);
            // The unpacking cap of two bytes a pixel keeps x / 2 inside the row, and an odd last
            // byte is ignored.
            for (size_t x = 0; x + 1 < row.size(); x += 2) {
                // Five bits each of red, green and blue below an unused top bit: 0x7C00 gives red
                // 31 and becomes 0xFFFF0000.
                const uint32_t v = uint32_t(row[x]) << 8 | row[x + 1];
                out[x / 2] = 0xFF000000u | widen5((v >> 10) & 31) << 16 |
                             widen5((v >> 5) & 31) << 8 | widen5(v & 31);
            }
        } else if (map.pack_type == 4) {
            const int count = map.component_count;
            const size_t cap = std::max(size_t(map.row_bytes), size_t(count) * size_t(width));
            dPictUnpackBits(coded, 1, cap, row);
            // A row holds whole planes one after another, so the plane length is the unpacked size
            // divided by the count. With three components and width 2, six bytes give n = 2: reds
            // at 0 and 1, greens at 2 and 3, blues at 4 and 5. With four, alpha comes first and
            // red starts at n.
            const size_t n = row.size() / size_t(count);
            const size_t first = count == 4 ? n : 0; // red plane
            for (size_t x = 0; x < std::min(size_t(width), n); ++x) {
                const uint32_t alpha = count == 4 ? row[x] : 255;
                out[x] = alpha << 24 | uint32_t(row[first + x]) << 16 |
                         uint32_t(row[first + n + x]) << 8 | row[first + 2 * n + x];
            }
        }
    }
    return true;
}

int dPictReader::prepare(int pixel_size, const dPictColorTable* table) {
    // Depth 8 needs a table and indices that fit a byte. A direct map passes no table and gets 24,
    // which also keeps the code below from dereferencing null.
    int depth = table && (pixel_size <= 8 || table->size() < 256) ? 8 : 24;
    if (!valid_size(frame_.width(), frame_.height())) return 0;
    if (!picture_) {
        // Beyond the allowance, a frame that the data left could not cover even at the best
        // packing is not allocated.
        const int64_t area = int64_t(frame_.width()) * frame_.height();
        const long left = in_.left();
        // With 1000 bytes left the limit is 1048576 + 512000 = 1560576 pixels: a frame of 1200 by
        // 1000 is made, one of 2000 by 1000 is refused. An unknown length skips this test.
        if (left >= 0 && area > kFrameAllowance + left * kPixelsPerDataByte) return 0;
        dImagePtr made;
        if (depth == 8) {
            auto* pseudo = new (std::nothrow) dPseudoImage;
            made.reset(pseudo);
            if (!pseudo || pseudo->set_dimension(frame_.width(), frame_.height(), nullptr) != 0 ||
                pseudo->set_colormap(make_colormap(*table)) != 0)
                return 0;
        } else {
            auto* direct = new (std::nothrow) dDirectImage;
            made.reset(direct);
            if (!direct || direct->set_dimension(frame_.width(), frame_.height(), nullptr) != 0)
                return 0;
        }
        // Whatever no band covers stays transparent.
        std::memset(made->buffer(), 0, size_t(made->size()));
        picture_ = std::move(made);
        return depth;
    }
    // The image never goes back to 8 bits: once it is direct, indexed bands are converted to
    // colours as well.
    if (picture_->color_class() == dDirectImageClass) return 24;
    const auto* pseudo = static_cast<const dPseudoImage*>(picture_.get());
    // An indexed picture has one colormap, so a further band can stay at depth 8 only if its own
    // is equal. Otherwise what is drawn so far is promoted to direct colour, and the band follows
    // at depth 24.
    if (depth == 8 && pseudo->colormap() && *pseudo->colormap() == make_colormap(*table)) return 8;
    dImagePtr promoted(dPromoteImage(pseudo));
    if (!promoted) return 0;
    picture_ = std::move(promoted);
    return 24;
}

bool dPictReader::draw_indexed(const dPictPixMap& map, const dPictColorTable& table, int opcode) {
    dPictRect source, destination;
    if (!read_placement(opcode, source, destination)) return false;
    const int width = map.bounds.width(), height = map.bounds.height();
    if (!valid_size(width, height)) return false;
    // The least a row can take, packed or not, is checked against the data left before the picture
    // or the index buffer is allocated.
    const int64_t row_cost = dPictFewestRowBytes(
        map.row_bytes >= 8, map.row_bytes, int64_t(dPictIndexBytes(width, map.pixel_size)), 1);
    if (!rows_fit(row_cost, height)) return false;
    // The returned depth decides the band's class below; place() casts both images by it without
    // checking, so the band and picture_ must match.
    const int depth = prepare(map.pixel_size, &table);
    if (depth == 0) return false;
    std::vector<uint8_t> indices(size_t(width) * size_t(height), 0);
    if (!read_index_rows(map, &indices)) return false;
    dImagePtr band;
    if (depth == 8) {
        auto* pseudo = new (std::nothrow) dPseudoImage;
        band.reset(pseudo);
        if (!pseudo || pseudo->set_dimension(width, height, nullptr) != 0 ||
            pseudo->set_colormap(make_colormap(table)) != 0)
            return false;
        for (int y = 0; y < height; ++y) {
            uint16_t* out = pseudo->pixels(y);
            // The low byte is the index and the high byte the opaque alpha: index 5 becomes
            // 0xFF05. The frame starts out zeroed, so this sets drawn pixels apart from uncovered
            // ones.
            for (int x = 0; x < width; ++x)
                out[x] = uint16_t(0xFF00 | indices[size_t(y) * size_t(width) + size_t(x)]);
        }
    } else {
        auto* direct = new (std::nothrow) dDirectImage;
        band.reset(direct);
        if (!direct || direct->set_dimension(width, height, nullptr) != 0) return false;
        for (int y = 0; y < height; ++y) {
            uint32_t* out = direct->pixels(y);
            // Colours are resolved through the band's own table, so it does not matter which
            // tables earlier bands used.
            for (int x = 0; x < width; ++x)
                out[x] = table_color(table, indices[size_t(y) * size_t(width) + size_t(x)]);
        }
    }
    place(band.get(), depth, source, destination, map.bounds);
    return true;
}

void dPictReader::place(dImage* band, int depth, const dPictRect& source,
                        const dPictRect& destination, const dPictRect& bounds) {
    // The source is limited to the pixels the band has and the destination to the frame. If either
    // comes out empty, nothing is drawn, but the picture goes on, as the band's data has already
    // been consumed.
    const dPictRect from = source.intersect(bounds);
    const dPictRect to = destination.intersect(frame_);
    if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0) return;
    // Rectangles are in picture coordinates and images start at 0, so the origins are subtracted:
    // a destination left of 30 in a frame whose left is 10 gives column 20.
    const int sx = from.left - bounds.left, sy = from.top - bounds.top;
    const int dx = to.left - frame_.left, dy = to.top - frame_.top;
    const bool scale = to.width() != from.width() || to.height() != from.height();
    if (depth == 8) {
        auto* target = static_cast<dPseudoImage*>(picture_.get());
        auto* src = static_cast<dPseudoImage*>(band);
        dPseudoImagePtr scaled(scale ? dResizeImage(src, to.width(), to.height()) : nullptr);
        if (scale && !scaled) return;
        // Index and alpha are copied together, so the copied area turns opaque along with its
        // colours.
        dCopyImage(target, dx, dy, to.width(), to.height(), scaled ? scaled.get() : src, sx, sy,
                   dChannelIndex | dChannelIndexAlpha);
    } else {
        auto* target = static_cast<dDirectImage*>(picture_.get());
        auto* src = static_cast<dDirectImage*>(band);
        dDirectImagePtr scaled(scale ? dResizeImage(src, to.width(), to.height(), dInterNearest)
                                     : nullptr);
        if (scale && !scaled) return;
        // Alpha is copied too, as the frame beneath starts out transparent.
        dCopyImage(target, dx, dy, to.width(), to.height(), scaled ? scaled.get() : src, sx, sy,
                   dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue);
    }
}
