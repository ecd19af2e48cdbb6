/*
 * Fills the 32-bit buffer band by band from true-colour images, palette images and 8-bit DIBs,
 * then puts a band on a device. The converters clip the band to the buffer, map view positions
 * back to source positions through the inverse scale and end at the source's far edge. Palette
 * sources go pixel by pixel through walk with a 256-entry table; true-colour ones go row by row
 * through walk_direct and vPutRow or, for opaque copies at horizontal scale 1, through copy_spans.
 * vBlendPixel defines the blend, and the SSE2 lanes have to give the same bytes.
 */
#include "toolkit/display/view_dib.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/model/image.h"
#include "platform/drawing/device_context.h"
#include "toolkit/display/dither_cube.h"

// Multiplying by 257 and shifting by 16 stands in for a division by 255, with 32639 for the
// rounding. With d 0, s 255 and a 128 the sum is 255 × 128 × 257 + 32639 = 8421119, which shifts
// down to 128. A falling channel makes the product negative, so the shift has to be arithmetic:
// from 255 to 0 at the same alpha the step is -128 and the result 127.
uint32_t vBlendPixel(uint32_t d, uint32_t s, int a) {
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int dc = int(d >> shift & 0xFF), sc = int(s >> shift & 0xFF);
        int c = dc + (((sc - dc) * a * 257 + 32639) >> 16);
        out |= uint32_t(c & 0xFF) << shift;
    }
    return out;
}

namespace {

/// One source pixel (0xAARRGGBB, alpha a) onto a view pixel by the drawing kind.
inline void put(uint32_t& d, uint32_t s, int a, int kind) {
    // An opaque pixel is stored whole, so the view pixel takes the source's alpha byte too; a
    // blended one keeps its own.
    if (kind == vDrawOpaque || a == 255)
        d = s;
    else if (a != 0)
        d = kind == vDrawAlpha ? vBlendPixel(d, s, a) : s;
}

#if defined(__SSE2__)

/// mask ? a : b per bit.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

/// vBlendPixel on four lanes: the channel difference times a is one 16-bit multiply-add (the
/// difference's sign bits meet the zero top half of a), times 257 a shift and an add.
inline __m128i blend_lanes(__m128i d, __m128i s, __m128i a) {
    const __m128i byte = _mm_set1_epi32(0xFF), round = _mm_set1_epi32(32639);
    // Only the top byte of d survives here; the loop then adds the three colour channels to it.
    __m128i out = _mm_andnot_si128(_mm_set1_epi32(0x00FFFFFF), d);
    for (int shift = 0; shift < 24; shift += 8) {
        const __m128i dc = _mm_and_si128(_mm_srli_epi32(d, shift), byte);
        const __m128i sc = _mm_and_si128(_mm_srli_epi32(s, shift), byte);
        const __m128i t = _mm_madd_epi16(_mm_sub_epi32(sc, dc), a);
        // SSE2 has no 32-bit low multiply, so t × 257 is formed as (t << 8) + t. The arithmetic
        // shift keeps the sign of a falling channel, as in vBlendPixel.
        const __m128i step =
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(t, 8), t), round), 16);
        const __m128i c = _mm_and_si128(_mm_add_epi32(dc, step), byte);
        out = _mm_or_si128(out, _mm_slli_epi32(c, shift));
    }
    return out;
}

