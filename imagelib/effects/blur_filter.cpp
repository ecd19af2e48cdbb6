#include "effects/blur_filter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/model/cpu_vector_features.h"
#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "effects/band_progress.h"
#include "effects/blur_stream.h"

namespace {

// One axis of the blur. A box kernel needs no weights: its sums slide along the line, so a
// radius of any size costs the same. A Gaussian kernel keeps its weights; when its centre
// weight rounds to 0 (radius 409 and more) every weight does and the kernel is empty.
class BlurKernel {
  public:
    enum Kind { Empty, Box, Taps };

    bool init(int radius, dBlurType type) {
        radius_ = radius;
        if (radius < 0) return kind_ = Empty, true;
        if (type == dBlurBox) {
            kind_ = Box;
            norm_ = 2 * static_cast<long long>(radius) + 1;
            return true;
        }
        if (radius == 0) {
            // sigma 0 has no density: the identity is the one sensible kernel.
            if (!weights_.allocate(sizeof(int))) return false;
            weights_.as<int>()[0] = 1;
            kind_ = Taps, norm_ = 1;
            return true;
        }
        if (gaussian(0) == 0) return kind_ = Empty, true;
        if (!weights_.allocate(sizeof(int) * (2 * size_t(radius) + 1))) return false;
        norm_ = 0;
        for (int i = 0; i <= 2 * radius; ++i)
            norm_ += weights_.as<int>()[i] = gaussian(i - radius);
        kind_ = Taps;
        return true;
    }

    Kind kind() const { return kind_; }
    int radius() const { return radius_; }
    /// The kernel as the streamed blur takes it (not for an empty kernel).
    dBlurAxis axis() const { return {radius_, kind_ == Taps ? weights() : nullptr, divisor()}; }
    /// The divisor: a norm below 1 counts as 1.
    long long divisor() const { return std::max(1LL, norm_); }
    const int* weights() const { return weights_.as<int>(); }

  private:
    int gaussian(int x) const {
        const double sigma = 0.5 * radius_;
        return int(256.0 * std::exp(-double(x) * x / (2 * sigma * sigma)) /
                       (sigma * std::sqrt(2 * M_PI)) +
                   0.5);
    }

    Kind kind_ = Empty;
    int radius_ = 0;
    long long norm_ = 1;
    dHeapBlock weights_;
};

const uint8_t* bytes(const uint32_t* p) {
    return reinterpret_cast<const uint8_t*>(p);
}

// Work memory of one blur: sums of a line of pixels, and a row with its edges repeated for
// the taps of the row pass.
struct BlurScratch {
    dHeapBlock sums32, sums64, wide_row;

    bool allocate(int width, const BlurKernel& row_kernel) {
        const size_t n = 4 * size_t(width);
        const size_t pad =
            row_kernel.kind() == BlurKernel::Taps ? 2 * size_t(row_kernel.radius()) : 0;
        return sums32.allocate(n * sizeof(int32_t)) && sums64.allocate(n * sizeof(long long)) &&
               wide_row.allocate((size_t(width) + pad) * sizeof(uint32_t));
    }
};

// Division by the kernel's fixed divisor d, truncating toward zero. A sum in 0 .. 2^31 - 1
// is divided by a multiply and a shift: with l = ceil(log2 d), k = 31 + l and
// M = ceil(2^k / d), M d - 2^k < d <= 2^l, so floor(a M / 2^k) = floor(a / d) for every such
// sum and a M stays below 2^63. Other sums take the plain division.
class Divider {
  public:
    explicit Divider(long long d) : d_(d) {
        if (d_ >= (1LL << 31)) return;
        int l = 0;
        while ((1LL << l) < d_)
            ++l;
        shift_ = 31 + l;
        magic_ = ((1ULL << shift_) + uint64_t(d_) - 1) / uint64_t(d_);
    }

    long long operator()(long long a) const {
        if (shift_ && a >= 0 && a < (1LL << 31))
            return (long long)((uint64_t(a) * magic_) >> shift_);
        return a / d_;
    }

  private:
    long long d_;
    uint64_t magic_ = 0;
    int shift_ = 0;
};

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) int divide_sums_avx2(const int32_t* sums, float divisor,
                                                     uint8_t* out, int n) {
    const __m256 d = _mm256_set1_ps(divisor);
    auto quotients = [&](const int32_t* p) __attribute__((target("avx2"))) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(a), d));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        // Packing works within 128-bit halves: the words come out as 0-3, 8-11, 4-7, 12-15.
        const __m256i words = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(quotients(sums + i), quotients(sums + i + 8)), 0xD8);
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    return i;
}
#endif

