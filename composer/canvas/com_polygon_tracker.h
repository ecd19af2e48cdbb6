#pragma once
// The tracker of polygon and freehand regions: an outline of client points, closed back to
// its first point. A polygon (style 64) gets a vertex at each click and ends on a
// double-click; a freehand outline (style 128) gets a vertex at each pointer position while
// the button is held and ends on the release. An existing outline moves as a whole from
// inside, or one vertex at a time from its handle.

#include <vector>

#include "composer/canvas/com_ellipse_tracker.h"

/// Style bits of the polygon tracker: vertices by clicks or by dragging.
inline constexpr int32_t kRegionPolygon = kRegionRectangle;
inline constexpr int32_t kRegionFreehand = kRegionEllipse;

class CComPolygonTracker : public CComRegionTracker {
  public:
    void Draw(QPainter& painter) const override;
    /// The bounding box of the region; empty without one.
    void GetRect(RECT& rect) const override;
    /// From the smallest to the largest point, grown by the handles and the outline; empty
    /// without points.
    void GetDrawnRect(RECT& rect) const override;
    RECT GetDrawnRect() const;
    /// -1 outside, a vertex's index on its handle, the number of points inside the region.
    int HitTest(int32_t x, int32_t y) const override;
    bool SetCursor(QWidget* window, QPoint client) const override;
    /// The closed outline with the odd-even rule; false below three points.
    bool GetRegion(QRegion& region) const override;

    bool Track(CComView* view, QPoint start, bool inversion, int32_t snap) override;
    bool TrackRubberBand(CComView* view, QPoint start, bool inversion, int32_t snap) override;
    std::optional<int> TrackPress(QPoint client, Qt::KeyboardModifiers modifiers) override;
    std::optional<int> TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) override;
    std::optional<int> TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers) override;
    std::optional<int> TrackDoubleClick(QPoint client) override;
    int TrackCancel() override;
    bool IsTracking() const override { return tracking; }
    void Empty() override { points.clear(); }

    /// The vertex whose handle holds the point, else the number of points inside the
    /// region, else -1.
    int HitTestPoints(int32_t x, int32_t y) const;
    /// Draws the outline so that a second drawing erases it, closed when asked.
    void DrawPolyline(const std::vector<QPoint>& outline, QPainter& painter, bool close) const;

    std::vector<QPoint> points;
    bool tracking = false;

  private:
    enum class Drag { kOutline, kVertex, kWhole };

    bool start(CComView* view, int32_t snap, Drag drag);
    QPoint snapped(QPoint client) const;
    /// A pointer position while a new outline is drawn.
    void follow_outline(QPoint pointer, bool press);
    /// A pointer position while a vertex or the whole outline moves; true when it changed.
    bool follow_drag(QPoint client);
    int finish(int result);
    /// The area the tracking draws on, the rubber segment included.
    RECT feedback_rect() const;
    void repaint(const RECT& before) const;

    Drag drag_ = Drag::kOutline;
    /// The pointer while an outline is drawn: the rubber segment of a polygon ends there.
    QPoint pointer_;
    bool begun_ = false;
    bool moved_ = false;
    size_t vertex_ = 0;
    QPoint offset_;
    QPoint reference_;
    std::vector<QPoint> saved_;
};