/// The leading multiple of four pixels of vPutRow for the binary and alpha kinds.
int put_lanes(uint32_t* d, const uint32_t* s, int count, int kind) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    int i = 0;
    // Fewer than four pixels, or a negative count, leave i at 0 and the whole row to the caller's
    // scalar loop. Loads and stores are unaligned because a row may start at any column.
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i a = _mm_srli_epi32(sv, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        __m128i out = sv;
        // The blend is worked out for all four lanes, then lanes of alpha 255 are replaced by the
        // source, since the blend alone would keep the view's alpha byte.
        if (kind == vDrawAlpha) out = select(_mm_cmpeq_epi32(a, full), sv, blend_lanes(dv, sv, a));
        // Applied last for both kinds, so that lanes of alpha 0 get their old view pixel back.
        out = select(clear, dv, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    return i;
}

#endif

/// The rows and columns a converter walks: view rows y0..y1-1 below the origin, view
/// columns from the origin (or x0) to x1-1, each with its source position.
template <class Pixel>
void walk(int x0, int y0, int x1, int y1, int origin_x, int origin_y, int src_w, int src_h,
          float scale_x, float scale_y, kroViewDib& view, Pixel pixel) {
    if (scale_x <= 0 || scale_y <= 0) return;
    // The band never reaches outside the view buffer.
    if (x1 > view.width()) x1 = view.width();
    // The view is top-down, so its height is negative and -height() is the number of rows.
    if (y1 > -view.height()) y1 = -view.height();
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    float inv_x = 1.0f / scale_x, inv_y = 1.0f / scale_y;
    // Columns left of the origin are skipped, which keeps column - origin_x from going negative.
    // With x0 10 and origin_x 14 the walk starts at j = 4.
    int first = origin_x - x0 > 0 ? origin_x - x0 : 0;
    for (int y = y0 < origin_y ? origin_y : y0; y < y1; ++y) {
        // Rows map from their top edge, while scaled columns map from their centre. At scale 0.5
        // view row 1 reads source row 2, but view column 1 reads source column int(1.5 × 2) = 3.
        int sy = int(float(y - origin_y) * inv_y);
        if (sy >= src_h) break;
        auto* row = reinterpret_cast<uint32_t*>(view.pixel_address(0, y));
        for (int j = first; j < x1 - x0; ++j) {
            int column = x0 + j;
            int sx = scale_x == 1.0f ? column - origin_x
                                     : int((float(column - origin_x) + 0.5f) * inv_x);
            // Source positions never fall as the column grows, so the first one past the edge ends
            // the row.
            if (sx >= src_w) break;
            pixel(row[column], sx, sy);
        }
    }
}

/// walk for a true-colour image under the binary and alpha kinds: the source columns of the
/// view columns are worked out once for the band, and each row is put with vPutRow from the
/// source row itself at 1:1 or from the row's pixels gathered at other scales.
void walk_direct(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                 const dDirectImage* image, float scale_x, float scale_y, kroViewDib& view,
                 int kind) {
    if (scale_x <= 0 || scale_y <= 0) return;
    if (x1 > view.width()) x1 = view.width();
    if (y1 > -view.height()) y1 = -view.height();
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    const int src_w = image->width(), src_h = image->height();
    float inv_x = 1.0f / scale_x, inv_y = 1.0f / scale_y;
    int first = origin_x - x0 > 0 ? origin_x - x0 : 0;
    std::vector<int> columns;
    for (int j = first; j < x1 - x0; ++j) {
        int column = x0 + j;
        int sx =
            scale_x == 1.0f ? column - origin_x : int((float(column - origin_x) + 0.5f) * inv_x);
        if (sx >= src_w) break;
        columns.push_back(sx);
    }
    // The row loop reads columns[0], so an empty list has to end here.
    if (columns.empty()) return;
    const int count = int(columns.size());
    // Left empty at 1:1, which the row loop takes as the sign to read straight from the source
    // row.
    std::vector<uint32_t> gathered(scale_x == 1.0f ? 0 : columns.size());
    for (int y = y0 < origin_y ? origin_y : y0; y < y1; ++y) {
        int sy = int(float(y - origin_y) * inv_y);
        if (sy >= src_h) break;
        // At 1:1 the source columns are consecutive, so a pointer to the first one serves the
        // whole run.
        const uint32_t* source = image->pixels(sy) + columns[0];
        if (!gathered.empty()) {
            for (int k = 0; k < count; ++k)
                gathered[size_t(k)] = image->pixels(sy)[columns[size_t(k)]];
            source = gathered.data();
        }
        auto* row = reinterpret_cast<uint32_t*>(view.pixel_address(0, y));
        vPutRow(row + x0 + first, source, count, kind);
    }
}

} // namespace

