/*
 * Remembers gradients and Laplacians over a rectangle in packed 32-bit cells, so that a repeated
 * query reads a cell instead of running a kernel. Creation clips the rectangle to the image and
 * allocates the cells; the first query of a pixel has dDerivative compute the answer and stores
 * it. Points outside the rectangle go straight to dDerivative. Cells are filled without
 * synchronisation, so threads querying at once must ask for different pixels.
 */
#include "edges/deriv_cache.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace {

// A cell packs one channel's answers: bit 31 first order present, bit 30 second order
// present, bits 21-29 and 12-20 the gradient's x and y (9-bit two's complement), bits 0-11
// the Laplacian (12-bit two's complement). Every possible answer fits.
constexpr uint32_t kFirstPresent = 0x80000000u;
constexpr uint32_t kSecondPresent = 0x40000000u;
constexpr uint32_t kSecondBits = kSecondPresent | 0xFFFu;
constexpr uint32_t kFirstBits = 0xBFFFF000u;

template <class Answer>
constexpr uint32_t kPresent = std::is_same_v<Answer, dPoint> ? kFirstPresent : kSecondPresent;

// The left shift moves a field's sign bit to bit 31 and the arithmetic right shift spreads it: an
// x of -3 is stored as 0x1FD and comes back as -3.
void decode(uint32_t cell, dPoint& d) {
    d.set_value(int32_t(cell << 2) >> 23, int32_t(cell << 11) >> 23);
}
void decode(uint32_t cell, long& d) {
    d = int32_t(cell << 20) >> 20;
}

void store(uint32_t& cell, const dPoint& d) {
    cell = (cell & kSecondBits) | kFirstPresent | ((uint32_t(d.x) & 0x1FF) << 21) |
           ((uint32_t(d.y) & 0x1FF) << 12);
}
// Replaces only the Laplacian's bits, so a gradient already in the cell survives; -2040 is stored
// as 0x808.
void store(uint32_t& cell, long d) {
    cell = (cell & kFirstBits) | kSecondPresent | (uint32_t(d) & 0xFFF);
}

// Reads the answers of one pixel from its cells, or computes and stores them.
template <class Answer, size_t N, class Compute>
void cached(uint32_t* cells, Answer* const (&out)[N], Compute compute) {
    // A pixel's N cells are written together, so the first one's bit speaks for the others.
    if (cells[0] & kPresent<Answer>) {
        for (size_t i = 0; i < N; ++i)
            decode(cells[i], *out[i]);
        return;
    }
    compute();
    for (size_t i = 0; i < N; ++i)
        store(cells[i], *out[i]);
}

} // namespace

dDerivCache::~dDerivCache() {
    destroy();
}

int dDerivCache::create(const dDirectImage* image, const dRectangle& rect, int first_order,
                        int second_order, int channel) {
    // The base class starts with the virtual destroy, which frees the cells of an earlier create.
    if (int rc = dDerivative::create(image, rect, first_order, second_order, channel)) {
        destroy();
        return rc;
    }
    const dRectangle& whole = image_rect();
    const int32_t left = std::max(whole.x, rect.x), top = std::max(whole.y, rect.y);
    // The 64-bit sums keep a huge rect from overflowing. A 100 x 50 image and a rect of (-5, 10,
    // 20, 100) give the cache rectangle (0, 10, 15, 40).
    const int64_t right = std::min<int64_t>(whole.right(), int64_t(rect.x) + rect.w);
    const int64_t bottom = std::min<int64_t>(whole.bottom(), int64_t(rect.y) + rect.h);
    if (right <= left || bottom <= top) {
        destroy();
        return dErrInvalidArg;
    }
    cache_rect_.set_value(left, top, int32_t(right - left), int32_t(bottom - top));
    if (int rc = allocate_cells()) {
        destroy();
        return rc;
    }
    return dOk;
}

int dDerivCache::allocate_cells() {
    const size_t stride = channel() == dDerivGrey ? 1 : 3;
    const size_t width = size_t(cache_rect_.w) * stride;
    rows_ = static_cast<uint32_t**>(std::malloc(sizeof(uint32_t*) * size_t(cache_rect_.h)));
    if (!rows_) return dErrNoMemory;
    // Zeroed cells have neither present bit set, so each pixel starts as not computed. If this
    // fails, create frees rows_ through destroy.
    cells_ = static_cast<uint32_t*>(std::calloc(width * size_t(cache_rect_.h), sizeof(uint32_t)));
    if (!cells_) return dErrNoMemory;
    for (int32_t y = 0; y < cache_rect_.h; ++y)
        rows_[y] = cells_ + width * size_t(y);
    return dOk;
}

void dDerivCache::destroy() {
    std::free(cells_);
    std::free(rows_);
    cells_ = nullptr;
    rows_ = nullptr;
    cache_rect_.set_value(0, 0, 0, 0);
    dDerivative::destroy();
}

// Valid only for p inside the cache rectangle. With its corner at (10, 20) and three channels,
// (12, 23) is row 3, offset 6.
uint32_t* dDerivCache::cell(const dPoint& p) const {
    const size_t stride = channel() == dDerivGrey ? 1 : 3;
    return rows_[p.y - cache_rect_.y] + size_t(p.x - cache_rect_.x) * stride;
}

int dDerivCache::calc_d1_safe(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d1_safe(first, second, third, p);
    // Must precede any access to the cells: a grey cache has one cell per pixel, and three outputs
    // would run into the neighbours' cells.
    if (!kernels().d1_safe3) return dErrFailure;
    cached(cell(p), {&first, &second, &third},
           [&] { dDerivative::calc_d1_safe(first, second, third, p); });
    return dOk;
}

int dDerivCache::calc_d1_safe(dPoint& out, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d1_safe(out, p);
    if (!kernels().d1_safe) return dErrFailure;
    cached(cell(p), {&out}, [&] { dDerivative::calc_d1_safe(out, p); });
    return dOk;
}

int dDerivCache::calc_d2_safe(long& first, long& second, long& third, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d2_safe(first, second, third, p);
    if (!kernels().d2_safe3) return dErrFailure;
    cached(cell(p), {&first, &second, &third},
           [&] { dDerivative::calc_d2_safe(first, second, third, p); });
    return dOk;
}

int dDerivCache::calc_d2_safe(long& out, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d2_safe(out, p);
    if (!kernels().d2_safe) return dErrFailure;
    cached(cell(p), {&out}, [&] { dDerivative::calc_d2_safe(out, p); });
    return dOk;
}
