/*
 * Sets the translated tooltip; each role swap needs another call.
 */
#include "composer/effect_dialogs/com_tip_color_button.h"

void CComTipColorButton::UpdateTip(bool second) {
    setToolTip(second ? tr("Color 2") : tr("Color 1"));
}
