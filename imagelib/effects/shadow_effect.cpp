/*
 * Builds a one-colour shadow from an image's alpha and drops it onto a background with the image
 * on top. Blurred alpha comes from box sums carried over from row to row, so that path needs its
 * rows visited in order from 0. The shadow maker also hands back where the object's footprint lies
 * inside the enlarged shadow, and the drop uses this to line up shadow and object.
 */
#include "effects/shadow_effect.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "compose/composite_image.h"
#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"

namespace {

// Sums of src's alpha over the blur x blur box around each place of a destination row, src
// lying at (dx, dy) in the destination and counting 0 outside. Column sums slide down the
// rows and a running sum along each row answers every box at once, so the cost does not
// grow with the blur.
class AlphaBoxSums {
  public:
    // The box reaches up_ places up and left and down_ places down and right, which with the place
    // itself makes blur. An even blur has its extra place below and to the right: 4 gives 1 and 2,
    // while 5 gives 2 and 2.
    AlphaBoxSums(const dDirectImage* src, int blur, int dx, int dy)
        : src_(src), up_((blur - 1) >> 1), down_(blur - 1 - ((blur - 1) >> 1)), dx_(dx), dy_(dy) {}

    bool allocate() {
        // One entry more than the width, because the running sums start with a 0 before the first
        // column.
        const size_t n = size_t(src_->width()) + 1;
        return columns_.allocate(n * sizeof(long long)) && running_.allocate(n * sizeof(long long));
    }

    /// Prepares destination row y; rows must come from the top, one after the other.
    void row(int y) {
        auto* columns = columns_.as<long long>();
        const int W = src_->width();
        // Row 0 clears the column sums and adds every source row its box covers, which also makes
        // a second pass from the top start afresh.
        if (y == 0) {
            std::memset(columns, 0, sizeof(long long) * size_t(W));
            const long long last = std::min(src_->height() - 1LL, down_ - dy_);
            for (long long sy = std::max(0LL, -dy_ - up_); sy <= last; ++sy)
                add_row(sy, +1);
        } else {
            // The box moves down by one: the source row above its new top leaves and the row at
            // its new bottom enters. With dy 4 and blur 4, destination row 2 takes in source row 0
            // (2 - 4 + 2), the first to count.
            add_row(y - 1LL - dy_ - up_, -1);
            add_row(y - (long long)dy_ + down_, +1);
        }
        auto* running = running_.as<long long>();
        running[0] = 0;
        for (int x = 0; x < W; ++x)
            running[x + 1] = running[x] + columns[x];
    }

    /// The sum of the box around destination column x of the prepared row.
    long long at(int x) const {
        const long long lo = std::max(0LL, x - (long long)dx_ - up_);
        const long long hi = std::min(src_->width() - 1LL, x - (long long)dx_ + down_);
        // A box wholly beside src would otherwise index outside the running sums, for example with
        // hi = -2. Otherwise the difference of two running sums gives columns lo to hi inclusive.
        if (lo > hi) return 0;
        return running_.as<long long>()[hi + 1] - running_.as<long long>()[lo];
    }

  private:
    void add_row(long long sy, int sign) {
        // Rows outside src count as alpha 0. Adding and removing skip them alike, so the column
        // sums stay balanced while the box enters and leaves the image.
        if (sy < 0 || sy >= src_->height()) return;
        const uint32_t* in = src_->pixels(int(sy));
        auto* columns = columns_.as<long long>();
        for (int x = 0; x < src_->width(); ++x)
            columns[x] += sign * (long long)(in[x] >> 24);
    }

    const dDirectImage* src_;
    long long up_, down_;
    int dx_, dy_;
    dHeapBlock columns_, running_;
};

int fail_both(const dDirectImage* a, const dDirectImage* b, int code) {
    a->set_error(code);
    b->set_error(code);
    return code;
}

} // namespace

