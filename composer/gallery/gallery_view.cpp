/*
 * Draws a scrolling grid of thumbnails over an item vector it does not own, and turns mouse input
 * into selection, drags, placing and a settings menu. Item rectangles are in unscrolled grid
 * coordinates: the scroll bar values are added to client points for hit tests and subtracted again
 * for painting. A setting picked in the menu goes through OnCommand to Relayout, which recomputes
 * the cell and calls Arrange, and then to SaveSettings, which announces it; SyncSettings is the
 * receiving end. Both mouse buttons lead to drag_selected, which acts on the item that SelectAt
 * last recorded in selected_.
 */
#include "composer/gallery/gallery_view.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "composer/gallery/gallery_drag.h"
#include "composer/gallery/gallery_geometry.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"

namespace {

// The position in this table is both the value stored as gallery_size and the offset from
// ID_GALLERY_SIZE_32, so the order must match the command ids and reordering changes what stored
// preferences mean.
constexpr int kSides[] = {32, 48, 64, 80, 96, 128};
// Must equal the number of entries in kSides, because the range checks before each lookup rely on
// it.
constexpr int kSizeCount = 6;

bool passes(const CComGalleryItem& item, int group) {
    return group == 0 || group == item.GetGroup();
}

int command_of_index(int index) {
    return int(ID_GALLERY_SIZE_32) + index;
}

} // namespace

int CComGalleryView::SideOfCommand(int command) {
    const int index = command - int(ID_GALLERY_SIZE_32);
    return index >= 0 && index < kSizeCount ? kSides[index] : 48;
}

// The vector is only borrowed, so it must outlive the view. The items get their title flag here,
// before any layout.
CComGalleryView::CComGalleryView(std::vector<CComGalleryItem>* items, int initial_group,
                                 QWidget* parent)
    : QAbstractScrollArea(parent), items_(items) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    const CComposerPreferences& preferences = ThePreferences();
    // A stored size outside 0..5 leaves size_command_ at its initial value.
    if (preferences.gallery_size >= 0 && preferences.gallery_size < kSizeCount)
        size_command_ = command_of_index(preferences.gallery_size);
    show_titles_ = preferences.gallery_show_name != 0;
    for (CComGalleryItem& item : *items_) {
        item.SetShowTitle(show_titles_);
        item.SetFitForView(true);
    }
    right_drag_.setSingleShot(true);
    right_drag_.setInterval(kRightDragMilliseconds);
    connect(&right_drag_, &QTimer::timeout, this, [this] { drag_selected(); });
    // Created with an empty rectangle: the cells get the top margin of 3, and nothing is
    // arranged until the first size.
    resize(0, 0);
    if (!items_->empty()) {
        const int side = SideOfCommand(size_command_);
        // The titles are always measured, so that switching them on needs no measuring.
        cell_ = LayoutGalleryItems(this, *items_, side, side, true);
        // The layout above reserved room for titles, so with titles off the cell is computed again
        // without them. The items already have the flag, hence false.
        if (!show_titles_) Relayout(false);
        // A provisional extent of one single row. Arrange replaces it with the real grid as soon
        // as the viewport has a width.
        total_ = QSize(int(items_->size()) * cell_.width(), cell_.height());
        SetGroup(initial_group);
    }
    set_scroll_sizes(total_);
}