// The quotients of sixteen sums at a time in single precision, from index 0 on; returns the
// index where the rest begins. Sums of weights and bytes lie in 0 .. 255 x divisor, which
// below a divisor of 65536 all convert exactly, and a quotient's rounding error (at most
// 255 / 2^24) is smaller than the distance 1 / divisor from a quotient that is not whole to
// the next whole one, so truncating gives the integer quotient.
int divide_sums([[maybe_unused]] const int32_t* sums, [[maybe_unused]] long long divisor,
                [[maybe_unused]] uint8_t* out, [[maybe_unused]] int n) {
#if defined(__x86_64__) || defined(__i386__)
    if (dHaveAvx2() && divisor < 65536) return divide_sums_avx2(sums, float(divisor), out, n);
#endif
    return 0;
}

// Writes the quotients of n sums; alpha_only keeps the colour bytes of out.
template <class Sum>
void emit(const Sum* sums, long long divisor, uint8_t* out, int n, bool alpha_only) {
    const Divider divide(divisor);
    if (alpha_only) {
        for (int i = 3; i < n; i += 4)
            out[i] = uint8_t(divide(sums[i]));
        return;
    }
    if (divisor == 1) {
        for (int i = 0; i < n; ++i)
            out[i] = uint8_t(sums[i]);
        return;
    }
    int i = 0;
    if constexpr (std::is_same_v<Sum, int32_t>) i = divide_sums(sums, divisor, out, n);
    for (; i < n; ++i)
        out[i] = uint8_t(divide(sums[i]));
}

// The most taps a Gaussian kernel has: from radius 409 on every weight rounds to 0.
constexpr int kMaxTaps = 2 * 408 + 1;

