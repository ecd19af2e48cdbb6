/*
 * Lays gallery items out as one row of equal cells in content coordinates and shows the part at
 * the horizontal scroll position. Relayout works out the cell, page and leftover sizes, then
 * applies the current group again through SetGroup, which filters the items, sets the scroll range
 * and brings the selection into view. Selections made by mouse or key are reported to the owner;
 * those made through Select, SelectById or ClearSelection are not. The item vector is shared with
 * the owner, and painting erases items whose thumbnail fails, so vector indexes can shift after a
 * paint.
 */
#include "composer/dialogs/com_item_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "composer/gallery/gallery_thumbnail.h"
#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"

CComItemView::CComItemView(platform::MessageTarget* owner, std::vector<CComGalleryItem>* items,
                           int initial_group, bool titles, QWidget* parent)
    : QAbstractScrollArea(parent), owner_(owner), items_(items), initial_group_(initial_group),
      titles_(titles) {
    setObjectName(QStringLiteral("Image Item View"));
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::Box);
    // Dragging the thumb stops only at whole cells.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        // At this signal the slider position has moved but the value has not followed yet, so the
        // position can still be corrected. With cells 70 wide, position 155 becomes 140.
        if (action != QAbstractSlider::SliderMove || cell_.width() <= 0) return;
        QScrollBar* bar = horizontalScrollBar();
        const int position = bar->sliderPosition();
        bar->setSliderPosition(position - position % cell_.width());
    });
    on_message(WM_COM_PALETTECHANGED, [this](platform::WPARAM, platform::LPARAM) {
        viewport()->update();
        return platform::LRESULT(0);
    });
    // The cell size must be known before SetGroup multiplies it by the number of shown items. The
    // group is still -1 here, so this first Relayout does not apply one.
    Relayout();
    SetGroup(initial_group_);
}

int CComItemView::GetScrollX() const {
    return horizontalScrollBar()->value();
}

void CComItemView::Relayout() {
    if (items_ && !items_->empty()) {
        cell_ = layout_items();
        // Counts all items for now; SetGroup narrows the width to the shown ones.
        total_ = QSize(int(items_->size()) * cell_.width(), cell_.height());
    }
    const QSize client = viewport()->size();
    if (cell_.width() > 0 && cell_.height() > 0) {
        // A page is a whole number of cells: a client width of 450 with cells 70 wide gives a page
        // of 420 and a leftover of 30.
        page_ = QSize(cell_.width() * (client.width() / cell_.width()),
                      cell_.height() * (client.height() / cell_.height()));
        leftover_ = client.width() % cell_.width();
    }
    if (group_ != -1) {
        const int group = group_;
        group_ = -1; // lay the scroll sizes out again for the same group
        SetGroup(group);
    }
}

QSize CComItemView::layout_items() {
    const QFontMetrics metrics(font());
    int widest = 0;
    if (titles_)
        for (const CComGalleryItem& item : *items_)
            widest = std::max(widest,
                              metrics.horizontalAdvance(QString::fromStdString(item.GetTitle())));
    title_height_ = titles_ ? metrics.height() : 0;
    // All cells share the width of the widest title or the thumbnail, whichever is larger. Without
    // titles that is 64 + 6 = 70, and the content height is 64 + 3 = 67. In a viewport 90 high the
    // top margin is then (90 - 67) / 4 = 5 and the cell height 72; the margin never falls below 3.
    const int width = std::max(thumb_.width(), widest) + 6;
    const int content = titles_ ? thumb_.height() + title_height_ + 5 : thumb_.height() + 3;
    const int spare = (viewport()->height() - content) / 4;
    top_margin_ = spare > 3 ? spare : 3;
    const int height = content + top_margin_;
    // Each item gets one cell placed by its index and one placed by its folder index.
    for (CComGalleryItem& item : *items_)
        item.SetCells(QRect(item.GetIndex() * width, 0, width, height),
                      QRect(item.GetFolderIndex() * width, 0, width, height));
    return QSize(width, height);
}

void CComItemView::update_scroll_range() {
    QScrollBar* bar = horizontalScrollBar();
    // Adding the leftover makes the far end fall on a cell boundary. Ten cells of 70 in a client
    // width of 450 give 700 + 30 - 450 = 280, exactly four cells, where 250 would cut through one.
    bar->setRange(0, std::max(0, total_.width() + leftover_ - viewport()->width()));
    bar->setPageStep(std::max(1, page_.width()));
    bar->setSingleStep(std::max(1, cell_.width()));
}

bool CComItemView::in_group(const CComGalleryItem& item) const {
    return group_ == 0 || item.GetGroup() == group_;
}

