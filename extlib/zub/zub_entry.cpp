// The library's one entry point: checks the call, parses the command and runs its effect.

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "zub/zub.h"
#include "zub/zub_command.h"
#include "zub/zub_job.h"
#include "zub/zub_rows.h"

namespace {

/// Sizes the effects can address: positive, equal for source and destination, and a byte
/// count of the whole image that fits an int, as the callers' own images do.
bool valid_sizes(int src_width, int src_height, int dst_width, int dst_height) {
    if (src_width < 1 || src_height < 1) return false;
    if (src_width != dst_width || src_height != dst_height) return false;
    return (long long)src_width * src_height * 4 <= INT_MAX;
}

/// Reverses the four bytes of every pixel of rows of width pixels from in to out (which
/// may be in), over row bands.
void reverse_pixels(const uint8_t* in, uint8_t* out, int width, int height) {
    zub::for_row_bands(
        height,
        [&](int y0, int y1) {
            const std::size_t row = std::size_t(width) * 4;
            for (std::size_t i = std::size_t(y0) * row; i < std::size_t(y1) * row; i += 4) {
                uint32_t pixel;
                std::memcpy(&pixel, in + i, 4);
                pixel = __builtin_bswap32(pixel);
                std::memcpy(out + i, &pixel, 4);
            }
        },
        nullptr, width);
}

int run(const char* command, const unsigned char* const* planes, int src_width, int src_height,
        unsigned char* dst, int dst_width, int dst_height, const ZUB_Progress* progress,
        int order) {
    zub::Command parsed;
    if (int rc = zub::parse_command(command, parsed)) return rc;
    if (!planes || !dst || !valid_sizes(src_width, src_height, dst_width, dst_height))
        return ZUB_ERROR_ARGUMENT;
    if (order != ZUB_ORDER_ARGB && order != ZUB_ORDER_BGRA) return ZUB_ERROR_ARGUMENT;
    zub::Job job;
    for (int k = 0; k < parsed.spec->sources; ++k) {
        if (!planes[k]) return ZUB_ERROR_ARGUMENT;
        job.src[k] = planes[k];
    }
    zub::Progress reporter(progress, parsed.id);
    job.dst = dst;
    job.width = src_width;
    job.height = src_height;
    job.progress = &reporter;
    // Nothing may leave a C entry point: working memory that cannot be had is a result.
    try {
        if (order == ZUB_ORDER_ARGB || parsed.spec->any_order) {
            job.reversed = order == ZUB_ORDER_BGRA;
            return parsed.spec->run(parsed, job);
        }
        // The other effects read A, R, G, B: copies of the sources, and the result turned
        // round in place.
        const std::size_t bytes = std::size_t(src_width) * std::size_t(src_height) * 4;
        std::unique_ptr<uint8_t[]> copies[2];
        for (int k = 0; k < parsed.spec->sources; ++k) {
            copies[k].reset(new uint8_t[bytes]);
            reverse_pixels(planes[k], copies[k].get(), src_width, src_height);
            job.src[k] = copies[k].get();
        }
        const int rc = parsed.spec->run(parsed, job);
        if (rc == ZUB_OK) reverse_pixels(dst, dst, src_width, src_height);
        return rc;
    } catch (const std::bad_alloc&) {
        return ZUB_ERROR_MEMORY;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
ZUB_EffectBySize(const char* command, const unsigned char* const* planes, int src_width,
                 int src_height, unsigned char* dst, int dst_width, int dst_height,
                 const ZUB_Progress* progress) {
    return run(command, planes, src_width, src_height, dst, dst_width, dst_height, progress,
               ZUB_ORDER_ARGB);
}

extern "C" __attribute__((visibility("default"))) int
ZUB_EffectBySizeInOrder(const char* command, const unsigned char* const* planes, int src_width,
                        int src_height, unsigned char* dst, int dst_width, int dst_height,
                        const ZUB_Progress* progress, int order) {
    return run(command, planes, src_width, src_height, dst, dst_width, dst_height, progress, order);
}
