#pragma once
// The picture texture: a canvas object's source image tiled endlessly from (0, 0). Its tile
// is the whole picture; two picture textures never count as equal.

#include "composer/document/com_texture.h"

class CComTexImage : public CComTexture {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComTexImage() = default;
    ~CComTexImage() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The texture part, then the picture as int32 width, int32 height and its pixels
    /// (0 x 0 without one). Loading checks the pixels are present before allocating.
    void Serialize(platform::CArchive& ar) override;

    /// The path, and a clone of the other's picture (none when it has none).
    CComTexture& CopyFrom(const CComTexture& other) override;
    /// Always false: pictures are not compared.
    bool IsEqual(const CComTexture&) const override { return false; }
    CComDib* GetImageObject() const override { return object_; }
    /// A new path also drops the picture, which no longer matches it.
    void SetPathName(const std::string& path) override;
    /// Takes `object` (or, with `copy`, a clone of it) in place of the old picture.
    void SetImageObject(CComDib* object, bool copy) override;
    /// The tile is a copy of the picture's source image; null without one.
    void RenderTile() override;
    /// The picture's pixel at (x, y) wrapped into it, alpha included; nothing is written
    /// without a picture.
    uint32_t& GetPixel(uint32_t& out, int32_t x, int32_t y) const override;

  private:
    CComDib* object_ = nullptr;
};
