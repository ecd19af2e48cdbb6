#include "animator/utils/load_image_file.h"

#include "core/model/image.h"
#include "toolkit/v_image_handle.h"

dImage* LoadImageFile(const char* path, std::string* cause) {
    vImageHandle handle;
    if (!path) return nullptr;
    if (!handle.load_file(path)) {
        if (cause) *cause = handle.failure_cause();
        return nullptr;
    }
    switch (handle.loader().image_kind()) {
    case vImageKindTrueColour:
        return handle.loader_to_change()->detach_image();
    case vImageKindPalette:
        return handle.loader_to_change()->detach_palette_image();
    default:
        return nullptr;
    }
}
