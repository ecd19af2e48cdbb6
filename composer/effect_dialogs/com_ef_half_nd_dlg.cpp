/*
 * Edits the two band heights and the transparency of a graduated filter, holding them in current_
 * as whole percentages while the picker works in fractions from 0 to 1. Typed values are stored by
 * the fields' handlers, which then move the picker's bands and redraw the preview. A drag comes
 * back through SetBands(), which updates the fields and the preview. The constructor gives the
 * picker its picture before it sets the band positions.
 */
#include "composer/effect_dialogs/com_ef_half_nd_dlg.h"

#include <QGridLayout>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/document/com_image.h"
#include "composer/effect_dialogs/com_half_nd_picker.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effect_dialogs/effect_value_field.h"
#include "composer/effects/effect_factory.h"

CComEfHalfNdDlg::CComEfHalfNdDlg(QWidget* parent)
    : CComEffectOptions<kroEffectHalfNd>(kroEffectHalfNd{}, parent) {
    setWindowTitle(tr("Effect: Half ND"));
    uint32_t background = 0;
    GetPaletteColors(current_.colour, background);

    preview_ = MakeEffectPreview(this);
    picker_ = new CComHalfNdPicker(this);
    SizeEffectPicker(picker_);
    left_ = new EffectValueField(this, Param(0));
    right_ = new EffectValueField(this, Param(1));
    transparency_ = new EffectValueField(this, Param(2));
    SetParamField(0, left_->GetField());
    SetParamField(1, right_->GetField());
    SetParamField(2, transparency_->GetField());
    auto* grid = new QGridLayout;
    left_->AddTo(grid, 0);
    right_->AddTo(grid, 1);
    transparency_->AddTo(grid, 2);
    grid->setRowStretch(3, 1);
    LayOutEffectDialog(this, preview_, picker_, grid, MakeButtonRow());

    left_->Show(current_.left);
    right_->Show(current_.right);
    transparency_->Show(current_.transparency);
    // The picker follows typed heights only once it shows the picture they belong to.
    left_->SetHandlers([this](int value) { current_.left = value; },
                       [this] {
                           show_bands();
                           RefreshPreview();
                       });
    right_->SetHandlers([this](int value) { current_.right = value; },
                        [this] {
                            show_bands();
                            RefreshPreview();
                        });
    transparency_->SetHandlers([this](int value) { current_.transparency = value; },
                               [this] { RefreshPreview(); });

    SetPreviewControl(preview_);
    SetForwardedPicker(picker_);
    BackupObject();
    if (const CComImage* backup = GetBackup()) picker_->SetImage(backup->GetImage(kShownImage));
    RefreshPreview();
    // Set directly and not through show_bands(), so that the picker gets its starting bands even
    // when there is no preview image.
    picker_->SetBandPositions(float(current_.left) * 0.01f, float(current_.right) * 0.01f);
    FinishInit();
}

// Converts the percentages for the picker, so 45 becomes 0.45. Without a preview image the call
// does nothing.
void CComEfHalfNdDlg::show_bands() {
    if (!GetPreviewImage()) return;
    picker_->SetBandPositions(float(current_.left) * 0.01f, float(current_.right) * 0.01f);
}

void CComEfHalfNdDlg::SetBands(float left, float right) {
    // The cast drops the decimals: a drag to 0.456 gives 45.6 and is stored as 45. The effect, the
    // fields and the preview then all use 45.
    current_.left = int32_t(left * 100.0f);
    current_.right = int32_t(right * 100.0f);
    left_->Show(current_.left);
    right_->Show(current_.right);
    RefreshPreview();
}

// Only the fields' text needs checking here, as their handlers have already put the values into
// current_.
bool CComEfHalfNdDlg::ReadBack() {
    return CheckFields({left_, right_, transparency_});
}
