#include "animator/transitions/transition_insert.h"

#include "animator/document/anm_doc.h"
#include "animator/document/anm_undo_frame_lists.h"
#include "animator/document/image_frame.h"

bool InsertTransitionFrames(CAnmDoc& doc, TransitionFrames& list, AnmFrame* position,
                            const std::string& name) {
    if (list.empty()) return false;
    std::vector<AnmFrame*> frames;
    frames.reserve(list.size());
    for (auto& frame : list) {
        frame->SetName(name);
        frames.push_back(frame.get());
    }
    doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(frames, &doc));
    for (auto& frame : list)
        frame.release(); // the document owns them from here
    list.clear();
    doc.InsertFrames(frames, position, true);
    // Turned frames may stand out of the screen; fitting it joins the same step.
    doc.AutoSizeScreen();
    doc.CommitUndoStep();
    return true;
}
