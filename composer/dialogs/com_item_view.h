#pragma once
// The strip of selectable thumbnails inside the object property pages: one row of gallery
// items that scrolls sideways, showing all items (group 0) or those of one category. The
// user picks an item with the mouse or the arrow keys (which the owner page forwards from
// its focus static); the strip tells the owner the new selection (WM_COM_ITEMSELECTED) and,
// after every click, that it wants the keyboard focus (WM_COM_ITEMFOCUS 1, 1). The owner
// keeps the item vector; the strip only deletes items whose thumbnail cannot be read.

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>

#include <map>
#include <string>
#include <vector>

#include "composer/gallery/gallery_item.h"

#include "platform/messages/message_bus.h"

class CComItemView : public QAbstractScrollArea, public platform::MessageTarget {
  public:
    static constexpr int kThumbnailSize = 64;

    CComItemView(platform::MessageTarget* owner, std::vector<CComGalleryItem>* items,
                 int initial_group, bool titles, QWidget* parent = nullptr);

    /// Shows the items of one group (0 all).
    void SetGroup(int group);
    /// Selects the item at a vector index; with `scroll` its group is shown first and it is
    /// scrolled into view. An index past the end clears the selection.
    void Select(int index, bool scroll);
    /// Unselects; with `scroll` the strip goes back to its start.
    void ClearSelection(bool scroll);
    /// Selects and scrolls to the item with that id; none clears the selection.
    void SelectById(int id);
    /// Draws the selection as focused or not.
    void SetActive(bool focused);

    int GetGroup() const { return group_; }
    int GetSelectedIndex() const { return selected_; }
    QSize GetCellSize() const { return cell_; }
    /// The scrollable size: the shown items' cells plus the leftover width.
    QSize GetTotalSize() const { return QSize(total_.width() + leftover_, total_.height()); }
    QSize GetPageSize() const { return page_; }
    int GetLeftoverWidth() const { return leftover_; }
    int GetScrollX() const;
    /// Lays the items out again for the current window size (done when it is resized).
    void Relayout();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    /// Sets every item's two cells and returns the cell size.
    QSize layout_items();
    void update_scroll_range();
    void scroll_into_view(const CComGalleryItem& item);
    /// The next (+1) or previous (-1) item of the current group, or the first with no
    /// selection in it; -1 when there is none.
    int step_target(int direction) const;
    int edge_item(bool last) const;
    bool in_group(const CComGalleryItem& item) const;
    /// Draws one item; false when its thumbnail cannot be read.
    bool draw_item(QPainter& painter, const CComGalleryItem& item);
    const QImage* thumbnail(const CComGalleryItem& item);
    /// Removes the items whose thumbnail failed while drawing.
    void drop_failed(const std::vector<int>& failed);
    void notify_selected();
    void set_selected(int index);

    platform::MessageTarget* owner_;
    std::vector<CComGalleryItem>* items_;
    int initial_group_;
    bool titles_;
    QSize thumb_{kThumbnailSize, kThumbnailSize};
    /// The shown items' cells, without the leftover width.
    QSize total_{450, 90};
    QSize page_{450, 90};
    QSize cell_{64, 64};
    int group_ = -1;
    int selected_ = -1;
    bool focused_ = false;
    int leftover_ = 0;
    int top_margin_ = 3;
    int title_height_ = 0;
    std::map<std::string, QImage> thumbnails_;
};
