#pragma once
// The gallery's pictures that are drawn pixel by pixel: the tiling textures of the
// "Texture" folder and the Effect Palette's sample picture. Every pattern comes from a
// fixed hash, so the same files come out of every run.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/model/image_ptr.h"

struct GalleryTexture {
    std::string name;
    /// 0x00RRGGBB at (x, y) of a tile whose edges join seamlessly.
    std::function<uint32_t(int x, int y)> colour;
};

/// The tile's edge in pixels.
constexpr int kTextureTile = 128;

std::vector<GalleryTexture> Textures();
/// A w x h opaque picture of the pattern.
dDirectImagePtr PaintPattern(const std::function<uint32_t(int, int)>& colour, int w, int h);
/// A small landscape (sky, sun, hills, a lake) that shows what an effect does.
dDirectImagePtr EffectSample();

/// Writes every texture as `<folder>/<name>.jpg`; the paths written; empty when one fails.
std::vector<std::filesystem::path> WriteTextures(const std::filesystem::path& folder);
