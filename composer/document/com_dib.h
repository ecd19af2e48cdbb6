#pragma once
// The base of every object on the composer's canvas: a source image placed by a `CComQuad`,
// with an opacity. The source image is never changed by transforms; the display image is
// the source warped onto the quad and is what the canvas shows. It is absent while the quad
// is the source rectangle at its own bounding top-left (the source then shows unchanged).

#include <cstdint>
#include <string>

#include "composer/document/block_preview.h"
#include "composer/document/com_quad.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/documents/serial_object.h"

class CComTexture;
class vImageHandle;
class vPngProp;

/// Which image `CComDib::GetImage` hands out.
enum ComImageKind : int {
    kSourceImage = 0,
    kDisplayImage = 1,
    /// The display image when there is one, else the source image.
    kShownImage = 2,
};

/// The most pixels one object's placement may cover when the object comes from a document
/// file or the object archive: its display image is built at that size.
inline constexpr int64_t kMaxPlacementPixels = int64_t(1) << 26;
/// The most pixels the objects of one document file or one archive load may build at their
/// placements together, every image each builds counted, whatever the size of the file or
/// archive: a page or an object of a few bytes can ask for the largest placement.
inline constexpr int64_t kMaxTotalPlacementPixels = int64_t(1) << 28;
/// What the objects of one archive load (a paste or a drop of objects) may build at their
/// placements: as much as one picture at the largest placement, 2^26 pixels (256 MB), and 4
/// pixels more for each byte the archive holds (a stored picture takes 4 bytes a pixel, so a
/// picture shown at twice its size with its images fits), never more than
/// `kMaxTotalPlacementPixels`. A few hundred bytes cannot ask for more than a user's largest
/// picture would, where the document file's budget alone let them build a gigabyte.
inline constexpr int64_t kArchivePixelsPerByte = 4;
int64_t ArchivePlacementBudget(size_t archive_bytes);
/// What the objects of a document file of `file_bytes` bytes may build at their placements,
/// every image each keeps counted and, on top, the transient image of the largest warp (an
/// object's new display image is built while the one it replaces still stands): one picture
/// at the largest placement with its transient image, 2^27 pixels, and 4 pixels more for
/// each byte of the file, never more than `kMaxTotalPlacementPixels`. A file of a few
/// kilobytes no longer builds a gigabyte of images, and a photo of any size that a
/// placement allows, saved at its own size, still opens.
int64_t DocumentPlacementBudget(int64_t file_bytes);

/// The kinds of CComDib::FlipRotate.
enum ComFlipRotateKind : int {
    kFlipHorizontal = 0,
    kFlipVertical = 1,
    kRotateRight = 2,
    kRotateHalfTurn = 3,
    kRotateLeft = 4,
};

