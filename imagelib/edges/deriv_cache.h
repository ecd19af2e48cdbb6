#pragma once
// A derivative that remembers each pixel's answers over a rectangle, for searches that
// query the same pixels many times. Answers are computed on first demand.

#include <cstdint>

#include "core/api/quor_api.h"
#include "edges/derivative.h"

QUOR_API_BEGIN

class dDerivCache : public dDerivative {
  public:
    dDerivCache() = default;
    /// The cells are owned; a cache is neither copied nor assigned.
    dDerivCache(const dDerivCache&) = delete;
    dDerivCache& operator=(const dDerivCache&) = delete;
    ~dDerivCache() override;

    /// As dDerivative::create, then keeps answers for the part of the image inside rect:
    /// -1100 when nothing of the image is left, -1000 out of memory. A failure leaves the
    /// cache empty; creating again first releases the earlier cells.
    int create(const dDirectImage* image, const dRectangle& rect, int first_order, int second_order,
               int channel) override;
    /// Releases the cells, then forgets the image and the kernels.
    void destroy() override;

    /// Inside the cache rectangle an answer is computed once and then read from its cell;
    /// elsewhere in the image it is computed each time. The rules for wrong overloads and
    /// points outside the image are those of dDerivative, whose fast forms come here too.
    int calc_d1_safe(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) override;
    int calc_d1_safe(dPoint& out, const dPoint& p) override;
    int calc_d2_safe(long& first, long& second, long& third, const dPoint& p) override;
    int calc_d2_safe(long& out, const dPoint& p) override;
    /// The cache rectangle (image_rect still gives the whole image).
    const dRectangle& rect() const override { return cache_rect_; }

  private:
    int allocate_cells();
    /// The first of p's cells (three consecutive ones in the three-channel modes).
    uint32_t* cell(const dPoint& p) const;

    dRectangle cache_rect_{0, 0, 0, 0};
    uint32_t** rows_ = nullptr;
    uint32_t* cells_ = nullptr;
};

QUOR_API_END
