#pragma once
// The frame canvas: shows one frame over the screen as the frames before it leave it, with
// a tracker that moves and resizes the frame on the logical screen. A finished drag
// changes the frame as one undo step of its document.

#include <QImage>

#include "animator/views/anm_image_wnd.h"
#include "animator/views/anm_snap_tracker.h"

class CAnmDoc;
class ImageFrame;

class CAnmCanvasWnd : public CAnmImageWnd {
  public:
    /// The tracker's style: solid line, resize inside and outside, inverted drawing.
    static constexpr uint32_t kTrackerStyle = 0x99;
    static constexpr int kHandleSize = 7;

    explicit CAnmCanvasWnd(QWidget* parent = nullptr);

    bool SetFrameList(const std::vector<AnmFrame*>* frames) override;
    /// Only an image frame is accepted (otherwise none is current, false): the tracker is
    /// placed on it and the window repainted.
    bool SetCurrentFrame(AnmFrame* frame);
    ImageFrame* GetCurrentFrame() const { return m_current; }
    /// The tracker rectangle in frame coordinates: each edge divided by the zoom, truncated.
    RECT GetTrackRect() const;
    bool IsTracking() const { return m_tracking; }

    /// The document whose frame is edited; the view sets it.
    CAnmDoc* m_doc = nullptr;
    CAnmSnapTracker m_tracker;

    /// The background as it is shown, at zoom 1, brought up to date; null without a frame.
    const dDirectImage* GetBackgroundImage();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    /// Puts the tracker on the frame's rectangle times the zoom and sets the snap step.
    void place_tracker();
    void rebuild_background();
    /// Ends a drag: applies a changed rectangle to the frame, repaints, tells the view.
    void finish_tracking(bool changed);
    /// Sets the frame to the tracked rectangle as one undo step; the frame keeps its place
    /// when a setter refuses.
    void apply_track_rect();

    AnmImagePtr m_background;
    ImageFrame* m_current = nullptr;
    bool m_tracking = false;
    /// The window's picture, composed off screen; kept between repaints.
    QImage m_screen;
};
