#pragma once
// The reduced picture that a position picker draws, and the marks the pickers draw over it.
// Marks are drawn with the pen XORed onto what lies beneath, so that they stay visible over
// any picture.

#include <QImage>

#include "core/model/dib_types.h"
#include "core/model/image_ptr.h"

class QPainter;
class QPoint;
class QRect;

class PickerPicture {
  public:
    /// Reduces `picture` to fit a square of the smaller of `width` and `height` (proportions
    /// kept), laid over opaque white when `on_white`. False, holding what it held, when the
    /// picture is missing or cannot be reduced.
    bool Reduce(const dDirectImage* picture, int32_t width, int32_t height, bool on_white);
    /// Takes an image as it is (the picker owns it from now on); null changes nothing.
    void Take(dDirectImage* image);

    bool IsEmpty() const { return !image_; }
    int32_t Width() const;
    int32_t Height() const;
    /// Draws the picture unscaled with its top-left at (`left`, `top`).
    void Draw(QPainter& painter, int32_t left, int32_t top) const;

  private:
    dDirectImagePtr image_;
    QImage shown_;
};

/// The place of a `width` x `height` picture centred in `inner` (`image`), and its range:
/// the picture grown to twice its size about the same centre (`range`).
void CentreWithRange(const QRect& inner, int32_t width, int32_t height, RECT& image, RECT& range);
/// Draws `picture` at `image` and the outline of `range` dotted in red, then readies the
/// painter for marks (`BeginXorMarks`) clipped to `clip`.
void DrawPictureWithRange(QPainter& painter, const PickerPicture& picture, const RECT& image,
                          const RECT& range, const QRect& clip);

/// A painter state for marks: a white pen of width 1 XORed onto the pixels beneath.
void BeginXorMarks(QPainter& painter);
/// A circle of radius 6 about `centre`, filled or as an outline.
void DrawMarker(QPainter& painter, const QPoint& centre, bool filled);
/// The outline through the rectangle's four corners, from the top-left clockwise.
void DrawRectOutline(QPainter& painter, const RECT& rect);
