#include "animator/shell/gif_save_dialog.h"

#include <QFileDialog>

#include "animator/shell/anm_file_filters.h"

std::string WithGifExtension(const std::string& name) {
    if (name.empty() || std::filesystem::path(name).has_extension()) return name;
    return name + "." + kGifExtension;
}

std::optional<std::filesystem::path> AskGifSavePath(QWidget* parent, const QString& title,
                                                    const std::string& proposed) {
    const std::filesystem::path start(proposed);
    QFileDialog dialog(parent, title, QString(), GifFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(kGifExtension));
    if (start.has_parent_path()) dialog.setDirectory(QString::fromStdString(start.parent_path()));
    dialog.selectFile(QString::fromStdString(start.filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}
