#include "effects/blur_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/model/cpu_vector_features.h"
#include "core/model/heap_block.h"
#include "core/parallel/row_bands.h"

namespace {

// The largest radius streamed: a band's ring holds 2 r + 2 rows of the row pass.
constexpr int kMaxRadius = 128;

// floor(a / d) for every sum a in 0 .. 255 d as ((a + inc, saturated at 2^16 - 1) x m) >>
// (16 + shift), the multiplier found once and checked against every such sum, so that the
// vector lanes need one high multiply and one shift. d = 1 is no division.
struct Quotient16 {
    int divisor = 1, m = 0, shift = 0, inc = 0;

    bool init(long long d) {
        if (d < 1 || d > 257) return false; // 255 d must fit in 16 bits
        divisor = int(d);
        if (d == 1) return true;
        for (int s = 15; s >= 0; --s)
            for (int round_up = 1; round_up >= 0; --round_up) {
                const long long p = 1LL << (16 + s);
                const long long mm = round_up ? (p + d - 1) / d : p / d;
                if (mm > 65535) continue;
                for (int i = 0; i <= 1; ++i)
                    if (exact(mm, s, i)) {
                        m = int(mm), shift = s, inc = i;
                        return true;
                    }
            }
        return false;
    }

  private:
    bool exact(long long mm, int s, int i) const {
        for (long long a = 0; a <= 255LL * divisor; ++a)
            if (((std::min(a + i, 65535LL) * mm) >> (16 + s)) != a / divisor) return false;
        return true;
    }
};

struct Axis16 {
    int r = 0;
    const int* w = nullptr; // null for a box
    Quotient16 q;

    bool init(const dBlurAxis& axis) {
        r = axis.radius, w = axis.weights;
        if (r < 0 || r > kMaxRadius || !q.init(axis.divisor)) return false;
        for (int k = 0; w && k < r; ++k)
            if (w[k] != w[2 * r - k] || w[k] < 0) return false;
        return !w || w[r] >= 0;
    }
};

#if defined(__x86_64__) || defined(__i386__)

#define QUOR_AVX2 __attribute__((target("avx2")))

QUOR_AVX2 inline __m256i load16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The quotients of sixteen 16-bit sums as sixteen bytes, stored at out; with alpha_only
// only every fourth byte (the alpha of a pixel) changes.
class Emitter {
  public:
    QUOR_AVX2 Emitter(const Quotient16& q, bool alpha_only)
        : identity_(q.divisor == 1), inc_(q.inc != 0), alpha_only_(alpha_only),
          m_(_mm256_set1_epi16(short(q.m))), one_(_mm256_set1_epi16(1)),
          shift_(_mm_cvtsi32_si128(q.shift)), alpha_(_mm_set1_epi32(int(0xFF000000u))),
          divisor_(q.divisor) {}

    QUOR_AVX2 void store(__m256i a, uint8_t* out) const {
        if (!identity_) {
            if (inc_) a = _mm256_adds_epu16(a, one_);
            a = _mm256_srl_epi16(_mm256_mulhi_epu16(a, m_), shift_);
        }
        __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        auto* p = reinterpret_cast<__m128i*>(out);
        if (alpha_only_) bytes = _mm_blendv_epi8(_mm_loadu_si128(p), bytes, alpha_);
        _mm_storeu_si128(p, bytes);
    }

    /// The plain form for the last bytes of a line: sum is the exact sum of byte i.
    void store_one(int sum, uint8_t* out, int i) const {
        if (!alpha_only_ || (i & 3) == 3) out[i] = uint8_t(sum / divisor_);
    }

  private:
    bool identity_, inc_, alpha_only_;
    __m256i m_, one_;
    __m128i shift_, alpha_;
    int divisor_;
};

// out[i] = (sum over k of w[k] lines[k][i]) / divisor for i in 0 .. n - 1, the symmetric
// weights folded: the two lines of an equal weight are added before the multiply. Sums are
// exact modulo 2^16 and below it, so the 16-bit lanes hold them exactly.
QUOR_AVX2 void weigh_lines(const Axis16& axis, const uint8_t* const* lines, uint8_t* out, int n,
                           const Emitter& emit) {
    const int r = axis.r;
    const int* w = axis.w;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i acc = _mm256_mullo_epi16(load16(lines[r] + i), _mm256_set1_epi16(short(w[r])));
        for (int k = 0; k < r; ++k) {
            const __m256i pair =
                _mm256_add_epi16(load16(lines[k] + i), load16(lines[2 * r - k] + i));
            acc = _mm256_add_epi16(acc, _mm256_mullo_epi16(pair, _mm256_set1_epi16(short(w[k]))));
        }
        emit.store(acc, out + i);
    }
    for (; i < n; ++i) {
        int sum = 0;
        for (int k = 0; k <= 2 * r; ++k)
            sum += w[k] * lines[k][i];
        emit.store_one(sum, out, i);
    }
}

