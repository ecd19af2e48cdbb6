/*
 * Lists the document's frames as tree rows, one top-level item per frame, with the frame's pointer
 * stored in the item. The document drives the contents through OnUpdate, which inserts, refreshes
 * or rebuilds rows; caret and selection live in the widget and are reached by row number. A new
 * current row shows its frame in the main view, unless m_filling marks that rows are being
 * written. Mouse handling tells clicks from drags, and drags and drops are passed to the document.
 * The stored pointers hold only while the rows match the document, so list changes must arrive
 * through OnUpdate.
 */
#include "animator/views/anm_list_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "animator/document/anm_doc.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/views/anm_frame_drop.h"
#include "animator/views/anm_insertion_row.h"
#include "animator/views/anm_list_row_texts.h"
#include "platform/messages/main_window.h"

namespace {

// The title's string id, the alignment shared by heading and cells, and the least width in pixels.
struct Column {
    uint32_t title;
    Qt::Alignment alignment;
    int width;
};

// In the order of the texts from ListRowTexts, since both are read with the same column number.
constexpr Column kColumns[kAnmListColumns] = {
    {IDS_ANM_COLUMN_FRAME, Qt::AlignHCenter, 90},
    {IDS_ANM_COLUMN_SIZE, Qt::AlignRight, 60},
    {IDS_ANM_COLUMN_POSITION, Qt::AlignRight, 70},
    {IDS_ANM_COLUMN_DELAY, Qt::AlignRight, 60},
    {IDS_ANM_COLUMN_DISPOSAL, Qt::AlignHCenter, 70},
    {IDS_ANM_COLUMN_TRANSPARENCY, Qt::AlignHCenter, 50},
    {IDS_ANM_COLUMN_PALETTE, Qt::AlignHCenter, 80},
    {IDS_ANM_COLUMN_COLORS, Qt::AlignRight, 40},
    {IDS_ANM_COLUMN_INTERLACE, Qt::AlignHCenter, 90},
};

} // namespace

CAnmListView::CAnmListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setColumnCount(kAnmListColumns);
    QStringList titles;
    for (const Column& column : kColumns)
        titles << QString::fromStdString(LoadAnmString(column.title));
    setHeaderLabels(titles);
    // Measured in the header's own font: in a 60-pixel column a title 50 pixels wide gives 66,
    // while one of 30 leaves 60.
    const QFontMetrics metrics(header()->font());
    for (int c = 0; c < kAnmListColumns; ++c) {
        // Wide enough for the title, so that no heading is cut.
        setColumnWidth(c, std::max(kColumns[c].width, metrics.horizontalAdvance(titles[c]) + 16));
        headerItem()->setTextAlignment(c, kColumns[c].alignment | Qt::AlignVCenter);
    }
    header()->setStretchLastSection(false);
    // Having no current item is passed on as row -1, which on_current_changed ignores.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        on_current_changed(item ? indexOfTopLevelItem(item) : -1);
    });
}

CAnmDoc* CAnmListView::GetAnmDocument() const {
    // The view may only be attached to a CAnmDoc, as the cast does not check; a null document
    // stays null.
    return static_cast<CAnmDoc*>(GetDocument());
}

AnmFrame* CAnmListView::frame_of(int row) const {
    // A row out of range has no item and gives null. So does an item that RefreshRow has not
    // filled yet, because its missing data reads as 0.
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? reinterpret_cast<AnmFrame*>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

void CAnmListView::RefreshRow(AnmFrame* frame, int row) {
    CAnmDoc* doc = GetAnmDocument();
    if (!doc || !frame) return;
    // A negative row asks for the frame to be looked up in the document; if that finds no row
    // either, the check below ends the call.
    if (row < 0) row = doc->GetFrameIndex(frame);
    QTreeWidgetItem* item = topLevelItem(row);
    if (row < 0 || !item) return;
    const auto texts = ListRowTexts(*frame, row);
    for (int c = 0; c < kAnmListColumns; ++c) {
        item->setText(c, QString::fromStdString(texts[size_t(c)]));
        item->setTextAlignment(c, kColumns[c].alignment | Qt::AlignVCenter);
    }
    // Written on every refresh, not just once, because after an insertion or a new order a row can
    // stand for another frame.
    item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(frame)));
}

void CAnmListView::rebuild() {
    CAnmDoc* doc = GetAnmDocument();
    // Clearing and adding items can change the current item. The flag keeps that signal from
    // stopping playback and switching the frame in the main view.
    m_filling = true;
    clear();
    if (doc) {
        for (AnmFrame* frame : doc->GetFrames()) {
            // The item joins the tree before it is filled, because RefreshRow finds it by its row.
            addTopLevelItem(new QTreeWidgetItem);
            RefreshRow(frame, topLevelItemCount() - 1);
        }
    }
    m_filling = false;
}

