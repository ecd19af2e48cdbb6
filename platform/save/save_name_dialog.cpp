#include "platform/save/save_name_dialog.h"

#include <QFileInfo>
#include <QMessageBox>

#include "platform/save/shown_text.h"

namespace platform {

SaveNameDialog::SaveNameDialog(QWidget* parent, const QString& title, const QString& filter,
                               std::function<QString(const QString&)> settle)
    : QFileDialog(parent, title, QString(), filter), settle_(std::move(settle)) {
    setAcceptMode(QFileDialog::AcceptSave);
    // The question is asked here, of the settled name; the dialog's own would name the file
    // as typed. A desktop's own dialog would answer without coming back here.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setOption(QFileDialog::DontUseNativeDialog, true);
}

void SaveNameDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (chosen.size() != 1) return QFileDialog::accept();
    const QString settled = settle_ ? settle_(chosen.front()) : chosen.front();
    const QFileInfo target(settled);
    // A folder chosen is opened by the dialog, which then stays.
    if (target.exists() && !QFileInfo(chosen.front()).isDir() &&
        QMessageBox::warning(
            this, windowTitle(),
            tr("%1 already exists.\nDo you want to replace it?").arg(ShownText(target.fileName())),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    settled_ = settled;
    QFileDialog::accept();
}

} // namespace platform
