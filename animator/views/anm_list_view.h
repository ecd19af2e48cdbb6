#pragma once
// The report list of an animation's frames, one row per frame with its properties. It is
// one of the document's frame views: the focused row is the current frame, and the
// selected rows are the selection. Selected rows can be dragged to another place of the
// list, which reorders the frames as one undo step; frames, files and pictures dragged in
// from elsewhere are inserted before the row they are dropped on.

#include <QTreeWidget>

#include "animator/document/anm_frame_views.h"

class CAnmDoc;

class CAnmListView : public QTreeWidget, public CAnmFrameView {
  public:
    explicit CAnmListView(QWidget* parent = nullptr);

    CAnmDoc* GetAnmDocument() const;
    void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    int GetCaretIndex() const override;
    AnmFrame* GetCaretFrame() const override;
    bool SetCaretIndex(int row) override;
    bool SelectRow(int row, bool select) override;
    bool IsRowSelected(int row) const override;
    int GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const override;

    /// Fills the texts of `frame`'s row (looked up in the document when `row` is negative);
    /// a frame not in the document is skipped.
    void RefreshRow(AnmFrame* frame, int row = -1);
    /// The row before which a drop at `point` (viewport coordinates) inserts.
    int DropRowAt(QPoint point) const;
    int GetDropMarker() const { return m_dropMarker; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// The document's frame menu at the point.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void rebuild();
    AnmFrame* frame_of(int row) const;
    void on_current_changed(int row);

    int m_dropMarker = -1;
    /// The row a left press landed on, -1 when none; a drag starts from it.
    int m_pressRow = -1;
    QPoint m_pressPoint;
    /// A plain press on a selected row narrows the selection at the release, unless a
    /// drag starts.
    bool m_pendingSelect = false;
    bool m_dragging = false;
    /// Set while the rows are rebuilt, so that focus changes do not reach the player.
    bool m_filling = false;
};
