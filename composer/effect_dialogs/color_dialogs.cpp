/*
 * Registers nine modal effect dialogs, one template call for each dialog class. The class is the
 * only thing a call supplies, so adding a dialog here takes its header and one more line in
 * RegisterColorDialogs.
 */
#include "composer/effect_dialogs/color_dialogs.h"

#include "composer/effect_dialogs/com_ef_half_nd_dlg.h"
#include "composer/effect_dialogs/com_ef_remove_stain_dlg.h"
#include "composer/effect_dialogs/com_ef_tone_dlgs.h"
#include "composer/effect_dialogs/run_effect_dialog.h"

void RegisterColorDialogs() {
    RegisterModalEffectDialog<CComEfHalfNdDlg>();
    RegisterModalEffectDialog<CComEfRemoveStainDlg>();
    RegisterModalEffectDialog<CComEfBiLevelDlg>();
    RegisterModalEffectDialog<CComEfColorQuantizeDlg>();
    RegisterModalEffectDialog<CComEfMorningDlg>();
    RegisterModalEffectDialog<CComEfFineDlg>();
    RegisterModalEffectDialog<CComEfCloudDlg>();
    RegisterModalEffectDialog<CComEfFluorDlg>();
    RegisterModalEffectDialog<CComEfIncandDlg>();
}