// The box along a row of n / 4 pixels from the row with its edges repeated (wide, W + 2 r
// pixels and one more of padding): prefix sums P[x] of the first x pixels, each channel in a
// 16-bit lane that wraps, then box(x) = P[x + 2r + 1] - P[x], exact because it is below 2^16.
QUOR_AVX2 void box_row(const Axis16& axis, const uint8_t* wide, int wide_pixels, uint16_t* prefix,
                       uint8_t* out, int n, const Emitter& emit) {
    __m128i carry = _mm_setzero_si128();
    _mm_storel_epi64(reinterpret_cast<__m128i*>(prefix), carry);
    for (int x = 0; x < wide_pixels; x += 2) {
        __m128i v =
            _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wide + 4 * x)));
        v = _mm_add_epi16(_mm_add_epi16(v, _mm_slli_si128(v, 8)), carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + 4 * (x + 1)), v);
        carry = _mm_unpackhi_epi64(v, v);
    }
    const uint16_t* ahead = prefix + 4 * (2 * axis.r + 1);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + i));
        emit.store(_mm256_sub_epi16(a, b), out + i);
    }
    for (; i < n; ++i)
        emit.store_one(uint16_t(ahead[i] - prefix[i]), out, i);
}

// One band of rows [y0, y1) of the image: its ring of row-pass rows, the row passes of the
// rows beyond its edges that other bands overwrite (taken before any band writes), and its
// work memory.
class Band {
  public:
    Band(dDirectImage* image, const Axis16& row, const Axis16& column, bool alpha_only, int y0,
         int y1)
        : image_(image), row_(row), column_(column), alpha_only_(alpha_only), y0_(y0), y1_(y1),
          W_(image->width()), H_(image->height()), n_(4 * W_),
          slots_(std::min(2 * column.r + 2, y1 - y0)), above_(std::max(0, y0 - column.r)),
          below_(std::min(H_, y1 + column.r)) {}

    bool allocate() {
        const size_t line = size_t(n_);
        const size_t halo = size_t(y0_ - above_ + below_ - y1_);
        const size_t wide_pixels = size_t(W_) + 2 * size_t(row_.r) + 2;
        tags_.assign(size_t(slots_), -1);
        return ring_.allocate(line * size_t(slots_)) && halo_.allocate(line * halo + 1) &&
               wide_.allocate(4 * wide_pixels) && prefix_.allocate(8 * (wide_pixels + 1)) &&
               sums_.allocate(2 * line + 32) &&
               row_lines_.allocate(sizeof(void*) * (2 * size_t(kMaxRadius) + 1)) &&
               lines_.allocate(sizeof(void*) * (2 * size_t(kMaxRadius) + 1));
    }

    /// The row passes of the rows beyond the band's edges; reads the image only.
    QUOR_AVX2 void take_halo() {
        for (int c = above_; c < y0_; ++c)
            row_pass(c, halo_row(c));
        for (int c = y1_; c < below_; ++c)
            row_pass(c, halo_row(c));
    }

    QUOR_AVX2 void run() {
        const Emitter emit(column_.q, alpha_only_);
        if (column_.w)
            for (int y = y0_; y < y1_; ++y)
                weighted_row(y, emit);
        else
            box_rows(emit);
    }

  private:
    uint8_t* out(int y) const { return reinterpret_cast<uint8_t*>(image_->pixels(y)); }
    uint8_t* halo_row(int c) const {
        const int index = c < y0_ ? c - above_ : y0_ - above_ + c - y1_;
        return halo_.as<uint8_t>() + size_t(index) * size_t(n_);
    }

    // The row pass of image row c into out, all four channels.
    QUOR_AVX2 void row_pass(int c, uint8_t* to) {
        const uint32_t* in = image_->pixels(c);
        const int r = row_.r;
        auto* wide = wide_.as<uint32_t>();
        std::fill(wide, wide + r, in[0]);
        std::memcpy(wide + r, in, sizeof(uint32_t) * size_t(W_));
        std::fill(wide + r + W_, wide + 2 * r + W_, in[W_ - 1]);
        wide[2 * r + W_] = 0; // the prefix loop takes pixels in pairs
        const Emitter emit(row_.q, false);
        const auto* bytes = reinterpret_cast<const uint8_t*>(wide);
        if (!row_.w) return box_row(row_, bytes, W_ + 2 * r, prefix_.as<uint16_t>(), to, n_, emit);
        auto** lines = row_lines_.as<const uint8_t*>();
        for (int k = 0; k <= 2 * r; ++k)
            lines[k] = bytes + 4 * k;
        weigh_lines(row_, lines, to, n_, emit);
    }

