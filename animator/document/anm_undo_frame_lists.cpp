/*
 * Puts a whole frame order back into the document, then rebuilds selection, caret and view. The
 * constructor copies the document's list as the old order, so an action has to be made before its
 * change is applied. Undo and Redo both go through restore, which either selects the action's own
 * frames or keeps the caret where the user had it. The derived classes differ in which of the two
 * happens in each direction.
 */
#include "animator/document/anm_undo_frame_lists.h"

#include <algorithm>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/image_frame.h"

CAnmUndoFrameList::CAnmUndoFrameList(const std::vector<AnmFrame*>& frames, CAnmDoc* doc,
                                     Selection undo, Selection redo)
    : m_doc(doc), m_oldOrder(doc->GetFrames()), m_undoSelection(undo), m_redoSelection(redo) {
    // The attribute frame belongs to the document for its whole life: an action never
    // holds it, so it never deletes it.
    for (AnmFrame* frame : frames)
        if (frame && !frame->IsAttribute()) m_frames.push_back(frame);
}

void CAnmUndoFrameList::DeleteFrames() {
    // A pending insert that is discarded still has its frames in the list: those belong to
    // the document, and freeing them here would free them twice.
    for (AnmFrame* frame : m_frames)
        if (!m_doc->FindFrame(frame)) delete frame;
    m_frames.clear();
}

void CAnmUndoFrameList::Undo() {
    // Copied once, before restore overwrites the document's list; the state also tells Redo that
    // m_newOrder is filled.
    if (m_state == 0) {
        m_newOrder = m_doc->GetFrames();
        m_state = 1;
    }
    restore(m_oldOrder, m_undoSelection);
}

void CAnmUndoFrameList::Redo() {
    if (m_state != 0) restore(m_newOrder, m_redoSelection);
}

void CAnmUndoFrameList::restore(const std::vector<AnmFrame*>& order, Selection selection) {
    // Both are read before SetFrameOrder: the old row is the fallback when the caret frame is not
    // in the restored list.
    AnmFrame* caret = m_doc->GetCaretFrame();
    const int caretRow = m_doc->GetCaretIndex();
    m_doc->SetFrameOrder(order);
    m_doc->UpdateAllViews(nullptr, kAnmHintListChanged);
    if (selection != Selection::currentFrame) {
        select_frames(selection == Selection::framesForwards);
        return;
    }

    CAnmMainView* view = m_doc->GetMainView();
    const int row = m_doc->GetFrameIndex(caret);
    if (row >= 0) {
        m_doc->SetCaretIndex(row);
        if (view && !view->ShowFrameAt(row)) view->ShowFirstFrame();
        return;
    }
    const int count = m_doc->GetFrameCount();
    // The caret frame is gone, so its old row is held inside the new list: with 5 frames, row 2
    // stays 2, row 7 becomes 4 and -1 becomes 0.
    if (caretRow < 1) {
        m_doc->SetCaretIndex(0);
        m_doc->SelectRow(0, true);
        if (view) view->ShowFirstFrame();
    } else if (caretRow >= count) {
        m_doc->SetCaretIndex(count - 1);
        m_doc->SelectRow(count - 1, true);
        if (view) view->ShowLastFrame();
    } else {
        m_doc->SetCaretIndex(caretRow);
        m_doc->SelectRow(caretRow, true);
        if (view && !view->ShowFrameAt(caretRow)) view->ShowFirstFrame();
    }
}

// Selects those of the action's frames that the document holds and puts the caret at the end of
// the walk: on the first frame going backwards, on the last going forwards. The view shows the
// first one either way.
void CAnmUndoFrameList::select_frames(bool forwards) {
    const int count = int(m_frames.size());
    for (int k = 0; k < count; ++k) {
        const int i = forwards ? k : count - 1 - k;
        const int row = m_doc->GetFrameIndex(m_frames[size_t(i)]);
        if (row >= 0) m_doc->SelectRow(row, true);
    }
    if (count == 0) return;
    const int caret = m_doc->GetFrameIndex(forwards ? m_frames.back() : m_frames.front());
    if (caret >= 0) m_doc->SetCaretIndex(caret);

    CAnmMainView* view = m_doc->GetMainView();
    AnmFrame* first = m_frames.front();
    if (!view || !m_doc->FindFrame(first)) return;
    // A frame without a picture cannot be shown itself, so the document is asked for an image
    // frame; with none the view stays as it is.
    AnmFrame* shown = first->IsImage() ? first : m_doc->GetNextImageFrame(first, true);
    if (shown) view->ShowFrame(shown);
}

// Undo takes the frames out of the list, which leaves nothing of them to select; redo brings them
// back selected.
CAnmUndoInsertFrames::CAnmUndoInsertFrames(const std::vector<AnmFrame*>& frames, CAnmDoc* doc)
    : CAnmUndoFrameList(frames, doc, Selection::currentFrame, Selection::framesBackwards) {}

CAnmUndoDeleteFrames::CAnmUndoDeleteFrames(const std::vector<AnmFrame*>& frames, CAnmDoc* doc)
    : CAnmUndoFrameList(frames, doc, Selection::framesBackwards, Selection::currentFrame) {}

// The frames stay in the document in both orders, so both directions can select them and neither
// Forget method has anything to free.
CAnmUndoReorderFrames::CAnmUndoReorderFrames(const std::vector<AnmFrame*>& frames, CAnmDoc* doc)
    : CAnmUndoFrameList(frames, doc, Selection::framesBackwards, Selection::framesForwards) {}