class CComDib : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// No images, the quad all zero, alpha 255, quality 0.
    CComDib() = default;
    CComDib(const CComDib&) = delete;
    CComDib& operator=(const CComDib&) = delete;
    ~CComDib() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Source size and pixels, the quad's eight coordinates and the alpha (int32). Loading
    /// checks the pixel bytes are present before allocating, and the placement against
    /// `kMaxPlacementPixels` and, with all of the load, `ArchivePlacementBudget`, before it
    /// rebuilds the display image.
    void Serialize(platform::CArchive& ar) override;

    /// Width and height of the quad's bounding rectangle.
    virtual dSize GetSize() const;
    /// The quad's bounding rectangle (right and bottom exclusive).
    virtual void GetBoundRect(RECT& rect) const;
    /// The base object has no texture.
    virtual CComTexture* GetTexture() const { return nullptr; }
    virtual int SetTexture(const CComTexture*) { return 0; }
    /// Byte size and row size of the shown image; 0 without one.
    virtual int GetImageSize() const;
    virtual int GetRowBytes() const;
    /// Pixel (x, y) of the shown image; null outside it or without one.
    virtual uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    /// True when pixel (x, y) of the shown image exists and is not fully transparent.
    virtual bool HitTest(int32_t x, int32_t y) const;
    /// Takes the handle's image as the source (placed at (0, 0)), then the corners and the
    /// alpha from the document properties: 1, -1 without an image, -3 at the first missing
    /// or unusable entry (what was read so far stays). An alpha outside 0..255 gives 255.
    virtual int ReadProperties(vImageHandle& handle, const vPngProp& properties);
    /// Puts a copy of the source image into the handle and writes the corners and the alpha:
    /// 1, or -3 as soon as the copy or an entry fails.
    virtual int WriteProperties(vImageHandle& handle, vPngProp& properties) const;
    /// Composites the w x h block of the shown image from (sx, sy) onto the target's shown
    /// image at (dx, dy), with this object's alpha as opacity, normal mode, everywhere.
    virtual void CompositeOnto(CComDib& target, int32_t dx, int32_t dy, int32_t w, int32_t h,
                               int32_t sx, int32_t sy) const;
    /// A new object of the same class with deep copies of both images, the quad and the
    /// alpha (quality 0); null when a copy fails or there is no source image.
    virtual CComDib* Clone() const;
    /// A flip or turn of ComFlipRotateKind, then the full-quality placement; false for any
    /// other kind.
    virtual bool FlipRotate(int kind);
    /// Takes the other's images (in place when sizes match), alpha and quad.
    virtual CComDib& Copy(const CComDib& other);
    /// Places the object on the quad and rebuilds the display image; false, with nothing
    /// changed, when the quad's bounding rectangle is empty.
    virtual bool SetQuad(const CComQuad& quad);
    /// How many images of its placement's bounding size a full-quality placement builds,
    /// kept or passing: here the display image.
    virtual int PlacementImages() const { return 1; }

    /// Destroys both images, zeroes the quad and sets the alpha to 255.
    void Reset();
    void DestroyImages();
    /// Loads an image file of any format the image handle reads as the source image, placed
    /// at the current position; false, with nothing changed, when there is no image.
    bool LoadImageFile(const char* path);
    /// LoadImageFile, which also gives the toolkit status code of the load (vStatusToCode:
    /// 0 on success, else the cause of the failure) and, when asked, whether the file's
    /// picture data ended early (the image loaded, its missing part filled in grey) and why
    /// the load failed, as a clause for the user (vImageHandle::failure_cause).
    bool LoadImageFile(const char* path, int& status, bool* data_ended_early = nullptr,
                       std::string* cause = nullptr);
    /// Writes the shown image to a GIF, PNG or BMP file chosen by the path's ending. A
    /// transparent image is flattened onto white for GIF (keeping its fully transparent
    /// pixels as the transparent entry) and BMP; PNG keeps the alpha over transparent white.
    /// False for any other ending or when a step fails; then `cause` (when given) says why,
    /// in the library's words.
    bool ExportFile(const char* path, std::string* cause = nullptr) const;
    /// A new source image of width x height: uncleared pixels, or the caller's buffer used
    /// in place and never freed. False for a size <= 0 or when it cannot be had.
    bool CreateImage(int32_t width, int32_t height, unsigned char* buffer = nullptr);
    /// Adopts `image` as the source (owned from now on), placed at the current position.
    void SetImage(dDirectImage* image);
    /// The image of that kind (not owned by the caller); kinds other than 0 and 2 give the
    /// display image.
    dDirectImage* GetImage(int kind) const;
    /// Hands the shown image to the caller and leaves the object without images.
    dDirectImage* DetachImage();
    void GetQuad(CComQuad& quad) const { quad = quad_; }
    /// The bounding top-left, or with `centre` the bounding rectangle's middle.
    dPoint GetPosition(bool centre = false) const;
    /// Translates the quad so that `GetPosition(centre)` becomes (x, y); images are kept.
    void MoveTo(int32_t x, int32_t y, bool centre = false);
    /// Stores the quality and places the object: quality 1 through the `SetQuad` of the
    /// object's class, quality 0 through the fast base warp. preview_step, for quality 0:
    /// the document pixels one pixel of the view covers across (a view at half size: 2);
    /// above 1 the warp runs at the view's scale and each of its pixels fills a block of
    /// that side, which is all a drag shows. The full-quality placement forgets it.
    void SetQuadEx(const CComQuad& quad, int32_t quality, int32_t preview_step = 1);

    /// True while the display image is a drag's view-scale warp (see SetQuadEx).
    bool ShowsPreview() const { return shows_preview_; }

    uint8_t GetAlpha() const { return alpha_; }
    void SetAlpha(uint8_t alpha) { alpha_ = alpha; }
    int32_t GetQuality() const { return quality_; }

  protected:
    /// Warps the source image onto the quad into the display image (none on failure or
    /// without a source image): into `reuse` when it can take the quad's bounding size in
    /// its buffer (`reshape`), else into a new one. The display image must be gone; `reuse` stays
    /// the caller's unless it became the display image. A drag's step at the fast quality
    /// (`drag`) only gets the display image's buffer ready and leaves the warp pending.
    void BuildDisplayImage(dDirectImage* reuse = nullptr, bool drag = false);
    /// The quick warp at the view's scale into `preview_`, shown in blocks of
    /// preview_step_; false when it cannot be built (the caller warps in full).
    bool BuildPreviewImage(const CComQuad& moved);
    /// The source taken every `step` pixels (kept in `preview_source_` for the drag's
    /// next steps), the source itself for step 1; null without memory.
    const dDirectImage* PreviewSource(int32_t step);
    /// Destroys the display image and adopts `image` (may be null) in its place.
    void ReplaceDisplayImage(dDirectImage* image);
    /// Stores the quad as it is: no display image is built.
    void StoreQuad(const CComQuad& quad) { quad_ = quad; }

  private:
    /// What a drag's step leaves the display image waiting for: the canvas draws the step
    /// straight from what it has, and the display image is made only when its pixels are
    /// asked for.
    enum class Pending : uint8_t {
        nothing,
        /// The view-scale warp, drawn in blocks from `preview_`.
        spread,
        /// The nearest warp, made strip by strip as the canvas draws it.
        warp,
    };

    /// Places the object on the quad as SetQuad does; a drag's step leaves the display
    /// image pending.
    bool Place(const CComQuad& quad, bool drag);
    /// Makes the display image whatever it waits for.
    void Settle() const;
    /// Spreads the view-scale warp over the display image, made at the placement's size.
    void SpreadPreview() const;
    /// Makes the pending nearest warp in the display image's buffer (none on failure).
    void WarpPending() const;
    /// CompositeOnto's drawing of a pending nearest warp, strip by strip: the same pixels
    /// as compositing the warped display image. False, with nothing drawn, when the part is
    /// not inside the placement or a strip's warp fails.
    bool CompositeWarpStrips(dDirectImage* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                             int32_t sx, int32_t sy) const;

    /// While `pending_` is not nothing, the display image is a buffer of the placement's
    /// size whose pixels are out of date.
    mutable dDirectImagePtr display_;
    mutable Pending pending_ = Pending::nothing;
    dDirectImagePtr source_;
    CComQuad quad_;
    uint8_t alpha_ = 255;
    int32_t quality_ = 0;
    int32_t preview_step_ = 1;
    bool shows_preview_ = false;
    /// The view-scale warp of a drag, kept from step to step for its buffer, and the
    /// source taken every preview_source_step_ pixels, which it warps (built at the drag's
    /// first step: the source does not change while it lasts).
    dDirectImagePtr preview_;
    dRectangle preview_frame_{0, 0, 0, 0};
    dDirectImagePtr preview_source_;
    int32_t preview_source_step_ = 0;
    /// The strips a pending warp is composited through, kept for their buffers.
    mutable StripBuffers strips_;
};

/// Refuses (an archive exception) a loaded quad with a corner beyond any canvas, or whose
/// placement, `images` images of its bounding size, is larger than one object or, with the
/// rest of the load, all objects may build.
void CheckArchivedPlacement(platform::CArchive& ar, const CComQuad& quad, int images);

/// A deep copy of `image` (destroyed through the library); null when there is none or the
/// copy fails.
dDirectImage* CopyDirectImage(const dDirectImage* image);

/// The pixels of the object's placement: the area of its bounding rectangle.
int64_t PlacementPixels(const CComDib& object);

/// Fills the object's shown image, or its part inside `rect`, with the colour 0xAABBGGRR
/// (red in the low byte, alpha in the top byte). Nothing happens without a shown image or
/// when the rectangle misses it.
void FillObjectImage(CComDib& object, uint32_t value, const RECT* rect = nullptr);

/// Covers the destination's shown image from (origin_x, origin_y) to its size with copies of
/// the source's shown image laid edge to edge (all channels, no blending), clipped to `clip`
/// when one is given.
void TileObjectImage(const CComDib& source, CComDib& destination, const RECT* clip,
                     int32_t origin_x, int32_t origin_y);
