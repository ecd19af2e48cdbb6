#pragma once
// The programs' multi-line text box. Qt 6.4's text control reads the first format of pasted
// data without asking whether there is one, and an X clipboard that no program owns (none
// has copied yet, or its owner has quit) offers data with no formats: Ctrl+V would crash
// the program. Such data is passed over here, as if the clipboard were empty.

#include <QPlainTextEdit>

class QMimeData;

namespace platform {

class PlainTextEdit : public QPlainTextEdit {
  public:
    explicit PlainTextEdit(QWidget* parent = nullptr);

  protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace platform
