#include "platform/dialog_frame.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLayout>

namespace platform {
namespace {

// Polish comes before the window is mapped, so the window manager sees the fixed size when it
// first decorates the dialog.
class DialogFrameFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) UseDialogFrame(*dialog);
        return false;
    }
};

} // namespace

void UseDialogFrame(QDialog& dialog) {
    if (qobject_cast<QFileDialog*>(&dialog)) return;
    dialog.setSizeGripEnabled(false);
    QLayout* layout = dialog.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint)
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

void InstallDialogFrames(QApplication& application) {
    application.installEventFilter(new DialogFrameFilter(&application));
}

} // namespace platform
