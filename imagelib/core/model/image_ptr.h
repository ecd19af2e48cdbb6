#pragma once
// Owning handles of library images for the programs: each frees its image through the
// library's destroy function of the image's class, so an image made by the library is
// freed by the library on every path, error paths included.

#include <memory>

#include "core/api/quor_api.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

QUOR_API_BEGIN

/// Frees an image through dDestroyImage, dDestroyDirectImage or dDestroyPseudoImage.
struct dImageDeleter {
    void operator()(dImage* image) const { dDestroyImage(image); }
    void operator()(dDirectImage* image) const { dDestroyDirectImage(image); }
    void operator()(dPseudoImage* image) const { dDestroyPseudoImage(image); }
};

/// An image the holder owns; null holds nothing.
using dImagePtr = std::unique_ptr<dImage, dImageDeleter>;
using dDirectImagePtr = std::unique_ptr<dDirectImage, dImageDeleter>;
using dPseudoImagePtr = std::unique_ptr<dPseudoImage, dImageDeleter>;

QUOR_API_END
