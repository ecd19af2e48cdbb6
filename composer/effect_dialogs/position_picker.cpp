/*
 * Schedules a repaint on each palette message, so that a derived picker needs no handler of its
 * own for it.
 */
#include "composer/effect_dialogs/position_picker.h"

#include "composer/res/com_messages.h"

CComPositionPicker::CComPositionPicker(QWidget* parent, bool release_moves)
    : DraggedControl<QWidget>(parent, release_moves) {
    on_message(WM_COM_PALETTECHANGED, [this](platform::WPARAM, platform::LPARAM) {
        update();
        return platform::LRESULT(0);
    });
}
