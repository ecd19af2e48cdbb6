/*
 * Reorders frames inside one document. The complete new order is built in a separate list first,
 * and the document is touched only when that order differs from the present one. Then the undo
 * action, the new order, the view update, the selection and the commit follow in that sequence.
 */
#include "animator/views/anm_frame_reorder.h"

#include <algorithm>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/anm_undo_frame_lists.h"

int DropRowFor(int row, int frameCount) {
    // With 5 frames, row 0 gives 1, row 3 gives 3, and rows -1 and 5 both give 5.
    if (row < 0 || row >= frameCount) return frameCount;
    return row == 0 ? 1 : row;
}

bool MoveFramesBefore(CAnmDoc& doc, const std::vector<AnmFrame*>& frames, int dropRow) {
    std::vector<AnmFrame*> moved;
    // Walking the document's list instead of `frames` yields list order and leaves out duplicates
    // and pointers the document does not hold.
    for (AnmFrame* frame : doc.GetFrames())
        if (!frame->IsAttribute() && std::find(frames.begin(), frames.end(), frame) != frames.end())
            moved.push_back(frame);
    if (moved.empty()) return false;
    AnmFrame* before = doc.GetFrameAt(DropRowFor(dropRow, doc.GetFrameCount()));
    if (before && std::find(moved.begin(), moved.end(), before) != moved.end()) return false;

    std::vector<AnmFrame*> order;
    for (AnmFrame* frame : doc.GetFrames())
        if (std::find(moved.begin(), moved.end(), frame) == moved.end()) order.push_back(frame);
    // Example: in A B C D E, with A the attribute frame, moving B and D before E leaves A C E and
    // gives A C B D E.
    const auto at = before ? std::find(order.begin(), order.end(), before) : order.end();
    order.insert(at, moved.begin(), moved.end());
    if (order == doc.GetFrames()) return false;

    doc.AddUndoAction(std::make_unique<CAnmUndoReorderFrames>(moved, &doc));
    doc.SetFrameOrder(order);
    // The views are updated first, because the loop below selects the moved frames by their new
    // row numbers.
    doc.UpdateAllViews(nullptr, kAnmHintListChanged);
    for (AnmFrame* frame : moved)
        doc.SelectRow(doc.GetFrameIndex(frame), true);
    doc.SetCaretIndex(doc.GetFrameIndex(moved.front()));
    if (CAnmMainView* view = doc.GetMainView()) view->ShowFrame(moved.front());
    doc.CommitUndoStep();
    return true;
}
