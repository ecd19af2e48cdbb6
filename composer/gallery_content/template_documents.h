#pragma once
// Pieces the template writers share: colours, fills and the document that holds one
// template object on a canvas just large enough for it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "composer/document/com_dib.h"
#include "composer/document/com_texture.h"

/// A Windows colour value (0x00BBGGRR) as textures and outlines keep it.
constexpr uint32_t ColorRef(int r, int g, int b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

std::unique_ptr<CComTexture> ColourFill(uint32_t colour);
std::unique_ptr<CComTexture> LinearFill(uint32_t colour1, uint32_t colour2, int angle);
/// A picture texture of the gallery-relative `path` (read from the current folder); null
/// when the picture cannot be read.
std::unique_ptr<CComTexture> PictureFill(const std::string& path);

/// Writes a document holding `object` with `margin` pixels of white canvas around it.
bool SaveTemplate(const std::filesystem::path& path, std::unique_ptr<CComDib> object, int margin);