QPoint CComGalleryView::logical(QPoint client) const {
    return client + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Each range is the part of the grid that does not fit: a total width of 450 in a 300 pixel
// viewport scrolls from 0 to 150, and a grid that fits gets a range of 0. The steps are held at 1
// or more even for an empty viewport or a tiny cell.
void CComGalleryView::set_scroll_sizes(QSize total) {
    total_ = total;
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, total.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, total.height() - client.height()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    horizontalScrollBar()->setSingleStep(std::max(1, cell_.width() / 4));
    verticalScrollBar()->setSingleStep(std::max(1, cell_.height() / 4));
}

// Cells sit 2 pixels apart and 2 pixels from the edges. With a viewport of 310 and cells 100 wide
// there are 310 / 102 = 3 columns, so the fifth shown item goes to column 1 of row 1, at x = 104.
void CComGalleryView::Arrange() {
    if (items_->empty() || viewport()->width() <= 0) return;
    const int columns = std::max(1, viewport()->width() / (cell_.width() + 2));
    int shown = 0;
    for (CComGalleryItem& item : *items_) {
        // A filtered item uses up no slot, so the shown ones close up; its rectangle is left as it
        // was.
        if (!passes(item, group_)) continue;
        item.MoveTo((shown % columns) * (cell_.width() + 2) + 2,
                    (shown / columns) * (cell_.height() + 2) + 2);
        ++shown;
    }
    // Rounds up for a partly filled last row: 7 items in 3 columns need 2 + 1 = 3 rows.
    const int rows = shown / columns + (shown % columns ? 1 : 0);
    set_scroll_sizes(QSize(columns * (cell_.width() + 2) + 2, rows * (cell_.height() + 2) + 2));
}

void CComGalleryView::SetGroup(int group) {
    if (items_->empty()) return;
    // The filter is kept twice, in the items and in group_, which Arrange and paintEvent test
    // through passes(). Both must change together.
    for (CComGalleryItem& item : *items_)
        item.SetGroupFilter(group);
    group_ = group;
    Arrange();
    viewport()->update();
}

void CComGalleryView::Relayout(bool apply_titles) {
    if (items_->empty()) return;
    const int side = SideOfCommand(size_command_);
    // One cell size serves all items, so the first item's title extent stands for the whole grid.
    // With titles off the extent is zero.
    const QSize extent = show_titles_ ? items_->front().GetTitleExtent() : QSize(0, 0);
    const ComGalleryCell cell =
        ComputeGalleryCell(side, side, extent.width(), extent.height(), show_titles_, 0);
    for (CComGalleryItem& item : *items_) {
        // Every item receives the same rectangles here; the Arrange below then gives the shown
        // ones their own places, using the new cell_.
        item.SetCellRects(cell.cell, cell.image, cell.title, 0, 0, false);
        if (apply_titles) item.SetShowTitle(show_titles_);
    }
    cell_ = cell.cell.size();
    Arrange();
    if (isVisible()) viewport()->update();
}

// The preferences are written before the message goes out, because SyncSettings reads the new
// values from them. The message carries this view's address as a QWidget pointer, the type that
// SyncSettings compares with itself.
void CComGalleryView::SaveSettings() {
    CComposerPreferences& preferences = ThePreferences();
    preferences.gallery_size = size_command_ - int(ID_GALLERY_SIZE_32);
    preferences.gallery_show_name = show_titles_ ? 1 : 0;
    platform::SendMessage(platform::GetMainWindow(), WM_COM_GALLERYLAYOUT,
                          platform::WPARAM(static_cast<const QWidget*>(this)), 0);
}

// Takes the values without calling SaveSettings, so following a change does not announce it again.
// A stored size out of range is ignored, while the title flag is still taken over.
void CComGalleryView::SyncSettings(const QWidget* source) {
    if (source == this) return;
    const CComposerPreferences& preferences = ThePreferences();
    bool size_changed = false;
    if (preferences.gallery_size >= 0 && preferences.gallery_size < kSizeCount &&
        command_of_index(preferences.gallery_size) != size_command_) {
        size_command_ = command_of_index(preferences.gallery_size);
        size_changed = true;
    }
    const bool titles = preferences.gallery_show_name != 0;
    const bool titles_changed = titles != show_titles_;
    show_titles_ = titles;
    if (size_changed || titles_changed) Relayout(titles_changed);
}

void CComGalleryView::OnCommand(int command) {
    if (command >= int(ID_GALLERY_SIZE_32) && command <= int(ID_GALLERY_SIZE_128)) {
        // Picking the current size again neither lays out nor announces anything.
        if (command == size_command_) return;
        size_command_ = command;
        Relayout(false);
        SaveSettings();
    } else if (command == int(ID_GALLERY_SHOW_TITLE)) {
        show_titles_ = !show_titles_;
        Relayout(true);
        SaveSettings();
    }
}

QPoint CComGalleryView::ItemCenter(size_t index) const {
    if (index >= items_->size()) return {};
    return (*items_)[index].GetCell().center() -
           QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CComGalleryView::update_item(size_t index) {
    if (index >= items_->size()) return;
    // One extra pixel on the right and bottom is repainted along with the cell.
    const QRect cell = (*items_)[index].GetCell().adjusted(0, 0, 1, 1);
    viewport()->update(
        cell.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value()));
}

// Selection is toggled, not set: the previous item is flipped off, then the hit one on. Clicking
// the selected item flips it twice, so it stays selected. A click on empty space returns false and
// leaves the selection alone.
bool CComGalleryView::SelectAt(QPoint point) {
    const QPoint at = logical(point);
    for (size_t i = 0; i < items_->size(); ++i) {
        if (!(*items_)[i].HitTest(at)) continue;
        if (selected_ >= 0 && selected_ < int(items_->size())) {
            CComGalleryItem& previous = (*items_)[size_t(selected_)];
            previous.SetSelected(!previous.IsSelected());
            update_item(size_t(selected_));
        }
        CComGalleryItem& hit = (*items_)[i];
        hit.SetSelected(!hit.IsSelected());
        update_item(i);
        selected_ = int(i);
        return true;
    }
    return false;
}

bool CComGalleryView::DragItem(const std::string& path) {
    if (path.empty()) return false;
    return ComStartDrag(this, MakeGalleryDropData(path)) == Qt::CopyAction;
}

// All pending state is cleared before the drag, as DragItem returns only once the drop's result is
// known. A flag left set could open the menu or start a second drag on a later event.
void CComGalleryView::drag_selected() {
    right_drag_.stop();
    drag_armed_ = false;
    menu_pending_ = false;
    if (selected_ >= 0 && selected_ < int(items_->size()))
        DragItem((*items_)[size_t(selected_)].GetPath());
}

void CComGalleryView::mousePressEvent(QMouseEvent* event) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The drag starts once the pointer moves, so that a click stays a click and a
        // double click reaches the view.
        drag_armed_ = SelectAt(point);
        press_ = point;
    } else if (event->button() == Qt::RightButton) {
        if (SelectAt(point)) right_drag_.start();
    }
    event->accept();
}

