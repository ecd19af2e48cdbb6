#pragma once
// What the animation document asks of its views. The selection and the current frame live
// in the document's frame view (the list or the thumbnail view); the player lives in the
// main view. The document finds each as the first of its views of that kind and forwards
// to it; without one it answers "none" and skips the call.

#include <vector>

#include "platform/documents/document.h"

class AnmFrame;

/// A view that keeps the selection and the focused row; rows are positions in the whole
/// frame list (row 0 is the attribute frame).
class CAnmFrameView : public platform::CView {
  public:
    /// The focused row; 0 when no row has the focus.
    virtual int GetCaretIndex() const = 0;
    /// The frame of the focused row, null only for an empty list.
    virtual AnmFrame* GetCaretFrame() const = 0;
    /// False for a row outside the list.
    virtual bool SetCaretIndex(int row) = 0;
    /// One row, or every row for -1; false for another row outside the list.
    virtual bool SelectRow(int row, bool select) = 0;
    virtual bool IsRowSelected(int row) const = 0;
    /// Replaces `frames` with the selected frames in row order, the attribute frame only
    /// when asked for; their count.
    virtual int GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const = 0;
};

/// The view with the player.
class CAnmMainView : public platform::CView {
  public:
    virtual void StopPlay() = 0;
    /// Each returns false when it cannot show what it was asked for.
    virtual bool ShowFrameAt(int row) = 0;
    virtual bool ShowImageFrame(int n) = 0;
    virtual bool ShowFrame(AnmFrame* frame) = 0;
    virtual bool ShowFirstFrame() = 0;
    virtual bool ShowLastFrame() = 0;
};