void CComItemView::SetGroup(int group) {
    if (!items_) return;
    int shown = 0;
    for (CComGalleryItem& item : *items_) {
        item.SetGroupFilter(group);
        if (item.IsVisible()) ++shown;
    }
    // The items are filtered on every call, but the width and scroll range are redone only when
    // the group differs. Relayout sets the group to -1 first to force this.
    if (group != group_) {
        total_.setWidth(shown * cell_.width());
        update_scroll_range();
        viewport()->update();
    }
    group_ = group;
    // A selection outside the new group is kept but not scrolled to; the strip goes back to its
    // start.
    if (selected_ >= 0 && selected_ < int(items_->size()) &&
        (group == 0 || (*items_)[size_t(selected_)].GetGroup() == group))
        scroll_into_view((*items_)[size_t(selected_)]);
    else
        horizontalScrollBar()->setValue(0);
}

// The selected flag in the items and the index here must change together, so the old item is
// cleared before the new one is marked. The index must be -1 or valid, and the vector must exist
// for a valid one.
void CComItemView::set_selected(int index) {
    if (selected_ >= 0 && selected_ < int(items_->size()))
        (*items_)[size_t(selected_)].SetSelected(false);
    selected_ = index;
    if (index >= 0) (*items_)[size_t(index)].SetSelected(true);
    viewport()->update();
}

void CComItemView::Select(int index, bool scroll) {
    if (!items_ || index < 0 || index >= int(items_->size())) {
        ClearSelection(true);
        return;
    }
    // Selecting the current item again does nothing, not even scroll.
    if (index == selected_) return;
    const CComGalleryItem& item = (*items_)[size_t(index)];
    // The group comes first, because the filter has to be in place before the item's cell is used
    // for scrolling. In the all-items view this switches to the item's own group.
    if (scroll && item.GetGroup() != group_) SetGroup(item.GetGroup());
    set_selected(index);
    if (scroll) scroll_into_view(item);
}

void CComItemView::ClearSelection(bool scroll) {
    if (items_ && selected_ >= 0 && selected_ < int(items_->size())) set_selected(-1);
    // Also resets an index that no longer lies inside the vector, which the line above skips.
    selected_ = -1;
    if (scroll) horizontalScrollBar()->setValue(0);
}

void CComItemView::SelectById(int id) {
    if (items_)
        for (size_t i = 0; i < items_->size(); ++i)
            if ((*items_)[i].GetId() == id) {
                Select(int(i), true);
                return;
            }
    ClearSelection(true);
}

void CComItemView::SetActive(bool focused) {
    focused_ = focused;
    viewport()->update();
}

void CComItemView::scroll_into_view(const CComGalleryItem& item) {
    const QRect cell = item.GetCell().translated(-GetScrollX(), 0);
    const QRect client = viewport()->rect();
    // The union equals the client rectangle only when the cell lies wholly inside it. Otherwise
    // the cell is brought to the left edge, as far as the scroll range allows.
    if ((cell | client) != client) horizontalScrollBar()->setValue(item.GetCell().left());
}

void CComItemView::notify_selected() {
    platform::SendMessage(owner_, WM_COM_ITEMSELECTED, platform::WPARAM(selected_), 0);
}

void CComItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && items_) {
        // Cells are stored in content coordinates, so the scroll offset is added to the viewport
        // point before the hit test.
        const QPoint logical = event->position().toPoint() + QPoint(GetScrollX(), 0);
        for (size_t i = 0; i < items_->size(); ++i) {
            if (!(*items_)[i].HitTest(logical)) continue;
            set_selected(int(i));
            notify_selected();
            break;
        }
        // Sent for a left click between or beyond the items too, when the selection stays as it
        // was.
        platform::SendMessage(owner_, WM_COM_ITEMFOCUS, 1, 1);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

int CComItemView::edge_item(bool last) const {
    const int count = int(items_->size());
    for (int k = 0; k < count; ++k) {
        const int i = last ? count - 1 - k : k;
        if (in_group((*items_)[size_t(i)])) return i;
    }
    return -1;
}

int CComItemView::step_target(int direction) const {
    // With no usable selection in the shown group, either direction starts at the group's first
    // item.
    if (selected_ < 0 || selected_ >= int(items_->size()) ||
        !in_group((*items_)[size_t(selected_)]))
        return edge_item(false);
    const int next = selected_ + direction;
    // The neighbour is the next one in the vector, so the arrow keys reach a whole group only if
    // its items stand side by side there. A neighbour from another group stops the move.
    if (next < 0 || next >= int(items_->size()) || !in_group((*items_)[size_t(next)])) return -1;
    return next;
}

void CComItemView::keyPressEvent(QKeyEvent* event) {
    if (!items_ || items_->empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int target = -1;
    switch (event->key()) {
    case Qt::Key_End:
        target = edge_item(true);
        break;
    case Qt::Key_Home:
        target = edge_item(false);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = step_target(1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = step_target(-1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (target < 0 || target == selected_) return;
    set_selected(target);
    notify_selected();
    const CComGalleryItem& item = (*items_)[size_t(target)];
    const QRect cell = item.GetCell().translated(-GetScrollX(), 0);
    // The bar moves only when the new cell is not fully visible. A single step is one cell wide,
    // so it follows the selection cell by cell.
    if ((cell | viewport()->rect()) == viewport()->rect()) return;
    QScrollBar* bar = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    // Only Left and Up arrive here; other keys have returned in the first switch.
    default:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    }
}

void CComItemView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

// Each path is loaded once. A failed load is cached as a null image, so the file is not tried
// again. The returned pointer stays valid when more thumbnails are added, since map entries do not
// move.
const QImage* CComItemView::thumbnail(const CComGalleryItem& item) {
    auto found = thumbnails_.find(item.GetPath());
    if (found == thumbnails_.end())
        found =
            thumbnails_.emplace(item.GetPath(), LoadGalleryThumbnail(item.GetPath(), thumb_)).first;
    return found->second.isNull() ? nullptr : &found->second;
}

bool CComItemView::draw_item(QPainter& painter, const CComGalleryItem& item) {
    const QImage* picture = thumbnail(item);
    if (!picture) return false;
    const QRect cell = item.GetCell();
    const QPalette& colours = palette();
    painter.fillRect(cell, colours.base());
    const QPoint at(cell.left() + (cell.width() - picture->width()) / 2,
                    cell.top() + top_margin_ + (thumb_.height() - picture->height()) / 2);
    painter.drawImage(at, *picture);
    if (titles_) {
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(
            QRect(cell.left(), cell.bottom() - title_height_ - 1, cell.width(), title_height_),
            Qt::AlignCenter, QString::fromStdString(item.GetTitle()));
    }
    // The frame lies inside the cell: wider and in the highlight colour for the selection.
    const int pen = item.IsSelected() ? (focused_ ? 3 : 2) : 1;
    const QColor colour = item.IsSelected() && focused_ ? colours.color(QPalette::Highlight)
                                                        : colours.color(QPalette::Text);
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    // drawRect covers one pixel more than the rectangle's width and height, hence the extra -1 on
    // the right and bottom. The pen is 3 deep for a focused selection, 2 for an unfocused one and
    // 1 otherwise.
    for (int k = 0; k < pen; ++k)
        painter.drawRect(cell.adjusted(k, k, -1 - k, -1 - k));
    return true;
}

void CComItemView::paintEvent(QPaintEvent* event) {
    if (!items_) return;
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    painter.translate(-GetScrollX(), 0);
    const QRect logical = event->rect().translated(GetScrollX(), 0);
    // Failures are gathered and erased after the loop, because erasing during it would shift the
    // items still to be visited.
    std::vector<int> failed;
    for (size_t i = 0; i < items_->size(); ++i) {
        const CComGalleryItem& item = (*items_)[i];
        if (!item.IsVisible() || !item.GetCell().intersects(logical)) continue;
        if (!draw_item(painter, item)) failed.push_back(int(i));
    }
    painter.end();
    if (!failed.empty()) drop_failed(failed);
}

void CComItemView::drop_failed(const std::vector<int>& failed) {
    bool shown_changed = false;
    // From the back, so the earlier positions stay valid.
    for (auto it = failed.rbegin(); it != failed.rend(); ++it) {
        const int position = *it;
        // Must be asked before the item is erased.
        if (in_group((*items_)[size_t(position)])) shown_changed = true;
        // Keeps the selection on the same item: with 5 selected and 2 and 7 failing, 7 changes
        // nothing and 2 makes it 4. If the selected item itself goes, the selection is dropped
        // without a message to the owner.
        if (selected_ == position)
            selected_ = -1;
        else if (selected_ > position)
            --selected_;
        EraseGalleryItem(*items_, size_t(position));
    }
    if (!shown_changed) return;
    const int shown =
        int(std::count_if(items_->begin(), items_->end(),
                          [](const CComGalleryItem& item) { return item.IsVisible(); }));
    total_.setWidth(std::max(0, shown * cell_.width()));
    update_scroll_range();
    viewport()->update();
}
