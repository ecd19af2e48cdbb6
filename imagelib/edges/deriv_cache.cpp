#include "edges/deriv_cache.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A cell packs one channel's answers: bit 31 first order present, bit 30 second order
// present, bits 21-29 and 12-20 the gradient's x and y (9-bit two's complement), bits 0-11
// the Laplacian (12-bit two's complement). Every possible answer fits.
constexpr uint32_t kFirstPresent = 0x80000000u;
constexpr uint32_t kSecondPresent = 0x40000000u;
constexpr uint32_t kSecondBits = kSecondPresent | 0xFFFu;
constexpr uint32_t kFirstBits = 0xBFFFF000u;

dPoint decode_first(uint32_t cell) {
    return dPoint(int32_t(cell << 2) >> 23, int32_t(cell << 11) >> 23);
}
long decode_second(uint32_t cell) {
    return int32_t(cell << 20) >> 20;
}

void store_first(uint32_t& cell, const dPoint& d) {
    cell = (cell & kSecondBits) | kFirstPresent | ((uint32_t(d.x) & 0x1FF) << 21) |
           ((uint32_t(d.y) & 0x1FF) << 12);
}
void store_second(uint32_t& cell, long d) {
    cell = (cell & kFirstBits) | kSecondPresent | (uint32_t(d) & 0xFFF);
}

} // namespace

dDerivCache::~dDerivCache() {
    destroy();
}

int dDerivCache::create(const dDirectImage* image, const dRectangle& rect, int first_order,
                        int second_order, int channel) {
    if (int rc = dDerivative::create(image, rect, first_order, second_order, channel)) {
        destroy();
        return rc;
    }
    const dRectangle& whole = image_rect();
    const int32_t left = std::max(whole.x, rect.x), top = std::max(whole.y, rect.y);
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

uint32_t* dDerivCache::cell(const dPoint& p) const {
    const size_t stride = channel() == dDerivGrey ? 1 : 3;
    return rows_[p.y - cache_rect_.y] + size_t(p.x - cache_rect_.x) * stride;
}

// The fast forms take the checked path too: a point outside the cache rectangle is
// computed without a cell instead of addressing memory the cache does not own.
void dDerivCache::calc_d1(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    dDerivCache::calc_d1_safe(first, second, third, p);
}

void dDerivCache::calc_d1(dPoint& out, const dPoint& p) {
    dDerivCache::calc_d1_safe(out, p);
}

void dDerivCache::calc_d2(long& first, long& second, long& third, const dPoint& p) {
    dDerivCache::calc_d2_safe(first, second, third, p);
}

void dDerivCache::calc_d2(long& out, const dPoint& p) {
    dDerivCache::calc_d2_safe(out, p);
}

int dDerivCache::calc_d1_safe(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d1_safe(first, second, third, p);
    if (!kernels().d1_safe3) return dErrFailure;
    uint32_t* c = cell(p);
    if (c[0] & kFirstPresent) {
        first = decode_first(c[0]), second = decode_first(c[1]), third = decode_first(c[2]);
        return dOk;
    }
    dDerivative::calc_d1_safe(first, second, third, p);
    store_first(c[0], first), store_first(c[1], second), store_first(c[2], third);
    return dOk;
}

int dDerivCache::calc_d1_safe(dPoint& out, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d1_safe(out, p);
    if (!kernels().d1_safe) return dErrFailure;
    uint32_t& c = *cell(p);
    if (c & kFirstPresent) {
        out = decode_first(c);
        return dOk;
    }
    dDerivative::calc_d1_safe(out, p);
    store_first(c, out);
    return dOk;
}

int dDerivCache::calc_d2_safe(long& first, long& second, long& third, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d2_safe(first, second, third, p);
    if (!kernels().d2_safe3) return dErrFailure;
    uint32_t* c = cell(p);
    if (c[0] & kSecondPresent) {
        first = decode_second(c[0]), second = decode_second(c[1]), third = decode_second(c[2]);
        return dOk;
    }
    dDerivative::calc_d2_safe(first, second, third, p);
    store_second(c[0], first), store_second(c[1], second), store_second(c[2], third);
    return dOk;
}

int dDerivCache::calc_d2_safe(long& out, const dPoint& p) {
    if (!cache_rect_.contain(p)) return dDerivative::calc_d2_safe(out, p);
    if (!kernels().d2_safe) return dErrFailure;
    uint32_t& c = *cell(p);
    if (c & kSecondPresent) {
        out = decode_second(c);
        return dOk;
    }
    dDerivative::calc_d2_safe(out, p);
    store_second(c, out);
    return dOk;
}
