// The canvas as a drop target and the main window's title with the zoom. Dropped data
// comes from other programs: the document's paste reads it with its own bounds, and the
// view only decides where and how it is pasted.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include "composer/canvas/composer_view.h"
#include "composer/document/com_data_source.h"
#include "composer/document/composer_doc.h"
#include "platform/settings/application_title.h"

namespace {

/// Paste modes of a drop.
constexpr int kPasteAsObject = -1;
constexpr int kPasteFit = 2;
constexpr int kPasteBackground = 3;

} // namespace

QString ZoomedTitle(const std::string& document_title, const std::string& application,
                    int32_t zoom) {
    // "[*]" shows as "*" while the window is marked modified, and as nothing otherwise: the
    // zoom keeps the mark of unsaved work. A "[*]" in the document's own name is doubled,
    // which Qt shows as it stands.
    QString doc = QString::fromStdString(document_title);
    doc.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    doc += QStringLiteral("[*]");
    const QString app = QString::fromStdString(application);
    if (zoom < kActualSize)
        return QString::asprintf("%s - %s (x 1/%d)", qPrintable(doc), qPrintable(app),
                                 kActualSize / zoom);
    if (zoom > kActualSize)
        return QString::asprintf("%s - %s (x %d)", qPrintable(doc), qPrintable(app),
                                 zoom / kActualSize);
    return doc + " - " + app;
}

void CComposerView::UpdateTitle() {
    const CComposerDoc* doc = GetDocument();
    QWidget* frame = window();
    if (!doc || frame == this) return;
    frame->setWindowTitle(ZoomedTitle(doc->GetTitle(), platform::ApplicationTitle(), GetZoom()));
}

void CComposerView::dragEnterEvent(QDragEnterEvent* event) {
    if (mode_ == kModeCross || !CComposerDoc::CanPaste(event->mimeData())) {
        event->ignore();
        return;
    }
    paste_mode_ = kPasteAsObject;
    paste_text_.clear();
    right_button_drag_ = event->buttons() & Qt::RightButton;
    // A template dragged from the gallery pastes as its page says (background, frame or
    // objects), and a logo takes the gallery's logo text.
    if (event->mimeData()->hasFormat(ComFormatMime(kGalleryDropFormat)) && hooks_.gallery_page) {
        const std::optional<int> page = hooks_.gallery_page();
        paste_mode_ = page.value_or(kPasteAsObject);
        if (page && hooks_.gallery_text) paste_text_ = hooks_.gallery_text();
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CComposerView::dragMoveEvent(QDragMoveEvent* event) {
    if (mode_ == kModeCross || !CComposerDoc::CanPaste(event->mimeData())) {
        event->ignore();
        return;
    }
    right_button_drag_ = event->buttons() & Qt::RightButton;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CComposerView::dropEvent(QDropEvent* event) {
    const QPoint client = event->position().toPoint();
    // The right button, or Ctrl+Shift where the desktop drags only with the left button,
    // asks how to paste.
    const bool ask = right_button_drag_ || (event->buttons() & Qt::RightButton) ||
                     (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
                         (Qt::ControlModifier | Qt::ShiftModifier);
    right_button_drag_ = false;
    if (ask && !choose_paste_mode(viewport()->mapToGlobal(client))) {
        event->ignore();
        return;
    }
    if (!DropAt(event->mimeData(), client)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drag began in the gallery, which kept the keyboard: the canvas takes it, so that
    // the arrow keys, Ctrl+X and Delete act on the dropped object, not on the gallery's file.
    setFocus(Qt::OtherFocusReason);
}

bool CComposerView::choose_paste_mode(QPoint global) {
    QMenu menu(this);
    QAction* background = menu.addAction(tr("Paste into &Background"));
    QAction* object = menu.addAction(tr("Paste as &Object"));
    QAction* fit = menu.addAction(tr("&Fit and Paste"));
    menu.addSeparator();
    menu.addAction(tr("Cancel"));
    // The gallery's page decides the default; a page's own kind greys the other two.
    if (paste_mode_ == kPasteFit) {
        menu.setDefaultAction(fit);
        background->setEnabled(false);
        object->setEnabled(false);
    } else if (paste_mode_ == kPasteBackground) {
        menu.setDefaultAction(background);
        object->setEnabled(false);
        fit->setEnabled(false);
    } else {
        menu.setDefaultAction(object);
        const bool gallery_objects = paste_mode_ == 0 || paste_mode_ == 1;
        background->setEnabled(!gallery_objects);
        fit->setEnabled(!gallery_objects);
    }
    QAction* chosen = menu.exec(global);
    if (chosen == background)
        paste_mode_ = kPasteBackground;
    else if (chosen == object)
        paste_mode_ = kPasteAsObject;
    else if (chosen == fit)
        paste_mode_ = kPasteFit;
    else
        return false;
    return true;
}

bool CComposerView::DropAt(const QMimeData* data, QPoint client) {
    CComposerDoc* doc = GetDocument();
    if (!doc || !data) return false;
    ComDropContext context;
    context.mode = paste_mode_;
    context.text = paste_text_;
    dPoint point(client.x(), client.y());
    ClientToDocPoint(point);
    context.point = point;
    const bool pasted = doc->Paste(data, &context);
    paste_mode_ = kPasteAsObject;
    paste_text_.clear();
    return pasted;
}
