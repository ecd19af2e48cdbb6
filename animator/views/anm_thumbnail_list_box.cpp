/*
 * Keeps borrowed frame pointers, their selection flags and a picture cache, and paints them as one
 * scrolling row placed by cell width and scroll value. Presses and arrow keys stop playback and
 * change selection, anchor and caret; the document's main view is then asked to show the caret's
 * frame. A press on a selected cell, or with Ctrl, only notes a pending change, which the release
 * carries out unless a drag has begun. Incoming drags move a marker and run a timer that scrolls
 * near the edges; leaving or dropping ends both.
 */
#include "animator/views/anm_thumbnail_list_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <qdrawutil.h>

#include <algorithm>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/utils/image_drawing.h"
#include "animator/utils/size_fitting.h"
#include "animator/views/anm_frame_drop.h"
#include "animator/views/anm_insertion_row.h"
#include "animator/views/anm_list_row_texts.h"
#include "platform/drawing/device_context.h"
#include "platform/messages/main_window.h"

namespace {

/// Each axis of the picture stretched on its own.
constexpr int kStretch = 3;
/// How near an edge a drag scrolls the strip, and how often.
constexpr int kDragScrollInset = 11;
// In milliseconds, so a drag held near an edge scrolls up to 20 cells a second.
constexpr int kDragScrollInterval = 50;

// The surface points into the image's own pixels: the image must outlive it and have 32 bits per
// pixel.
platform::Surface surface_of(QImage& image) {
    return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
            int(image.bytesPerLine())};
}

} // namespace

CAnmThumbnailListBox::CAnmThumbnailListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QString::number(kId));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    SetThumbnailSize(m_thumbnailSize);
    m_dragScroll.setInterval(kDragScrollInterval);
    // Each tick moves one single step, which update_scroll_range sets to a cell width; the bar
    // itself stops at the ends of its range.
    connect(&m_dragScroll, &QTimer::timeout, this, [this] {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + m_dragScrollDirection * bar->singleStep());
    });
}

void CAnmThumbnailListBox::SetThumbnailSize(int size) {
    m_thumbnailSize = size;
    m_textHeight = QFontMetrics(font())
                       .boundingRect(QString::fromStdString(LoadAnmString(IDS_ANM_ATTRIBUTE_NAME)))
                       .height();
    // The cached pictures were fitted to the old size. The scroll range follows after both
    // measures are stored, because it is computed from the cell size.
    m_thumbnails.clear();
    update_scroll_range();
    viewport()->update();
}

QSize CAnmThumbnailListBox::GetCellSize() const {
    // The 26 pixels across are 13 on each side: the 4-pixel selection band and a 9-pixel inset.
    // Down the cell they are 13 above the picture, 4 between picture and label, and 9 below the
    // label.
    return QSize(m_thumbnailSize + 26, m_thumbnailSize + m_textHeight + 26);
}

int CAnmThumbnailListBox::GetStripHeight() const {
    return GetCellSize().height() + horizontalScrollBar()->sizeHint().height();
}

void CAnmThumbnailListBox::ResetContent() {
    // Only the pointers are dropped; the frames themselves are not deleted here.
    m_items.clear();
    m_selected.clear();
    m_thumbnails.clear();
    m_caret = -1;
    m_anchor = -1;
    m_pendingSelect = m_pendingToggle = false;
    update_scroll_range();
    viewport()->update();
}

void CAnmThumbnailListBox::AddItem(AnmFrame* frame) {
    InsertItem(GetCount(), frame);
}

void CAnmThumbnailListBox::InsertItem(int index, AnmFrame* frame) {
    index = std::clamp(index, 0, GetCount());
    // A new frame may live where a freed one did: never show the old picture for it.
    m_thumbnails.erase(frame);
    m_items.insert(m_items.begin() + index, frame);
    // Flags and items share their indexes, so both vectors must grow at the same place.
    m_selected.insert(m_selected.begin() + index, 0);
    // Caret and anchor stay on their frames: with the caret at 3, an insert at 3 or before moves
    // it to 4. A caret of -1 is below any clamped index and stays unset.
    if (m_caret >= index) ++m_caret;
    if (m_anchor >= index) ++m_anchor;
    update_scroll_range();
    viewport()->update();
}

