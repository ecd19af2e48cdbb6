// The library's entry points: check the call, parse the command and run its effect.

#include <climits>
#include <new>

#include "zub/zub.h"
#include "zub/zub_command.h"
#include "zub/zub_job.h"

namespace {

/// Sizes the effects can address: positive, equal for source and destination, and a byte
/// count of the whole image that fits an int, as the callers' own images do.
bool valid_sizes(int src_width, int src_height, int dst_width, int dst_height) {
    if (src_width < 1 || src_height < 1) return false;
    if (src_width != dst_width || src_height != dst_height) return false;
    return (long long)src_width * src_height * 4 <= INT_MAX;
}

/// Both entry points: each calls this directly rather than the other, so that a program
/// standing in for one of them by name (a test's recorder) sees only its own calls.
int run_effect(const char* command, const unsigned char* const* planes, int src_width,
               int src_height, unsigned char* dst, int dst_width, int dst_height,
               const ZUB_Progress* progress, int order) {
    zub::Command parsed;
    if (int rc = zub::parse_command(command, parsed)) return rc;
    if (!planes || !dst || !valid_sizes(src_width, src_height, dst_width, dst_height))
        return ZUB_ERROR_ARGUMENT;
    if (order != ZUB_ORDER_ARGB && order != ZUB_ORDER_BGRA) return ZUB_ERROR_ARGUMENT;
    zub::Job job;
    job.bgra = order == ZUB_ORDER_BGRA;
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
        return parsed.spec->run(parsed, job);
    } catch (const std::bad_alloc&) {
        return ZUB_ERROR_MEMORY;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
ZUB_EffectBySizeInOrder(const char* command, const unsigned char* const* planes, int src_width,
                        int src_height, unsigned char* dst, int dst_width, int dst_height,
                        const ZUB_Progress* progress, int order) {
    return run_effect(command, planes, src_width, src_height, dst, dst_width, dst_height, progress,
                      order);
}

extern "C" __attribute__((visibility("default"))) int
ZUB_EffectBySize(const char* command, const unsigned char* const* planes, int src_width,
                 int src_height, unsigned char* dst, int dst_width, int dst_height,
                 const ZUB_Progress* progress) {
    return run_effect(command, planes, src_width, src_height, dst, dst_width, dst_height, progress,
                      ZUB_ORDER_ARGB);
}
