/*
 * Ties five dialog classes to the templates named in the effect table; a class whose effect has no
 * row there is skipped silently.
 */
#include "composer/effect_dialogs/texture_dialogs.h"

#include "composer/effect_dialogs/com_ef_frame_dlg.h"
#include "composer/effect_dialogs/com_ef_halftone_dlg.h"
#include "composer/effect_dialogs/com_ef_pattern_dlgs.h"
#include "composer/effect_dialogs/run_effect_dialog.h"

void RegisterTextureDialogs() {
    RegisterModalEffectDialog<CComEfFrameDlg>();
    RegisterModalEffectDialog<CComEfTileDlg>();
    RegisterModalEffectDialog<CComEfMosaicDlg>();
    RegisterModalEffectDialog<CComEfNoiseDlg>();
    RegisterModalEffectDialog<CComEfHalftoneDlg>();
}
