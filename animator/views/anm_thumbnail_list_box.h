#pragma once
// The strip of thumbnail cells: one cell per frame in document order, on a single row with
// a horizontal scroll bar. Cells are selected with the extended-selection clicks (Shift
// for a range from the anchor, Ctrl to toggle) and dragged out as frames: to another place
// of the strip (a reorder, one undo step), another animation or another program.

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <unordered_map>
#include <vector>

class AnmFrame;
class CAnmDoc;

class CAnmThumbnailListBox : public QAbstractScrollArea {
  public:
    static constexpr int kId = 1002;
    /// The drop marker's colour, 0x00BBGGRR.
    static constexpr uint32_t kMarkerColor = 0x8080FF;

    explicit CAnmThumbnailListBox(QWidget* parent = nullptr);

    /// Stores the size, measures the label height and computes the cell size.
    void SetThumbnailSize(int size);
    int GetThumbnailSize() const { return m_thumbnailSize; }
    int GetTextHeight() const { return m_textHeight; }
    /// Thumbnail size + 26 wide, thumbnail size + text height + 26 high.
    QSize GetCellSize() const;
    /// The height the strip needs: one cell and the scroll bar.
    int GetStripHeight() const;

    /// The document whose frames the strip shows and drags.
    CAnmDoc* m_doc = nullptr;

    // Items: item i shows frame i of the document.
    void ResetContent();
    void AddItem(AnmFrame* frame);
    void InsertItem(int index, AnmFrame* frame);
    int GetCount() const { return int(m_items.size()); }
    AnmFrame* GetItemFrame(int index) const;
    /// Repaints the item of `frame`, its picture made anew.
    void InvalidateFrame(const AnmFrame* frame);

    int GetCaretIndex() const { return m_caret; }
    /// False for an index outside the strip; the item is scrolled into view.
    bool SetCaretIndex(int index);
    /// One item, or all for -1; false for another index outside the strip.
    bool SetSel(int index, bool select);
    bool GetSel(int index) const;
    int GetAnchorIndex() const { return m_anchor; }

    /// Moves the drop marker (-1 none, the item count for the end).
    void SetDropMarker(int item);
    int GetDropMarker() const { return m_dropMarker; }
    /// The item under a viewport point, -1 when none.
    int ItemFromPoint(QPoint point) const;
    /// The item before which a drop at a viewport point inserts: the item under it (item 1
    /// for the attribute frame's), the item count past the last cell.
    int DropItemAt(QPoint point) const;
    /// The cell of an item in viewport coordinates.
    QRect ItemRect(int index) const;
    /// The picture rectangle of a w x h frame in the thumbnail square at `area`.
    QRect FitPicture(int width, int height, const QRect& area) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void draw_item(QPainter& painter, int index);
    void draw_picture(QPainter& painter, int index, const QRect& area);
    /// The frame's picture fitted into the thumbnail square, made once and kept.
    const QImage& thumbnail(const AnmFrame* frame, const QSize& size);
    void update_scroll_range();
    void select_only(int index);
    /// Scrolls by a cell every tick while a drag stays near an edge: -1 the left one, 1 the
    /// right one, 0 stops.
    void drag_scroll(int direction);
    void drag_scroll_at(QPoint point);
    void stop_play() const;
    void show_caret_frame() const;

    std::vector<AnmFrame*> m_items;
    std::vector<char> m_selected;
    std::unordered_map<const AnmFrame*, QImage> m_thumbnails;
    int m_thumbnailSize = 80;
    int m_textHeight = 13;
    int m_caret = -1;
    int m_anchor = -1;
    bool m_pendingSelect = false;
    bool m_pendingToggle = false;
    int m_pendingItem = -1;
    int m_dropMarker = -1;
    /// The item a left press landed on, -1 when none; a drag of the selection starts from it.
    int m_pressItem = -1;
    QPoint m_pressPoint;
    QTimer m_dragScroll;
    int m_dragScrollDirection = 0;
};
