#pragma once
// Looks for the Escape key while a long operation runs on the user-interface thread. The
// operation's progress messages call `Poll`, which lets the queued events through with every
// piece of user input held back: an Escape release is noted, other keys and mouse input are
// dropped, so no command or click can start work in the middle of the operation. A mouse
// button release still reaches the window it happened in, which ends the press there (else
// the pointer would stay routed to the pressed widget), but not the widget. A window's close
// asked by the window system is refused like input: the user closes it again after the
// operation (the program's own closes still pass). Repaints and the program's own queued
// work still run. On X the window system's input is not read
// while the operation runs, so the keyboard is also asked whether Escape is down.

#include <QElapsedTimer>
#include <QObject>

class EscapePoll : public QObject {
  public:
    /// Processes what is queued now; true when an Escape key release was among it or the
    /// Escape key is down now.
    bool Poll();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool released_ = false;
    QElapsedTimer keyboard_asked_;
    bool polling_ = false;
};
