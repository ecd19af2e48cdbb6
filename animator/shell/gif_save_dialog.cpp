/*
 * Settles the name of a GIF about to be written. The name rule goes to the save dialog as a
 * callback, so the path that comes back has already been through it.
 */
#include "animator/shell/gif_save_dialog.h"

#include "animator/shell/anm_file_filters.h"
#include "platform/save/save_name_dialog.h"
#include "toolkit/file_kind.h"

std::string WithGifExtension(const std::string& name) {
    if (name.empty()) return name;
    const std::filesystem::path path(name);
    if (path.has_extension()) {
        // The extension alone, without its dot, names the kind.
        const std::string extension = path.extension().string().substr(1);
        const vFileKind kind = FileTypeFromExtension(extension.c_str());
        // An ending that maps to no known kind stays, just as a GIF one does; only a known other
        // kind falls through and gets the second ending.
        if (kind == vFileGIF || kind == vFileNone) return name;
    }
    return name + "." + kGifExtension;
}

std::optional<std::filesystem::path> AskGifSavePath(QWidget* parent, const QString& title,
                                                    const std::string& proposed) {
    const std::filesystem::path start(proposed);
    platform::SaveNameDialog dialog(parent, title, GifFileFilter(), [](const QString& chosen) {
        return QString::fromStdString(WithGifExtension(chosen.toStdString()));
    });
    dialog.setDefaultSuffix(QString::fromLatin1(kGifExtension));
    // A bare file name has no parent path; the dialog then keeps its own starting folder.
    if (start.has_parent_path()) dialog.setDirectory(QString::fromStdString(start.parent_path()));
    dialog.selectFile(QString::fromStdString(start.filename().string()));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.SettledFile().toStdString();
}
