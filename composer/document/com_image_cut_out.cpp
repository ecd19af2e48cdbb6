#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "composer/document/com_image.h"
#include "composer/document/com_progress.h"
#include "composer/progress/report_progress.h"
#include "core/model/image_exports.h"
#include "toolkit/effects/filter_effects.h"

namespace {

/// Clears the alpha of every pixel of `image` that no rectangle of `region` covers. The
/// region's rectangles do not overlap, so covering them is the same as asking the region
/// about every pixel.
void clear_outside(dDirectImage& image, const QRegion& region) {
    const int32_t w = image.width();
    const int32_t h = image.height();
    std::vector<uint8_t> inside(size_t(w) * size_t(h), 0);
    for (const QRect& r : region) {
        const int32_t left = std::max(r.left(), 0), right = std::min(r.right() + 1, w);
        const int32_t top = std::max(r.top(), 0), bottom = std::min(r.bottom() + 1, h);
        for (int32_t y = top; y < bottom; ++y)
            std::fill(inside.begin() + size_t(y) * w + left, inside.begin() + size_t(y) * w + right,
                      uint8_t(1));
    }
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = image.pixels(y);
        const uint8_t* mask = inside.data() + size_t(y) * w;
        for (int32_t x = 0; x < w; ++x)
            if (!mask[x]) row[x] &= 0x00FFFFFFu;
    }
}

/// The copy blurred by the toolkit's blur effect with the composer's progress; null when
/// the blur fails or is cancelled.
dDirectImage* feathered(dDirectImage& copy, int feather) {
    kroEffectBlur blur;
    blur.type = 2;
    blur.strength = int32_t(std::min<int64_t>(int64_t(feather) * 4, INT32_MAX));
    ProgressCancelFlag = 0;
    const dMonitorArg monitor(&ReportProgress, &ProgressCancelFlag);
    copy.set_monitor_arg(&monitor);
    dDirectImage* result = blur.apply(&copy);
    copy.set_monitor_arg(nullptr);
    EndProgress();
    return result;
}

} // namespace

bool CComImage::CutOutRegion(const QRegion& region, int feather) {
    dDirectImage* shown = GetImage(kShownImage);
    dDirectImage* copy = CopyDirectImage(shown);
    if (!copy) return false;
    if (copy->buffer()) clear_outside(*copy, region);
    if (feather > 0) {
        if (dDirectImage* blurred = feathered(*copy, feather)) {
            dDestroyDirectImage(copy);
            copy = blurred;
        }
    }
    dCopyImage(shown, copy, dChannelAlpha);
    dDestroyDirectImage(copy);
    return true;
}
