/*
 * Routes key presses through the main window's accelerator table before the line edit sees them. A
 * table key is first claimed as a shortcut override, which makes Qt deliver it as an ordinary key
 * press; keyPressEvent then looks it up again and runs its command here.
 */
#include "composer/shell/com_accel_edit.h"

#include <QKeyEvent>

#include "composer/res/accelerators.h"
#include "composer/res/command_ids.h"

CComAccelEdit::CComAccelEdit(QWidget* parent) : QLineEdit(parent) {}

bool CComAccelEdit::OnCommand(uint32_t id) {
    switch (id) {
    case ID_EDIT_CLEAR:
        del();
        return true;
    case ID_EDIT_CUT:
        cut();
        return true;
    case ID_EDIT_COPY:
        copy();
        return true;
    case ID_EDIT_PASTE:
        paste();
        return true;
    case ID_EDIT_UNDO:
        undo();
        return true;
    case ID_EDIT_SELECT_ALL:
        selectAll();
        return true;
    default:
        return false;
    }
}

bool CComAccelEdit::event(QEvent* event) {
    // Claiming the table's keys keeps the window's shortcuts from taking them first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (AcceleratorCommand(key->keyCombination()) != 0) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CComAccelEdit::keyPressEvent(QKeyEvent* event) {
    const uint32_t id = AcceleratorCommand(event->keyCombination());
    if (id == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The result is ignored: a table key with no editing meaning is accepted too, so it reaches
    // neither the text nor the parent widget.
    OnCommand(id);
    event->accept();
}
