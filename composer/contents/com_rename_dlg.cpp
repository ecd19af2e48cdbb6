#include "composer/contents/com_rename_dlg.h"

#include <cstdio>
#include <filesystem>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

/// The longest name the file systems take, in bytes.
constexpr size_t kMaxNameBytes = 255;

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
    if (name.find_first_of("/:\\") != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    // Renaming onto another entry would silently replace it.
    std::error_code ec;
    return name == name_ || !std::filesystem::exists(std::filesystem::path(folder_) / name, ec);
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
    if (name != name_ && !name_.empty()) std::rename(old_path_.c_str(), new_path_.c_str());
    accept();
}
