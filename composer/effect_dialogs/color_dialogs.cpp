#include "composer/effect_dialogs/color_dialogs.h"

#include "composer/effect_dialogs/com_ef_half_nd_dlg.h"
#include "composer/effect_dialogs/com_ef_remove_stain_dlg.h"
#include "composer/effect_dialogs/com_ef_tone_dlgs.h"
#include "composer/effect_dialogs/run_effect_dialog.h"

void RegisterColorDialogs() {
    RegisterEffectDialog(325, EffectDialogRunnerOf<CComEfHalfNdDlg>());
    RegisterEffectDialog(327, EffectDialogRunnerOf<CComEfRemoveStainDlg>());
    RegisterEffectDialog(331, EffectDialogRunnerOf<CComEfBiLevelDlg>());
    RegisterEffectDialog(333, EffectDialogRunnerOf<CComEfColorQuantizeDlg>());
    RegisterEffectDialog(334, EffectDialogRunnerOf<CComEfMorningDlg>());
    RegisterEffectDialog(335, EffectDialogRunnerOf<CComEfFineDlg>());
    RegisterEffectDialog(336, EffectDialogRunnerOf<CComEfCloudDlg>());
    RegisterEffectDialog(337, EffectDialogRunnerOf<CComEfFluorDlg>());
    RegisterEffectDialog(338, EffectDialogRunnerOf<CComEfIncandDlg>());
}