int dCreateShadowImage(dDirectImage* dst, const dDirectImage* src, const ARGB& colour, int blur,
                       dRectangle& rect) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    const int W = src->width(), H = src->height();
    // Without blur the loop writes exactly W x H pixels, so a larger destination would keep
    // unwritten margins. With blur every destination pixel is written, and a margin is allowed.
    const bool fits = blur < 1 ? dst->width() == W && dst->height() == H
                               : dst->width() >= W && dst->height() >= H;
    if (!fits) return src->set_error(dErrNoImage);
    const int dx = (dst->width() - W) >> 1, dy = (dst->height() - H) >> 1;
    rect.set_value(dx, dy, W, H);
    const uint32_t rgb = colour.get_xxxx() & 0x00FFFFFFu;
    const int total = dst->height() + 1;

    if (blur < 1)
        return dForEachRow(src, src->monitor_arg(), dCreateShadowProgressId, total, 0, H,
                           [&](int y) {
                               const uint32_t* in = src->pixels(y);
                               uint32_t* out = dst->pixels(y);
                               for (int x = 0; x < W; ++x)
                                   out[x] = (in[x] & 0xFF000000u) | rgb;
                           });

    AlphaBoxSums sums(src, blur, dx, dy);
    if (!sums.allocate()) return src->set_error(dErrNoMemory);
    // Divides by the full box even where it hangs over the edge of src, which makes the shadow
    // fade out there. A sum is at most 255 * area, so the quotient fits the alpha byte. The
    // product is taken in 64 bits because blur * blur can exceed an int.
    const long long area = (long long)blur * blur;
    return dForEachRow(src, src->monitor_arg(), dCreateShadowProgressId, total, 0, dst->height(),
                       [&](int y) {
                           // Must run once for each y in ascending order, since the column sums
                           // are derived from those of the row before.
                           sums.row(y);
                           uint32_t* out = dst->pixels(y);
                           for (int x = 0; x < dst->width(); ++x)
                               out[x] = uint32_t(sums.at(x) / area) << 24 | rgb;
                       });
}

dDirectImage* dCreateShadowImage(const dDirectImage* src, const ARGB& colour, int blur,
                                 dRectangle& rect) {
    if (!src) return nullptr;
    // Worked out in 64 bits so that a size beyond int32_t is caught before the narrowing casts
    // below.
    const long long grow = blur > 0 ? 2LL * blur : 0;
    const long long w = src->width() + grow, h = src->height() + grow;
    if (src->width() > 0 && src->height() > 0 && (w > INT32_MAX || h > INT32_MAX)) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    return dCreateByInPlace<dDirectImage>(
        src, int32_t(w), int32_t(h), dErrNoImage,
        [&](dDirectImage* dst) { return dCreateShadowImage(dst, src, colour, blur, rect); });
}

int dShadowImage(dDirectImage* dst, const dDirectImage* background, const dDirectImage* object,
                 const dPoint& position, const ARGB& colour, int opacity, const dPoint& offset,
                 int blur) {
    if (!background) {
        if (object) object->set_error(dErrNoImage);
        return dErrNoImage;
    }
    if (!object) return background->set_error(dErrNoImage);
    if (!dst) return fail_both(background, object, dErrNoImage);
    background->reset_error();
    object->reset_error();
    if (dst->width() != background->width() || dst->height() != background->height())
        return fail_both(background, object, dErrNoImage);

    dRectangle rect;
    // Made before dst is touched, so a failure here leaves dst as it was. Whatever stopped the
    // shadow, both images are then given dErrFailure.
    dDirectImage* shadow = dCreateShadowImage(object, colour, blur, rect);
    if (!shadow) return fail_both(background, object, dErrFailure);
    for (int y = 0; y < background->height(); ++y)
        std::memcpy(dst->pixels(y), background->pixels(y),
                    sizeof(uint32_t) * size_t(background->width()));
    const int W = background->width(), H = background->height();
    // Subtracting rect puts the footprint, not the blurred margin, at position + offset. With blur
    // 4 rect.x is 4, so position 100 and offset 10 place the shadow image at 106 and its footprint
    // at 110.
    int rc = dCompositeImage(dst, position.x + offset.x - rect.x, position.y + offset.y - rect.y, W,
                             H, shadow, shadow, 0, 0, static_cast<unsigned char>(opacity),
                             dCompositeNormal);
    // Released before rc is looked at, so the failure return does not leak it.
    delete shadow;
    if (rc) return fail_both(background, object, rc);
    // Laid last and at full opacity so that the object covers its own shadow where they overlap.
    rc = dCompositeImage(dst, position.x, position.y, W, H, object, object, 0, 0, 255,
                         dCompositeNormal);
    return rc ? fail_both(background, object, rc) : dOk;
}

dDirectImage* dShadowImage(const dDirectImage* background, const dDirectImage* object,
                           const dPoint& position, const ARGB& colour, int opacity,
                           const dPoint& offset, int blur) {
    if (!background || !object) {
        if (background) background->set_error(dErrNoImage);
        if (object) object->set_error(dErrNoImage);
        return nullptr;
    }
    if (background->width() <= 0 || background->height() <= 0) {
        fail_both(background, object, dErrNoImage);
        return nullptr;
    }
    auto* result = new (std::nothrow) dDirectImage;
    if (!result) {
        fail_both(background, object, dErrNoMemory);
        return nullptr;
    }
    if (int rc = result->set_dimension(background->width(), background->height(), nullptr)) {
        fail_both(background, object, rc);
        delete result;
        return nullptr;
    }
    // The in-place form has already recorded the code in both images, so only the result is left
    // to release.
    if (dShadowImage(result, background, object, position, colour, opacity, offset, blur)) {
        delete result;
        return nullptr;
    }
    return result;
}
