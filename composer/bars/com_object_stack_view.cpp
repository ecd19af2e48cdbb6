/*
 * Draws a document's objects as a column of cached thumbnails and turns mouse input into selection
 * and reordering calls on that document. Cell 0 is anchored to the bottom of the content, and
 * painting, hit testing and the drop marker share GetCellRect for their geometry. Document hints
 * arrive in OnUpdate, which keeps the thumbnail map and the scroll range in step. A plain left
 * press arms a drag, mouseMoveEvent starts it, and the drop comes back through dropEvent to
 * DropObject, which asks the document for the move.
 */
#include "composer/bars/com_object_stack_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#include "composer/document/com_dib.h"
#include "composer/document/composer_doc.h"
#include "composer/res/command_ids.h"
#include "core/model/image.h"
#include "platform/drawing/frame_edges.h"

namespace {

/// The thumbnail area inside a cell: the cell less its frame and margin.
constexpr int kInset = 4;
constexpr int kThumbnailRoom = CComObjectStackView::kCell - 2 * kInset;

/// The image as a Qt image of at most `most` pixels a side: every pixel, or for a larger
/// image every step-th pixel of every step-th row, so that a picture of a gigabyte is never
/// copied whole (nor converted whole by the smooth scaling that follows) for a thumbnail.
QImage to_qimage(const dDirectImage& image, int most) {
    // The step is rounded up so that neither side of the result exceeds `most`. With 256, an image
    // of 1000 x 600 gives max(1, 4, 3) = 4 and a copy of 250 x 150.
    const int step =
        std::max({1, (image.width() + most - 1) / most, (image.height() + most - 1) / most});
    const int width = (image.width() + step - 1) / step;
    const int height = (image.height() + step - 1) / step;
    QImage out(width, height, QImage::Format_ARGB32);
    // A null image has no scan lines to write to; the caller passes it on and paintEvent then
    // leaves the cell without a picture.
    if (out.isNull()) return out;
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = image.pixels(y * step);
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        if (step == 1)
            std::memcpy(line, in, size_t(width) * 4);
        else
            for (int x = 0; x < width; ++x)
                line[x] = in[size_t(x) * step];
    }
    return out;
}

/// The thumbnail of an object: its shown image reduced to fit `room` (never enlarged).
QImage make_thumbnail(const CComDib& object, int room) {
    const dDirectImage* image = object.GetImage(kShownImage);
    if (!image || image->width() <= 0 || image->height() <= 0) return QImage();
    // Four source pixels a thumbnail pixel are enough for the smooth scaling.
    QImage thumbnail = to_qimage(*image, 4 * room);
    // The longer side becomes `room` and the other follows: 250 x 150 shrinks to 64 x 38.
    if (thumbnail.width() > room || thumbnail.height() > room)
        thumbnail = thumbnail.scaled(room, room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return thumbnail;
}

} // namespace

CComObjectStackView::CComObjectStackView(CComposerDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent),
      reorder_format_(QStringLiteral("application/x-vesk-composer-%1")
                          .arg(quintptr(this), 16, 16, QLatin1Char('0'))) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(kCell / 4);
    // The steps after this reach the document through doc(), so the view has to join it first.
    document.AddView(this);
    make_thumbnails();
    update_scroll_range();
}

CComObjectStackView::~CComObjectStackView() {
    if (platform::CDocument* doc = GetDocument()) doc->RemoveView(this);
}

CComposerDoc* CComObjectStackView::doc() const {
    return dynamic_cast<CComposerDoc*>(GetDocument());
}

int CComObjectStackView::object_count() const {
    const CComposerDoc* document = doc();
    return document ? document->GetObjectStack().GetCount() : 0;
}

int CComObjectStackView::content_height() const {
    // At least the viewport's height, so that a short column rests on the bottom edge instead of
    // hanging from the top.
    return std::max(object_count() * kCell, viewport()->height());
}

