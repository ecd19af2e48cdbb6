#pragma once
// The plain picture object of the canvas: every placed image file, new layer, pasted bitmap
// and flattened object. Beyond the base object it can be painted on (a brush stamped along
// the points of a stroke, with the canvas areas to repaint collected on the way), and it
// offers the pixel operations of the document and the clipboard: laying an image over it,
// flattening its transparency and trimming it to its non-transparent pixels.
//
// The painting state belongs to the running stroke only: it is not copied, cloned, stored
// or archived, so `Serialize`, `Clone`, `Copy` and the document properties are the base's.

#include <cstdint>
#include <deque>
#include <vector>

#include "composer/document/com_dib.h"
#include "core/model/image_ptr.h"

class QRegion;

class CComImage : public CComDib {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComImage() = default;
    ~CComImage() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    /// Drops any earlier brush, then owns `brush` and paints with it: mode 0 paints, any
    /// other value erases.
    void SetBrush(dDirectImage* brush, int32_t mode);
    /// Destroys the brush and forgets the pending points without stamping them.
    void DropBrush();
    /// Queues a stroke point (canvas coordinates) and the canvas area its stamp changes.
    void AddStrokePoint(const dPoint& point, const RECT& dirty);
    /// Stamps every pending point in the order they came and forgets them; false, with no
    /// change, without a brush or without pending points.
    bool FlushStroke();
    /// `FlushStroke`, then `DropBrush`.
    void EndStroke();
    /// Composites the brush centred on `point` (canvas coordinates) into the shown image:
    /// painting lays its colour and accumulates its alpha; erasing keeps the colours and
    /// multiplies the alpha by the brush's, which removes coverage.
    void StampBrush(const dPoint& point);
    /// Moves the oldest dirty rectangle into `rect` and returns how many remain; -1 when
    /// there is none.
    int PopDirtyRect(RECT& rect);
    void ClearDirtyRects() { dirty_.clear(); }

    /// Lays `image` (the shown image's size) over the whole shown image: normally with
    /// opacity `alpha`; with `mask` the object's alpha is multiplied by the image's and the
    /// colours kept. Afterwards `rect` is the only dirty rectangle. Always true.
    bool CompositeOver(const dDirectImage* image, uint8_t alpha, const RECT& rect, bool mask);
    /// Makes the shown image fit formats without transparency. An opaque image is left
    /// alone. With `mode` its pixels are laid onto transparent white (fully transparent
    /// pixels become transparent white); without it they are flattened onto `colour`
    /// (0xAABBGGRR, red in the low byte).
    void FillBackground(uint32_t colour, bool mode);
    /// Cuts the shown image down to the rectangle of its non-transparent pixels, which
    /// becomes the source image at the current position; `offset` (when given) receives
    /// the cut rectangle's top-left in the old image, by which the caller moves the object
    /// to keep the pixels in place. False, with nothing changed, when nothing can be cut
    /// (all four corners opaque, nothing to remove, or no memory).
    bool TrimToOpaque(dPoint* offset);
    /// The selection cut of the crop tools: every pixel of the shown image outside `region`
    /// (image coordinates) becomes transparent, the others keep their alpha; with `feather`
    /// above 0 the new alpha edge is softened by a blur of 4 x feather, which reports its
    /// progress and may be cancelled (the cut then keeps its hard edge). Colours never
    /// change. False, with nothing changed, only when the image cannot be copied.
    bool CutOutRegion(const QRegion& region, int feather);

    /// The brush mode and image of the running stroke (the image is not transferred).
    int32_t GetBrushMode() const { return brush_mode_; }
    const dDirectImage* GetBrush() const { return brush_.get(); }
    /// Points waiting for `FlushStroke`.
    size_t PendingStrokePoints() const { return points_.size(); }

  private:
    int32_t brush_mode_ = 0;
    dDirectImagePtr brush_;
    std::deque<RECT> dirty_;
    std::vector<dPoint> points_;
};

/// A new picture object holding a copy of the object's shown image where the object lies,
/// with its alpha; with `trim` cut to its non-transparent pixels, which stay in place. Null
/// when the copy cannot be made.
CComImage* CopyObjectAsImage(const CComDib& object, bool trim);
