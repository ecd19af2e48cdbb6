/*
 * Composes one image frame over the screen left by the earlier frames and lets the user move or
 * resize it with a tracker. Painting goes into m_screen in a fixed order, background, frame, grid,
 * tracker, and then to the window in one draw. The tracker counts window pixels and the frame
 * logical ones, so each crossing multiplies or divides by m_zoom. A left press starts a drag,
 * moves change just the tracker, and the release writes the rectangle to the frame; Escape or the
 * right button ends the drag without writing.
 */
#include "animator/views/anm_canvas_wnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/frame_drawing.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "core/model/image.h"
#include "core/pixels/fill_image.h"
#include "platform/drawing/device_context.h"
#include "platform/messages/message_bus.h"

CAnmCanvasWnd::CAnmCanvasWnd(QWidget* parent) : CAnmImageWnd(parent) {
    m_tracker.m_nStyle = kTrackerStyle;
    m_tracker.m_minWidth = 1;
    m_tracker.m_minHeight = 1;
    m_tracker.m_nHandleSize = kHandleSize;
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

bool CAnmCanvasWnd::SetFrameList(const std::vector<AnmFrame*>* frames) {
    return take_frame_list(frames);
}

bool CAnmCanvasWnd::SetCurrentFrame(AnmFrame* frame) {
    if (!frame || !frame->IsImage()) {
        m_current = nullptr;
        return false;
    }
    // The cast rests on the IsImage check above. The cached background is not marked stale here;
    // that takes a call of MarkRedraw.
    m_current = static_cast<ImageFrame*>(frame);
    place_tracker();
    update();
    return true;
}

void CAnmCanvasWnd::place_tracker() {
    m_tracker.m_step = GridStep();
    if (!m_current) return;
    const double z = m_zoom;
    // The right and bottom edges are scaled as positions, not as scaled sizes. At zoom 1.5 a frame
    // at left 3 with width 5 spans 4 to 12, which is 8 pixels, while the width scaled alone would
    // give 7.
    m_tracker.m_rect = {int(m_current->GetLeft() * z), int(m_current->GetTop() * z),
                        int((m_current->GetLeft() + m_current->GetWidth()) * z),
                        int((m_current->GetTop() + m_current->GetHeight()) * z)};
}

RECT CAnmCanvasWnd::GetTrackRect() const {
    const RECT& r = m_tracker.m_rect;
    return {int(r.left / m_zoom), int(r.top / m_zoom), int(r.right / m_zoom),
            int(r.bottom / m_zoom)};
}

void CAnmCanvasWnd::rebuild_background() {
    // m_redraw stays set on both early returns, so a missing frame or a failed allocation is tried
    // again at the next paint.
    if (!m_redraw || !m_attribute || !m_current) return;
    m_background =
        MakeScreenImage(m_attribute->GetWidth(), m_attribute->GetHeight(), GetBackgroundColor());
    if (!m_background) return;
    // With only the active frame shown, the background stays the plain colour MakeScreenImage
    // filled in.
    if (!m_showActiveOnly) DrawFramesBefore(m_background.get(), m_current);
    m_redraw = false;
}

const dDirectImage* CAnmCanvasWnd::GetBackgroundImage() {
    rebuild_background();
    return m_current ? m_background.get() : nullptr;
}

void CAnmCanvasWnd::paintEvent(QPaintEvent*) {
    if (!m_attribute || !m_current) return;
    rebuild_background();
    if (!m_background) return;
    // Reallocated just when the window size changes. The 32-bit format matters, because the device
    // context below addresses the same bits as uint32_t.
    if (m_screen.size() != size()) m_screen = QImage(size(), QImage::Format_RGB32);
    m_screen.fill(palette().color(QPalette::Dark));
    {
        // The block ends this painter before the device context writes to the same pixels
        // directly; the second block likewise ends its painter before m_screen is drawn to the
        // window.
        QPainter painter(&m_screen);
        draw_stretched(painter, *m_background);
    }
    platform::DeviceContext dc(platform::Surface{reinterpret_cast<uint32_t*>(m_screen.bits()),
                                                 m_screen.width(), m_screen.height(),
                                                 int(m_screen.bytesPerLine())});
    DrawImageFrame(*m_current, &dc, m_zoom);
    {
        QPainter painter(&m_screen);
        DrawGridLines(painter);
        // While dragging, the tracker shows the drag, not the frame.
        if (!m_tracking) place_tracker();
        // Set again because place_tracker is skipped during a drag, and the step follows the zoom
        // and the grid width.
        m_tracker.m_step = GridStep();
        m_tracker.Draw(painter);
    }
    QPainter(this).drawImage(0, 0, m_screen);
}

void CAnmCanvasWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // During a drag every further press is swallowed, whichever button it is; the right one also
    // cancels.
    if (m_tracking) {
        if (event->button() == Qt::RightButton) {
            m_tracker.CancelTrack();
            finish_tracking(false);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWidget* grabber = QWidget::mouseGrabber();
    if ((grabber && grabber != this) || !m_current) return;
    // The tracker goes back onto the frame first, so that the hit test uses the frame's present
    // rectangle even when no paint has run since it changed.
    place_tracker();
    m_tracker.m_step = GridStep();
    if (!m_tracker.BeginTrack(point, false)) return;
    m_tracking = true;
    setFocus();
}

void CAnmCanvasWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (m_tracking) {
        m_tracker.TrackTo(point);
        update();
        return;
    }
    Qt::CursorShape shape;
    if (m_current && m_tracker.CursorAt(point, shape))
        setCursor(shape);
    else
        unsetCursor();
}

void CAnmCanvasWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking || event->button() != Qt::LeftButton) return;
    finish_tracking(m_tracker.EndTrack(event->position().toPoint()));
}

