#pragma once
// The solid-colour texture: one COLORREF everywhere.

#include "composer/document/com_texture.h"

class CComTexColor : public CComTexture {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// Pure red.
    CComTexColor() = default;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The texture part, then colour 1 (int32).
    void Serialize(platform::CArchive& ar) override;

    CComTexture& CopyFrom(const CComTexture& other) override;
    bool IsEqual(const CComTexture& other) const override;
    uint32_t GetColor1() const override { return color1_; }
    void SetColor1(uint32_t colour) override;
    uint32_t& GetPixel(uint32_t& out, int32_t x, int32_t y) const override;

  private:
    uint32_t color1_ = 0x000000FFu;
};

/// A COLORREF 0x00BBGGRR as the pixel value 0x00RRGGBB (and back: the swap is its own
/// inverse). The top byte is dropped.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
