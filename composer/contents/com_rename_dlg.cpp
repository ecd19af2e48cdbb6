#include "composer/contents/com_rename_dlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/save/shown_text.h"

namespace {

/// The longest name the file systems take, in bytes.
constexpr size_t kMaxNameBytes = 255;

/// Renames `from` to `to` unless `to` exists, in one step, so that nothing another program
/// makes under the new name meanwhile is replaced; 0, or the error.
int rename_without_replacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system that cannot refuse the replacement in the rename: a second link that
    // refuses an existing name, then the old name goes. A folder cannot take a second link;
    // a rename never puts one in place of a file or a folder with entries.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

/// Why a rename failed, as the user can act on it.
QString rename_failure_cause(int error, const std::string& name, const std::string& new_name) {
    const QString old_text = platform::ShownPath(name);
    const QString new_text = platform::ShownPath(new_name);
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
    case ENOTDIR:
    case EISDIR:
        return QObject::tr("\"%1\" is already in the folder.").arg(new_text);
    case ENOENT:
        return QObject::tr("\"%1\" is no longer in the folder.").arg(old_text);
    case EACCES:
    case EPERM:
        return QObject::tr("The folder does not let you rename \"%1\".").arg(old_text);
    case EROFS:
        return QObject::tr("The folder is on a disk that cannot be written.");
    case EBUSY:
        return QObject::tr("\"%1\" is in use.").arg(old_text);
    case ENAMETOOLONG:
        return QObject::tr("The name is too long.");
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + ".";
    }
}

} // namespace

CComRenameDlg::CComRenameDlg(const std::string& folder, const std::string& path, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    if (!folder_.empty() && path.size() > folder_.size() + 1)
        name_ = path.substr(folder_.size() + 1);
    setWindowTitle(tr("Rename"));
    from_ = new QLineEdit(QString::fromStdString(name_));
    from_->setReadOnly(true);
    to_ = new QLineEdit(QString::fromStdString(name_));
    to_->setMinimumWidth(180);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &CComRenameDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("From:")), 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(tr("To:")), 1, 0);
    grid->addWidget(to_, 1, 1);
    grid->addWidget(buttons, 0, 2, 2, 1);
    to_->setFocus();
    to_->selectAll();
    stop_ = [](QWidget* owner, const QString& text) {
        QMessageBox::critical(owner, QString(), text);
    };
}

bool CComRenameDlg::nameAllowed(const std::string& name) const {
    if (name == "." || name == ".." || name.size() > kMaxNameBytes) return false;
    return name.find_first_of("/:\\") == std::string::npos && name.find('\0') == std::string::npos;
}

void CComRenameDlg::OnOK() {
    const std::string name = to_->text().toStdString();
    if (name.empty()) {
        stop_(this, tr("Specify a file name."));
        return;
    }
    if (!nameAllowed(name)) {
        stop_(this, tr("Cannot change the file name to the specified one."));
        return;
    }
    old_path_ = folder_ + "/" + name_;
    new_path_ = folder_ + "/" + name;
    if (name != name_ && !name_.empty()) {
        // Another entry of the name is never replaced; a failed rename keeps the dialog
        // open with its cause, so that the user can try another name.
        if (const int error = rename_without_replacing(old_path_, new_path_); error != 0) {
            stop_(this, tr("Cannot change the file name to the specified one.") + "\n" +
                            rename_failure_cause(error, name_, name));
            return;
        }
    }
    accept();
}
