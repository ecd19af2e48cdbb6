#pragma once
// Buttons and photo frames: a shape picture (a grey-shaded button or bevel from the gallery)
// kept as the source image and shown with a texture laid onto it through one of the image
// library's composite modes, so that the shape's shading shows through the colour while the
// shape keeps exactly its own outline and transparency. A frame is a button with its own
// class and its own default modes.

#include <memory>
#include <string>

#include "composer/document/com_dib.h"
#include "composer/document/com_texture.h"

class CComButton : public CComDib {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// No shape, an empty path, overlay mode and a pure red colour texture.
    CComButton();
    ~CComButton() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Mode (int32), path, the texture as an object, then the base object, whose loading
    /// places the shape at full quality and so textures it again.
    void Serialize(platform::CArchive& ar) override;

    /// The button's texture (not transferred), never null.
    CComTexture* GetTexture() const override { return texture_.get(); }
    /// 0, with nothing changed, when the texture equals the current one (or is null);
    /// otherwise takes a copy, rebuilds the display image with it and returns 1.
    int SetTexture(const CComTexture* texture) override;
    /// The base document keys, then "button composite mode" and "button pathname": 1, the
    /// base's -1 or -3, or -3 for a missing button key. The texture is on its own page.
    int ReadProperties(vImageHandle& handle, const vPngProp& properties) override;
    int WriteProperties(vImageHandle& handle, vPngProp& properties) const override;
    /// The base clone plus mode, path and a copy of the texture.
    CComDib* Clone() const override;
    /// The base copy; from another button or frame also its mode, path and texture.
    CComDib& Copy(const CComDib& other) override;
    /// The base placement, then the texture laid onto the new display image. Dragging
    /// (quality 0) skips this and shows the plain shape.
    bool SetQuad(const CComQuad& quad) override;
    /// The display image, the texture rendered at its size and the copy of the shape's
    /// alpha kept while the texture is laid on.
    int PlacementImages() const override { return 3; }

    /// Replaces the texture by a copy of `texture`.
    void CopyTexture(const CComTexture& texture);
    /// Loads the shape picture. With `keep_quad` and an earlier shape, the new shape is
    /// warped into the old quad; otherwise it lies at its own size at the old top-left.
    /// False when the file cannot be read: a button that had a shape is then left without
    /// images (the caller replaces or deletes it).
    bool LoadShape(const char* path, bool keep_quad);
    /// Lays the texture, rendered opaque at the object's size, onto the display image (a
    /// copy of the source when there is none) where the shape is not transparent, and keeps
    /// the shape's alpha. Does nothing when memory or the texture fails.
    void ApplyTexture();

    int32_t GetCompositeMode() const { return mode_; }
    void SetCompositeMode(int32_t mode) { mode_ = mode; }
    const std::string& GetPathName() const { return path_; }

  private:
    int32_t mode_ = 8;
    std::string path_;
    std::unique_ptr<CComTexture> texture_;
};

class CComFrame : public CComButton {
  public:
    static const platform::CRuntimeClass runtimeClass;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    using CComButton::LoadShape;
    /// A flat frame (`replace` set) lays its texture with mode 9 (replace), a solid one with
    /// mode 2 (multiply); then the shape loads as a button's.
    bool LoadShape(const char* path, bool replace, bool keep_quad);
};