void vPutRow(uint32_t* d, const uint32_t* s, int count, int kind) {
    if (kind == vDrawOpaque) {
        // A negative count becomes 0 before the cast; as a size_t it would turn into a huge
        // length.
        std::memcpy(d, s, size_t(count > 0 ? count : 0) * 4);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    i = put_lanes(d, s, count, kind);
#endif
    // Finishes the pixels that the lanes left over, at most three, or the whole row without SSE2.
    for (; i < count; ++i)
        put(d[i], s[i], int(s[i] >> 24), kind);
}

void kroViewDib::convert_image_rows(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                                    const dImage* image, float scale_x, float scale_y, int kind) {
    if (!image || !image->buffer() || !bits()) return;
    int w = image->width(), h = image->height();
    if (image->color_class() == dPseudoImageClass) {
        const auto* pseudo = static_cast<const dPseudoImage*>(image);
        const dColormap* map = pseudo->colormap();
        if (!map || map->size() < 2 || map->size() > 256) return;
        // Cleared first, so that an index past the colormap reads as 0 instead of stray memory.
        uint32_t table[256] = {};
        for (int i = 0; i < map->size(); ++i) {
            const dColorPacket& c = (*map)[i];
            table[i] = uint32_t(c.flag) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
        walk(x0, y0, x1, y1, origin_x, origin_y, w, h, scale_x, scale_y, *this,
             [&](uint32_t& d, int sx, int sy) {
                 // A palette pixel holds its index in the low byte and its alpha in the high byte:
                 // 0x80FF is entry 255 at alpha 128. Opaque drawing ignores that alpha and stores
                 // the entry with its flag on top; the other kinds both blend by it, with the
                 // stored alpha byte forced to 255.
                 uint16_t p = pseudo->pixels(sy)[sx];
                 uint32_t s = table[p & 0xFF];
                 int a = p >> 8;
                 if (kind == vDrawOpaque)
                     d = s;
                 else
                     put(d, s | 0xFF000000u, a, vDrawAlpha);
             });
        return;
    }
    const auto* direct = static_cast<const dDirectImage*>(image);
    // Only the horizontal scale has to be 1, because copy_spans maps rows through scale_y itself.
    // Opaque copies at other horizontal scales go on to walk_direct, where vPutRow copies the
    // gathered pixels.
    if (kind == vDrawOpaque && scale_x == 1.0f) {
        copy_spans(x0, y0, x1, y1, origin_x, origin_y, direct, scale_y);
        return;
    }
    walk_direct(x0, y0, x1, y1, origin_x, origin_y, direct, scale_x, scale_y, *this, kind);
}

void kroViewDib::convert_index_dib_rows(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                                        const kroIndexDib* dib, float scale_x, float scale_y,
                                        int kind) {
    // scale_x is checked here because it is divided by before walk makes its own check; scale_y is
    // left to walk.
    if (!dib || !dib->bits() || dib->bit_count() != 8 || !bits() || scale_x <= 0) return;
    uint32_t table[256] = {};
    for (int i = 0; i < dib->colour_count() && i < 256; ++i) {
        const RGBQUAD& q = dib->colour_table()[i];
        table[i] = uint32_t(q.rgbReserved) << 24 | uint32_t(q.rgbRed) << 16 |
                   uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
    int w = dib->width(), h = dib->height() < 0 ? -dib->height() : dib->height();
    // Pull the right end in until its last column maps inside the DIB.
    float inv_x = 1.0f / scale_x;
    // For a DIB 10 wide at scale 2 with origin 0, an x1 of 25 comes down to 20: column 19 maps to
    // int(19.5 × 0.5) = 9.
    while (x1 > x0 && int((float(x1 - 1 - origin_x) + 0.5f) * inv_x) >= w)
        --x1;
    walk(x0, y0, x1, y1, origin_x, origin_y, w, h, scale_x, scale_y, *this,
         [&](uint32_t& d, int sx, int sy) {
             // The alpha comes from the table entry. An index past the table reads 0 and so leaves
             // the view pixel alone under every kind, opaque included.
             uint32_t s = table[dib->pixel_address(sx, sy)[0]];
             int a = int(s >> 24);
             if (kind == vDrawAlpha)
                 put(d, s, a, vDrawAlpha);
             else if (a != 0)
                 d = s;
         });
}

void kroViewDib::copy_spans(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                            const dDirectImage* image, float scale_y) {
    if (scale_y <= 0) return;
    if (x1 > width()) x1 = width();
    if (y1 > -height()) y1 = -height();
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    // The span is the overlap of band and image. With origin_x -5 and x0 0 it starts at view
    // column 0 and source column 5.
    int first = origin_x > x0 ? origin_x : x0;
    int last = x1 < origin_x + image->width() ? x1 : origin_x + image->width();
    if (first >= last) return;
    float inv_y = 1.0f / scale_y;
    for (int y = y0 < origin_y ? origin_y : y0; y < y1; ++y) {
        int sy = int(float(y - origin_y) * inv_y);
        if (sy >= image->height()) break;
        std::memcpy(pixel_address(first, y), image->pixels(sy) + (first - origin_x),
                    size_t(last - first) * 4);
    }
}

bool kroViewDib::present_band(platform::DeviceContext* dc, int left, int top, int right, int bottom,
                              const platform::DeviceContext* memory, int source_x, int source_y) {
    int w = right - left, h = bottom - top;
    if (!dc || !bitmap() || w <= 0 || h <= 0) return false;
    if (dc->GetDeviceCaps(platform::BITSPIXEL) > 8) {
        if (memory) return dc->BitBlt(left, top, w, h, memory, source_x, source_y, SRCCOPY);
        platform::DeviceContext own;
        // Without a context from the caller, a temporary one holds the buffer for this single
        // copy.
        own.SelectObject(bitmap());
        return dc->BitBlt(left, top, w, h, &own, source_x, source_y, SRCCOPY);
    }
    const vDitherCube& cube = DitherCube();
    kroIndex8bDib band;
    if (!band.create(w, h, cube.colour_count(), cube.colour_table())) return false;
    for (int i = 0; i < h; ++i) {
        int y = source_y + i;
        // Positions outside the buffer are skipped, so the band keeps there what create left.
        if (y < 0 || y >= -height()) continue;
        const auto* row = reinterpret_cast<const uint32_t*>(pixel_address(0, y));
        uint8_t* out = band.pixel_address(0, i);
        for (int j = 0; j < w; ++j) {
            int x = source_x + j;
            if (x < 0 || x >= width()) continue;
            uint32_t p = row[x];
            // The first argument is the cell in a 4 × 4 pattern, 0 to 15: row 5, column 2 of the
            // band gives 1 × 4 + 2 = 6.
            out[j] =
                uint8_t(cube.index((i % 4) * 4 + j % 4, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    }
    platform::DeviceContext band_dc;
    band_dc.SelectObject(band.bitmap());
    return dc->BitBlt(left, top, w, h, &band_dc, 0, 0, SRCCOPY);
}