void CAnmListView::OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) {
    CAnmDoc* doc = GetAnmDocument();
    // Hints above kAnmHintFrameChanged do not concern the list. Of the others, those without a
    // branch of their own rebuild all rows, as does an insertion that comes without its object.
    if (!doc || hint > kAnmHintFrameChanged) return;
    if (hint == kAnmHintInserted && object) {
        const auto& inserted = static_cast<CAnmInsertHint&>(*object);
        m_filling = true;
        // With 5 rows, index -1 starts at row 5, index 0 at row 1 and index 3 at row 3. The new
        // items stay blank until the refresh loop below.
        int row = InsertionRow(inserted.index, topLevelItemCount());
        for (AnmFrame* frame : inserted.frames) {
            (void)frame;
            insertTopLevelItem(row++, new QTreeWidgetItem);
        }
        // The numbers of every later row shift.
        for (int r = 0; r < doc->GetFrameCount(); ++r)
            RefreshRow(doc->GetFrameAt(r), r);
        m_filling = false;
    } else if (hint == kAnmHintFrameChanged) {
        // No row is given, so RefreshRow looks it up; a null object does nothing.
        RefreshRow(static_cast<AnmFrame*>(object));
    } else {
        rebuild();
    }
    viewport()->update();
}

int CAnmListView::GetCaretIndex() const {
    const QModelIndex index = currentIndex();
    // Having no current row is reported as row 0, so the result alone does not tell the two apart.
    return index.isValid() ? index.row() : 0;
}

AnmFrame* CAnmListView::GetCaretFrame() const {
    return frame_of(GetCaretIndex());
}

bool CAnmListView::SetCaretIndex(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (row < 0 || !item) return false;
    // NoUpdate moves the caret and leaves the selection as it is. The change still raises the
    // signal, so the main view follows unless m_filling is set.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(item);
    return true;
}

bool CAnmListView::SelectRow(int row, bool select) {
    // Row -1 stands for all rows; other negative rows fail, as do rows past the end.
    if (row == -1) {
        if (select)
            selectAll();
        else
            clearSelection();
        return true;
    }
    QTreeWidgetItem* item = topLevelItem(row);
    if (row < 0 || !item) return false;
    item->setSelected(select);
    return true;
}

bool CAnmListView::IsRowSelected(int row) const {
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    return item && item->isSelected();
}

int CAnmListView::GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const {
    frames.clear();
    // Going by row returns the frames in list order, not in the order they were selected.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        AnmFrame* frame = frame_of(row);
        if (topLevelItem(row)->isSelected() && frame && (includeAttribute || !frame->IsAttribute()))
            frames.push_back(frame);
    }
    return int(frames.size());
}

void CAnmListView::on_current_changed(int row) {
    CAnmDoc* doc = GetAnmDocument();
    if (m_filling || !doc || row < 0) return;
    if (CAnmMainView* view = doc->GetMainView()) {
        // Playback stops before the chosen frame is shown.
        view->StopPlay();
        view->ShowFrameAt(row);
    }
}

int CAnmListView::DropRowAt(QPoint point) const {
    const int count = topLevelItemCount();
    // The band of a row spans the whole width, so only the height decides.
    const QModelIndex index = indexAt(QPoint(header()->sectionViewportPosition(0), point.y()));
    // Over row 0 this gives 1, since nothing is inserted ahead of the attribute frame.
    if (index.isValid()) return InsertionRow(index.row(), count);
    // Outside all rows, a point below the last one, or in an empty list, means the end. Any other
    // point gives -1, which hides the marker and makes DropFramesAtRow refuse.
    const bool below = count == 0 || point.y() > visualItemRect(topLevelItem(count - 1)).bottom();
    return below ? count : -1;
}

void CAnmListView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Forgets the previous press, so that its leftovers cannot start a drag or alter the
    // selection.
    m_pressRow = -1;
    m_pendingSelect = m_pendingToggle = false;
    if (event->button() == Qt::RightButton) {
        // Runs before the base class sees the press, so the caret is still the one from before it.
        if (CAnmDoc* doc = GetAnmDocument(); doc && doc->GetMainView())
            doc->GetMainView()->ShowFrameAt(GetCaretIndex());
        QTreeWidget::mousePressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (event->button() == Qt::LeftButton && index.isValid() &&
        (keys == Qt::NoModifier || keys == Qt::ControlModifier) && IsRowSelected(index.row())) {
        // Keep the whole selection until the release, so that a drag (a copy with Ctrl)
        // can carry it; the release narrows it, or takes the row out with Ctrl.
        m_pendingSelect = keys == Qt::NoModifier;
        m_pendingToggle = !m_pendingSelect;
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    } else {
        QTreeWidget::mousePressEvent(event);
    }
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // Only a left press on a row arms a drag. Otherwise m_pressRow stays -1 and moves go to
        // the base class.
        m_pressRow = index.row();
        m_pressPoint = point;
    }
}