// sums[i] = the sum over the taps k of w[k] lines[k][i], from index i on.
void weigh_lines_plain(const int* w, int taps, const uint8_t* const* lines, int32_t* sums, int i,
                       int n) {
    for (; i < n; ++i) {
        int32_t acc = 0;
        for (int k = 0; k < taps; ++k)
            acc += w[k] * lines[k][i];
        sums[i] = acc;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// With AVX2 two taps go through one multiply-add of 16-bit values: bytes and Gaussian weights
// (at most 204) both fit, and each pair's sum adds up in 32 bits exactly as the plain loop's.
// Sixteen bytes are widened in order, and the multiply-add, which works within each 128-bit
// half, leaves bytes 0-3 and 8-11 in one register and 4-7 and 12-15 in the other.
// Sixteen bytes of a line widened to 16-bit values in order.
__attribute__((target("avx2"))) inline __m256i widen16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The sums of sixteen bytes at a time from count 16-bit inputs, input(k, i) weighted by
// w[k]: two inputs go through one multiply-add. The tail takes the plain loop over the taps.
template <class Input>
__attribute__((target("avx2"))) void weigh_avx2(const int* w, int count, Input input, int taps,
                                                const uint8_t* const* lines, int32_t* sums, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int k = 0; k < count; k += 2) {
            const bool pair = k + 1 < count;
            const __m256i a = input(k, i);
            const __m256i b = pair ? input(k + 1, i) : _mm256_setzero_si256();
            const __m256i weights = _mm256_set1_epi32((pair ? w[k + 1] : 0) << 16 | w[k]);
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 8),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    weigh_lines_plain(w, taps, lines, sums, i, n);
}

__attribute__((target("avx2"))) void
weigh_lines_avx2(const int* w, int taps, const uint8_t* const* lines, int32_t* sums, int n) {
    const auto input = [&](int k, int i) __attribute__((target("avx2"))) {
        return widen16(lines[k] + i);
    };
    weigh_avx2(w, taps, input, taps, lines, sums, n);
}

// A symmetric kernel (w[k] = w[taps - 1 - k], as every Gaussian's) first adds the two
// lines of each equal weight as 16-bit values (at most 510), then multiplies: half the
// multiply-adds. The integer sums are the same in any order.
__attribute__((target("avx2"))) void
weigh_symmetric_avx2(const int* w, int taps, const uint8_t* const* lines, int32_t* sums, int n) {
    const int r = taps / 2;
    const auto folded = [&](int k, int i) __attribute__((target("avx2"))) {
        if (k == r) return widen16(lines[r] + i);
        return _mm256_add_epi16(widen16(lines[k] + i), widen16(lines[taps - 1 - k] + i));
    };
    weigh_avx2(w, r + 1, folded, taps, lines, sums, n);
}

bool symmetric(const int* w, int taps) {
    for (int k = 0; k < taps / 2; ++k)
        if (w[k] != w[taps - 1 - k]) return false;
    return true;
}

#endif

void weigh_lines(const int* w, int taps, const uint8_t* const* lines, int32_t* sums, int n) {
#if defined(__x86_64__) || defined(__i386__)
    const bool avx2 = dHaveAvx2();
    if (avx2 && symmetric(w, taps)) return weigh_symmetric_avx2(w, taps, lines, sums, n);
    if (avx2) return weigh_lines_avx2(w, taps, lines, sums, n);
#endif
    weigh_lines_plain(w, taps, lines, sums, 0, n);
}

// The weighted sums of the kernel's taps: the same loop serves the row pass (line(k) is the
// wide row shifted by k pixels) and the column pass (line(k) is a row).
template <class Line> void sum_taps(const BlurKernel& kernel, Line line, int32_t* sums, int n) {
    const int taps = 2 * kernel.radius() + 1;
    const uint8_t* lines[kMaxTaps];
    for (int k = 0; k < taps; ++k)
        lines[k] = line(k);
    weigh_lines(kernel.weights(), taps, lines, sums, n);
}

// Box sums of the 2r + 1 elements around element x, the index clamped to 0..count-1; each
// element is a run of n bytes. start(x) makes the sums of element x, slide(x) moves them
// from element x - 1 to x. Sums are 32-bit where a box of 255s fits (radius below 4210752).
template <class Sum, class Element> class BoxSums {
  public:
    BoxSums(int count, int radius, Element element, Sum* sums, int n)
        : count_(count), r_(radius), element_(element), sums_(sums), n_(n) {}

    void start(int x) {
        const long long before = std::max(0LL, r_ - x);
        const long long beyond = std::max(0LL, x + r_ - (count_ - 1));
        const uint8_t *first = at(0), *last = at(count_ - 1);
        for (int i = 0; i < n_; ++i)
            sums_[i] = Sum(before * first[i] + beyond * last[i]);
        const long long lo = std::max(0LL, x - r_), hi = std::min((long long)count_ - 1, x + r_);
        for (long long j = lo; j <= hi; ++j) {
            const uint8_t* in = at(j);
            for (int i = 0; i < n_; ++i)
                sums_[i] += in[i];
        }
    }
    void slide(int x) {
        const uint8_t *in = at(x + r_), *gone = at(x - 1 - r_);
        // Blocks of a fixed size, which the compiler vectorises at every optimisation level.
        constexpr int kBlock = 32;
        int i = 0;
        for (; i + kBlock <= n_; i += kBlock)
            for (int k = 0; k < kBlock; ++k)
                sums_[i + k] += Sum(in[i + k]) - Sum(gone[i + k]);
        for (; i < n_; ++i)
            sums_[i] += Sum(in[i]) - Sum(gone[i]);
    }

  private:
    const uint8_t* at(long long j) const {
        return element_(int(std::clamp(j, 0LL, (long long)count_ - 1)));
    }

    int count_;
    long long r_;
    Element element_;
    Sum* sums_;
    int n_;
};

template <class Sum, class Element>
BoxSums<Sum, Element> box_sums(int count, int radius, Element element, Sum* sums, int n) {
    return BoxSums<Sum, Element>(count, radius, element, sums, n);
}

// Whether a box of radius r sums in 32 bits: 255 x (2r + 1) stays below 2^31.
bool small_box(int radius) {
    return radius < 4210752;
}

// The box pass along a row: the four channel sums slide from pixel to pixel into the
// row's sums, which are divided together.
template <class Sum>
void box_row(const uint32_t* in, uint8_t* out, int width, const BlurKernel& kernel, Sum* sums) {
    Sum lane[4];
    auto box = box_sums(
        width, kernel.radius(), [&](int x) { return bytes(in + x); }, lane, 4);
    for (int x = 0; x < width; ++x) {
        x == 0 ? box.start(0) : box.slide(x);
        std::copy(lane, lane + 4, sums + 4 * size_t(x));
    }
    emit(sums, kernel.divisor(), out, 4 * width, false);
}

void blur_row(const uint32_t* in, uint32_t* out, int width, const BlurKernel& kernel,
              BlurScratch& scratch) {
    auto* out_bytes = reinterpret_cast<uint8_t*>(out);
    const int n = 4 * width;
    switch (kernel.kind()) {
    case BlurKernel::Empty:
        std::memset(out, 0, sizeof(uint32_t) * size_t(width));
        return;
    case BlurKernel::Box:
        if (small_box(kernel.radius()))
            box_row(in, out_bytes, width, kernel, scratch.sums32.as<int32_t>());
        else
            box_row(in, out_bytes, width, kernel, scratch.sums64.as<long long>());
        return;
    case BlurKernel::Taps: {
        const int r = kernel.radius();
        auto* wide = scratch.wide_row.as<uint32_t>();
        std::fill(wide, wide + r, in[0]);
        std::memcpy(wide + r, in, sizeof(uint32_t) * size_t(width));
        std::fill(wide + r + width, wide + 2 * r + width, in[width - 1]);
        auto* sums = scratch.sums32.as<int32_t>();
        sum_taps(
            kernel, [&](int k) { return bytes(wide + k); }, sums, n);
        emit(sums, kernel.divisor(), out_bytes, n, false);
        return;
    }
    }
}

// The column pass over a band of rows, top to bottom. The box's sliding sums start at the
// band's first row and carry over from row to row within the band.
class ColumnPass {
  public:
    ColumnPass(const dDirectImage* from, dDirectImage* to, const BlurKernel& kernel,
               BlurScratch& scratch, bool alpha_only)
        : from_(from), to_(to), kernel_(kernel), scratch_(scratch), alpha_only_(alpha_only) {}

    void rows(int y0, int y1) {
        if (kernel_.kind() == BlurKernel::Box) {
            if (small_box(kernel_.radius()))
                box_rows(y0, y1, scratch_.sums32.as<int32_t>());
            else
                box_rows(y0, y1, scratch_.sums64.as<long long>());
            return;
        }
        for (int y = y0; y < y1; ++y)
            row(y);
    }

  private:
    const uint8_t* line(int j) const { return bytes(from_->pixels(j)); }

    template <class Sum> void box_rows(int y0, int y1, Sum* sums) {
        const int n = 4 * from_->width();
        auto box = box_sums(
            from_->height(), kernel_.radius(), [&](int j) { return line(j); }, sums, n);
        for (int y = y0; y < y1; ++y) {
            y == y0 ? box.start(y) : box.slide(y);
            emit(sums, kernel_.divisor(), reinterpret_cast<uint8_t*>(to_->pixels(y)), n,
                 alpha_only_);
        }
    }

    void row(int y) {
        auto* out = reinterpret_cast<uint8_t*>(to_->pixels(y));
        const int n = 4 * from_->width(), H = from_->height(), r = kernel_.radius();
        if (kernel_.kind() == BlurKernel::Empty) {
            for (int i = alpha_only_ ? 3 : 0; i < n; i += alpha_only_ ? 4 : 1)
                out[i] = 0;
            return;
        }
        auto* sums = scratch_.sums32.as<int32_t>();
        sum_taps(
            kernel_, [&](int k) { return line(std::clamp(y - r + k, 0, H - 1)); }, sums, n);
        emit(sums, kernel_.divisor(), out, n, alpha_only_);
    }

    const dDirectImage* from_;
    dDirectImage* to_;
    const BlurKernel& kernel_;
    BlurScratch& scratch_;
    bool alpha_only_;
};

// Runs pass(scratch, y0, y1) over blocks of block_rows rows on the row-band loop, each band
// with its own work memory; false with the code in the image's status when memory ran out
// or the progress cancelled.
template <class Pass>
bool run_pass(dDirectImage* image, const BlurKernel& row_kernel, dProgress& progress,
              int block_rows, Pass&& pass) {
    const int H = image->height();
    std::atomic<bool> out_of_memory{false};
    dBandProgress blocks(progress, block_rows, H);
    const bool done =
        dParallelRows((H + block_rows - 1) / block_rows,
                      [&](int b0, int b1) {
                          BlurScratch scratch;
                          if (!scratch.allocate(image->width(), row_kernel)) {
                              out_of_memory = true;
                              return;
                          }
                          pass(scratch, b0 * block_rows, std::min(H, b1 * block_rows));
                      },
                      progress.active() ? &blocks : nullptr,
                      // A unit of the loop is a block: its work is that of its rows.
                      int64_t(block_rows) * image->width());
    if (!done) return image->set_error(dErrCancelled), false;
    if (out_of_memory) return image->set_error(dErrNoMemory), false;
    return true;
}

// Rows of the column pass that one band slides its box sums over: a band starts its sums
// afresh, over 2 ry + 1 rows.
constexpr int kColumnBlock = 32;

int blur(dDirectImage* image, int rx, int ry, dBlurType type, bool alpha_only) {
    if (!image) return dErrNoImage;
    image->reset_error();
    if (type != dBlurBox && type != dBlurGaussian) return image->set_error(dErrInvalidArg);
    const int W = image->width(), H = image->height();
    dProgress progress(dBlurProgressId, 2 * H + 1, image->monitor_arg());
    progress.begin();

    BlurKernel row_kernel, column_kernel;
    if (!row_kernel.init(rx, type) || !column_kernel.init(ry, type))
        return image->set_error(dErrNoMemory);
    // Without a monitor nothing can stop the blur halfway, and small kernels stream through
    // the cache instead of a temporary image.
    if (!progress.active() && W > 0 && H > 0 && row_kernel.kind() != BlurKernel::Empty &&
        column_kernel.kind() != BlurKernel::Empty &&
        dBlurStreamFits(row_kernel.axis(), column_kernel.axis())) {
        if (int rc = dBlurStreamed(image, row_kernel.axis(), column_kernel.axis(), alpha_only))
            return image->set_error(rc);
        progress.finish();
        return dOk;
    }
    dDirectImage temporary;
    if (int rc = temporary.set_dimension(W, H, nullptr)) return image->set_error(rc);
    // Work memory is tried once before the image is touched.
    if (BlurScratch scratch; !scratch.allocate(W, row_kernel))
        return image->set_error(dErrNoMemory);

    const bool rows_done =
        run_pass(image, row_kernel, progress, 1, [&](BlurScratch& s, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                blur_row(image->pixels(y), temporary.pixels(y), W, row_kernel, s);
        });
    if (!rows_done) return image->error();
    const bool columns_done =
        run_pass(image, row_kernel, progress, kColumnBlock, [&](BlurScratch& s, int y0, int y1) {
            ColumnPass(&temporary, image, column_kernel, s, alpha_only).rows(y0, y1);
        });
    if (!columns_done) return image->error();
    progress.finish();
    return dOk;
}

} // namespace

