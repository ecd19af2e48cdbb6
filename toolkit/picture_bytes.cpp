/*
 * Runs a picture held in memory through the loader and passes the detached image to the caller,
 * who then owns it.
 */
#include "toolkit/picture_bytes.h"

#include <climits>

#include "core/model/image_ptr.h"
#include "toolkit/v_image_handle.h"

dDirectImage* ReadPictureBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    vImageHandle handle;
    if (!handle.load_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())))
        return nullptr;
    // The holder keeps the image until both checks below have passed; only then is it released.
    dImagePtr image(handle.loader_to_change()->detach_image());
    auto* direct = dynamic_cast<dDirectImage*>(image.get());
    if (!direct || !direct->buffer()) return nullptr;
    image.release();
    return direct;
}
