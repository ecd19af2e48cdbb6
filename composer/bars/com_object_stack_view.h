#pragma once
// The document's objects as a column of 72 x 72 thumbnails in stack order, the bottom
// object lowest. A click selects (Shift extends, Ctrl toggles, as on the canvas); dragging
// a thumbnail to another place in the column moves the object there as one undoable step;
// the right button opens the object menu. The view is a second view of the document and
// follows it through the document's hints.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/documents/document.h"

class CComDib;
class CComposerDoc;

class CComObjectStackView : public QAbstractScrollArea, public platform::CView {
  public:
    static constexpr int kCell = 72;

    /// Joins the document's views. The view shows whichever document it belongs to: a
    /// program that replaces its document moves the view over.
    explicit CComObjectStackView(CComposerDoc& document, QWidget* parent = nullptr);
    ~CComObjectStackView() override;

    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    /// Cell `index` (0 the bottom object) in viewport coordinates, the column centred.
    QRect GetCellRect(int index) const;
    /// The cell at a viewport point; -1 for none. With `between` the answer is a drop
    /// position: each cell's test area is moved down by half a cell, and one more position
    /// above the top object counts.
    int CellFromPoint(const QPoint& point, bool between) const;
    /// Moves the object at stack position `from` to the drop position at `point`, as one
    /// undoable step; false when the point is no drop position.
    bool DropObject(int from, const QPoint& point);
    /// The drag data format of this view alone, so that only it accepts its own drags.
    const QString& GetReorderFormat() const { return reorder_format_; }
    /// The thumbnail drawn for an object (centred, reduced to fit, never enlarged). The
    /// thumbnails are made as the document's hints arrive, never while painting: an effect
    /// that has a picture may hold its pixels in another byte order while it lets repaints
    /// through.
    QImage GetThumbnail(const CComDib* object);
    /// Where the object menu's commands go (the program's command routing).
    void SetCommandHandler(std::function<void(uint32_t id)> handler) {
        command_handler_ = std::move(handler);
    }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    /// The document the view belongs to; null once it went away.
    CComposerDoc* doc() const;
    int object_count() const;
    int content_height() const;
    void update_scroll_range();
    /// Makes the thumbnail of every object of the stack afresh.
    void make_thumbnails();
    void start_drag(int index);

    QString reorder_format_;
    std::unordered_map<const CComDib*, QImage> thumbnails_;
    /// The press that may become a drag: the cell and where it was pressed.
    int press_cell_ = -1;
    QPoint press_point_;
    /// The drop position shown while a drag is over the view; -1 none.
    int drop_marker_ = -1;
    std::function<void(uint32_t)> command_handler_;
};
