#include "zub/zub_driver.h"

#include <cstring>
#include <initializer_list>

#include "core/model/operation_frame.h"
#include "core/parallel/thread_count.h"
#include "zub/zub.h"

namespace {

int relay_progress(const ZUB_CallData* data, void* user) {
    const dMonitorCallData record{data->id, data->total, data->current};
    return dZUBProgressAdapter(&record, static_cast<const dMonitorArg*>(user));
}

bool same_size(const dBaseImage* a, const dBaseImage* b) {
    return a->width() == b->width() && a->height() == b->height();
}

/// An image with no pixels is never handed to libzub: it cannot address it.
bool has_pixels(const dBaseImage* image) {
    return image->width() > 0 && image->height() > 0 && image->buffer();
}

int record(std::initializer_list<const dDirectImage*> sources, int code) {
    for (const dDirectImage* src : sources)
        if (src) src->set_error(code);
    return code;
}

/// The plane libzub reads for src: its own pixels, or a copy of them in scratch when the
/// destination is that image (libzub's destination may not be a source). Null with the
/// code in rc when the copy cannot be had.
const unsigned char* source_plane(dDirectImage& scratch, const dDirectImage* src,
                                  const dDirectImage* dst, int& rc) {
    rc = dOk;
    if (src != dst) return src->buffer();
    if ((rc = scratch.set_image(src->width(), src->height(), nullptr, dCopyBuffer))) return nullptr;
    for (int32_t y = 0; y < src->height(); ++y)
        std::memcpy(scratch.pixels(y), src->pixels(y), std::size_t(src->width()) * 4);
    return scratch.buffer();
}

/// Calls libzub on the planes (the library's pixels, B, G, R, A in memory, which libzub
/// takes and gives as they are) into dst; the library's code.
int call_libzub(dDirectImage* dst, const unsigned char* const* planes, const char* command,
                const dMonitorArg* monitor) {
    const ZUB_Progress progress{relay_progress, const_cast<dMonitorArg*>(monitor)};
    // libzub runs its rows on as many threads as the library's own loops.
    ZUB_SetThreadCount(dThreadCount());
    const int rc =
        ZUB_EffectBySizeInOrder(command, planes, dst->width(), dst->height(), dst->buffer(),
                                dst->width(), dst->height(), &progress, ZUB_ORDER_BGRA);
    if (rc == ZUB_OK) return dOk;
    return rc == ZUB_ERROR_CANCELLED ? dErrCancelled : dErrEffectLibrary;
}

} // namespace

void dZUBSwapPixels(dDirectImage* dst, const dDirectImage* src) {
    for (int32_t y = 0; y < src->height(); ++y) {
        const uint32_t* in = src->pixels(y);
        uint32_t* out = dst->pixels(y);
        for (int32_t x = 0; x < src->width(); ++x)
            out[x] = __builtin_bswap32(in[x]);
    }
}

int dZUBProgressAdapter(const dMonitorCallData* data, const dMonitorArg* monitor) {
    if (!monitor || !monitor->callback) return 1;
    const dMonitorCallData record{data->id + dZUBProgressIdBase, data->total, data->current};
    return monitor->callback(&record, monitor->user);
}

int dZUBRunEffectWithMonitor(dDirectImage* dst, const dDirectImage* src, const char* command,
                             const dMonitorArg* monitor) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    if (!same_size(dst, src) || !has_pixels(src) || !has_pixels(dst))
        return src->set_error(dErrBadSize);
    dDirectImage scratch;
    int rc = dOk;
    const unsigned char* planes[1] = {source_plane(scratch, src, dst, rc)};
    if (rc) return src->set_error(rc);
    if (int rc = call_libzub(dst, planes, command, monitor)) return src->set_error(rc);
    return dOk;
}

int dZUBRunEffect(dDirectImage* dst, const dDirectImage* src, const char* command) {
    return dZUBRunEffectWithMonitor(dst, src, command, src ? src->monitor_arg() : nullptr);
}

int dZUBRunEffect2(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2,
                   const char* command) {
    if (!src1 || !src2 || !dst) return record({src1, src2}, dErrNoSource);
    if (!same_size(src1, src2) || !same_size(src1, dst) || !has_pixels(src1) || !has_pixels(src2) ||
        !has_pixels(dst))
        return record({src1, src2}, dErrBadSize);
    src1->reset_error();
    src2->reset_error();
    dDirectImage scratch1, scratch2;
    int rc1 = dOk, rc2 = dOk;
    const unsigned char* planes[2] = {source_plane(scratch1, src1, dst, rc1),
                                      source_plane(scratch2, src2, dst, rc2)};
    if (rc1 || rc2) return record({src1, src2}, rc1 ? rc1 : rc2);
    if (int rc = call_libzub(dst, planes, command, src1->monitor_arg()))
        return record({src1, src2}, rc);
    return dOk;
}

dDirectImage* dZUBCreateEffect(const dDirectImage* src, const char* command) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrBadSize, [&](dDirectImage* dst) { return dZUBRunEffect(dst, src, command); });
}

dDirectImage* dZUBCreateEffect2(const dDirectImage* src1, const dDirectImage* src2,
                                const char* command) {
    if (!src1 || !src2) {
        record({src1, src2}, dErrNoSource);
        return nullptr;
    }
    if (src1->width() < 1 || src1->height() < 1) {
        record({src1, src2}, dErrBadSize);
        return nullptr;
    }
    auto* result = new (std::nothrow) dDirectImage;
    if (!result) {
        record({src1, src2}, dErrNoMemory);
        return nullptr;
    }
    if (int rc = result->set_dimension(src1->width(), src1->height(), nullptr)) {
        record({src1, src2}, rc);
        delete result;
        return nullptr;
    }
    if (dZUBRunEffect2(result, src1, src2, command) != dOk) {
        delete result;
        return nullptr;
    }
    return result;
}

int dZUBRunCommand(dDirectImage* dst, const dDirectImage* src, const char* format,
                   std::initializer_list<dZUBNumber> numbers) {
    char text[dZUBCommandCapacity];
    dZUBFormatCommand(text, format, numbers);
    return dZUBRunEffect(dst, src, text);
}

dDirectImage* dZUBCreateCommand(const dDirectImage* src, const char* format,
                                std::initializer_list<dZUBNumber> numbers) {
    char text[dZUBCommandCapacity];
    dZUBFormatCommand(text, format, numbers);
    return dZUBCreateEffect(src, text);
}

int dZUBRunCommand2(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2,
                    const char* format, std::initializer_list<dZUBNumber> numbers) {
    char text[dZUBCommandCapacity];
    dZUBFormatCommand(text, format, numbers);
    return dZUBRunEffect2(dst, src1, src2, text);
}

dDirectImage* dZUBCreateCommand2(const dDirectImage* src1, const dDirectImage* src2,
                                 const char* format, std::initializer_list<dZUBNumber> numbers) {
    char text[dZUBCommandCapacity];
    dZUBFormatCommand(text, format, numbers);
    return dZUBCreateEffect2(src1, src2, text);
}
