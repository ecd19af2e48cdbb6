// The frame-list primitives of the animation document: inserting, placing, deleting and
// reordering frames, fitting the screen, and the palette steps after a change of the
// attribute frame.

#include <algorithm>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/anm_undo_frame_lists.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/utils/size_fitting.h"

namespace {

// Keeps the list order. The result is a separate vector, and the IsImage test is what makes the
// cast valid.
std::vector<ImageFrame*> image_frames(const std::vector<AnmFrame*>& frames) {
    std::vector<ImageFrame*> images;
    for (AnmFrame* frame : frames)
        if (frame->IsImage()) images.push_back(static_cast<ImageFrame*>(frame));
    return images;
}

} // namespace

void CAnmDoc::show_or_first(bool shown) const {
    if (CAnmMainView* view = GetMainView(); view && !shown) view->ShowFirstFrame();
}

// With `position` in row 2 the new frames start at row 2 and the old one moves behind them. The
// attribute frame, row 0, gives row 1 instead so that it stays first. No undo action is made here.
void CAnmDoc::InsertFrames(const std::vector<AnmFrame*>& frames, AnmFrame* position, bool select) {
    CAnmMainView* view = GetMainView();
    if (view) view->StopPlay();
    // Taken before the insertion, because the hint reports the old row.
    const int positionRow = GetFrameIndex(position);
    auto at = positionRow < 0 ? m_frames.end()
                              : m_frames.begin() + (position == m_attribute ? 1 : positionRow);
    m_frames.insert(at, frames.begin(), frames.end());
    // Without `select` the views are not told about the new frames; that is left to the caller.
    if (!select) return;

    RequestReload();
    CAnmInsertHint hint;
    hint.index = positionRow;
    hint.frames = frames;
    // The hint is a local object, so a view must copy what it needs from it before the call
    // returns.
    UpdateAllViews(nullptr, kAnmHintInserted, &hint);
    if (view && (frames.empty() || !view->ShowFrame(frames.front()))) view->ShowImageFrame(0);
    SelectRow(-1, false);
    // Rows are looked up again because the insertion has moved them.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        SelectRow(GetFrameIndex(*it), true);
    if (!frames.empty()) SetCaretIndex(GetFrameIndex(frames.front()));
}

void CAnmDoc::PlaceFrames(const std::vector<AnmFrame*>& frames, int placement) {
    if (placement < 0) placement = AnmAppPreferences().placement;
    const int width = m_attribute->GetWidth(), height = m_attribute->GetHeight();
    for (ImageFrame* frame : image_frames(frames)) {
        dPoint offset;
        if (frame->HasSourcePlacement()) {
            // The source's whole screen is placed first and the frame keeps its spot within it, so
            // pages of one animation stay aligned. If that screen lands at (10, 5) and the frame
            // sat at (3, 4) in it, the frame goes to (13, 9).
            offset = PlacementOffset(frame->GetSourceScreenWidth(), frame->GetSourceScreenHeight(),
                                     width, height, placement);
            offset.x += frame->GetSourceLeft();
            offset.y += frame->GetSourceTop();
        } else {
            offset =
                PlacementOffset(frame->GetWidth(), frame->GetHeight(), width, height, placement);
        }
        frame->SetLeft(offset.x, true);
        frame->SetTop(offset.y, true);
        RequestReload();
        FrameChanged(frame);
    }
}

// The screen becomes the bounding box of the image frames. A 20 x 10 frame at (-5, 2) and a 10 x
// 10 frame at (10, 5) span -5 to 20 and 2 to 15, so the screen is 25 x 13 and the frames move to
// (0, 0) and (15, 3). Without image frames the box is 0 x 0.
bool CAnmDoc::AutoSizeScreen() {
    if (!m_attribute->IsAutoSize()) return false;
    std::vector<ImageFrame*> images = image_frames(m_frames);
    int left = 0, top = 0, right = 0, bottom = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const ImageFrame& f = *images[i];
        const int l = f.GetLeft(), t = f.GetTop();
        const int r = l + f.GetWidth(), b = t + f.GetHeight();
        // The first frame sets the bounds, so the origin does not count: a single 10 x 10 frame at
        // (5, 5) gives a 10 x 10 screen, not 15 x 15.
        if (i == 0) {
            left = l, top = t, right = r, bottom = b;
            continue;
        }
        left = std::min(left, l), top = std::min(top, t);
        right = std::max(right, r), bottom = std::max(bottom, b);
    }
    if (left == 0 && top == 0 && right == m_attribute->GetWidth() &&
        bottom == m_attribute->GetHeight())
        return false;

    // Recorded before the size changes, so that undo has the old values.
    RecordAttributeChange(m_attribute);
    m_attribute->SetWidth(right - left);
    m_attribute->SetHeight(bottom - top);
    RequestReload();
    FrameChanged(m_attribute);
    if (left == 0 && top == 0) return true;
    for (ImageFrame* frame : images) {
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        if (frame->SetLeft(frame->GetLeft() - left, false) &&
            frame->SetTop(frame->GetTop() - top, false)) {
            AddUndoAction(std::move(action));
            RequestReload();
            FrameChanged(frame);
        }
    }
    return true;
}

