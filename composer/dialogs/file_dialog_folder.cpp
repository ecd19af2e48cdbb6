#include "composer/dialogs/file_dialog_folder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString& last_folder() {
    static QString folder;
    return folder;
}

} // namespace

QString FileDialogFolder() {
    // The program never changes its working folder, so it is still the start folder.
    if (!last_folder().isEmpty() && QFileInfo(last_folder()).isDir()) return last_folder();
    return QDir::currentPath();
}

void RememberFileDialogFolder(const QString& chosen_file) {
    if (chosen_file.isEmpty()) return;
    last_folder() = QFileInfo(chosen_file).absolutePath();
}
