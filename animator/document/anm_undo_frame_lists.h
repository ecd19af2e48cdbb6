#pragma once
// Undo actions over the order of the whole frame list: inserting, deleting and reordering
// frames. Each keeps the frames it was made for, the document's list before the change
// and, from the first undo, the list after it; undo and redo put one of the two orders
// back and rebuild the selection.
//
// A frame that an undone insert added, or that a delete removed, is in no list but the
// action's: dropping the action from the side on which its frames are out of the document
// deletes them; dropping it from the other side leaves them to the document.

#include <vector>

#include "toolkit/undo/undo_manager.h"

class AnmFrame;
class CAnmDoc;

class CAnmUndoFrameList : public CQarUndoAction {
  public:
    void Undo() override;
    void Redo() override;
    void ForgetDone() override {}
    void ForgetUndone() override {}

    const std::vector<AnmFrame*>& GetFrames() const { return m_frames; }

  protected:
    /// How the selection is rebuilt after an order is put back.
    enum class Selection { currentFrame, framesBackwards, framesForwards };

    /// Keeps `frames` (never the attribute frame) and the document's list as the old order.
    CAnmUndoFrameList(const std::vector<AnmFrame*>& frames, CAnmDoc* doc, Selection undo,
                      Selection redo);
    /// Frees the frames the document's list does not hold.
    void DeleteFrames();

  private:
    void restore(const std::vector<AnmFrame*>& order, Selection selection);
    void select_frames(bool forwards);

    CAnmDoc* m_doc;
    std::vector<AnmFrame*> m_frames;
    std::vector<AnmFrame*> m_oldOrder;
    std::vector<AnmFrame*> m_newOrder;
    Selection m_undoSelection;
    Selection m_redoSelection;
};

class CAnmUndoInsertFrames final : public CAnmUndoFrameList {
  public:
    CAnmUndoInsertFrames(const std::vector<AnmFrame*>& frames, CAnmDoc* doc);
    /// The insert was undone for good: its frames are in no list.
    void ForgetUndone() override { DeleteFrames(); }
};

class CAnmUndoDeleteFrames final : public CAnmUndoFrameList {
  public:
    CAnmUndoDeleteFrames(const std::vector<AnmFrame*>& frames, CAnmDoc* doc);
    /// The delete stays for good: its frames are in no list.
    void ForgetDone() override { DeleteFrames(); }
};

class CAnmUndoReorderFrames final : public CAnmUndoFrameList {
  public:
    CAnmUndoReorderFrames(const std::vector<AnmFrame*>& frames, CAnmDoc* doc);
};
