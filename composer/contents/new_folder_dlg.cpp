/*
 * Builds a prompt with one line edit above OK and Cancel; OK accepts whatever was typed, so
 * checking the name is left to the caller.
 */
#include "composer/contents/new_folder_dlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CComNewFolderDlg::CComNewFolderDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Create Folder"));
    name_ = new QLineEdit(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name_);
    layout->addWidget(buttons);
}
