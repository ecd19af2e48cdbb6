/*
 * Builds DIBs from a header block with its colour table and a separate section for the pixels, and
 * edits their tables and rows. Creation goes through make, which drops the old contents first and
 * then either has the section allocate pixels or hands it the caller's block. Palette images and
 * ready index rows share one table plan, so both treat transparency alike. The table's reserved
 * byte serves as each entry's alpha.
 */
#include "toolkit/display/kro_dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/model/image.h"

namespace {

/// The table size for a bit count and a requested colour count; -1 when refused.
int table_size(int bits, int colours) {
    if (colours < 0 || bits <= 0) return -1;
    // A 1-bit table has two entries whatever is asked. At 4 and 8 bits, 0 or a count beyond the
    // depth means the full table: 300 colours at 8 bits give 256. Depths above 8 have no table.
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return colours >= 1 && colours <= 15 ? colours : 16;
    case 8:
        return colours >= 1 && colours <= 255 ? colours : 256;
    default:
        return bits > 8 ? 0 : -1;
    }
}

/// The 8-bit DIB's colour table for a palette image's colormap (kroIndex8bDib::fill_from_image).
struct IndexDibTable {
    RGBQUAD entries[256] = {};
    int colours = 0;
    /// The entry that pixels of alpha 0 take: -1 when the table had no room for one.
    int transparent = -1;
};

// Chooses the table size and the entry for transparent pixels. With transparency wanted, the first
// entry of flag 0 serves if flags are used; otherwise an entry is appended while there is room.
// Ten entries without a zero flag give 11 colours with entry 10 transparent.
bool plan_index_table(const dColormap* map, int mode, bool use_flags, IndexDibTable& table) {
    int count = map ? map->size() : 0;
    int transparent = -1, colours = count;
    if (mode != vTransparencyOpaque) {
        if (use_flags && count > 0)
            for (int i = 0; i < count && transparent < 0; ++i)
                if ((*map)[i].flag == 0) transparent = i;
        if (transparent < 0 && count < 256) colours = count + 1, transparent = count;
    }
    // An empty colormap is refused in opaque mode, but otherwise passes with the appended entry as
    // its single colour.
    if (colours < 1 || colours > 256) return false;
    for (int i = 0; i < count; ++i) {
        const dColorPacket& c = (*map)[i];
        table.entries[i] = {c.b, c.g, c.r, use_flags ? c.flag : uint8_t(255)};
    }
    // RGBQUAD stores blue first, so the appended entry is pure blue with alpha 0.
    if (colours > count) table.entries[count] = {255, 0, 0, 0};
    table.colours = colours;
    table.transparent = transparent;
    return true;
}

/// Swaps n bytes of a and b (apart) through a stack block: the C library's copies move them
/// many at a time, where a swap byte by byte would take a step for each.
void swap_row_bytes(uint8_t* a, uint8_t* b, size_t n) {
    uint8_t held[4096];
    for (size_t at = 0; at < n; at += sizeof held) {
        // The last block may be shorter: 10000 bytes move as 4096, 4096 and 1808.
        const size_t count = std::min(sizeof held, n - at);
        std::memcpy(held, a + at, count);
        std::memcpy(a + at, b + at, count);
        std::memcpy(b + at, held, count);
    }
}

} // namespace

bool kroDib::create(int width, int height, int bits, int colours, const RGBQUAD* table,
                    bool top_down, const void* pixels) {
    if (!make(width, height, bits, colours, table, top_down, nullptr)) return false;
    // pixels must hold whole stored rows in this DIB's row order, padding included.
    if (pixels) std::memcpy(this->bits(), pixels, size_t(stride()) * size_t(height));
    return true;
}

bool kroDib::adopt(int width, int height, int bits, int colours, const RGBQUAD* table,
                   bool top_down, dPixelBlock& pixels) {
    return make(width, height, bits, colours, table, top_down, &pixels);
}