AnmFrame* CAnmThumbnailListBox::GetItemFrame(int index) const {
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : nullptr;
}

void CAnmThumbnailListBox::InvalidateFrame(const AnmFrame* frame) {
    // The pointer serves only as a key here, so a frame that is not in the strip loses its picture
    // and nothing is repainted.
    m_thumbnails.erase(frame);
    const auto it = std::find(m_items.begin(), m_items.end(), frame);
    if (it != m_items.end()) viewport()->update(ItemRect(int(it - m_items.begin())));
}

bool CAnmThumbnailListBox::SetCaretIndex(int index) {
    if (index < 0 || index >= GetCount()) return false;
    const int old = m_caret;
    m_caret = index;
    const QRect cell = ItemRect(index);
    QScrollBar* bar = horizontalScrollBar();
    // Scrolls just far enough to show the whole cell. With cells 106 wide, a viewport of 300 and
    // no scrolling, item 2 spans 212 to 317, so the bar moves by 317 - 300 + 1 = 18 and the cell
    // ends at 299, the last visible pixel.
    if (cell.left() < 0)
        bar->setValue(bar->value() + cell.left());
    else if (cell.right() >= viewport()->width())
        bar->setValue(bar->value() + cell.right() - viewport()->width() + 1);
    // Both rectangles are computed after the scrolling, so they match where the cells are now.
    viewport()->update(ItemRect(old));
    viewport()->update(ItemRect(index));
    return true;
}

bool CAnmThumbnailListBox::SetSel(int index, bool select) {
    if (index == -1) {
        std::fill(m_selected.begin(), m_selected.end(), char(select));
        viewport()->update();
        return true;
    }
    if (index < 0 || index >= GetCount()) return false;
    m_selected[size_t(index)] = select;
    viewport()->update(ItemRect(index));
    return true;
}

bool CAnmThumbnailListBox::GetSel(int index) const {
    return index >= 0 && index < GetCount() && m_selected[size_t(index)];
}

void CAnmThumbnailListBox::SetDropMarker(int item) {
    // Drag moves arrive in quick succession; an unchanged marker costs no repaint.
    if (item == m_dropMarker) return;
    m_dropMarker = item;
    viewport()->update();
}

QRect CAnmThumbnailListBox::ItemRect(int index) const {
    const QSize cell = GetCellSize();
    return QRect(index * cell.width() - horizontalScrollBar()->value(), 0, cell.width(),
                 cell.height());
}

int CAnmThumbnailListBox::ItemFromPoint(QPoint point) const {
    const QSize cell = GetCellSize();
    if (point.y() < 0 || point.y() >= cell.height() || cell.width() <= 0) return -1;
    const int x = point.x() + horizontalScrollBar()->value();
    // Division truncates toward zero, so without this test a point slightly left of the first cell
    // would count as item 0.
    if (x < 0) return -1;
    const int index = x / cell.width();
    return index < GetCount() ? index : -1;
}

QRect CAnmThumbnailListBox::FitPicture(int width, int height, const QRect& area) const {
    const dSize fitted = FitSize(width, height, area.width(), area.height(), false);
    // The space left over is split evenly: a picture fitted to 80 x 40 in an 80 x 80 area starts
    // 20 pixels down.
    return QRect(area.left() + (area.width() - fitted.w) / 2,
                 area.top() + (area.height() - fitted.h) / 2, fitted.w, fitted.h);
}

void CAnmThumbnailListBox::update_scroll_range() {
    QScrollBar* bar = horizontalScrollBar();
    const int total = GetCount() * GetCellSize().width();
    // The range ends where the last cell touches the right edge: 10 cells of 106 in a viewport of
    // 300 give 0 to 760. When all cells fit, it is 0 to 0.
    bar->setRange(0, std::max(0, total - viewport()->width()));
    bar->setPageStep(viewport()->width());
    bar->setSingleStep(GetCellSize().width());
}

