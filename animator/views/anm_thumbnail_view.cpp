#include "animator/views/anm_thumbnail_view.h"

#include <QContextMenuEvent>
#include <QResizeEvent>

#include <algorithm>

#include "animator/document/anm_doc.h"
#include "animator/res/anm_messages.h"
#include "animator/views/anm_insertion_row.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "platform/messages/message_bus.h"

namespace {

platform::MessageTarget* grandparent_of(const QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    return parent ? dynamic_cast<platform::MessageTarget*>(parent->parentWidget()) : nullptr;
}

} // namespace

CAnmThumbnailView::CAnmThumbnailView(QWidget* parent)
    : QWidget(parent), m_list(new CAnmThumbnailListBox(this)) {
    m_list->SetThumbnailSize(
        int(platform::SendMessage(grandparent_of(this), WM_ANM_GETTHUMBNAILSIZE, 0, 0)));
    setFocusProxy(m_list);
}

CAnmDoc* CAnmThumbnailView::GetAnmDocument() const {
    return static_cast<CAnmDoc*>(GetDocument());
}

void CAnmThumbnailView::layout_strip() {
    const int h = m_list->GetStripHeight();
    m_list->setGeometry(0, height() >= h ? 0 : height() - h, width(), h);
}

void CAnmThumbnailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_strip();
    const int h = m_list->GetStripHeight();
    // The child frame grows or shrinks the upper pane so that the strip keeps its height.
    if (event->size().height() != h) {
        platform::SendMessage(grandparent_of(this), WM_ANM_ADJUSTUPPERPANE,
                              platform::WPARAM(intptr_t(event->size().height() - h)), 0);
        // The new size arrives without an event of its own while this view is being shown
        // (the pane made anew when the frame list turns back into thumbnails): the strip
        // is placed for it here.
        layout_strip();
    }
}

void CAnmThumbnailView::refill() {
    CAnmDoc* doc = GetAnmDocument();
    m_list->m_doc = doc;
    m_list->ResetContent();
    if (!doc) return;
    for (AnmFrame* frame : doc->GetFrames())
        m_list->AddItem(frame);
}

void CAnmThumbnailView::OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) {
    if (hint > kAnmHintFrameChanged) return;
    if (hint == kAnmHintInserted && object) {
        const auto& inserted = static_cast<CAnmInsertHint&>(*object);
        // From the last to the first, so they end up in order at the row.
        const int row = InsertionRow(inserted.index, m_list->GetCount());
        for (auto it = inserted.frames.rbegin(); it != inserted.frames.rend(); ++it)
            m_list->InsertItem(row, *it);
    } else if (hint == kAnmHintFrameChanged) {
        m_list->InvalidateFrame(static_cast<AnmFrame*>(object));
        return;
    } else {
        refill();
    }
    update();
}

int CAnmThumbnailView::GetCaretIndex() const {
    // As a list box answers before any item had the caret: the first item.
    return std::max(m_list->GetCaretIndex(), 0);
}

AnmFrame* CAnmThumbnailView::GetCaretFrame() const {
    return m_list->GetItemFrame(GetCaretIndex());
}

bool CAnmThumbnailView::SetCaretIndex(int row) {
    return m_list->SetCaretIndex(row);
}

bool CAnmThumbnailView::SelectRow(int row, bool select) {
    return m_list->SetSel(row, select);
}

bool CAnmThumbnailView::IsRowSelected(int row) const {
    return m_list->GetSel(row);
}

int CAnmThumbnailView::GetSelectedFrames(std::vector<AnmFrame*>& frames,
                                         bool includeAttribute) const {
    frames.clear();
    for (int i = 0; i < m_list->GetCount(); ++i) {
        AnmFrame* frame = m_list->GetItemFrame(i);
        if (m_list->GetSel(i) && (includeAttribute || !frame->IsAttribute()))
            frames.push_back(frame);
    }
    return int(frames.size());
}

void CAnmThumbnailView::contextMenuEvent(QContextMenuEvent* event) {
    if (CAnmDoc* doc = GetAnmDocument())
        doc->TrackFrameMenu(event->globalPos().x(), event->globalPos().y());
    event->accept();
}
