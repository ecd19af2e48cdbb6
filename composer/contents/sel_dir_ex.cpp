/*
 * Lets the user pick a folder and gives its path the upper and lower case stored on disk. DoModal
 * cleans the chosen path and hands it to CanonicalPathCase, which rebuilds it from left to right,
 * looking up each name in the part already corrected.
 */
#include "composer/contents/sel_dir_ex.h"

#include <QDir>
#include <QFileDialog>

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

/// The entry of `folder` named `name`: itself when it exists, else the first that differs
/// only in case, else `name` unchanged.
std::string stored_name(const std::string& folder, const std::string& name) {
    QDir dir(QString::fromStdString(folder.empty() ? "." : folder));
    const QString wanted = QString::fromStdString(name);
    // An exact name is kept first, so a sibling that differs only in case cannot replace it.
    if (dir.exists(wanted)) return name;
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return entry.toStdString();
    return name;
}

} // namespace

std::string CanonicalPathCase(const std::string& path) {
    std::string out;
    size_t at = 0;
    if (path.size() > 2 && path[1] == ':' && is_separator(path[2])) {
        out = {char(std::toupper(static_cast<unsigned char>(path[0]))), ':', path[2]};
        at = 3;
    }
    // The first name after a double separator is copied without a lookup: \\host\share goes on at
    // index 7, with share.
    if (path.size() - at > 1 && is_separator(path[at]) && is_separator(path[at + 1])) {
        size_t end = at + 2;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        end = std::min(end + 1, path.size());
        out += path.substr(at, end - at);
        at = end;
    }
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        if (end > at) out += stored_name(out, path.substr(at, end - at));
        // Separators are copied as they stand. A leading slash gives an empty name, so only the
        // slash is added and the next name is looked up in "/".
        if (end < path.size()) out += path[end];
        at = end + 1;
    }
    return out;
}

CSelDirEx::CSelDirEx(QString start, QString title)
    : start_(std::move(start)), title_(title.isEmpty() ? QString("Select Folder") : title) {}

bool CSelDirEx::DoModal() {
    QFileDialog dialog(nullptr, title_, start_);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    folder_ = CanonicalPathCase(QDir::cleanPath(dialog.selectedFiles().first()).toStdString());
    return true;
}
