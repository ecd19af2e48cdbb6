#pragma once
// The type names under which the document file stores textures, and the texture kind of
// each: "color", "gradation circle", "gradation square", "gradation radiate", "gradation
// wave", "gradation linear", "spectrum linear" and "image".

#include <memory>
#include <string_view>

#include "composer/document/com_texture.h"

/// A new texture of the kind named `type` (exact, case-sensitive) with its defaults; null
/// for any other name.
std::unique_ptr<CComTexture> CreateTexture(std::string_view type);
/// The type name of the texture's class; null for a class without one (the plain texture
/// and the plain gradient).
const char* TextureTypeName(const CComTexture& texture);
/// A new texture of the same class holding a copy of `texture`'s values; null when the
/// class cannot be created.
std::unique_ptr<CComTexture> CopyOfTexture(const CComTexture& texture);
