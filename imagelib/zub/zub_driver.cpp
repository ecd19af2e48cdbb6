#include "zub/zub_driver.h"

#include <initializer_list>

#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "core/parallel/thread_count.h"
#include "zub/zub.h"

// Setting libzub's thread count and its entry for pixels in another byte order are our
// libzub's own additions to its one entry point: bound weakly, so that a libzub without them
// links too, runs on its own count and is handed turned copies.
extern "C" __attribute__((weak)) void ZUB_SetThreadCount(int count);
extern "C" __attribute__((weak)) int
ZUB_EffectBySizeInOrder(const char* command, const unsigned char* const* planes, int src_width,
                        int src_height, unsigned char* dst, int dst_width, int dst_height,
                        const ZUB_Progress* progress, int order);

namespace {

/// What libzub's progress callback works with: the monitor, and whether it asked to stop.
struct Relay {
    const dMonitorArg* monitor;
    bool stopped = false;
};

int relay_progress(const ZUB_CallData* data, void* user) {
    auto* relay = static_cast<Relay*>(user);
    const dMonitorCallData record{data->id, data->total, data->current};
    const int answer = dZUBProgressAdapter(&record, relay->monitor);
    if (answer == 0) relay->stopped = true;
    return answer;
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

/// The planes libzub reads: every source's pixels in libzub's byte order, A, R, G, B (the
/// library's images hold B, G, R, A), turned into a scratch image of the call's own. A
/// source is only ever read: several threads may run effects from one source at once, a
/// source may lie in read-only memory, and the destination may be a source (libzub's
/// destination may not). One image given as both sources is turned once.
class LibzubPlanes {
  public:
    explicit LibzubPlanes(std::initializer_list<const dDirectImage*> sources) {
        for (const dDirectImage* src : sources)
            if (!status_) planes_[count_++] = turned_copy(src);
    }
    LibzubPlanes(const LibzubPlanes&) = delete;
    LibzubPlanes& operator=(const LibzubPlanes&) = delete;

    /// 0, or the code of the scratch image that could not be had.
    int status() const { return status_; }
    const unsigned char* const* planes() const { return planes_; }

  private:
    const unsigned char* turned_copy(const dDirectImage* src) {
        for (int k = 0; k < count_; ++k)
            if (sources_[k] == src->buffer()) return planes_[k];
        sources_[count_] = src->buffer();
        dDirectImage& scratch = scratch_[count_];
        status_ = scratch.set_dimension(src->width(), src->height(), nullptr);
        if (status_) return nullptr;
        dZUBSwapPixels(&scratch, src);
        return scratch.buffer();
    }

    dDirectImage scratch_[2];
    const unsigned char* sources_[2] = {};
    const unsigned char* planes_[2] = {};
    int count_ = 0;
    int status_ = dOk;
};

/// Calls libzub on the planes, held in the given byte order, into dst; the library's code.
int call_libzub(dDirectImage* dst, const unsigned char* const* planes, int order,
                const char* command, const dMonitorArg* monitor) {
    Relay relay{monitor};
    const ZUB_Progress progress{relay_progress, &relay};
    // libzub runs its rows on as many threads as the library's own loops.
    if (ZUB_SetThreadCount) ZUB_SetThreadCount(dThreadCount());
    const int w = dst->width(), h = dst->height();
    const int rc =
        order == ZUB_ORDER_ARGB
            ? ZUB_EffectBySize(command, planes, w, h, dst->buffer(), w, h, &progress)
            : ZUB_EffectBySizeInOrder(command, planes, w, h, dst->buffer(), w, h, &progress, order);
    // Any result but 0 is a failure of libzub's, unless the monitor had asked it to stop.
    if (rc != ZUB_OK) return relay.stopped ? dErrCancelled : dErrEffectLibrary;
    return dOk;
}

bool share_pixels(const dDirectImage* a, const dDirectImage* b) {
    return a->buffer() < b->buffer() + b->size() && b->buffer() < a->buffer() + a->size();
}

/// Whether libzub can read the sources' own pixels and write dst's in the library's byte
/// order: it takes that order, and dst shares no pixels with a source (libzub's
/// destination may not be a source).
bool libzub_reads_sources(const dDirectImage* dst,
                          std::initializer_list<const dDirectImage*> sources) {
    if (!ZUB_EffectBySizeInOrder) return false;
    for (const dDirectImage* src : sources)
        if (share_pixels(dst, src)) return false;
    return true;
}

/// Runs the command from the sources into dst (their pixels checked present and of one
/// size); the library's code. libzub reads the sources' own pixels where it can, else
/// copies of them turned into its byte order, and dst is turned back after.
int run_libzub(dDirectImage* dst, std::initializer_list<const dDirectImage*> sources,
               const char* command, const dMonitorArg* monitor) {
    if (libzub_reads_sources(dst, sources)) {
        const unsigned char* planes[2] = {};
        int count = 0;
        for (const dDirectImage* src : sources)
            planes[count++] = src->buffer();
        return call_libzub(dst, planes, ZUB_ORDER_BGRA, command, monitor);
    }
    const LibzubPlanes planes(sources);
    if (int rc = planes.status()) return rc;
    if (int rc = call_libzub(dst, planes.planes(), ZUB_ORDER_ARGB, command, monitor)) return rc;
    dZUBSwapPixels(dst, dst);
    return dOk;
}

} // namespace

void dZUBSwapPixels(dDirectImage* dst, const dDirectImage* src) {
    const int32_t width = src->width();
    dParallelRows(
        src->height(),
        [&](int y0, int y1) {
            for (int32_t y = y0; y < y1; ++y) {
                const uint32_t* in = src->pixels(y);
                uint32_t* out = dst->pixels(y);
                for (int32_t x = 0; x < width; ++x)
                    out[x] = __builtin_bswap32(in[x]);
            }
        },
        nullptr, width);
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
    if (int rc = run_libzub(dst, {src}, command, monitor)) return src->set_error(rc);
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
    if (int rc = run_libzub(dst, {src1, src2}, command, src1->monitor_arg()))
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
