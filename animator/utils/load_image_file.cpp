/*
 * Loads a file through a toolkit handle and detaches the resulting image, so that it outlives the
 * local handle.
 */
#include "animator/utils/load_image_file.h"

#include "core/model/image.h"
#include "toolkit/v_image_handle.h"

dImage* LoadImageFile(const char* path, std::string* cause, bool* data_ended_early) {
    vImageHandle handle;
    // Cleared before the first return, so the caller has a defined value even when loading fails.
    if (data_ended_early) *data_ended_early = false;
    if (!path) return nullptr;
    if (!handle.load_file(path)) {
        if (cause) *cause = handle.failure_cause();
        return nullptr;
    }
    if (data_ended_early) *data_ended_early = handle.data_ended_early();
    switch (handle.loader().image_kind()) {
    case vImageKindTrueColour:
        return handle.loader_to_change()->detach_image();
    case vImageKindPalette:
        return handle.loader_to_change()->detach_palette_image();
    default:
        return nullptr;
    }
}
