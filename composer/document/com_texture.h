#pragma once
// The fill materials of the composer: the canvas background, the fill of buttons and photo
// frames and the fill of a logo's text. A texture is a sized image holder that yields a
// colour for every position, fills its own image of its wanted size (or a rectangle of any
// other image) with those colours, renders a 64 x 64 preview tile and keeps the path of the
// gallery file it came from. The kinds (one colour, six gradients, a tiled picture) live in
// their own files; `texture_types.h` maps them to the type names of the document file.
//
// Colours of textures are COLORREF values 0x00BBGGRR (red in the low byte); the pixels they
// yield are image pixels 0x00RRGGBB.

#include <cstdint>
#include <string>

#include "composer/document/image_holders.h"
#include "core/model/dib_types.h"
#include "core/model/image_ptr.h"

class CComDib;
class vPngProp;

class CComTexture : public CSizedDImg {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComTexture() = default;
    CComTexture(const CComTexture&) = delete;
    CComTexture& operator=(const CComTexture&) = delete;
    ~CComTexture() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The wanted size, then the path. Neither pixels nor tile travel here.
    void Serialize(platform::CArchive& ar) override;

    /// Takes the other texture's values through the setters (the base: the path).
    virtual CComTexture& CopyFrom(const CComTexture& other);
    /// Same class name and path (the base); each kind adds its own values.
    virtual bool IsEqual(const CComTexture& other) const;
    virtual uint32_t GetColor1() const { return 0; }
    virtual uint32_t GetColor2() const { return 0; }
    virtual int32_t GetAngle() const { return 0; }
    virtual int32_t GetLevel() const { return 0; }
    const std::string& GetPathName() const { return path_; }
    /// The picture of an image texture (not transferred); null for the other kinds.
    virtual CComDib* GetImageObject() const { return nullptr; }
    /// Setters of values a kind does not have are ignored. A setter that changes a value
    /// marks the texture changed.
    virtual void SetColor1(uint32_t) {}
    virtual void SetColor2(uint32_t) {}
    virtual void SetAngle(int32_t) {}
    virtual void SetLevel(int32_t) {}
    virtual void SetPathName(const std::string& path);
    /// An image texture takes `object` (a clone of it with `copy`); others ignore it.
    virtual void SetImageObject(CComDib*, bool /*copy*/) {}
    /// Renders the 64 x 64 preview tile (an image texture: a copy of its whole picture),
    /// replacing the old one; the tile is null when it cannot be had.
    virtual void RenderTile();
    /// The colour at (x, y) as 0x00RRGGBB (an image texture: its pixel with alpha). Kinds
    /// without a colour there leave `out` unwritten; the base writes 0.
    virtual uint32_t& GetPixel(uint32_t& out, int32_t x, int32_t y) const;

    /// Writes `GetPixel(x, y)` for every (x, y) of `rect` into `dst` at (x0 + x - left,
    /// y0 + y - top), clipped to `dst`; the alpha byte becomes 255 with `opaque`, else the
    /// destination keeps its alpha.
    void FillRect(dDirectImage* dst, int32_t x0, int32_t y0, const RECT& rect, bool opaque) const;
    /// `FillRect` of the texture's own image over its wanted size.
    void FillImage(bool opaque);
    /// Brings the pixels to the wanted size and fills them; clears the changed mark. The
    /// result is that of `Update` (0 when no pixels could be had).
    int Render(bool opaque);
    /// `SetSize`, then `Render`.
    int Render(int32_t width, int32_t height, bool opaque);
    /// The preview tile, rendered first when there is none, handed to the caller (who
    /// destroys it through the library); null when it cannot be rendered.
    dDirectImage* DetachTile();
    /// The tile as it stands (not transferred); null until rendered.
    const dDirectImage* GetTile() const { return tile_.get(); }

    /// Reads the five texture entries of a document page, then sets colour 1, colour 2,
    /// angle, level and path in that order: 1, or -3 (nothing set) when one is missing.
    int ReadProperties(const vPngProp& properties);
    /// Writes the five texture entries (0 for values the kind lacks; the path behind an
    /// at sign): 1, or -3 when an entry cannot be added.
    int WriteProperties(vPngProp& properties) const;

    bool IsChanged() const { return changed_ != 0; }

  protected:
    void MarkChanged() { changed_ = 1; }
    /// Replaces the tile by `tile` (owned from now on; may be null).
    void ReplaceTile(dDirectImage* tile);

  private:
    int32_t changed_ = 0;
    std::string path_;
    dDirectImagePtr tile_;
};

/// The size of the preview tile of the colour and gradient kinds.
inline constexpr int32_t kTextureTileSize = 64;