    // The row pass of row clamp(j): from the halo beyond the band, else from the ring, where
    // it is made the first time it is asked for (before the band writes that row: the rows
    // asked for lie at or below the one being written).
    QUOR_AVX2 const uint8_t* pass_of(int j) {
        const int c = std::clamp(j, 0, H_ - 1);
        if (c < y0_ || c >= y1_) return halo_row(c);
        const int slot = c % slots_;
        uint8_t* row = ring_.as<uint8_t>() + size_t(slot) * size_t(n_);
        if (tags_[size_t(slot)] != c) {
            row_pass(c, row);
            tags_[size_t(slot)] = c;
        }
        return row;
    }

    QUOR_AVX2 void weighted_row(int y, const Emitter& emit) {
        const int r = column_.r;
        auto** lines = lines_.as<const uint8_t*>();
        for (int k = 0; k <= 2 * r; ++k)
            lines[k] = pass_of(y - r + k);
        weigh_lines(column_, lines, out(y), n_, emit);
    }

    // The box's column sums start at the band's first row and slide down; each row adds the
    // row pass entering the box and takes away the one leaving it.
    QUOR_AVX2 void box_rows(const Emitter& emit) {
        const int r = column_.r;
        auto* sums = sums_.as<uint16_t>();
        std::fill(sums, sums + n_, uint16_t(0));
        for (int j = y0_ - r; j <= y0_ + r; ++j) {
            const uint8_t* in = pass_of(j);
            for (int i = 0; i < n_; ++i)
                sums[i] = uint16_t(sums[i] + in[i]);
        }
        for (int y = y0_; y < y1_; ++y) {
            const uint8_t* in = y > y0_ ? pass_of(y + r) : nullptr;
            const uint8_t* gone = y > y0_ ? pass_of(y - r - 1) : nullptr;
            uint8_t* to = out(y);
            int i = 0;
            for (; i + 16 <= n_; i += 16) {
                auto* p = reinterpret_cast<__m256i*>(sums + i);
                __m256i s = _mm256_loadu_si256(p);
                if (in) {
                    s = _mm256_sub_epi16(_mm256_add_epi16(s, load16(in + i)), load16(gone + i));
                    _mm256_storeu_si256(p, s);
                }
                emit.store(s, to + i);
            }
            for (; i < n_; ++i) {
                if (in) sums[i] = uint16_t(sums[i] + in[i] - gone[i]);
                emit.store_one(sums[i], to, i);
            }
        }
    }

    dDirectImage* image_;
    const Axis16 &row_, &column_;
    bool alpha_only_;
    int y0_, y1_, W_, H_, n_, slots_, above_, below_;
    std::vector<int> tags_;
    dHeapBlock ring_, halo_, wide_, prefix_, sums_;
    dHeapBlock row_lines_, lines_; // the taps of a row pass, of the column pass
};

#endif

} // namespace

bool dBlurStreamFits([[maybe_unused]] const dBlurAxis& row,
                     [[maybe_unused]] const dBlurAxis& column) {
#if defined(__x86_64__) || defined(__i386__)
    Axis16 r, c;
    return dHaveAvx2() && r.init(row) && c.init(column);
#else
    return false;
#endif
}

int dBlurStreamed([[maybe_unused]] dDirectImage* image, [[maybe_unused]] const dBlurAxis& row,
                  [[maybe_unused]] const dBlurAxis& column, [[maybe_unused]] bool alpha_only) {
#if defined(__x86_64__) || defined(__i386__)
    Axis16 row16, column16;
    if (!dHaveAvx2() || !row16.init(row) || !column16.init(column)) return dErrFailure;
    const int H = image->height();
    // Bands at least as tall as a ring, one per thread: every band repeats the row pass of
    // the rows its column kernel reaches beyond its edges.
    const int count = std::clamp(H / (2 * column16.r + 2), 1, dThreadCount());
    std::vector<std::unique_ptr<Band>> bands;
    for (int b = 0; b < count; ++b) {
        bands.push_back(std::make_unique<Band>(image, row16, column16, alpha_only,
                                               int(int64_t(H) * b / count),
                                               int(int64_t(H) * (b + 1) / count)));
        if (!bands.back()->allocate()) return dErrNoMemory;
    }
    auto each = [&](auto step) {
        return [&bands, step](int b0, int b1) {
            for (int b = b0; b < b1; ++b)
                step(*bands[size_t(b)]);
        };
    };
    // A unit of each loop is a band: its work is that of the rows it filters.
    const int64_t halo_work = int64_t(2 * column16.r + 2) * image->width();
    const int64_t band_work = int64_t(H) / count * image->width() + halo_work;
    dParallelRows(count, each([](Band& band) { band.take_halo(); }), nullptr, halo_work);
    dParallelRows(count, each([](Band& band) { band.run(); }), nullptr, band_work);
    return dOk;
#else
    return dErrFailure;
#endif
}
