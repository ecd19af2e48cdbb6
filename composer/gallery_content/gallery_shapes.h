#pragma once
// The button and photo-frame shapes of the user gallery: grey-shaded pictures with
// transparent surroundings (and, for frames, a transparent window) that buttons and frames
// lay their texture onto.

#include <filesystem>
#include <string>
#include <vector>

#include "composer/gallery_content/shape_field.h"

struct GalleryShape {
    std::string category; ///< the category folder below "Data/Button" or "Data/Frame"
    std::string name;     ///< the file title
    int width = 0;
    int height = 0;
    ShapeField field;
    ShapeShading shading;
};

/// Three shapes for each button category: Circle, Quadra, Goods, Nature and Shape.
std::vector<GalleryShape> ButtonShapes();
/// Three shapes for each frame category: Flat (laid with replace, so only the outline
/// counts) and Solid (laid with multiply, so the flat top is white).
std::vector<GalleryShape> FrameShapes();

/// Writes every shape as `<folder>/<category>/<name>.tif`; the paths written, in order;
/// empty when one fails.
std::vector<std::filesystem::path> WriteShapes(const std::vector<GalleryShape>& shapes,
                                               const std::filesystem::path& folder);