const QImage& CAnmThumbnailListBox::thumbnail(const AnmFrame* frame, const QSize& size) {
    // A frame seen for the first time gets a null image here, whose size differs from the wanted
    // one, so new and resized pictures take the same path below. The returned reference holds
    // until the entry is erased or the cache cleared.
    QImage& image = m_thumbnails[frame];
    if (image.size() == size) return image;
    image = QImage(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    platform::DeviceContext dc(surface_of(image));
    auto& picture = const_cast<ImageFrame&>(static_cast<const ImageFrame&>(*frame)).GetPicture();
    // Without a loader, the plain button colour is what stays in the cache.
    if (vGeneric* loader = picture.loader_to_change())
        loader->draw(&dc, 0, 0, size.width(), size.height(), 0, 0, false, kStretch, false, nullptr);
    return image;
}

void CAnmThumbnailListBox::draw_picture(QPainter& painter, int index, const QRect& area) {
    const AnmFrame* frame = m_items[size_t(index)];
    QRect picture = area;
    // These tests decide the casts: whatever is neither attribute nor image is taken to be a
    // comment.
    if (frame->IsAttribute()) {
        const auto& attribute = static_cast<const AttributeFrame&>(*frame);
        if (attribute.HasGlobalPalette()) {
            QImage swatch(area.size(), QImage::Format_RGB32);
            swatch.fill(palette().color(QPalette::Button));
            platform::DeviceContext dc(surface_of(swatch));
            DrawColormapSwatch(&dc, RECT{0, 0, area.width(), area.height()},
                               attribute.GetColormap(), attribute.GetBackgroundIndex());
            painter.drawImage(area.topLeft(), swatch);
        } else {
            painter.fillRect(area, palette().color(QPalette::Button));
        }
    } else if (frame->IsImage()) {
        const auto& image = static_cast<const ImageFrame&>(*frame);
        picture = FitPicture(image.GetWidth(), image.GetHeight(), area);
        if (!picture.isEmpty())
            painter.drawImage(picture.topLeft(), thumbnail(frame, picture.size()));
    } else {
        painter.fillRect(area, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(
            area, Qt::TextWordWrap,
            QString::fromStdString(static_cast<const CommentFrame&>(*frame).GetText()));
    }
    // The edge lies one pixel outside the picture and covers none of it; for an image it follows
    // the fitted rectangle, not the whole square.
    qDrawShadeRect(&painter, picture.adjusted(-1, -1, 1, 1), palette(), true, 1);
}

void CAnmThumbnailListBox::draw_item(QPainter& painter, int index) {
    const QRect r = ItemRect(index);
    const QRect r4 = r.adjusted(4, 4, -4, -4);
    const QRect r8 = r.adjusted(8, 8, -8, -8);
    // The selection frame: a 4-pixel band inside the cell.
    const QColor band =
        GetSel(index) ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
    painter.fillRect(r, band);
    qDrawShadePanel(&painter, r4, palette(), false, 1, &palette().brush(QPalette::Button));
    const QRect thumb(r4.left() + 9, r4.top() + 9, m_thumbnailSize, m_thumbnailSize);
    // QRect::bottom() is the last row inside the rectangle, so + 1 steps below the picture before
    // the 4-pixel gap.
    const QRect label(thumb.left(), thumb.bottom() + 1 + 4, thumb.width(), m_textHeight);
    const AnmFrame* frame = m_items[size_t(index)];
    std::string text;
    if (frame->IsAttribute())
        text = LoadAnmString(IDS_ANM_ATTRIBUTE_NAME);
    else if (frame->IsImage())
        text = FrameLabel(index, static_cast<const ImageFrame&>(*frame).GetName());
    else
        text = FrameLabel(index, LoadAnmString(IDS_ANM_COMMENT_NAME));
    draw_picture(painter, index, thumb);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QString shown = painter.fontMetrics().elidedText(QString::fromStdString(text),
                                                           Qt::ElideRight, label.width());
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, shown);
    if (index == m_caret && hasFocus()) {
        painter.save();
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // -1.
        painter.drawRect(r8.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    // The lowest byte is red: 0x8080FF gives red 255, green 128 and blue 128.
    const QColor marker(int(kMarkerColor & 0xFF), int(kMarkerColor >> 8 & 0xFF),
                        int(kMarkerColor >> 16 & 0xFF));
    // A marker between two cells is 4 pixels wide, half of it painted by each neighbour. After the
    // last cell there is no right neighbour, so that cell also paints the other half, beyond its
    // own edge.
    if (m_dropMarker == index) painter.fillRect(r.left(), r4.top(), 2, r4.height(), marker);
    if (m_dropMarker == index + 1)
        painter.fillRect(r.right() - 1, r4.top(), 2, r4.height(), marker);
    if (m_dropMarker == GetCount() && index == GetCount() - 1)
        painter.fillRect(r.right() + 1, r4.top(), 2, r4.height(), marker);
}

void CAnmThumbnailListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    const QSize cell = GetCellSize();
    if (cell.width() <= 0) return;
    // Starts at the cell cut by the left edge: scrolled by 250 with cells of 106, that is item 2,
    // at x = -38.
    const int first = std::max(0, horizontalScrollBar()->value() / cell.width());
    for (int i = first; i < GetCount(); ++i) {
        if (ItemRect(i).left() >= viewport()->width()) break;
        draw_item(painter, i);
    }
}

void CAnmThumbnailListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_range();
}

void CAnmThumbnailListBox::scrollContentsBy(int, int) {
    viewport()->update();
}

void CAnmThumbnailListBox::stop_play() const {
    // Does nothing while there is no document or the document has no main view.
    if (m_doc && m_doc->GetMainView()) m_doc->GetMainView()->StopPlay();
}

void CAnmThumbnailListBox::show_caret_frame() const {
    if (m_doc && m_doc->GetMainView()) m_doc->GetMainView()->ShowFrameAt(m_caret);
}

void CAnmThumbnailListBox::select_only(int index) {
    // The index must be an item of the strip: SetSel takes -1 as all items, so passing it on would
    // select everything.
    SetSel(-1, false);
    SetSel(index, true);
    m_anchor = index;
    SetCaretIndex(index);
}

void CAnmThumbnailListBox::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int item = ItemFromPoint(point);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Forgets any earlier left press, so a right press during it also keeps it from turning into a
    // drag.
    m_pressItem = -1;
    if (event->button() == Qt::RightButton) {
        stop_play();
        // A right click on a selected item keeps the whole selection, and with Shift or Ctrl the
        // selection is not touched at all.
        if (!shift && !ctrl) {
            if (item < 0)
                SetSel(-1, false);
            else if (!GetSel(item))
                select_only(item);
        }
        show_caret_frame();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    stop_play();
    setFocus();
    if (item < 0) {
        SetSel(-1, false);
        return;
    }
    m_pressItem = item;
    m_pressPoint = point;
    if (shift) {
        // Shift alone replaces the selection with the range, while Shift and Ctrl add the range to
        // it. The anchor is left as it was, so repeated Shift clicks measure from the same item;
        // without one, the range is the pressed item.
        if (!ctrl) SetSel(-1, false);
        const int anchor = m_anchor >= 0 ? m_anchor : item;
        for (int i = std::min(anchor, item); i <= std::max(anchor, item); ++i)
            SetSel(i, true);
        SetCaretIndex(item);
    } else if (ctrl) {
        m_pendingToggle = true;
        m_pendingItem = item;
    } else if (!GetSel(item)) {
        select_only(item);
    } else {
        // Deselecting the others now would make it impossible to drag several selected items, so
        // this waits for the release.
        m_pendingSelect = true;
    }
}

void CAnmThumbnailListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || m_pressItem < 0) return;
    // Small movements within the platform's drag distance still count as a click.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so later moves of the same press cannot start another one,
    // and the release afterwards does not reduce the selection to one item.
    m_pressItem = -1;
    m_pendingSelect = false;
    if (m_pendingToggle) {
        // A Ctrl-clicked item joins the drag.
        m_pendingToggle = false;
        SetSel(m_pendingItem, true);
        m_anchor = m_pendingItem;
        SetCaretIndex(m_pendingItem);
    }
    // The drag takes the rest of the press; Qt delivers the release when it is over, and
    // the release then shows the frame at the caret.
    if (m_doc) m_doc->DragFrames(this);
}

void CAnmThumbnailListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int item = ItemFromPoint(event->position().toPoint());
    m_pressItem = -1;
    if (m_pendingSelect) {
        m_pendingSelect = false;
        // The item under the release counts here, not the pressed one; a release outside the cells
        // leaves the selection alone.
        if (item >= 0) select_only(item);
    }
    if (m_pendingToggle) {
        m_pendingToggle = false;
        // A Ctrl click toggles only when it is released on the item it was pressed on.
        if (item == m_pendingItem) {
            SetSel(item, !GetSel(item));
            m_anchor = item;
            SetCaretIndex(item);
        }
    }
    show_caret_frame();
}

void CAnmThumbnailListBox::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click comes here instead of to mousePressEvent, so the
    // selection made by the first click stands.
    platform::SendMessage(platform::GetMainWindow(), WM_ANM_SHOWPROPERTIESBAR, 1, 0);
}

void CAnmThumbnailListBox::wheelEvent(QWheelEvent* event) {
    // The strip scrolls only sideways, so the wheel's turns move it left and right, as they
    // do over its scroll bar.
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

void CAnmThumbnailListBox::keyPressEvent(QKeyEvent* event) {
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        target = m_caret - 1;
        break;
    case Qt::Key_Right:
        target = m_caret + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = GetCount() - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The caret does not wrap round at the ends. With no caret, Right leads to item 0 while Left
    // gives -2 and is dropped; in an empty strip no key passes this test.
    if (target < 0 || target >= GetCount()) return;
    stop_play();
    select_only(target);
    show_caret_frame();
}

int CAnmThumbnailListBox::DropItemAt(QPoint point) const {
    // A point above or below the cells yields -1 as well, just like one past the last cell.
    return InsertionRow(ItemFromPoint(point), GetCount());
}

void CAnmThumbnailListBox::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends move events only after the enter event was accepted, so the enter goes through the
    // same test.
    dragMoveEvent(event);
}

void CAnmThumbnailListBox::drag_scroll_at(QPoint point) {
    // In a viewport 300 wide, x from 0 to 10 scrolls left and x from 289 scrolls right; anything
    // between stops the timer.
    if (point.x() < kDragScrollInset)
        drag_scroll(-1);
    else
        drag_scroll(point.x() >= viewport()->width() - kDragScrollInset ? 1 : 0);
}

void CAnmThumbnailListBox::drag_scroll(int direction) {
    m_dragScrollDirection = direction;
    if (direction == 0)
        m_dragScroll.stop();
    else if (!m_dragScroll.isActive())
        m_dragScroll.start();
}

void CAnmThumbnailListBox::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!AcceptFrameDrag(event, m_doc)) return;
    SetDropMarker(DropItemAt(point));
    drag_scroll_at(point);
}

void CAnmThumbnailListBox::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropMarker(-1);
    drag_scroll(0);
    QAbstractScrollArea::dragLeaveEvent(event);
}

void CAnmThumbnailListBox::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so marker and timer must be ended here too, before
    // the document takes the frames.
    SetDropMarker(-1);
    drag_scroll(0);
    DropFramesAtRow(event, m_doc, DropItemAt(event->position().toPoint()));
}
