#pragma once
// Reading the alpha of a mask image, which may be a direct or a palette image.

#include <cstdint>

#include "core/model/image.h"

/// The alpha bytes of one row of a mask, whatever its kind.
class dMaskRow {
  public:
    dMaskRow(const dImage* mask, int32_t y, int32_t x)
        : direct_(mask->type() == dDirectImageType ? mask->row<uint32_t>(y) + x : nullptr),
          pseudo_(direct_ ? nullptr : mask->row<uint16_t>(y) + x) {}

    int operator[](int32_t i) const {
        return direct_ ? int(direct_[i] >> 24) : int(pseudo_[i] >> 8);
    }

  private:
    const uint32_t* direct_;
    const uint16_t* pseudo_;
};

/// Whether mask is a direct or pseudo image whose pixels cover the w x h block at (x, y).
inline bool dMaskCovers(const dImage* mask, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int type = mask->type();
    if (type != dDirectImageType && type != dPseudoImageType) return false;
    return mask->buffer() && x >= 0 && y >= 0 && (long long)x + w <= mask->width() &&
           (long long)y + h <= mask->height();
}