void CComObjectStackView::update_scroll_range() {
    const int list = object_count() * kCell;
    // Ten objects make 720 pixels; in a viewport 500 high the range is 0 to 220. A column that
    // fits gets 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, list - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CComObjectStackView::OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) {
    if (hint >= kHintCanvasChanged && hint <= kHintStackOrder) {
        // An object added, removed or moved in the stack leaves the others' thumbnails.
        const auto* named = dynamic_cast<const CComDib*>(object);
        // An added or removed object that is named touches only its own entry. A canvas change
        // rebuilds the whole map, and so does any of the other hints when it names no object.
        if (hint == kHintObjectAdded && named)
            thumbnails_[named] = make_thumbnail(*named, kThumbnailRoom);
        else if (hint == kHintObjectRemoved && named)
            thumbnails_.erase(named);
        else if (hint != kHintStackOrder || !named)
            make_thumbnails();
        update_scroll_range();
        viewport()->update();
    } else if (hint == kHintObjectChanged) {
        auto* changed = dynamic_cast<CComDib*>(object);
        if (!changed) return;
        const int index = doc() ? doc()->GetObjectStack().IndexOf(changed) : -1;
        // A changed object that is not in the stack has no cell to repaint, so only its entry is
        // dropped.
        if (index < 0) {
            thumbnails_.erase(changed);
            return;
        }
        thumbnails_[changed] = make_thumbnail(*changed, kThumbnailRoom);
        viewport()->update(GetCellRect(index));
    } else if (hint == kHintSelection) {
        viewport()->update();
    }
}

QRect CComObjectStackView::GetCellRect(int index) const {
    // Cells are counted upward from the end of the content. With three objects in a viewport 500
    // high, cell 0 has its top at 428, cell 1 at 356 and cell 2 at 284.
    const int top = content_height() - kCell * (index + 1) - verticalScrollBar()->value();
    // The column stands in the middle of a view wider than a cell.
    const int left = std::max(0, (viewport()->width() - kCell) / 2);
    return QRect(left, top, kCell, kCell);
}

int CComObjectStackView::CellFromPoint(const QPoint& point, bool between) const {
    const int count = object_count();
    const int last = between ? count : count - 1;
    for (int i = 0; i <= last; ++i) {
        QRect cell = GetCellRect(i);
        // Position i is the gap beneath cell i. With cell 0 at 428 and cell 1 at 356, position 1
        // covers y 392 to 463: the lower half of cell 1 and the upper half of cell 0.
        if (between) cell.translate(0, kCell / 2);
        if (cell.contains(point)) return i;
    }
    return -1;
}

bool CComObjectStackView::DropObject(int from, const QPoint& point) {
    const int to = CellFromPoint(point, true);
    // `from` is checked against the present count because the stack may have changed during the
    // drag. Without a document the count is 0, so the call below is not reached with a null doc().
    if (to < 0 || from < 0 || from >= object_count()) return false;
    doc()->MoveInStack(from, to);
    return true;
}

void CComObjectStackView::make_thumbnails() {
    thumbnails_.clear();
    if (const CComposerDoc* document = doc())
        for (const CComDib* object : document->GetObjectStack())
            thumbnails_[object] = make_thumbnail(*object, kThumbnailRoom);
}

QImage CComObjectStackView::GetThumbnail(const CComDib* object) {
    if (auto found = thumbnails_.find(object); found != thumbnails_.end()) return found->second;
    return thumbnails_[object] = make_thumbnail(*object, kThumbnailRoom);
}

void CComObjectStackView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.color(QPalette::Button));
    const CComposerDoc* document = doc();
    if (!document) return;
    const CComObList& stack = document->GetObjectStack();
    const CComObList& selection = document->GetSelection();
    int index = 0;
    // The list's last object is the bottom one, so walking it backwards matches the cell
    // numbering. The index advances in the loop header so that skipped cells count too.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it, ++index) {
        const QRect cell = GetCellRect(index);
        if (!cell.intersects(event->rect())) continue;
        // A raised frame, the face, then the picture centred in it.
        platform::DrawRaisedFrame(painter, cell.adjusted(2, 2, -3, -3), colours);
        const QImage thumbnail = GetThumbnail(*it);
        if (!thumbnail.isNull()) {
            const QRect room = cell.adjusted(kInset, kInset, -kInset, -kInset);
            QRect place(QPoint(), thumbnail.size());
            place.moveCenter(room.center());
            painter.drawImage(place, thumbnail);
        }
        if (selection.Contains(*it)) {
            painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        }
    }
    if (drop_marker_ >= 0) {
        const QRect cell = GetCellRect(drop_marker_);
        // The bar lies across the boundary beneath the marked cell: for a cell from 356 to 427 it
        // fills rows 426 to 429.
        painter.fillRect(QRect(cell.left(), cell.bottom() - 1, kCell - 4, 4), Qt::black);
    }
}

