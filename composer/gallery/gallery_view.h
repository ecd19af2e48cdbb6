#pragma once
// The scrolling grid of thumbnails inside every template page. It shows the items of its
// page's item vector that pass the page's group, selects one with a click and drags the
// template's path in the gallery's drop format onto the canvas (after the pointer moved,
// or after the right button was held 200 ms); a double click places the template at once.
// Its context menu sets the thumbnail size and the titles, one setting of the whole
// program: a change is stored in the preferences and announced to the main window
// (WM_COM_GALLERYLAYOUT), which makes every other view follow.

#include <functional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include "composer/gallery/gallery_item.h"

class CComGalleryView : public QAbstractScrollArea {
  public:
    /// The right button held this long on a thumbnail starts the drag.
    static constexpr int kRightDragMilliseconds = 200;

    /// Takes the size and titles of the preferences and marks every item for a view;
    /// shows `initial_group` (0: all items). The items stay the page's.
    CComGalleryView(std::vector<CComGalleryItem>* items, int initial_group,
                    QWidget* parent = nullptr);

    /// The thumbnail side of a size command (6019..6024); 48 for any other command.
    static int SideOfCommand(int command);

    /// Shows only the items of one category (0 all) and arranges them.
    void SetGroup(int group);
    int GetGroup() const { return group_; }
    /// Takes over the program-wide size and titles unless this view is the source.
    void SyncSettings(const QWidget* source);
    /// Places the shown items in rows that fill the client width.
    void Arrange();
    /// Lays every item into the cell of the current size from the cached title extents;
    /// `apply_titles` also gives the items the view's titles flag.
    void Relayout(bool apply_titles);
    /// Stores the size and titles in the preferences and announces them.
    void SaveSettings();
    /// Selects the item under a client point; false when there is none.
    bool SelectAt(QPoint point);
    /// Drags a template's path; true when the target copied it.
    bool DragItem(const std::string& path);
    /// A context-menu command: a size (6019..6024) or the titles (6027).
    void OnCommand(int command);

    int GetSizeCommand() const { return size_command_; }
    bool ShowsTitles() const { return show_titles_; }
    QSize GetCellSize() const { return cell_; }
    QSize GetTotalSize() const { return total_; }
    int GetSelectedIndex() const { return selected_; }
    const std::vector<CComGalleryItem>& Items() const { return *items_; }
    /// The viewport point of an item's cell centre (scroll applied).
    QPoint ItemCenter(size_t index) const;
    /// Called with a template's path when it is double-clicked.
    void SetPlaceHandler(std::function<void(const std::string& path)> handler) {
        place_ = std::move(handler);
    }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    QPoint logical(QPoint client) const;
    void set_scroll_sizes(QSize total);
    void update_item(size_t index);
    void drag_selected();
    /// The size and titles menu at a screen point.
    void show_menu(QPoint global);

    std::vector<CComGalleryItem>* items_;
    bool show_titles_ = true;
    int size_command_ = 6023;
    QSize total_{450, 90};
    QSize cell_{48, 48};
    int group_ = -1;
    int selected_ = -1;
    QPoint press_;
    bool drag_armed_ = false;
    /// A context menu asked for while the right button is down, shown at its release.
    bool menu_pending_ = false;
    QTimer right_drag_;
    std::function<void(const std::string&)> place_;
};
