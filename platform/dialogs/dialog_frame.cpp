#include "platform/dialogs/dialog_frame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

#include "platform/save/shown_text.h"

namespace platform {
namespace {

/// Marks a file dialog already given its width: the user's own size stands after that.
constexpr const char* kWidened = "platformFileDialogWidened";

// Polish comes before the window is mapped, so the window manager sees the fixed size when it
// first decorates the dialog. A message box is given its least width then, and again when its
// title changes: it lays itself out over that width, as it is shown and whenever its text
// changes. Nothing here follows the box's resize events, which also bring the sizes a window
// system reports, a window's first 100 x 30 pixels among them.
class DialogFrameFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            auto* files = qobject_cast<QFileDialog*>(watched);
            if (files && files->isWindow() && !files->property(kWidened).toBool()) {
                files->setProperty(kWidened, true);
                WidenFileDialog(*files);
            }
            return false;
        }
        if (type != QEvent::Polish && type != QEvent::WindowTitleChange) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        if (type == QEvent::Polish) UseDialogFrame(*dialog);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            if (type == QEvent::Polish) UsePlainMessageText(*box);
            FitMessageBoxTitle(*box);
        }
        return false;
    }
};

/// The title bar's icon, its buttons (minimize, maximize, close) and the padding around them, in
/// title-font heights: what window managers draw beside the title text.
constexpr int kTitleBarExtraHeights = 10;

} // namespace

void UseDialogFrame(QDialog& dialog) {
    if (qobject_cast<QFileDialog*>(&dialog)) return;
    dialog.setSizeGripEnabled(false);
    QLayout* layout = dialog.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint)
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

int MessageBoxWidthForTitle(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + kTitleBarExtraHeights * metrics.height();
}

void FitMessageBoxTitle(QMessageBox& box) {
    auto* buttons = box.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!buttons || !box.layout()) return;
    int wanted = MessageBoxWidthForTitle(box.windowTitle());
    if (const QScreen* screen = box.screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    // The row of buttons spans the box: its least width is the box's, less the margins.
    const QMargins margins = box.layout()->contentsMargins();
    buttons->setMinimumWidth(std::max(0, wanted - margins.left() - margins.right()));
}

void UsePlainMessageText(QMessageBox& box) {
    if (box.textFormat() == Qt::AutoText) UsePlainText(box);
}

void WidenFileDialog(QFileDialog& dialog) {
    // Qt's own size cuts the list's columns; a larger size the caller gave is kept.
    QSize size = dialog.size().expandedTo(QSize(kFileDialogWidth, kFileDialogHeight));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    // The room goes to the last column (the date), which Qt's own widths cut short.
    if (auto* list = dialog.findChild<QTreeView*>()) list->header()->setStretchLastSection(true);
}

QObject* InstallDialogFrames(QApplication& application) {
    auto* filter = new DialogFrameFilter(&application);
    application.installEventFilter(filter);
    return filter;
}

} // namespace platform
