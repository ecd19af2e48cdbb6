#pragma once
// The Rename dialog of the contents file list: shows the entry's name and renames it within
// its folder to the name typed, refusing names that would leave the folder or replace
// another entry (even one made meanwhile), and telling why the file system refused a rename.

#include <functional>
#include <string>

#include <QDialog>

class QLineEdit;

class CComRenameDlg : public QDialog {
  public:
    /// folder: the entry's folder without a trailing "/"; path: the entry's full path.
    CComRenameDlg(const std::string& folder, const std::string& path, QWidget* parent = nullptr);

    /// Checks the new name and renames; the dialog stays open after a refusal or a failed
    /// rename.
    void OnOK();

    /// Shows a refusal (a stop message); replaceable for tests.
    void SetStopMessage(std::function<void(QWidget*, const QString&)> stop) {
        stop_ = std::move(stop);
    }
    QLineEdit* ToField() const { return to_; }
    const std::string& Name() const { return name_; }
    const std::string& NewPath() const { return new_path_; }

  private:
    bool nameAllowed(const std::string& name) const;

    std::string folder_;
    std::string name_;
    std::string old_path_;
    std::string new_path_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    std::function<void(QWidget*, const QString&)> stop_;
};
