#pragma once
// A one-line edit that runs the editing shortcuts itself: while it has the focus, every key
// of the main window's accelerator table becomes a command to the edit, which handles the
// editing ones and drops the rest, so the document's and the frame's shortcuts do not act
// while the user types.

#include <QLineEdit>

#include <cstdint>

class CComAccelEdit : public QLineEdit {
  public:
    explicit CComAccelEdit(QWidget* parent = nullptr);

    /// Runs an editing command on the text (delete, cut, copy, paste, undo, select all);
    /// false, with nothing done, for any other command.
    bool OnCommand(uint32_t id);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