void CComObjectStackView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_range();
}

void CComObjectStackView::scrollContentsBy(int, int) {
    // Cell positions come from the scroll bar's value, so a full repaint does the scrolling. The
    // marker is dropped because the pointer may now be over another position; the next drag move
    // sets it again.
    drop_marker_ = -1;
    viewport()->update();
}

void CComObjectStackView::mousePressEvent(QMouseEvent* event) {
    // Stays -1 unless a plain left press lands on a cell, so presses with Shift or Ctrl change the
    // selection without arming a drag.
    press_cell_ = -1;
    const QPoint point = event->position().toPoint();
    const int index = CellFromPoint(point, false);
    if (event->button() != Qt::LeftButton || index < 0) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    CComDib* object = doc()->GetObjectStack().GetAtPosition(index);
    if (event->modifiers() & Qt::ShiftModifier) {
        doc()->ExtendSelection(object, this);
    } else if (event->modifiers() & Qt::ControlModifier) {
        doc()->ToggleSelection(object, this);
    } else {
        doc()->SelectObject(object, this);
        press_cell_ = index;
        press_point_ = point;
    }
    viewport()->update();
}

void CComObjectStackView::mouseMoveEvent(QMouseEvent* event) {
    if (press_cell_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - press_point_).manhattanLength() >=
            QApplication::startDragDistance()) {
        const int index = press_cell_;
        // Cleared before start_drag, whose exec() runs its own event loop: a move delivered there
        // must not start a second drag.
        press_cell_ = -1;
        start_drag(index);
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CComObjectStackView::start_drag(int index) {
    // The drag takes ownership of the data, whose payload is the raw bytes of the index; dropEvent
    // reads the same int32_t back.
    auto* data = new QMimeData;
    const int32_t from = index;
    data->setData(reorder_format_, QByteArray(reinterpret_cast<const char*>(&from), sizeof from));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(GetThumbnail(doc()->GetObjectStack().GetAtPosition(index))));
    drag->exec(Qt::MoveAction);
    viewport()->update();
}

void CComObjectStackView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(reorder_format_))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CComObjectStackView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(reorder_format_)) {
        event->ignore();
        return;
    }
    const int target = CellFromPoint(event->position().toPoint(), true);
    if (target != drop_marker_) {
        drop_marker_ = target;
        viewport()->update();
    }
    if (target >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CComObjectStackView::dragLeaveEvent(QDragLeaveEvent* event) {
    drop_marker_ = -1;
    viewport()->update();
    QAbstractScrollArea::dragLeaveEvent(event);
}

void CComObjectStackView::dropEvent(QDropEvent* event) {
    drop_marker_ = -1;
    viewport()->update();
    const QByteArray bytes = event->mimeData()->data(reorder_format_);
    // Data without this view's format comes back as an empty array, so the size test rejects
    // foreign drags as well as payloads of a wrong length.
    if (bytes.size() != sizeof(int32_t) || !(event->possibleActions() & Qt::MoveAction)) {
        event->ignore();
        return;
    }
    int32_t from;
    std::memcpy(&from, bytes.constData(), sizeof from);
    if (DropObject(from, event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CComObjectStackView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const std::pair<uint32_t, const char*> items[] = {
        {ID_EDIT_OBJECT, "Edit O&bject..."}, {0, nullptr}, {ID_EDIT_CLEAR, "&Delete"},
        {ID_EDIT_DUPLICATE, "Dup&licate"},   {0, nullptr}, {ID_OBJECT_PROPERTIES, "Propert&ies"}};
    for (const auto& [id, text] : items) {
        if (!id) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(tr(text));
        // An init-capture: clang 14, which builds the sanitizer check, cannot capture a binding.
        connect(action, &QAction::triggered, this, [this, id = id] {
            if (command_handler_) command_handler_(id);
        });
    }
    // From the keyboard the menu opens near the viewport's top left corner, independent of where
    // the pointer is.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(QPoint(5, 5))
                          : event->globalPos();
    menu.exec(at);
}
