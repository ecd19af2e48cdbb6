#pragma once
// The save dialog of a file of one kind: the name the user chose is given the kind's
// extension before the dialog asks whether to replace a file, so that the question is asked
// of the file that will really be written ("photo.png" saved as a document is
// "photo.png.mif": the dialog asks about that one, and not about a picture "photo.png" that
// the save leaves alone).

#include <QFileDialog>
#include <QString>

#include <functional>

namespace platform {

class SaveNameDialog : public QFileDialog {
  public:
    /// `settle` gives the name to write for a chosen path (the path itself when it is right).
    SaveNameDialog(QWidget* parent, const QString& title, const QString& filter,
                   std::function<QString(const QString&)> settle);

    /// After the dialog was accepted: the file to write, the chosen name settled.
    QString SettledFile() const { return settled_; }

    /// Settles the chosen name and asks before replacing a file of the settled name; No
    /// keeps the dialog open.
    void accept() override;

  private:
    std::function<QString(const QString&)> settle_;
    QString settled_;
};

} // namespace platform