bool kroDib::make(int width, int height, int bits, int colours, const RGBQUAD* table, bool top_down,
                  dPixelBlock* pixels) {
    // The old contents go before the arguments are checked, so a refused call leaves the DIB
    // empty. For the same reason table must not point into this DIB's own table.
    release();
    int count = table_size(bits, colours);
    if (width <= 0 || height <= 0 || count < 0) return false;

    size_t bytes = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * size_t(count);
    // Zeroed memory means that without a given table the entries are black with alpha 0.
    auto* header = static_cast<BITMAPINFOHEADER*>(std::calloc(1, bytes));
    if (!header) return false;
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // A negative height marks rows stored top first.
    header->biHeight = top_down ? -height : height;
    header->biPlanes = 1;
    header->biBitCount = uint16_t(bits);
    header->biCompression = BI_RGB;
    header->biClrUsed = header->biClrImportant = uint32_t(count);
    auto* entries = reinterpret_cast<RGBQUAD*>(header + 1);
    // Reads count entries, which can exceed the colours asked for: 0 colours at 8 bits reads 256.
    if (table && count > 0) std::memcpy(entries, table, sizeof(RGBQUAD) * size_t(count));

    const RGBQUAD* section_table = count > 0 ? entries : nullptr;
    auto section =
        pixels ? platform::DibSection::Adopt(width, header->biHeight, bits, count, section_table,
                                             *pixels)
               : platform::DibSection::Create(width, header->biHeight, bits, count, section_table);
    // The members are set only once both parts exist, so the header is freed here while nothing
    // else refers to it.
    if (!section) {
        std::free(header);
        return false;
    }
    header_ = header;
    bitmap_ = std::move(section);
    return true;
}

void kroDib::release() {
    std::free(header_);
    header_ = nullptr;
    bitmap_.reset();
}

int kroDib::colour_count() const {
    if (!header_) return 0;
    if (header_->biClrUsed != 0) return int(header_->biClrUsed);
    return header_->biBitCount <= 8 ? 1 << header_->biBitCount : 0;
}

uint8_t* kroDib::pixel_address(int x, int y) const {
    if (!bitmap_) return nullptr;
    // The product is widened to 64 bits before the division. At 1 bit per pixel the result is the
    // byte holding the pixel: x = 10 gives byte 1.
    return bitmap_->row(y) + (int64_t(x) * bit_count()) / 8;
}

RGBQUAD* kroDib::colour_table() const {
    // The entries follow the header directly in the same block; only colour_count() of them exist.
    return header_ ? reinterpret_cast<RGBQUAD*>(header_ + 1) : nullptr;
}

void kroDib::table_changed() const {
    // The section was given the colours when it was made, so edits to the header's table have to
    // be passed on to it.
    if (bitmap_ && colour_count() > 0) bitmap_->SetDIBColorTable(0, colour_count(), colour_table());
}

bool kroIndexDib::set_entry_alpha(int n, uint8_t value) {
    if (!valid(n)) return false;
    // Alpha changes stay in the header's table; the section isn't told of them.
    colour_table()[n].rgbReserved = value;
    return true;
}

int kroIndexDib::make_opaque() {
    int count = header() ? colour_count() : 0;
    for (int i = 0; i < count; ++i)
        colour_table()[i].rgbReserved = 255;
    return count;
}

bool kroIndexDib::set_transparent(int n) {
    if (!valid(n)) return false;
    // Clearing the other entries' transparency first leaves n as the single transparent entry.
    make_opaque();
    colour_table()[n].rgbReserved = 0;
    return true;
}

bool kroIndexDib::set_entry_color(int n, uint32_t value) {
    if (!valid(n)) return false;
    RGBQUAD& entry = colour_table()[n];
    // value is laid out as red << 16 | green << 8 | blue, and the entry's alpha is left alone.
    entry.rgbRed = uint8_t(value >> 16), entry.rgbGreen = uint8_t(value >> 8);
    entry.rgbBlue = uint8_t(value);
    table_changed();
    return true;
}

int kroIndexDib::transparency_kind() const {
    int kind = vTransparencyOpaque;
    int count = header() ? colour_count() : 0;
    for (int i = 0; i < count; ++i) {
        uint8_t alpha = colour_table()[i].rgbReserved;
        // A zero is only noted, because a later partial alpha outranks it and settles the answer
        // at once.
        if (alpha == 0)
            kind = vTransparencyBinary;
        else if (alpha != 255)
            return vTransparencyAlpha;
    }
    return kind;
}

int kroIndexDib::first_transparent() const {
    int count = header() ? colour_count() : 0;
    for (int i = 0; i < count; ++i)
        if (colour_table()[i].rgbReserved == 0) return i;
    return -1;
}

int kroIndexDib::transparent_count() const {
    int count = header() ? colour_count() : 0, n = 0;
    for (int i = 0; i < count; ++i)
        n += colour_table()[i].rgbReserved == 0;
    return n;
}

bool kroIndex8bDib::create(int width, int height, int colours, const RGBQUAD* table) {
    return kroDib::create(width, height, 8, colours, table, false, nullptr);
}

bool kroIndex8bDib::mirror_horizontal() {
    int rows = height() < 0 ? -height() : height();
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = pixel_address(0, y);
        for (int a = 0, b = width() - 1; a < b; ++a, --b)
            std::swap(row[a], row[b]);
    }
    return true;
}