void CComGalleryView::mouseMoveEvent(QMouseEvent* event) {
    // The button test keeps a stale armed flag from starting a drag when the release was not seen.
    // The distance is horizontal plus vertical travel: 6 right and 5 down count as 11.
    if (drag_armed_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - press_).manhattanLength() >=
            QApplication::startDragDistance())
        drag_selected();
    event->accept();
}

void CComGalleryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Stopping the timer makes a short right click a plain click. If the drag did run,
        // drag_selected has cleared menu_pending_, so no menu follows it.
        right_drag_.stop();
        if (menu_pending_) {
            menu_pending_ = false;
            show_menu(event->globalPosition().toPoint());
        }
    }
    if (event->button() == Qt::LeftButton) drag_armed_ = false;
    event->accept();
}

void CComGalleryView::mouseDoubleClickEvent(QMouseEvent* event) {
    // SelectAt comes before the place_ test, so a double click selects even without a handler, and
    // selected_ is valid when the path is read.
    if (event->button() == Qt::LeftButton && SelectAt(event->position().toPoint()) && place_) {
        drag_armed_ = false;
        place_((*items_)[size_t(selected_)].GetPath());
    }
    event->accept();
}

void CComGalleryView::contextMenuEvent(QContextMenuEvent* event) {
    // Where the menu comes with the press, it waits for the release: holding the right
    // button drags the template instead.
    if (event->reason() == QContextMenuEvent::Mouse &&
        (QGuiApplication::mouseButtons() & Qt::RightButton)) {
        menu_pending_ = true;
        return;
    }
    // Requests from the keyboard, and mouse requests that arrive after the release, open the menu
    // at once.
    show_menu(event->globalPos());
}

void CComGalleryView::show_menu(QPoint global) {
    QMenu menu(this);
    QMenu* sizes = menu.addMenu(tr("Image Frame &Size"));
    for (int index = 0; index < kSizeCount; ++index) {
        const int side = kSides[index];
        QAction* action =
            sizes->addAction(QString::asprintf("%d x %d (&%d)", side, side, index + 1));
        action->setData(command_of_index(index));
        action->setCheckable(true);
        action->setChecked(command_of_index(index) == size_command_);
    }
    QAction* titles = menu.addAction(tr("Show Image Frame &Title"));
    titles->setData(int(ID_GALLERY_SHOW_TITLE));
    titles->setCheckable(true);
    titles->setChecked(show_titles_);
    // Each action carries its command as data, so the check marks are display only. exec returns
    // null when the menu is dismissed.
    if (QAction* chosen = menu.exec(global)) OnCommand(chosen->data().toInt());
}

void CComGalleryView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Arrange();
    // Arrange returns early without items or width, so the ranges are fitted to the new viewport
    // here with the last known total.
    set_scroll_sizes(total_);
}

void CComGalleryView::scrollContentsBy(int, int) {
    viewport()->update();
}

void CComGalleryView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.fillRect(event->rect(), viewport()->palette().color(QPalette::Base));
    painter.translate(-offset);
    const QRect clip = event->rect().translated(offset);
    bool shown_erased = false;
    for (size_t i = 0; i < items_->size();) {
        if ((*items_)[i].Draw(painter, true, &clip)) {
            ++i;
            continue;
        }
        // A template that cannot be read leaves the gallery; the next one moves up.
        shown_erased = shown_erased || passes((*items_)[i], group_);
        EraseGalleryItem(*items_, i);
    }
    // Losing an item of another group leaves no gap, so only a shown one forces a new arrangement
    // and a further paint.
    if (shown_erased) {
        Arrange();
        viewport()->update();
    }
}
