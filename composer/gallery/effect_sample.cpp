/*
 * Loads the gallery's sample bitmap and hands it to the caller as a direct image, or gives null.
 */
#include "composer/gallery/effect_sample.h"

#include "composer/gallery/gallery_folders.h"
#include "core/model/image_ptr.h"
#include "toolkit/v_image_handle.h"

dDirectImage* LoadEffectSampleImage() {
    vImageHandle handle;
    if (!handle.load_file((GetGalleryFolder() + "/effect.bmp").c_str())) return nullptr;
    dImagePtr image(handle.loader_to_change()->detach_image());
    auto* direct = dynamic_cast<dDirectImage*>(image.get());
    if (!direct || !direct->buffer() || direct->width() <= 0 || direct->height() <= 0)
        return nullptr;
    // Ownership is given up only after the checks, so a rejected image is still freed.
    image.release();
    return direct;
}
