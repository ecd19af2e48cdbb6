#pragma once
// The canvas's region tool: it draws a rectangle, an oval, a clicked polygon or a freehand
// outline on the canvas, lets the user change it afterwards, and builds the region the Crop
// command cuts with. It doubles as the zoom tool, where a click zooms instead of drawing.
// The region is held twice: in client coordinates inside the active tracker, for drawing
// and hit testing, and in document coordinates here, so that it survives zooming, scrolling
// and resizing of the view.

#include <QCursor>
#include <QRegion>

#include <optional>
#include <vector>

#include "composer/canvas/com_ellipse_tracker.h"
#include "composer/canvas/com_polygon_tracker.h"

/// Region types: how the region tool draws.
enum ComRegionType : int32_t {
    kRegionTypeNone = 0,
    kRegionTypeRectangle = 1,
    kRegionTypeOval = 2,
    kRegionTypePolygon = 3,
    kRegionTypeFreehand = 4,
    kRegionTypeZoom = 5,
};

class CComSelectTool {
  public:
    CComSelectTool();

    /// Chooses the region type. A type of another tracker family (or none) clears the region
    /// and answers true; the type already drawing, and the zoom, keep it and answer false.
    bool SetType(int32_t type);
    int32_t GetType() const { return type_; }
    /// Idle trackers without outline or handles, none of them active, and no region.
    void Reset();
    void ClearRegion();
    /// Copies the active tracker's shape into document coordinates.
    void StoreRegion(const CComView& view);
    /// Brings the trackers' shapes back from document coordinates after the view's zoom,
    /// scroll position or size changed; with `invalidate` repaints where the region was and
    /// where it is now.
    void RescaleRegion(CComView& view, bool invalidate);
    /// After a crop: no region, and the current type ready to draw the next one.
    void ReselectType();

    /// Draws the region, or the shape being drawn, in client coordinates.
    void Draw(QPainter& painter) const;
    /// Shows the cursor for the client point: a handle's or the cross for the drawing types,
    /// a magnifier for the zoom (zooming out with `alt`); false for no type.
    bool SetCursor(QWidget* window, QPoint client, bool alt) const;

    /// A press on the existing region (`TrackExisting`) or outside it (`TrackNew`). The
    /// result when the press already ended the tracking (a zoom click, or nothing to track),
    /// else empty: the view then feeds the tracking its events until one answers a result.
    /// A zoom click asks `view` to zoom in, out with Alt, to actual size with Ctrl.
    std::optional<int> TrackExisting(CComView* view, QPoint client, bool inversion, int32_t snap,
                                     Qt::KeyboardModifiers modifiers);
    std::optional<int> TrackNew(CComView* view, QPoint client, bool inversion, int32_t snap,
                                Qt::KeyboardModifiers modifiers);
    std::optional<int> TrackPress(QPoint client, Qt::KeyboardModifiers modifiers);
    std::optional<int> TrackMove(QPoint client, Qt::KeyboardModifiers modifiers);
    std::optional<int> TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers);
    std::optional<int> TrackDoubleClick(QPoint client);
    int TrackCancel();
    bool IsTracking() const { return active_ && active_->IsTracking(); }

    /// The active tracker's hit test while there is a region, else -1.
    int HitTest(int32_t x, int32_t y) const;
    /// The region's bounding rectangle in client coordinates; empty without one.
    RECT GetRegionRect() const;
    /// Where the region's drawing lies in client coordinates; empty without one.
    RECT GetDrawnRect() const;
    /// The region of the shape scaled to width x height, with its bounding box's top-left
    /// where the shape's lies, so that a region drawn at any zoom gets the document size.
    /// False when the shape encloses nothing.
    bool BuildRegion(QRegion& region, int32_t width, int32_t height) const;

    const CComEllipseTracker& GetEllipseTracker() const { return ellipse_; }
    const CComPolygonTracker& GetPolygonTracker() const { return polygon_; }

  private:
    std::optional<int> track(CComView* view, QPoint client, bool inversion, int32_t snap,
                             Qt::KeyboardModifiers modifiers, bool existing);
    /// Keeps the document copy in step with the tracking that ended.
    std::optional<int> ended(std::optional<int> result);
    void zoom_at(CComView* view, QPoint client, Qt::KeyboardModifiers modifiers) const;

    int32_t type_ = kRegionTypeNone;
    int32_t family_ = kRegionTypeNone;
    CComRegionTracker* active_ = nullptr;
    CComEllipseTracker ellipse_;
    CComPolygonTracker polygon_;
    RECT doc_rect_ = {0, 0, 0, 0};
    /// 32-bit points, so that outlines on large canvases at high zoom keep their place.
    std::vector<dPoint> doc_points_;
    QCursor cross_cursor_;
    QCursor zoom_in_cursor_;
    QCursor zoom_out_cursor_;
    /// The view of the running tracking and whether it draws a new shape.
    CComView* tracking_view_ = nullptr;
    bool tracking_new_ = false;
};
