#pragma once
// The undo and redo history of one document: a list of steps, each step the actions that
// together make one change the user sees. The manager orders the actions, calls their
// operations and deletes them; what an action does is its owner's business.
//
// It also answers whether the document differs from its last save. The save point is kept
// as a place between steps (the number of steps done when the document was saved), moved
// along when the oldest steps are trimmed, and forgotten only when the step it follows or
// precedes is deleted: then the saved state can never come back and the document stays
// modified until the next save or `Clear`.

#include <memory>
#include <vector>

namespace platform {
class CDocument;
}

/// One recorded change. The manager calls exactly one of the two forget hooks just before
/// it deletes an action, so the action can free what it holds on the right side.
class CQarUndoAction {
  public:
    virtual ~CQarUndoAction() = default;

    /// Takes the change back out of the document.
    virtual void Undo() = 0;
    /// Puts the change into the document again.
    virtual void Redo() = 0;
    /// The change stays in the document for good: free what was taken out of it.
    virtual void ForgetDone() = 0;
    /// The change is not in the document: free what would have been put into it.
    virtual void ForgetUndone() = 0;

    /// The owning document; set by the manager when the action's step is committed.
    platform::CDocument* m_document = nullptr;
    /// Free for the action's own use (0 at construction).
    int m_state = 0;
};

class CQarUndoManager {
  public:
    using Step = std::vector<std::unique_ptr<CQarUndoAction>>;

    /// An empty history that keeps at most `maximum` steps (at least 1).
    CQarUndoManager(platform::CDocument* document, int maximum);
    CQarUndoManager(const CQarUndoManager&) = delete;
    CQarUndoManager& operator=(const CQarUndoManager&) = delete;
    /// Clears the history. Pending actions, which owners should have committed or
    /// discarded, are taken as done: their changes are in the document.
    virtual ~CQarUndoManager();

    /// Adds an action to the pending step; the manager owns it from here. Null is ignored.
    void AddAction(std::unique_ptr<CQarUndoAction> action);
    /// Commits the pending actions as one step; nothing happens when there are none.
    void CommitPending();
    /// Commits `actions` as one step and leaves the list empty; an empty list changes
    /// nothing (the redo side and the save point stay).
    void PushStep(Step& actions);
    /// Deletes the pending actions, first added first, each after `ForgetUndone`: the
    /// operation that recorded them ended without a change.
    void DiscardPending();
    /// Undoes the pending actions, last to first, and deletes them, each after
    /// `ForgetUndone`: the operation that recorded them is taken back as if it never ran.
    void RevertPending();

    /// One step back (actions last to first) or forward (first to last); nothing when there
    /// is nothing to undo or redo.
    void Undo();
    void Redo();
    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < int(steps_.size()); }

    /// Empties both sides of the history (redo side newest first with `ForgetUndone`, then
    /// the undo side oldest first with `ForgetDone`); the current state becomes the save
    /// point. Pending actions stay.
    void Clear();
    /// The current state becomes the save point; owners call it after every successful save.
    void MarkSaved();
    /// True when the document differs from its save point.
    bool IsModified() const;

    int GetMaximum() const { return maximum_; }
    int GetStepCount() const { return int(steps_.size()); }
    /// The number of steps done: the index of the step Redo would apply.
    int GetPosition() const { return position_; }
    bool HasPending() const { return !pending_.empty(); }

  private:
    void drop_redo_tail();
    void drop_oldest(int limit);

    std::vector<Step> steps_;
    platform::CDocument* document_;
    int maximum_;
    int position_ = 0;
    /// The save point: the number of steps done at the last save, while that state can
    /// still be reached by undo and redo.
    int saved_position_ = 0;
    bool saved_reachable_ = true;
    Step pending_;
};
