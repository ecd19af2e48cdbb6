#include "platform/dialog_frame.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace platform {
namespace {

// Polish comes before the window is mapped, so the window manager sees the fixed size when it
// first decorates the dialog.
class DialogFrameFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow()) UseDialogFrame(*dialog);
        } else if (event->type() == QEvent::Resize) {
            // A message box sets its size as it is shown (before it is mapped) and again
            // whenever its text changes; each time it comes here.
            auto* box = qobject_cast<QMessageBox*>(watched);
            if (box && box->isWindow()) FitMessageBoxTitle(*box);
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
    int wanted = MessageBoxWidthForTitle(box.windowTitle());
    if (const QScreen* screen = box.screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (box.width() >= wanted) return;
    box.setFixedSize(wanted, box.height());
}

void InstallDialogFrames(QApplication& application) {
    application.installEventFilter(new DialogFrameFilter(&application));
}

} // namespace platform