int dBlurImage(dDirectImage* image, int rx, int ry, dBlurType type) {
    return blur(image, rx, ry, type, false);
}

int dBlurAlphaImage(dDirectImage* image, int rx, int ry, dBlurType type) {
    return blur(image, rx, ry, type, true);
}

int dFilterImage(dDirectImage* dst, const dDirectImage* src, int* kernel, int kw, int kh) {
    if (!dst || !src || !kernel || kw < 1 || kh < 1) return dErrFailure;
    const int W = src->width(), H = src->height();
    // A smaller destination would be written past its rows.
    if (dst->width() < W || dst->height() < H) return dErrBadSize;
    const int left = (kw - 1) / 2, top = (kh - 1) / 2;
    // Sums wrap in 32 bits; the quotient is taken in 64 bits so that no pair of values can
    // trap the division. A kernel summing to 0 (an edge detector) is not divided.
    uint32_t wrapped_sum = 0;
    for (long long i = 0; i < (long long)kw * kh; ++i)
        wrapped_sum += uint32_t(kernel[i]);
    const long long divisor = int32_t(wrapped_sum) ? int32_t(wrapped_sum) : 1;
    auto quotient = [&](uint32_t sum) { return uint32_t(int32_t(sum) / divisor) & 0xFF; };

    dProgress progress(dFilterProgressId, H + 1, src->monitor_arg());
    progress.begin();
    for (int y = 0; y < H; ++y) {
        uint32_t* out = dst->pixels(y);
        for (int x = 0; x < W; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            const int* entry = kernel;
            for (int dy = -top; dy < kh - top; ++dy) {
                const uint32_t* row = src->pixels(std::clamp(y + dy, 0, H - 1));
                for (int dx = -left; dx < kw - left; ++dx) {
                    const uint32_t p = row[std::clamp(x + dx, 0, W - 1)];
                    const auto k = uint32_t(*entry++);
                    r += k * ((p >> 16) & 0xFF), g += k * ((p >> 8) & 0xFF), b += k * (p & 0xFF);
                }
            }
            const uint32_t p = src->pixels(y)[x];
            out[x] = (p & 0xFF000000u) | quotient(r) << 16 | quotient(g) << 8 | quotient(b);
        }
        progress.step(); // the answer is not consulted: the filter always runs to the end
    }
    progress.finish();
    return dOk;
}

dDirectImage* dFilterImage(const dDirectImage* src, int* kernel, int kw, int kh) {
    if (!src) return nullptr;
    auto* copy = new (std::nothrow) dDirectImage(*src);
    if (!copy || (src->buffer() && !copy->buffer())) {
        delete copy;
        return nullptr;
    }
    if (dFilterImage(copy, src, kernel, kw, kh) != dOk) {
        delete copy;
        return nullptr;
    }
    return copy;
}
