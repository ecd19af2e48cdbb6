#include "formats/jpeg/jpeg_ycbcr.h"

#include <cstring>

#include "core/model/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t clamp(int v) {
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline uint32_t pixel(int y, int r, int g, int b) {
    return 0xFF000000u | clamp(y + r) << 16 | clamp(y + g) << 8 | clamp(y + b);
}

// The chroma offsets of one kernel by sample value: R from Cr, B from Cb, and G as
// (g_cb[Cb] + g_cr[Cr]) >> g_shift.
struct OffsetTables {
    int r[256], b[256], g_cb[256], g_cr[256];
    int g_shift;
};

// 2 x 1 kernel, units of 1/8192: 1.402, 1.772, -0.34414, -0.71414.
constexpr OffsetTables h2v1_tables() {
    OffsetTables t{};
    for (int i = 0; i < 256; ++i) {
        const int c = i - 128;
        t.r[i] = (c * 11485 + 4096) >> 13;
        t.b[i] = (c * 14516 + 4096) >> 13;
        t.g_cb[i] = -2818 * c + 4096;
        t.g_cr[i] = -5849 * c;
    }
    t.g_shift = 13;
    return t;
}

// The merged upsampler's tables (units of 1/65536, rounded as it builds them).
constexpr OffsetTables merged_tables() {
    OffsetTables t{};
    for (int i = 0; i < 256; ++i) {
        const int c = i - 128;
        t.r[i] = (91881 * c + 32768) >> 16;
        t.b[i] = (116130 * c + 32768) >> 16;
        t.g_cb[i] = -22554 * c + 32768;
        t.g_cr[i] = -46802 * c;
    }
    t.g_shift = 16;
    return t;
}

constexpr OffsetTables h2v1 = h2v1_tables();
constexpr OffsetTables merged = merged_tables();

// Columns from..to - 1 of one or two rows (Two) sharing chroma sample x / 2, each chroma
// sample's offsets worked out once for its two columns.
template <const OffsetTables& T, bool Two>
void columns(uint32_t* p0, uint32_t* p1, const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
             const uint8_t* cr, int from, int to) {
    for (int x = from; x < to;) {
        const int u = cb[x / 2], v = cr[x / 2];
        const int r = T.r[v], b = T.b[u], g = (T.g_cb[u] + T.g_cr[v]) >> T.g_shift;
        const int end = (x | 1) + 1 < to ? (x | 1) + 1 : to;
        for (; x < end; ++x) {
            p0[x] = pixel(y0[x], r, g, b);
            if constexpr (Two) p1[x] = pixel(y1[x], r, g, b);
        }
    }
}

template <const OffsetTables& T>
void pair_columns(uint8_t* out0, uint8_t* out1, const uint8_t* y0, const uint8_t* y1,
                  const uint8_t* cb, const uint8_t* cr, int from, int to) {
    auto* p0 = reinterpret_cast<uint32_t*>(out0);
    if (out1)
        columns<T, true>(p0, reinterpret_cast<uint32_t*>(out1), y0, y1, cb, cr, from, to);
    else
        columns<T, false>(p0, nullptr, y0, nullptr, cb, cr, from, to);
}

#if defined(__SSE2__)
// One row of the 8-column kernel in 16-bit lanes: the offsets are the high halves of the
// products of chroma x 4 with the constants, exactly as the table form computes them.
void kernel_groups(uint32_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                   int groups) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    for (int k = 0; k < groups; ++k, y += 8, cb += 4, cr += 4, out += 8) {
        int32_t cb4, cr4;
        std::memcpy(&cb4, cb, 4);
        std::memcpy(&cr4, cr, 4);
        // Each chroma sample serves two columns.
        __m128i u = _mm_unpacklo_epi8(_mm_cvtsi32_si128(cb4), _mm_cvtsi32_si128(cb4));
        __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(cr4), _mm_cvtsi32_si128(cr4));
        u = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(u, zero), bias), 2);
        v = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(v, zero), bias), 2);
        const __m128i one = _mm_set1_epi16(1);
        const __m128i r = _mm_mulhi_epi16(_mm_add_epi16(v, one), _mm_set1_epi16(22970));
        const __m128i b = _mm_mulhi_epi16(_mm_add_epi16(u, one), _mm_set1_epi16(29032));
        const __m128i g = _mm_add_epi16(
            _mm_mulhi_epi16(_mm_sub_epi16(u, _mm_set1_epi16(6)), _mm_set1_epi16(-5638)),
            _mm_mulhi_epi16(v, _mm_set1_epi16(-11701)));
        const __m128i luma =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
        const __m128i r8 = _mm_packus_epi16(_mm_add_epi16(luma, r), zero);
        const __m128i g8 = _mm_packus_epi16(_mm_add_epi16(luma, g), zero);
        const __m128i b8 = _mm_packus_epi16(_mm_add_epi16(luma, b), zero);
        const __m128i bg = _mm_unpacklo_epi8(b8, g8);
        const __m128i ra = _mm_unpacklo_epi8(r8, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg, ra));
    }
}
#else
// The 8-column kernel: 16-bit lanes of chroma scaled by 4 times constants in 1/16384,
// each product's high half taken apart.
constexpr OffsetTables kernel_tables() {
    OffsetTables t{};
    for (int i = 0; i < 256; ++i) {
        const int c = i - 128;
        t.r[i] = ((c * 4 + 1) * 22970) >> 16;
        t.b[i] = ((c * 4 + 1) * 29032) >> 16;
        t.g_cb[i] = ((c * 4 - 6) * -5638) >> 16;
        t.g_cr[i] = ((c * 4) * -11701) >> 16;
    }
    t.g_shift = 0;
    return t;
}

constexpr OffsetTables kernel = kernel_tables();
#endif

} // namespace

void ycbcr_row_to_pixels(uint8_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                         int width) {
    pair_columns<h2v1>(out, nullptr, y, nullptr, cb, cr, 0, width);
}

void merged_row_to_pixels(uint8_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                          int from, int width) {
    pair_columns<merged>(out, nullptr, y, nullptr, cb, cr, from, width);
}

void h2v2_rows_to_pixels(uint8_t* out0, uint8_t* out1, const uint8_t* y0, const uint8_t* y1,
                         const uint8_t* cb, const uint8_t* cr, int width) {
    const int kernel_end = dMMXEnabled() ? width / 8 * 8 : 0;
#if defined(__SSE2__)
    kernel_groups(reinterpret_cast<uint32_t*>(out0), y0, cb, cr, kernel_end / 8);
    if (out1) kernel_groups(reinterpret_cast<uint32_t*>(out1), y1, cb, cr, kernel_end / 8);
#else
    pair_columns<kernel>(out0, out1, y0, y1, cb, cr, 0, kernel_end);
#endif
    pair_columns<merged>(out0, out1, y0, y1, cb, cr, kernel_end, width);
}
