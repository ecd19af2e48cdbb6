#pragma once
// The lower pane of an animation window in thumbnail mode: the thumbnail strip, kept
// exactly one cell row high. It is one of the document's frame views: the strip's caret is
// the current frame and its selected cells are the selection.

#include <QWidget>

#include "animator/document/anm_frame_views.h"

class CAnmDoc;
class CAnmThumbnailListBox;

class CAnmThumbnailView : public QWidget, public CAnmFrameView {
  public:
    /// Asks the window two levels up (the child frame) for the thumbnail size.
    explicit CAnmThumbnailView(QWidget* parent = nullptr);

    CAnmDoc* GetAnmDocument() const;
    void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    int GetCaretIndex() const override;
    AnmFrame* GetCaretFrame() const override;
    bool SetCaretIndex(int row) override;
    bool SelectRow(int row, bool select) override;
    bool IsRowSelected(int row) const override;
    int GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const override;

    CAnmThumbnailListBox* GetListBox() const { return m_list; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    /// The document's frame menu at the point.
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    /// Places the strip across the view, at the bottom when the view is lower than it.
    void layout_strip();
    void refill();

    CAnmThumbnailListBox* m_list;
};
