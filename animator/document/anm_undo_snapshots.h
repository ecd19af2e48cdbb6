#pragma once
// Undo actions that snapshot one frame: the state before the change is taken when the
// action is made, the state after it at the first undo; undo and redo restore one or the
// other through the frame's setters and tell the views (kAnmHintFrameChanged).

#include <memory>
#include <string>

#include "toolkit/undo/undo_manager.h"

class AttributeFrame;
class CommentFrame;
class ImageFrame;

/// The shared snapshot protocol over a target frame and its snapshot type; its members are
/// instantiated for the three actions below in its source file.
template <class Target, class State> class CAnmUndoSnapshot : public CQarUndoAction {
  public:
    /// Takes the old state from the target.
    explicit CAnmUndoSnapshot(Target* target);

    void Undo() override;
    void Redo() override;
    void ForgetDone() override {}
    void ForgetUndone() override {}

  private:
    static std::unique_ptr<State> Take(const Target& target);
    static void Restore(Target& target, const State& state);
    void hint();

    Target* m_target;
    std::unique_ptr<State> m_old;
    std::unique_ptr<State> m_new;
};

/// The attribute frame's screen, palette, background, loop and autosize.
class CAnmUndoAttributes final : public CAnmUndoSnapshot<AttributeFrame, AttributeFrame> {
  public:
    using CAnmUndoSnapshot::CAnmUndoSnapshot;
};

/// Every field and the picture of one image frame.
class CAnmUndoImageFrame final : public CAnmUndoSnapshot<ImageFrame, ImageFrame> {
  public:
    using CAnmUndoSnapshot::CAnmUndoSnapshot;
};

/// The text of one comment frame.
class CAnmUndoComment final : public CAnmUndoSnapshot<CommentFrame, std::string> {
  public:
    using CAnmUndoSnapshot::CAnmUndoSnapshot;
};
