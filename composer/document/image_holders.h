#pragma once
// Serial holders of one 32-bit library image, the building blocks of textures and logo
// masks. `CDImg` owns the image; `CSizedDImg` adds a wanted size that `Update` brings the
// pixels to; `CComAlpha` writes one alpha byte into every pixel whenever it is updated.
// The pixels never travel in an archive: their owner renders them again after loading.

#include <cstdint>

#include "core/model/geometry.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/documents/serial_object.h"

/// x wrapped into 0..n-1 (n > 0), so that an image repeats endlessly in both directions.
inline int32_t WrapIndex(int32_t x, int32_t n) {
    const int32_t r = x % n;
    return r < 0 ? r + n : r;
}

class CDImg : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// An image without pixels.
    CDImg();
    /// An image of width x height uncleared pixels (none when that cannot be allocated).
    CDImg(int32_t width, int32_t height);
    /// A deep copy of `source`.
    explicit CDImg(const dDirectImage& source);
    /// A copy of the other holder's pixels.
    CDImg(const CDImg& other);
    CDImg& operator=(const CDImg&) = delete;
    ~CDImg() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Stores nothing: the pixels are rebuilt by the owner.
    void Serialize(platform::CArchive&) override {}

    /// Gives the image width x height pixels: 1 at once when it already has exactly that
    /// size (pixels kept), else 1 when new uncleared pixels could be had, 0 otherwise (also
    /// for a size <= 0, which leaves no pixels).
    virtual int Create(int32_t width, int32_t height);
    /// Brings the pixels up to date; the plain holder has nothing to do and answers 0.
    virtual int Update() { return 0; }
    /// Copies the other holder's pixels into a new buffer of this image.
    virtual CDImg& AssignImage(const CDImg& other);
    /// The image's size; (0, 0) without pixels, (-1, -1) without an image object.
    virtual dSize GetSize() const;
    virtual bool IsInside(int32_t x, int32_t y) const;
    /// Makes the held image use the pixels of `image` in place (shared, never freed here;
    /// `image` must outlive their use); null replaces the image by one without pixels.
    virtual void SetImage(const dDirectImage* image);

    /// Every byte of the pixels 0 (transparent black).
    void Clear();
    /// Hands the image to the caller (who destroys it through the library) and keeps a new
    /// one without pixels.
    dDirectImage* DetachImage();
    /// The pixel at (x, y), wrapping around the image in both directions as an endless
    /// tiling; null without pixels.
    uint32_t* PixelAt(int32_t x, int32_t y) const;
    /// Sets byte `channel` (0 blue, 1 green, 2 red, 3 alpha) of every pixel to the same byte
    /// of the source tiled over this image from (0, 0); other channels do nothing.
    void CopyChannel(const CDImg& source, int channel);

    /// The held image (null only when it could not be created).
    dDirectImage* image() const { return image_.get(); }
    bool has_pixels() const { return image_ && image_->buffer(); }

  private:
    dDirectImagePtr image_;
};

class CSizedDImg : public CDImg {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// No pixels, wanted size (0, 0).
    CSizedDImg() = default;
    /// Pixels of that size and the same wanted size; (-1, -1) when no pixels could be had.
    CSizedDImg(int32_t width, int32_t height);
    /// A copy of the pixels; the wanted size is (0, 0) after a copy and (-1, -1) when there
    /// was nothing to copy: it is not taken from the other holder.
    CSizedDImg(const CSizedDImg& other);

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The wanted size (two int32); loading sets it without touching pixels or dirty flag.
    void Serialize(platform::CArchive& ar) override;

    /// `SetSize`, then `Update`, whose result it returns.
    int Create(int32_t width, int32_t height) override;
    /// Allocates the wanted size (when the pixels do not have it already). On success the
    /// holder is clean; on failure the wanted size becomes (-1, -1).
    int Update() override;
    /// The wanted size.
    dSize GetSize() const override { return dSize(wanted_width_, wanted_height_); }
    /// Inside the wanted size; the pixels are not consulted.
    bool IsInside(int32_t x, int32_t y) const override;
    /// As the plain holder; with an image the wanted size becomes its real size.
    void SetImage(const dDirectImage* image) override;
    /// The other holder's pixels and wanted size.
    virtual CSizedDImg& Assign(const CSizedDImg& other);
    /// Records a new wanted size and marks the holder dirty; (-1, -1) and the current
    /// wanted size change nothing. The pixels wait for `Update`.
    virtual void SetSize(int32_t width, int32_t height);

    bool IsDirty() const { return dirty_ != 0; }

  private:
    int32_t dirty_ = 0;
    int32_t wanted_width_ = 0;
    int32_t wanted_height_ = 0;
};

class CComAlpha : public CSizedDImg {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// No pixels, wanted size (0, 0), alpha 255.
    CComAlpha() = default;
    /// Pixels of that size with every alpha byte set to `alpha`.
    CComAlpha(int32_t width, int32_t height, uint8_t alpha);
    CComAlpha(const CComAlpha& other);

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// One 32-bit word, stored as 0; loading takes its top byte as the alpha.
    void Serialize(platform::CArchive& ar) override;

    /// The sized holder's update, then `FillAlpha` when it succeeded.
    int Update() override;

    /// Writes the alpha into every pixel of the wanted size (wrapping over the pixels that
    /// exist); colours are kept.
    void FillAlpha();
    /// Every alpha byte of the wanted size becomes 255 minus itself.
    void InvertAlpha();
    /// The alpha byte of the pixel at (x, y), wrapping as `PixelAt`; null without pixels.
    uint8_t* AlphaAt(int32_t x, int32_t y) const;
    /// Stores the alpha; the pixels take it at the next `FillAlpha` or `Update`.
    void SetAlpha(uint8_t alpha) { alpha_ = alpha; }
    uint8_t GetAlpha() const { return alpha_; }

  private:
    template <class Op> void for_each_alpha(Op op);

    uint8_t alpha_ = 255;
};
