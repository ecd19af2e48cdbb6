#include "composer/effect_dialogs/texture_dialogs.h"

#include "composer/effect_dialogs/com_ef_frame_dlg.h"
#include "composer/effect_dialogs/com_ef_halftone_dlg.h"
#include "composer/effect_dialogs/com_ef_pattern_dlgs.h"
#include "composer/effect_dialogs/run_effect_dialog.h"

void RegisterTextureDialogs() {
    RegisterEffectDialog(306, EffectDialogRunnerOf<CComEfFrameDlg>());
    RegisterEffectDialog(311, EffectDialogRunnerOf<CComEfTileDlg>());
    RegisterEffectDialog(312, EffectDialogRunnerOf<CComEfMosaicDlg>());
    RegisterEffectDialog(314, EffectDialogRunnerOf<CComEfNoiseDlg>());
    RegisterEffectDialog(332, EffectDialogRunnerOf<CComEfHalftoneDlg>());
}
