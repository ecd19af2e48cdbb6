#pragma once
// The tracker of rectangle and oval regions: a rectangle in client coordinates drawn as a
// rectangle (style 64) or an ellipse (style 128), with small square handles on its corners
// and sides. A new shape is pulled open from its first corner; an existing one is moved from
// inside or resized from a handle. Shift keeps a move on one axis and makes a corner drag a
// square or a circle.

#include "composer/canvas/com_region_tracker.h"

/// Style bits of the region trackers: the shape kind.
inline constexpr int32_t kRegionRectangle = 64;
inline constexpr int32_t kRegionEllipse = 128;

class CComEllipseTracker : public CComRegionTracker {
  public:
    void Draw(QPainter& painter) const override;
    /// The rectangle as stored (it may be inverted while it is drawn).
    void GetRect(RECT& rect) const override { rect = this->rect; }
    /// The normalised rectangle grown by the handles and the outline.
    void GetDrawnRect(RECT& rect) const override;
    RECT GetDrawnRect() const;
    int HitTest(int32_t x, int32_t y) const override;
    bool SetCursor(QWidget* window, QPoint client) const override;
    /// A rectangle, or an ellipse one pixel larger to the right and bottom, of the
    /// normalised rectangle.
    bool GetRegion(QRegion& region) const override;

    bool Track(CComView* view, QPoint start, bool inversion, int32_t snap) override;
    bool TrackRubberBand(CComView* view, QPoint start, bool inversion, int32_t snap) override;
    std::optional<int> TrackPress(QPoint, Qt::KeyboardModifiers) override { return std::nullopt; }
    std::optional<int> TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) override;
    std::optional<int> TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers) override;
    std::optional<int> TrackDoubleClick(QPoint) override { return std::nullopt; }
    int TrackCancel() override;
    bool IsTracking() const override { return tracking; }
    void Empty() override { rect = {0, 0, 0, 0}; }

    /// The feedback shape of a tracking: the normalised rectangle as a rectangle or ellipse,
    /// drawn so that a second drawing erases it.
    void DrawTrackerShape(QPainter& painter, const RECT& shape) const;
    /// Applies Shift, snapping and (for a resize) the minimum size to a rectangle dragged by
    /// `handle`.
    virtual void AdjustRect(int handle, RECT& shape) const;
    /// Bit i set when handle i is shown: the corners always, the sides when there is room.
    int GetHandleMask() const;
    /// The centre of handle `index` on the normalised rectangle.
    QPoint GetHandlePoint(int index) const;
    /// The handle under the point, turned for an inverted rectangle: -1 outside, 8 inside.
    int HitTestHandles(int32_t x, int32_t y) const;

    RECT rect = {0, 0, 0, 0};
    RECT saved_rect = {0, 0, 0, 0};
    bool tracking = false;

  private:
    bool begin(CComView* view, QPoint start, int handle, bool inversion, int32_t snap);
    /// The rectangle for a pointer position.
    void follow(QPoint client, Qt::KeyboardModifiers modifiers);
    int finish(bool cancelled);
    void repaint(const RECT& before) const;
    /// The rectangle's outline grown by one pixel when the outline is drawn.
    RECT outline_rect() const;

    int handle_ = kHandleBottomRight;
    QPoint offset_;
    int32_t start_width_ = 0;
    int32_t start_height_ = 0;
    bool moved_ = false;
    bool shift_held_ = false;
};
