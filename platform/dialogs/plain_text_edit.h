#pragma once
// The programs' multi-line text box. Qt 6.4's text control reads the first format of pasted
// data without asking whether there is one, and an X clipboard that no program owns (none
// has copied yet, or its owner has quit) offers data with no formats: Ctrl+V would crash
// the program. Such data is passed over here, as if the clipboard were empty.
// A letter typed with Alt (and without Ctrl, which AltGr can bring) is a window's mnemonic,
// never text: the box passes it on, so a mnemonic whose button is disabled for the moment
// does not type its letter either.

#include <QPlainTextEdit>

class QKeyEvent;
class QMimeData;

namespace platform {

class PlainTextEdit : public QPlainTextEdit {
  public:
    explicit PlainTextEdit(QWidget* parent = nullptr);

  protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace platform