void CAnmListView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // A press on a row never sweeps a selection: far enough, it drags the selected rows.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Reached once the horizontal and vertical distances add up to the start distance: with 10, a
    // move of 6 and 3 is too short and 6 and 4 is enough. Clearing the state before the drag keeps
    // the later release from changing the selection.
    m_pressRow = -1;
    m_pendingSelect = m_pendingToggle = false;
    // The drag takes the rest of the press; Qt delivers the release when it is over.
    if (CAnmDoc* doc = GetAnmDocument()) doc->DragFrames(this);
}

void CAnmListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The row under the release counts here, even if the press was on another one.
    if (m_pendingSelect && index.isValid()) {
        setCurrentIndex(index);
        selectionModel()->select(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Unlike narrowing, taking a row out needs the release on the very row that was pressed.
    if (m_pendingToggle && index.isValid() && index.row() == m_pressRow)
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    m_pendingSelect = m_pendingToggle = false;
    m_pressRow = -1;
    QTreeWidget::mouseReleaseEvent(event);
}

void CAnmListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    platform::SendMessage(platform::GetMainWindow(), WM_ANM_SHOWPROPERTIESBAR, 1, 0);
}

void CAnmListView::paintEvent(QPaintEvent* event) {
    // The rows are painted first, so that the marker lies on top of them.
    QTreeWidget::paintEvent(event);
    if (m_dropMarker < 0 || topLevelItemCount() == 0) return;
    // A 4-pixel band on the top edge of the drop row, or the bottom edge of the last row.
    const bool end = m_dropMarker >= topLevelItemCount();
    // With 3 rows, marker 3 has no item of its own and uses the lower edge of row 2.
    const QRect row = visualItemRect(topLevelItem(end ? topLevelItemCount() - 1 : m_dropMarker));
    // QRect::bottom() is the last pixel inside the row, hence the 1 added. An edge at 40 gives a
    // band from 38 to 41.
    const int y = end ? row.bottom() + 1 : row.top();
    QPainter painter(viewport());
    // Combining white by XOR inverts the pixels under the pattern, so the band shows on light and
    // dark rows.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(0, y - 2, viewport()->width(), 4), QBrush(Qt::white, Qt::Dense4Pattern));
}

void CAnmListView::set_drop_marker(int row) {
    // Moves arrive often during a drag; a repaint is queued only when the row changes.
    if (row == m_dropMarker) return;
    m_dropMarker = row;
    viewport()->update();
}

void CAnmListView::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends the move events only after the enter event is accepted, so both take the same
    // decision.
    dragMoveEvent(event);
}

void CAnmListView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!AcceptFrameDrag(event, GetAnmDocument())) return;
    set_drop_marker(DropRowAt(point));
    // The base class does not see this event, so scrolling is started here once the point comes
    // within the margin of an edge: with a margin of 16, a point at height 10 starts it.
    const QRect inner = viewport()->rect().adjusted(autoScrollMargin(), autoScrollMargin(),
                                                    -autoScrollMargin(), -autoScrollMargin());
    if (hasAutoScroll() && !inner.contains(point)) startAutoScroll();
}

void CAnmListView::dragLeaveEvent(QDragLeaveEvent* event) {
    set_drop_marker(-1);
    stopAutoScroll();
    QTreeWidget::dragLeaveEvent(event);
}

void CAnmListView::dropEvent(QDropEvent* event) {
    // The marker and the scrolling end before the paste, whatever its outcome. The row is worked
    // out anew from the drop point, not taken from the marker.
    set_drop_marker(-1);
    stopAutoScroll();
    DropFramesAtRow(event, GetAnmDocument(), DropRowAt(event->position().toPoint()));
}

void CAnmListView::contextMenuEvent(QContextMenuEvent* event) {
    if (CAnmDoc* doc = GetAnmDocument())
        doc->TrackFrameMenu(event->globalPos().x(), event->globalPos().y());
    // Accepted even without a document, so the event does not travel on to the parent.
    event->accept();
}
