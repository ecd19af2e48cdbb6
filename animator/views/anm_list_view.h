#pragma once
// The report list of an animation's frames, one row per frame with its properties. It is
// one of the document's frame views: the focused row is the current frame, and the
// selected rows are the selection. Selected rows are dragged out as frames, to another
// place of the list (a reorder, one undo step), another animation or another program;
// frames, files and pictures dropped on a row are inserted before it.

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
    /// The row before which a drop at `point` (viewport coordinates) inserts: the row under
    /// it (row 1 for the attribute row), the row count below the last row, else -1.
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
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void set_drop_marker(int row);
    void rebuild();
    AnmFrame* frame_of(int row) const;
    void on_current_changed(int row);

    int m_dropMarker = -1;
    /// The row a left press landed on, -1 when none; a drag of the selection starts from it.
    int m_pressRow = -1;
    QPoint m_pressPoint;
    /// A plain press on a selected row narrows the selection at the release, and a Ctrl
    /// press takes the row out of it then, unless a drag starts.
    bool m_pendingSelect = false;
    bool m_pendingToggle = false;
    /// Set while the rows are rebuilt, so that focus changes do not reach the player.
    bool m_filling = false;
};
