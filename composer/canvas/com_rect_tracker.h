#pragma once
// The selection's tracker: a quadrilateral in client coordinates drawn with an outline and
// up to eight sizing handles. Dragging inside moves it, a handle resizes it and the
// rotate handle (top-right) turns it about its middle; Shift keeps a move on one axis or a
// corner's proportions. The owner view feeds the tracking with its grabbed mouse and key
// events; every change of the shape is reported to the owner as a track-feedback message.

#include <QPoint>

#include <optional>
#include <vector>

#include "composer/canvas/com_tracker.h"
#include "composer/document/com_quad.h"

/// Results of a tracking. Positive results are the tracking kind (move, resize, rotate);
/// the cancelled results are its negation.
inline constexpr int kTrackNothing = 0;
inline constexpr int kTrackDraggedOut = -8;

class CComRectTracker : public CComTracker {
  public:
    void Draw(QPainter& painter) const override;
    void GetRect(RECT& rect) const override;
    RECT GetRect() const;
    void GetDrawnRect(RECT& rect) const override;
    RECT GetDrawnRect() const;
    int HitTest(int32_t x, int32_t y) const override;
    bool SetCursor(QWidget* window, QPoint client) const override;

    /// Draws a feedback shape that a second drawing erases: the quad while rotating, its
    /// bounding rectangle otherwise.
    void DrawTrackerQuad(QPainter& painter, const CComQuad& shape, int kind) const;
    /// Applies Shift, snapping and the minimum size to a rectangle dragged by `handle`.
    virtual void AdjustRect(int handle, RECT& rect) const;
    /// Tells the owner the shape changed, with the kind and the angle in tenths of a degree.
    virtual void OnChangedQuad(int kind, int angle);
    /// Bit i set when handle i is shown: the corners always, the sides when there is room.
    int GetHandleMask() const;
    /// The side of a handle square for `rect` (null: the bounding rectangle).
    int32_t GetHandleSize(const RECT* rect) const;
    RECT GetHandleRect(int index) const;
    /// -1 outside the drawn area, a handle of the mask, else 8 inside the outline.
    int HitTestHandles(int32_t x, int32_t y) const;

    /// Starts tracking from the client point `start` on `view`, grabbing its mouse. The
    /// view's drag-scroll band and `bounds` (null: the view) limit a move; `clip` limits the
    /// feedback drawing. False, tracking nothing, outside the tracker or while another
    /// widget holds the grab.
    bool BeginTrack(CComView* view, QPoint start, bool inversion, const QRect* clip, int32_t snap,
                    QWidget* bounds, bool show);
    /// A pointer motion; the final result when it ends the tracking (a move dragged out).
    std::optional<int> TrackMove(QPoint client, Qt::KeyboardModifiers modifiers);
    /// The button release; ends the tracking with its result.
    int TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers);
    /// Escape or the right button: the shape goes back to its start.
    int TrackCancel();
    /// The grab was lost: finished when the shape was moved, else nothing.
    int TrackCaptureLost();
    bool IsTracking() const { return tracking_kind != 0; }

    /// Back to an empty, idle tracker.
    void Reset();

    CComQuad quad;
    /// One rectangle per selected object, drawn with the outline.
    std::vector<RECT> object_rects;
    /// The client area the handles stay in (the view's window); empty: no limit. A handle
    /// that would cross its edge is drawn, and hit, just inside it.
    RECT handle_area = {0, 0, 0, 0};
    int rotate_handle = kHandleTopRight;
    RECT start_rect = {0, 0, 0, 0};
    int tracking_kind = 0;
    bool show_while_tracking = true;

  private:
    /// Computes the shape for a pointer position; false when the move left the bounds.
    bool compute_quad(QPoint client);
    bool compute_rotation(QPoint client);
    void compute_rect(QPoint client);
    int finish(int result);
    /// Repaints where the tracker's drawing changes.
    void repaint_feedback(const RECT& before) const;

    int handle_ = kHandleMiddle;
    CComQuad start_quad_;
    QPoint start_point_;
    QPoint offset_;
    QWidget* bounds_ = nullptr;
    QRect clip_;
    bool moved_ = false;
    bool shift_held_ = false;
    int angle_ = 0;
};