bool kroIndex8bDib::fill_from_image(const dPseudoImage* image, int mode, bool use_flags) {
    if (!image || !image->buffer()) return false;
    IndexDibTable table;
    if (!plan_index_table(image->colormap(), mode, use_flags, table) ||
        !create(image->width(), image->height(), table.colours, table.entries))
        return false;

    for (int y = 0; y < image->height(); ++y) {
        const uint16_t* src = image->pixels(y);
        uint8_t* dst = pixel_address(0, y);
        for (int x = 0; x < image->width(); ++x) {
            // A pixel holds its alpha in the high byte and its index in the low byte: 0xFF05 keeps
            // index 5, while 0x0005 takes the transparent entry unless the mode is opaque.
            bool keep = mode == vTransparencyOpaque || (src[x] >> 8) != 0;
            dst[x] = keep ? uint8_t(src[x]) : uint8_t(table.transparent);
        }
    }
    return true;
}

bool kroIndex8bDib::take_index_rows(const dColormap& map, int mode, int width, int height,
                                    dPixelBlock& rows) {
    IndexDibTable table;
    if (width <= 0 || height <= 0 || !plan_index_table(&map, mode, true, table)) return false;
    // Each index as fill_from_image writes a pixel of that index whose alpha is its entry's
    // flag (0 past the colormap).
    uint8_t written[256];
    bool same = true;
    for (int i = 0; i < 256; ++i) {
        const bool keep = mode == vTransparencyOpaque || (i < map.size() && map[i].flag != 0);
        written[i] = keep ? uint8_t(i) : uint8_t(table.transparent);
        // When no index changes, whole rows can be exchanged without looking at each pixel.
        same &= written[i] == i;
    }
    // The rows come top first; the DIB stores them bottom first. Swapping the rows pairwise
    // turns them over in place.
    const size_t stride = (size_t(width) + 3) / 4 * 4;
    // The block becomes the DIB's pixels as it stands, so it must match the padded size exactly:
    // width 5 and height 3 need 24 bytes. The check comes before any row is altered.
    if (rows.size() != stride * size_t(height)) return false;
    // The middle row of an odd height is visited too, as its indices may still need mapping.
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        uint8_t* a = rows.data() + size_t(top) * stride;
        uint8_t* b = rows.data() + size_t(bottom) * stride;
        if (same) {
            if (a != b) swap_row_bytes(a, b, size_t(width));
            continue;
        }
        // Saving the upper value first also makes this right for the middle row, where a and b are
        // the same: each pixel is mapped once.
        for (int x = 0; x < width; ++x) {
            const uint8_t upper = written[a[x]];
            a[x] = written[b[x]];
            b[x] = upper;
        }
    }
    // By now the rows have been rewritten in place, even if adopt fails.
    return adopt(width, height, 8, table.colours, table.entries, false, rows);
}

bool kroIndex1bDib::create(int width, int height, int colours, const RGBQUAD* table) {
    return kroDib::create(width, height, 1, colours, table, false, nullptr);
}

bool kroIndex1bDib::mirror_horizontal() {
    int rows = height() < 0 ? -height() : height();
    std::vector<uint8_t> copy(static_cast<size_t>(stride()));
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = pixel_address(0, y);
        std::memcpy(copy.data(), row, copy.size());
        // The loop below only sets bits, so the row has to start from zero; its old bits are read
        // from the copy.
        std::memset(row, 0, copy.size());
        for (int x = 0, w = width(); x < w; ++x) {
            // With w = 10, target x = 0 reads pixel 9, which is bit 6 of byte 1.
            int from = w - 1 - x;
            if (copy[size_t(from / 8)] >> (7 - from % 8) & 1)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return true;
}

kroIndex1bDib* NewIndex1bDib(int width, int height, int colours, const RGBQUAD* table) {
    auto* dib = new (std::nothrow) kroIndex1bDib;
    // A failed allocation skips create and returns null as well.
    if (dib && !dib->create(width, height, colours, table)) {
        delete dib;
        return nullptr;
    }
    return dib;
}

kroIndex8bDib* CreateIndexDib(const dPseudoImage* image, int mode, bool use_flags) {
    auto* dib = new (std::nothrow) kroIndex8bDib;
    if (dib && !dib->fill_from_image(image, mode, use_flags)) {
        delete dib;
        return nullptr;
    }
    return dib;
}

kroIndex8bDib* CreateIndexDibTransparent(const dPseudoImage* image, int n) {
    kroIndex8bDib* dib = CreateIndexDib(image, vTransparencyOpaque, false);
    // The image is filled with every entry opaque, so n becomes the only transparent one. A
    // negative n, or one that set_transparent refuses, leaves the DIB opaque and still returns it.
    if (dib && n >= 0) dib->set_transparent(n);
    return dib;
}
