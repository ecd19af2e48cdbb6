/*
 * Gives the shared undo protocol its per-frame way of taking and restoring a state. The
 * constructor takes the old state, so it has to run before the edit; Undo restores it and Redo
 * restores the state taken at the first undo. States are written into the existing target rather
 * than replacing it, so pointers to the frame stay valid. The action holds the target by plain
 * pointer, and the frame must outlive any Undo or Redo.
 */
#include "animator/document/anm_undo_snapshots.h"

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"

// The specialisations stand before the generic members that call them, since C++ wants them
// declared before their first use.
template <>
std::unique_ptr<AttributeFrame>
CAnmUndoSnapshot<AttributeFrame, AttributeFrame>::Take(const AttributeFrame& target) {
    auto state = std::make_unique<AttributeFrame>();
    state->CopyAttributes(target);
    return state;
}

template <>
void CAnmUndoSnapshot<AttributeFrame, AttributeFrame>::Restore(AttributeFrame& target,
                                                               const AttributeFrame& state) {
    target.CopyAttributes(state);
}

template <>
std::unique_ptr<ImageFrame>
CAnmUndoSnapshot<ImageFrame, ImageFrame>::Take(const ImageFrame& target) {
    return std::make_unique<ImageFrame>(target);
}

template <>
void CAnmUndoSnapshot<ImageFrame, ImageFrame>::Restore(ImageFrame& target,
                                                       const ImageFrame& state) {
    target.Assign(state);
}

template <>
std::unique_ptr<std::string>
CAnmUndoSnapshot<CommentFrame, std::string>::Take(const CommentFrame& target) {
    return std::make_unique<std::string>(target.GetText());
}

template <>
void CAnmUndoSnapshot<CommentFrame, std::string>::Restore(CommentFrame& target,
                                                          const std::string& state) {
    // This text came from a comment frame, so it is within the length SetText accepts.
    target.SetText(state);
}

template <class Target, class State>
CAnmUndoSnapshot<Target, State>::CAnmUndoSnapshot(Target* target)
    : m_target(target), m_old(Take(*target)) {}

template <class Target, class State> void CAnmUndoSnapshot<Target, State>::Undo() {
    // Taken before Restore overwrites the target; a later undo keeps the same redo state.
    if (m_state == 0) {
        m_new = Take(*m_target);
        m_state = 1;
    }
    Restore(*m_target, *m_old);
    hint();
}

template <class Target, class State> void CAnmUndoSnapshot<Target, State>::Redo() {
    // Before the first undo there is no new state, and the target keeps its fields.
    if (m_new) Restore(*m_target, *m_new);
    hint();
}

template <class Target, class State> void CAnmUndoSnapshot<Target, State>::hint() {
    if (m_document) m_document->UpdateAllViews(nullptr, kAnmHintFrameChanged, m_target);
}

template class CAnmUndoSnapshot<AttributeFrame, AttributeFrame>;
template class CAnmUndoSnapshot<ImageFrame, ImageFrame>;
template class CAnmUndoSnapshot<CommentFrame, std::string>;
