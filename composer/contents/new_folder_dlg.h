#pragma once
// The "Create Folder" dialog: asks for one folder name, empty ones included.

#include <QDialog>
#include <QLineEdit>

class CComNewFolderDlg : public QDialog {
  public:
    explicit CComNewFolderDlg(QWidget* parent = nullptr);
    QString FolderName() const { return name_->text(); }

  private:
    QLineEdit* name_;
};