void CAnmDoc::DeleteFrames(const std::vector<AnmFrame*>& frames) {
    CAnmMainView* view = GetMainView();
    if (view) view->StopPlay();
    std::vector<AnmFrame*> selected;
    // Selection and caret are read before the removal, since the rebuild of the views and the
    // shifted rows would lose them.
    GetSelectedFrames(selected, true);
    AnmFrame* caret = GetCaretFrame();
    const int caretRow = GetCaretIndex();

    // The action is built while the frames are still in the list. Erasing below removes only the
    // pointers; the frames live on in the action.
    AddUndoAction(std::make_unique<CAnmUndoDeleteFrames>(frames, this));
    for (AnmFrame* frame : frames)
        if (frame != m_attribute) std::erase(m_frames, frame);
    UpdateAllViews(nullptr, kAnmHintListChanged);

    // Removed frames are no longer found and are passed over; the others are selected at their new
    // rows.
    for (AnmFrame* frame : selected)
        if (const int row = GetFrameIndex(frame); row >= 0) SelectRow(row, true);
    const int count = GetFrameCount();
    if (const int row = GetFrameIndex(caret); row >= 0) {
        SetCaretIndex(row);
        show_or_first(view && view->ShowFrameAt(row));
    } else if (caretRow > 0 && caretRow < count) {
        SetCaretIndex(caretRow);
        SelectRow(caretRow, true);
        show_or_first(view && view->ShowFrameAt(caretRow));
    } else if (caretRow > 0) {
        SetCaretIndex(count - 1);
        SelectRow(count - 1, true);
        if (view) view->ShowLastFrame();
    } else {
        SetCaretIndex(0);
        SelectRow(0, true);
        if (view) view->ShowFirstFrame();
    }
    // Runs last, on the remaining frames, and its undo actions join the same pending step.
    AutoSizeScreen();
}

// Call this after emptying the history, because actions may still refer to these frames. The views
// are not told.
void CAnmDoc::DeleteAllFrames() {
    for (size_t i = 1; i < m_frames.size(); ++i)
        delete m_frames[i];
    m_frames.resize(1);
}

void CAnmDoc::SetFrameOrder(const std::vector<AnmFrame*>& order) {
    // Frames left out of `order` are not deleted, and no view is told; both are up to the caller.
    m_frames = order;
}

void CAnmDoc::MoveCommentsToEnd() {
    // The partition must be stable: it keeps the attribute frame first and both groups in their
    // own order. Attribute, comment a, image 1, comment b, image 2 becomes attribute, image 1,
    // image 2, a, b.
    std::stable_partition(m_frames.begin(), m_frames.end(),
                          [](const AnmFrame* f) { return !f->IsComment(); });
    UpdateAllViews(nullptr, kAnmHintListChanged);
}

// Comments at the very end are fine: image, comment, comment gives false, while comment, image
// gives true.
bool CAnmDoc::HasCommentsInMiddle() const {
    bool comment = false;
    for (const AnmFrame* frame : m_frames) {
        if (frame->IsComment())
            comment = true;
        else if (comment)
            return true;
    }
    return false;
}

void CAnmDoc::SanitizeImageFrames() {
    for (ImageFrame* frame : image_frames(m_frames)) {
        // The action is made before the frame may change, and is dropped again when Sanitize
        // reports no change.
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        if (frame->Sanitize()) AddUndoAction(std::move(action));
    }
}

void CAnmDoc::ApplyGlobalPaletteFlag() {
    const bool global = m_attribute->HasGlobalPalette();
    // Counts the changed frames so that the user gets one message for the whole list, or none if
    // nothing changed.
    int changed = 0;
    for (ImageFrame* frame : image_frames(m_frames)) {
        // On: frames whose own palette is the global one give it up. Off: every frame
        // takes its palette as its own.
        if (global ? !frame->HasLocalPalette() || !frame->HasPalette(m_attribute->GetColormap())
                   : frame->HasLocalPalette())
            continue;
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        if (!frame->SetLocalPalette(!global)) continue;
        FrameChanged(frame);
        AddUndoAction(std::move(action));
        ++changed;
    }
    RequestReload();
    if (changed > 0)
        message(global ? IDS_ANM_MSG_DISABLE_LOCAL_PALETTES : IDS_ANM_MSG_SELECT_GLOBAL_PALETTE,
                true);
}

void CAnmDoc::RemapToGlobalPalette(bool remap) {
    for (ImageFrame* frame : image_frames(m_frames)) {
        // Frames with their own palette do not depend on the global colours and are left alone.
        if (frame->HasLocalPalette()) continue;
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        // On false the prepared action is discarded, so the pending step holds converted frames
        // only; the caller commits it.
        if (!frame->ConvertToPalette(m_attribute->GetColormap(), remap)) continue;
        FrameChanged(frame);
        AddUndoAction(std::move(action));
    }
    RequestReload();
}
