#pragma once
// What the region tool asks of the trackers that draw its regions: the region they enclose,
// and a tracking that starts on a press and is then fed the owner's grabbed mouse and key
// events until it ends. Each event answers the tracking's result when it ended it: non-zero
// when the shape changed, 0 when nothing changed or the tracking was cancelled.

#include <QPoint>
#include <QRegion>

#include <optional>

#include "composer/canvas/com_tracker.h"

class CComRegionTracker : public CComTracker {
  public:
    /// The enclosed area in client coordinates; false when the shape encloses none.
    virtual bool GetRegion(QRegion& region) const = 0;
    /// Starts changing the existing shape at the client point `start` of `view`, grabbing
    /// its mouse; false, tracking nothing, when no part of the shape lies there or another
    /// widget holds the grab. The owner draws the feedback in its paint handler, clipped
    /// to the canvas.
    virtual bool Track(CComView* view, QPoint start, bool inversion, int32_t snap) = 0;
    /// Starts drawing a new shape from `start`, with the same conditions.
    virtual bool TrackRubberBand(CComView* view, QPoint start, bool inversion, int32_t snap) = 0;
    virtual std::optional<int> TrackPress(QPoint client, Qt::KeyboardModifiers modifiers) = 0;
    virtual std::optional<int> TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) = 0;
    virtual std::optional<int> TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers) = 0;
    virtual std::optional<int> TrackDoubleClick(QPoint client) = 0;
    /// Escape or the right button: the shape goes back to how it was.
    virtual int TrackCancel() = 0;
    virtual bool IsTracking() const = 0;
    /// No shape at all.
    virtual void Empty() = 0;
};
