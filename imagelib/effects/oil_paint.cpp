#include "effects/oil_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/model/fixed_colormaps.h"
#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"

namespace {

// For each row offset dy of the disc, the largest dx with dx² + dy² <= radius².
bool disc_half_widths(int radius, dHeapBlock& block) {
    if (!block.allocate(sizeof(int) * (size_t(radius) * 2 + 1))) return false;
    int* half = block.as<int>();
    const int64_t r2 = int64_t(radius) * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        int64_t dx = int64_t(std::sqrt(double(r2 - int64_t(dy) * dy)));
        while (dx * dx + int64_t(dy) * dy > r2)
            --dx;
        while ((dx + 1) * (dx + 1) + int64_t(dy) * dy <= r2)
            ++dx;
        half[dy + radius] = int(dx);
    }
    return true;
}

// The luma of every source pixel, so that each is computed once rather than once per
// neighbourhood that holds it.
bool luma_plane(const dDirectImage& src, dHeapBlock& block) {
    const int32_t w = src.width(), h = src.height();
    if (!block.allocate(size_t(w) * size_t(h))) return false;
    uint8_t* out = block.as<uint8_t>();
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = src.pixels(y);
        for (int32_t x = 0; x < w; ++x)
            *out++ =
                uint8_t(dLuminance((row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF));
    }
    return true;
}

} // namespace

int dOilPaintImage(dDirectImage* dst, const dDirectImage* src, int radius) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (radius < 1) return src->set_error(dErrInvalidArg);
    const int32_t w = src->width(), h = src->height();
    dHeapBlock half_block, luma_block;
    if (!disc_half_widths(radius, half_block) || !luma_plane(*src, luma_block))
        return src->set_error(dErrNoMemory);
    const int* half = half_block.as<int>();
    const uint8_t* luma = luma_block.as<uint8_t>();
    const auto clamp = [](int64_t v, int32_t size) {
        return int32_t(std::clamp<int64_t>(v, 0, size - 1));
    };

    return dForEachRow(src, src->monitor_arg(), dOilPaintProgressId, h + 1, 0, h, [&](int y) {
        uint32_t* out = dst->pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            int counts[256] = {};
            int best = 0;
            int32_t chosen_x = x, chosen_y = y;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int32_t sy = clamp(int64_t(y) + dy, h);
                const uint8_t* luma_row = luma + size_t(sy) * size_t(w);
                const int span = half[dy + radius];
                for (int dx = -span; dx <= span; ++dx) {
                    const int32_t sx = clamp(int64_t(x) + dx, w);
                    if (++counts[luma_row[sx]] > best) {
                        best = counts[luma_row[sx]];
                        chosen_x = sx, chosen_y = sy;
                    }
                }
            }
            out[x] = src->pixels(chosen_y)[chosen_x];
        }
    });
}

dDirectImage* dOilPaintImage(const dDirectImage* src, int radius) {
    if (!src) return nullptr;
    if (src->width() <= 0 || src->height() <= 0) {
        src->set_error(dErrNoImage);
        return nullptr;
    }
    auto* result = new (std::nothrow) dDirectImage(*src);
    if (!result) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    if (int rc = result->error()) {
        src->set_error(rc);
        delete result;
        return nullptr;
    }
    if (dOilPaintImage(result, src, radius) != dOk) {
        delete result;
        return nullptr;
    }
    return result;
}