void CAnmCanvasWnd::keyPressEvent(QKeyEvent* event) {
    if (m_tracking && event->key() == Qt::Key_Escape) {
        m_tracker.CancelTrack();
        finish_tracking(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CAnmCanvasWnd::finish_tracking(bool changed) {
    // The rectangle is applied while m_tracking is still set. update() merely queues the paint, so
    // by then the flag is down and the tracker is placed from the frame again.
    if (changed) apply_track_rect();
    update();
    m_tracking = false;
    // Sent after the flag is cleared, so a receiver that asks IsTracking gets false.
    platform::SendMessage(m_tracker.m_notify, WM_ANM_TRACKERCHANGED, 0, 0);
}

void CAnmCanvasWnd::apply_track_rect() {
    if (!m_current) return;
    const RECT& r = m_tracker.m_rect;
    // Truncated division: at zoom 2 a tracker from 30 to 61 gives left 15 and width 15, from 31 /
    // 2.
    const int left = int(r.left / m_zoom), top = int(r.top / m_zoom);
    const int width = int((r.right - r.left) / m_zoom), height = int((r.bottom - r.top) / m_zoom);
    ImageFrame& frame = *m_current;
    const int oldLeft = frame.GetLeft(), oldTop = frame.GetTop();
    const int oldWidth = frame.GetWidth(), oldHeight = frame.GetHeight();
    // Built before the setters run, while the frame still has its old rectangle.
    auto action = std::make_unique<CAnmUndoImageFrame>(&frame);
    // The chain stops at the first refusal, so the setters before it have already changed the
    // frame.
    const bool accepted = frame.SetLeft(left, false) && frame.SetTop(top, false) &&
                          frame.SetWidth(width, false) && frame.SetHeight(height, false);
    if (!accepted) {
        // All four values are put back, whichever setter refused, and the tracker returns to the
        // frame. The unused undo action is destroyed on return.
        frame.SetLeft(oldLeft, true);
        frame.SetTop(oldTop, true);
        frame.SetWidth(oldWidth, true);
        frame.SetHeight(oldHeight, true);
        place_tracker();
        return;
    }
    if (!m_doc) return;
    m_doc->AddUndoAction(std::move(action));
    // Called between adding the action and committing, so that anything it records falls into the
    // same undo step.
    m_doc->AutoSizeScreen();
    m_doc->CommitUndoStep();
    m_doc->FrameChanged(&frame);
}
