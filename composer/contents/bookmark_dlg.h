#pragma once
// The "Edit Bookmarks" dialog: a list of bookmarks (title, path, file type) that the user
// adds to, replaces, removes and reorders; OK writes the list to the bookmark store.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>

class CComBookmarkDlg : public QDialog {
  public:
    CComBookmarkDlg(const std::string& path, int kind, QWidget* parent = nullptr);

    void LoadBookmarks();
    void SaveBookmarks();
    void SetRow(int index, const QString& title, const QString& path, const QString& type);
    void UpdateButtons();

    void OnAdd();
    void OnReplace();
    void OnRemove();
    void OnMove(int step);
    void OnBrowse();
    void accept() override;

    /// Asks for a folder starting at the given one; none on Cancel. Tests answer it.
    std::function<std::optional<std::string>(const QString&)> choose_folder;
    /// Asks whether to save when the window is closed. Tests answer it.
    std::function<bool()> ask_save;

    QTreeWidget* List() const { return list_; }
    QLineEdit* TitleEdit() const { return title_; }
    QLineEdit* PathEdit() const { return path_; }
    QComboBox* TypeCombo() const { return types_; }
    QPushButton* Button(int id) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnRowSelected();
    int SelectedRow() const;

    QTreeWidget* list_;
    QLineEdit* title_;
    QLineEdit* path_;
    QComboBox* types_;
    QStringList type_names_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* add_;
    QPushButton* replace_;
    QPushButton* remove_;
    QPushButton* browse_;
};
