#pragma once
// The texture carrier: a canvas object that only carries one texture through the document
// file. Every texture the document stores (the background, the fill of each button, frame
// and logo) is one page: the page's image is the texture's preview tile, its properties the
// base object's keys, "texture object type" and the texture's own keys. A carrier is made
// for one page and never stands in the object stack.

#include <memory>

#include "composer/document/com_dib.h"
#include "composer/document/com_texture.h"

class CComDibTex : public CComDib {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComDibTex();
    ~CComDibTex() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Only the texture travels (as an object); images, quad and alpha do not.
    void Serialize(platform::CArchive& ar) override;

    /// The carried texture (not transferred); null until one is set or read.
    CComTexture* GetTexture() const override { return texture_.get(); }
    /// Carries a copy of `texture`: 1 when it did, 0 when the carried one is already equal,
    /// and 1 with nothing changed for null.
    int SetTexture(const CComTexture* texture) override;
    /// Hands the carried texture to the caller; the carrier is left without one.
    std::unique_ptr<CComTexture> DetachTexture() { return std::move(texture_); }

    /// Reads one texture page: the page image and the base keys, then the type and the
    /// texture's keys. 1; the base's -1 or -3; -1 without a type; -7 for a type that names
    /// no texture; -3 when a texture key is missing. On failure the old texture stays.
    int ReadProperties(vImageHandle& handle, const vPngProp& properties) override;
    /// Writes one texture page: the tile as the page image (placed by the quad scaled to
    /// it), the base keys, the type and the texture's keys. 1; -1 without texture or tile;
    /// the base's -3; -7 for a texture class without a type name; -3 when a key fails.
    int WriteProperties(vImageHandle& handle, vPngProp& properties) const override;

  private:
    std::unique_ptr<CComTexture> texture_;
};
