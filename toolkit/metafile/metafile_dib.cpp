#include "toolkit/metafile/metafile_dib.h"

#include <cstdlib>
#include <cstring>

#include "core/model/global_memory.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "formats/bmp/packed_bitmap.h"

namespace {

/// The most pixels one bitmap of a metafile may have.
constexpr int64_t kMaxDibPixels = int64_t(1) << 24;

} // namespace

QImage DecodeMetafileDib(const MetafileBytes& info, const MetafileBytes& bits) {
    int32_t width, height;
    if (!info.i32(4, width) || !info.i32(8, height) || width <= 0 || height == 0 ||
        height == INT32_MIN || int64_t(width) * std::abs(int64_t(height)) > kMaxDibPixels)
        return QImage();
    const size_t total = info.size() + bits.size();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, total);
    if (!block) return QImage();
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(bytes, info.data(), info.size());
    if (bits.size()) std::memcpy(bytes + info.size(), bits.data(), bits.size());
    GlobalUnlock(block);
    dDirectImage* image = dCreateDirectImage(block);
    GlobalFree(block);
    if (!image) return QImage();
    QImage out(image->width(), image->height(), QImage::Format_ARGB32);
    if (!out.isNull()) {
        for (int32_t y = 0; y < image->height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
            const uint32_t* from = image->pixels(y);
            for (int32_t x = 0; x < image->width(); ++x)
                row[x] = from[x] | 0xFF000000u;
        }
    }
    dDestroyDirectImage(image);
    return out;
}
