// What the mouse and the keyboard do on the composer's canvas: picking objects, and
// moving, resizing and rotating the selection through its tracker, each change one undo
// step of the document.

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "composer/canvas/composer_view.h"
#include "composer/canvas/qt_rect.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_actions.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"

namespace {

// The right and bottom edges are exclusive: a rectangle from 10 to 15 is 5 wide.
int32_t width_of(const RECT& r) {
    return r.right - r.left;
}

int32_t height_of(const RECT& r) {
    return r.bottom - r.top;
}

// An empty rectangle is not skipped: uniting {0,0,0,0} with {50,60,90,80} gives {0,0,90,80}. For a
// repaint area that covers more than needed, but not less.
RECT united(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

// The document's selection is left alone, so the tracker stays empty until UpdateTracker builds it
// from that selection again.
void CComposerView::ResetMode() {
    mode_ = kModeSelect;
    ResetTracker();
    select_tool_.Reset();
}

void CComposerView::ResetTracker() {
    tracker_.Reset();
    // The tracker works in client pixels, and one document pixel covers zoom / kActualSize of
    // them: at four times actual size the minimum is 4. Below actual size the integer division
    // gives 0, which max raises to 1.
    tracker_.min_width = tracker_.min_height = std::max(1, GetZoom() / kActualSize);
    tracker_.style = 0;
    tracker_.handle_size = 0;
}

int32_t CComposerView::TrackerSnapMode() const {
    if (ThePreferences().grid_state & kGridSnap) return kSnapGrid;
    // Above actual size several client pixels fall into one document pixel, so a drag without the
    // snap could stop between two document pixels.
    return GetZoom() > kActualSize ? kSnapDocPixels : kSnapNone;
}

void CComposerView::UpdateTracker(bool invalidate) {
    // Read before the reset empties the tracker, because the repaint at the end must also cover
    // the old frame.
    const RECT before = tracker_.GetDrawnRect();
    ResetTracker();
    CComposerDoc* doc = GetDocument();
    const CComObList* selection = doc ? &doc->GetSelection() : nullptr;
    if (selection && selection->GetCount() == 1) {
        // A single object gives the tracker its own quad, so the frame follows a rotated object.
        // Several objects share an upright rectangle instead.
        CComDib* object = selection->GetHead();
        object->GetQuad(tracker_.quad);
        DocToClientQuad(tracker_.quad);
        if (mode_ == kModeSelect) {
            const bool picture = dynamic_cast<CComImage*>(object) != nullptr;
            tracker_.style = kTrackerSolidLine | kTrackerResizeOutside |
                             (picture ? kTrackerWhiteHandles : kTrackerFilledHandles);
            tracker_.handle_size = 7;
            const QRect window = viewport()->rect();
            // QRect's right() and bottom() are the last pixel inside, while the RECT ends one past
            // it: a window 800 pixels wide gives 0 to 800.
            tracker_.handle_area = {window.left(), window.top(), window.right() + 1,
                                    window.bottom() + 1};
        } else if (mode_ != kModeRegion) {
            // The other tool modes keep the outline but get no handles: handle_size stays 0 from
            // ResetTracker. In region mode the style stays 0 as well.
            tracker_.style = kTrackerSolidLine;
        }
    } else if (selection && selection->GetCount() > 1) {
        // One call gives both the union and the rectangle of each object, all in document
        // coordinates, so each has to be converted to client coordinates.
        std::vector<RECT> rects;
        RECT all = selection->GetBoundRect(&rects);
        DocToClientRect(all);
        for (RECT& r : rects)
            DocToClientRect(r);
        tracker_.object_rects = std::move(rects);
        if (mode_ != kModeRegion) {
            // The frame round several objects gets no handle style and no handle size;
            // follow_tracker accordingly only moves such a selection and does not reshape it.
            tracker_.quad = CComQuad(all);
            tracker_.style = kTrackerSolidLine;
        }
    }
    // The area grows by one pixel on each side, so that a line drawn on the edge of the old frame
    // does not stay behind.
    if (invalidate)
        viewport()->update(
            to_qrect(united(before, tracker_.GetDrawnRect())).adjusted(-1, -1, 1, 1));
    show_selection_panes();
}

void CComposerView::show_selection_panes() {
    if (mode_ == kModeRegion) return show_region_panes();
    const CComposerDoc* doc = GetDocument();
    const bool shown = mode_ != kModeRegion && doc && doc->GetSelection().GetCount() > 0;
    const RECT area = shown ? doc->GetSelection().GetBoundRect() : RECT{0, 0, 0, 0};
    ShowPositionPane(shown, area.left, area.top);
    ShowSizePane(shown, width_of(area), height_of(area));
}

void CComposerView::paintEvent(QPaintEvent* event) {
    // The base class paints first, because everything below is laid over its canvas. The overlays
    // are not part of the buffer, so a viewport update is enough to move or remove them.
    CComView::paintEvent(event);
    const CComDib* buffer = GetBufferObject();
    if (!buffer) return;
    // The tracker is drawn on the screen only. Its outline and handles lie round the
    // selection, so at the canvas's edge they reach over the workspace around it.
    QPainter painter(viewport());
    // Drawn before the clip is set, which would cut off handles that reach beyond the canvas.
    tracker_.Draw(painter);
    // The region is drawn over the canvas only.
    painter.setClipRect(CanvasClientRect());
    select_tool_.Draw(painter);
    paint_engine_.DrawRubberBand(painter, GetScrollPosition());
}

void CComposerView::mousePressEvent(QMouseEvent* event) {
    // A running region tracking gets the event first, then a running tracker drag. Only a press
    // that finds neither goes on to start something by mode.
    if (feed_region_tracking(event)) return;
    if (tracker_.IsTracking()) {
        if (event->button() == Qt::RightButton) {
            right_cancelled_ = true;
            end_tracking(tracker_.TrackCancel());
        }
        // Other buttons are swallowed during a drag, so that no second action starts on top of it.
        return;
    }
    // No drag is running here, so this press cancels nothing and a context menu that follows it
    // may open again.
    right_cancelled_ = false;
    if (event->button() != Qt::LeftButton) return;
    const QPoint client = event->position().toPoint();
    // The modes of the modal dialogs have no branch, so a press does nothing while one of them is
    // set.
    if (mode_ == kModeSelect)
        select_press(client, event->modifiers());
    else if (mode_ == kModeRedEye || mode_ == kModeCross)
        tool_click(client);
    else if (mode_ == kModeRegion)
        region_press(client, event->modifiers());
    else if (mode_ == kModePaint)
        paint_press(client, event->modifiers());
}

void CComposerView::mouseMoveEvent(QMouseEvent* event) {
    if (feed_region_tracking(event)) return;
    if (painting_) {
        // Without the button the release went to another window: the stroke ends here.
        if (event->buttons() & Qt::LeftButton)
            paint_move(event->position().toPoint(), event->modifiers());
        else
            paint_release(event->position().toPoint(), event->modifiers());
        return;
    }
    if (!tracker_.IsTracking()) {
        if (mode_ == kModeSelect) {
            if (!tracker_.SetCursor(viewport(), event->position().toPoint()))
                viewport()->unsetCursor();
            // The text of the last drag stays in the message pane until the mouse moves with no
            // drag running; this then puts the idle prompt back. The rectangles are not used when
            // show is false.
            ShowTrackStatus(false, 0, track_start_, track_start_, 0);
        } else if (mode_ == kModeRegion) {
            const bool alt = event->modifiers() & Qt::AltModifier;
            if (!select_tool_.SetCursor(viewport(), event->position().toPoint(), alt))
                viewport()->setCursor(red_eye_cursor_);
        } else if (mode_ == kModeRedEye) {
            viewport()->setCursor(red_eye_cursor_);
        } else if (mode_ == kModeCross) {
            viewport()->setCursor(cross_cursor_);
        } else if (mode_ == kModePaint) {
            paint_move(event->position().toPoint(), event->modifiers());
        } else {
            viewport()->unsetCursor();
        }
        return;
    }
    // A move without the button means the release went to another window: the grab was
    // lost.
    if (!(event->buttons() & Qt::LeftButton)) {
        end_tracking(tracker_.TrackCaptureLost());
        return;
    }
    // A value means that the move itself ended the tracking; without one the drag goes on.
    if (auto ended = tracker_.TrackMove(event->position().toPoint(), event->modifiers()))
        end_tracking(*ended);
}

void CComposerView::focusOutEvent(QFocusEvent* event) {
    // Another window took the keyboard and with it the mouse: the drag ends where it is.
    if (tracker_.IsTracking()) end_tracking(tracker_.TrackCaptureLost());
    CComView::focusOutEvent(event);
}

void CComposerView::mouseReleaseEvent(QMouseEvent* event) {
    if (feed_region_tracking(event)) return;
    if (painting_ && event->button() == Qt::LeftButton) {
        paint_release(event->position().toPoint(), event->modifiers());
        return;
    }
    // The left button began the drag, so the release of another button leaves it running.
    if (!tracker_.IsTracking() || event->button() != Qt::LeftButton) return;
    end_tracking(tracker_.TrackRelease(event->position().toPoint(), event->modifiers()));
}

void CComposerView::keyPressEvent(QKeyEvent* event) {
    // Keys other than Escape are dropped during a drag. An arrow key would otherwise reach
    // nudge_selection, which replaces the undo actions that hold the state from before the drag.
    if (tracker_.IsTracking()) {
        if (event->key() == Qt::Key_Escape) end_tracking(tracker_.TrackCancel());
        return;
    }
    if (select_tool_.IsTracking()) {
        if (event->key() == Qt::Key_Escape) {
            select_tool_.TrackCancel();
            end_region_tracking();
        }
        return;
    }
    // There is no return here, so the base class gets the Escape key too.
    if (mode_ == kModeRegion && event->key() == Qt::Key_Escape) OnCommand(ID_REGION_CANCEL);
    if (mode_ == kModeSelect) {
        // The step is in document pixels, whatever the zoom. In select mode the arrow keys do not
        // reach the base class, even when nothing is selected.
        const int32_t step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
        switch (event->key()) {
        case Qt::Key_Left:
            return nudge_selection(-step, 0);
        case Qt::Key_Right:
            return nudge_selection(step, 0);
        case Qt::Key_Up:
            return nudge_selection(0, -step);
        case Qt::Key_Down:
            return nudge_selection(0, step);
        default:
            break;
        }
    }
    CComView::keyPressEvent(event);
}

// Works in two halves: the press may first change the selection, then it starts tracking whatever
// is selected. One press can so pick an object and drag it.
void CComposerView::select_press(QPoint client, Qt::KeyboardModifiers modifiers) {
    CComposerDoc* doc = GetDocument();
    if (!doc) return;
    dPoint point(client.x(), client.y());
    ClientToDocPoint(point);
    CComObList& selection = doc->GetSelection();
    CComDib* object = doc->GetObjectStack().HitTest(point);
    int hit = tracker_.HitTest(client.x(), client.y());
    if (object && hit == kHandleMiddle) {
        if (selection.IndexOf(object) >= 0) {
            // -2 still enters the picking below, so Shift and Ctrl act on the object. A plain
            // click fails the test for -1 there, and the whole selection stays together for the
            // drag.
            hit = -2;
        } else {
            // A click inside the selection drags it even over a larger object under it.
            RECT bound;
            object->GetBoundRect(bound);
            RECT tracked = tracker_.GetRect();
            ClientToDocRect(tracked);
            // Both sides must be at least as large. With a selection frame of 100x80, an object of
            // 200x150 under the pointer leaves the selection to be dragged, while one of 60x40 or
            // 200x50 is picked instead.
            const bool larger =
                width_of(bound) >= width_of(tracked) && height_of(bound) >= height_of(tracked);
            if (!larger) hit = -1;
        }
    }
    if (hit < 0) {
        // Shift or Ctrl on empty canvas keeps the selection, so adding objects one by one
        // never loses the ones already picked.
        const bool extending = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
        // With both keys held Shift wins. In the plain click's branch object may be null, when the
        // press hit empty canvas.
        if ((modifiers & Qt::ShiftModifier) && object)
            doc->ExtendSelection(object);
        else if ((modifiers & Qt::ControlModifier) && object)
            doc->ToggleSelection(object);
        else if (hit == -1 && !extending)
            doc->SelectObject(object);
        // The tracker has to fit the new selection before BeginTrack below starts from it.
        UpdateTracker(true);
    }
    if (selection.GetCount() == 0) return;
    // Must come before tracking begins: with live tracking on, track_feedback changes the objects
    // during the drag, and the state from before it could not be taken later.
    remember_selection();
    track_start_ = selection.GetBoundRect();
    const QRect clip(GetXOffset(), GetYOffset(), GetZoomedWidth(), GetZoomedHeight());
    // Success only starts the drag: the mouse and key handlers carry it on, and end_tracking
    // finishes it and settles the undo actions.
    if (!tracker_.BeginTrack(this, client, true, &clip, TrackerSnapMode(), window(),
                             ThePreferences().object_show_track != 0)) {
        // The press started no tracking (outside the tracker, or the mouse is grabbed).
        for (auto& action : track_actions_)
            action->ForgetDone();
        track_actions_.clear();
    }
}

// Makes one action per selected object and replaces what the list held. The caller must then
// commit the actions, or undo or forget them, and clear the list. A document must exist.
void CComposerView::remember_selection() {
    track_actions_.clear();
    for (CComDib* object : GetDocument()->GetSelection())
        track_actions_.push_back(std::make_unique<CComUndoTransform>(object));
}

// Both places are marked before the single flush, so the spot an object left is repainted together
// with the one it took.
void CComposerView::flush_rects(const RECT& before, const RECT& after) {
    InvalidateDocRect(&before);
    InvalidateDocRect(&after);
    FlushDirty();
}

// Settles the actions taken at the press according to the result: a change commits them, no change
// forgets them, and a cancel undoes them. The document must exist, and the list ends up empty in
// each case.
void CComposerView::end_tracking(int result) {
    CComposerDoc* doc = GetDocument();
    CComObList& selection = doc->GetSelection();
    if (result == kTrackMove) {
        // The actions were made at the press, so they can be committed before the final move. If
        // the objects already followed the tracker there may be nothing left to move, and the
        // repaint is skipped.
        doc->CommitUndoList(track_actions_);
        RECT target = tracker_.GetRect();
        ClientToDocRect(target);
        RECT old_union;
        if (selection.MoveTo(target, &old_union)) flush_rects(old_union, selection.GetBoundRect());
        UpdateTracker(true);
    } else if (result == kTrackResize || result == kTrackRotate) {
        doc->CommitUndoList(track_actions_);
        CComQuad quad = tracker_.quad;
        ClientToDocQuad(quad);
        // Resizing and rotating need handles, which UpdateTracker gives only to a single selected
        // object, so the head is the whole selection.
        CComDib* head = selection.GetHead();
        RECT before, after;
        head->GetBoundRect(before);
        // Quality 1 replaces the fast shape that follow_tracker may have left with quality 0
        // during the drag.
        head->SetQuadEx(quad, 1);
        head->GetBoundRect(after);
        flush_rects(before, after);
        doc->UpdateAllViews(this, kHintObjectChanged, head);
        UpdateTracker(true);
        // A property window that is already shown loads the changed object again; a hidden one is
        // not opened.
        ShowStyleProperties(false);
    } else if (result == kTrackNothing) {
        // Nothing changed, so a plain click leaves no empty step in the undo history.
        for (auto& action : track_actions_)
            action->ForgetDone();
    } else {
        // Cancelled or dragged out: objects moved live go back where they were.
        for (auto& action : track_actions_) {
            // Undo runs first, so the action is dropped in its undone state; the branch above
            // drops actions that were not undone and uses ForgetDone.
            action->Undo();
            action->ForgetUndone();
        }
        // A drag that came back to the shape it started from leaves its view-scale warp.
        for (CComDib* object : selection)
            if (object->ShowsPreview()) {
                // Setting the object's own quad again leaves its place and shape alone and only
                // renders it at full quality.
                CComQuad quad;
                object->GetQuad(quad);
                object->SetQuadEx(quad, 1);
            }
        RedrawAll();
        UpdateTracker(true);
        // Comes after the objects are restored, so the dragged data is built from them as they
        // were before the drag.
        if (result == kTrackDraggedOut) drag_selection_out();
    }
    track_actions_.clear();
}

// QDrag takes over the data, and Qt deletes the drag object itself, so neither is freed here. Only
// a copy is offered, and the selection stays in the document.
void CComposerView::drag_selection_out() {
    QMimeData* data = GetDocument()->CreateDataSource(false);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

QString TrackStatusText(int kind, const RECT& start, const RECT& current, int angle) {
    switch (kind) {
    case kTrackMove:
        return QString::asprintf("Move : (%d,%d) -> (%d,%d)", start.left, start.top, current.left,
                                 current.top);
    case kTrackResize:
        return QString::asprintf("Resize : (%dx%d) -> (%dx%d)", width_of(start), height_of(start),
                                 width_of(current), height_of(current));
    case kTrackRotate:
        // An angle of 455 shows as 45.5 degrees.
        return QString::asprintf("Rotate : %.1f degrees", angle * 0.1);
    default:
        return QString();
    }
}

void CComposerView::ShowTrackStatus(bool show, int kind, const RECT& start, const RECT& current,
                                    int angle) {
    if (!show) {
        ShowStatusText(QStringLiteral("For Help, press F1."));
        return;
    }
    const QString text = TrackStatusText(kind, start, current, angle);
    // An unknown kind gives an empty text, which leaves the pane as it was.
    if (!text.isEmpty()) ShowStatusText(text);
}

void CComposerView::track_feedback(int kind, int angle) {
    CComObList& selection = GetDocument()->GetSelection();
    RECT current = tracker_.GetRect();
    ClientToDocRect(current);
    if (ThePreferences().object_show_track) {
        follow_tracker(selection);
        // Read back from the objects, so the status text tells where they really are and not where
        // the converted frame would put them.
        current = selection.GetBoundRect();
    }
    ShowTrackStatus(true, kind, track_start_, current, angle);
}

void CComposerView::follow_tracker(CComObList& selection) {
    if (selection.GetCount() == 1) {
        CComDib* object = selection.GetHead();
        CComQuad quad = tracker_.quad;
        ClientToDocQuad(quad);
        CComQuad current;
        object->GetQuad(current);
        // A small mouse move can convert to the same document quad, and then nothing needs
        // rendering.
        if (quad == current) return;
        RECT before, after;
        object->GetBoundRect(before);
        const RECT target = quad.GetBoundRect();
        // Tells a pure move from a reshape by shifting the current quad to the target's corner. A
        // 40x30 frame dragged from (10,10) to (15,12) then matches and is only moved; one
        // stretched to 50x30 does not match and is warped at fast quality.
        CComQuad moved = current;
        moved.MoveTo(target.left, target.top);
        if (moved == quad)
            object->MoveTo(target.left, target.top);
        else
            object->SetQuadEx(quad, 0, preview_step());
        object->GetBoundRect(after);
        flush_rects(before, after);
    } else if (selection.GetCount() > 1) {
        RECT target = tracker_.GetRect();
        ClientToDocRect(target);
        RECT old_union;
        if (selection.MoveTo(target, &old_union)) flush_rects(old_union, selection.GetBoundRect());
    }
}

int32_t CComposerView::preview_step() const {
    const int32_t zoom = GetZoom();
    // At a quarter of actual size the step is 4. The test for a positive zoom also keeps the
    // division from dividing by zero.
    return zoom > 0 && zoom < kActualSize ? kActualSize / zoom : 1;
}

void CComposerView::nudge_selection(int32_t dx, int32_t dy) {
    CComposerDoc* doc = GetDocument();
    if (!doc || doc->GetSelection().GetCount() == 0) return;
    CComObList& selection = doc->GetSelection();
    // Uses the same list as a drag, which is why keyPressEvent lets no arrow key through while one
    // runs.
    remember_selection();
    RECT target = selection.GetBoundRect();
    target = {target.left + dx, target.top + dy, target.right + dx, target.bottom + dy};
    RECT old_union;
    // False means that nothing moved: the actions are dropped and no undo step is made. The commit
    // therefore waits until after the move, unlike in end_tracking.
    if (!selection.MoveTo(target, &old_union)) {
        for (auto& action : track_actions_)
            action->ForgetDone();
        track_actions_.clear();
        return;
    }
    doc->CommitUndoList(track_actions_);
    track_actions_.clear();
    flush_rects(old_union, selection.GetBoundRect());
    UpdateTracker(true);
}
