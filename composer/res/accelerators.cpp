/*
 * Maps key combinations to command ids through one constant table. Callers can either walk the
 * whole table as a span or ask for the command of a single key. Both read the same entries, so a
 * change to the table reaches both.
 */
#include "composer/res/accelerators.h"

#include "composer/res/command_ids.h"

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// A command may appear under several keys, such as Cut under Shift+Delete and Ctrl+X, but a
// combination should appear once, because the lookup stops at the first match.
const Accelerator kTable[] = {
    {QKeyCombination(kCtrl, Qt::Key_N), ID_FILE_NEW},
    {QKeyCombination(kCtrl, Qt::Key_O), ID_FILE_OPEN},
    {QKeyCombination(kCtrl, Qt::Key_S), ID_FILE_SAVE},
    {QKeyCombination(Qt::Key_Delete), ID_EDIT_CLEAR},
    {QKeyCombination(kShift, Qt::Key_Delete), ID_EDIT_CUT},
    {QKeyCombination(kCtrl, Qt::Key_X), ID_EDIT_CUT},
    {QKeyCombination(kCtrl, Qt::Key_C), ID_EDIT_COPY},
    {QKeyCombination(kCtrl, Qt::Key_Insert), ID_EDIT_COPY},
    {QKeyCombination(kCtrl, Qt::Key_V), ID_EDIT_PASTE},
    {QKeyCombination(kShift, Qt::Key_Insert), ID_EDIT_PASTE},
    {QKeyCombination(kCtrl, Qt::Key_Z), ID_EDIT_UNDO},
    {QKeyCombination(kAlt, Qt::Key_Backspace), ID_EDIT_UNDO},
    {QKeyCombination(kCtrl, Qt::Key_Y), ID_EDIT_REDO},
    // The desktop's usual keys for Redo, Save As and Exit, beside the program's own.
    {QKeyCombination(kCtrl | kShift, Qt::Key_Z), ID_EDIT_REDO},
    {QKeyCombination(kCtrl | kShift, Qt::Key_S), ID_FILE_SAVE_AS},
    {QKeyCombination(kCtrl, Qt::Key_Q), ID_APP_EXIT},
    {QKeyCombination(kCtrl, Qt::Key_A), ID_EDIT_SELECT_ALL},
    {QKeyCombination(kAlt, Qt::Key_Return), ID_OBJECT_PROPERTIES},
    {QKeyCombination(kCtrl, Qt::Key_Plus), ID_ZOOM_STEP_IN},
    {QKeyCombination(kCtrl, Qt::Key_Equal), ID_ZOOM_STEP_IN},
    {QKeyCombination(kCtrl, Qt::Key_Minus), ID_ZOOM_STEP_OUT},
    {QKeyCombination(kCtrl, Qt::Key_0), ID_ZOOM_ACTUAL},
};

} // namespace

// The span refers to the static table without copying it, so it stays valid while the program
// runs.
std::span<const Accelerator> MainAccelerators() {
    return kTable;
}

uint32_t AcceleratorCommand(QKeyCombination key) {
    // Key and modifiers must match exactly: Ctrl+Z gives Undo, Ctrl+Shift+Z gives Redo, and
    // Ctrl+Shift+N gives 0.
    for (const Accelerator& entry : kTable)
        if (entry.key == key) return entry.id;
    return 0;
}
