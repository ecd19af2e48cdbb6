/*
 * Lets the user set a border's width and height by typing or by dragging, with current_ holding
 * the values that the fields, the picker and the preview all show. A typed number goes through
 * typed(), which limits it and passes it to the picker and the preview. A drag arrives in
 * SetBorder(), which updates the fields and the preview. The constructor must take the backup
 * before it can fit the defaults to the picture, and it gives the picker its image before the
 * border widths.
 */
#include "composer/effect_dialogs/com_ef_frame_dlg.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_image.h"
#include "composer/effect_dialogs/com_border_picker.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effect_dialogs/effect_value_field.h"
#include "composer/effects/effect_factory.h"

namespace {

/// The widest border a picture of `size` pixels can take on that axis: the frame needs at
/// least one pixel left between its two sides.
int32_t widest_border(int32_t size) {
    // Integer division keeps the middle free: 101 pixels give 50, leaving 1, and 100 give 49,
    // leaving 2. Sizes of 0 and 1 give 0, so such a picture gets no border on that axis.
    return std::max(0, (size - 1) / 2);
}

} // namespace

CComEfFrameDlg::CComEfFrameDlg(QWidget* parent)
    : CComEffectOptions<kroEffectFrame>(kroEffectFrame{}, parent) {
    setWindowTitle(tr("Effect: Border"));
    preview_ = MakeEffectPreview(this);
    picker_ = new CComBorderPicker(this);
    SizeEffectPicker(picker_);
    // What the fields take; the picture's half bounds the value further.
    width_ = new RangeSpinBox(Param(0).low, Param(0).high, this);
    height_ = new RangeSpinBox(Param(1).low, Param(1).high, this);
    SetParamField(0, width_);
    SetParamField(1, height_);
    auto* grid = new QGridLayout;
    auto* width_label = new QLabel(EffectParamLabel(Param(0)), this);
    width_label->setBuddy(width_);
    auto* height_label = new QLabel(EffectParamLabel(Param(1)), this);
    height_label->setBuddy(height_);
    grid->addWidget(width_label, 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(height_label, 1, 0);
    grid->addWidget(height_, 1, 1);
    grid->setRowStretch(2, 1);
    LayOutEffectDialog(this, preview_, picker_, grid, MakeButtonRow());

    // The last argument says which side of the picture limits the value: true takes its width,
    // false its height.
    connect(width_, &QSpinBox::valueChanged, this,
            [this] { typed(width_, &kroEffectFrame::width, true); });
    connect(height_, &QSpinBox::valueChanged, this,
            [this] { typed(height_, &kroEffectFrame::height, false); });
    // GetPaletteColors fills both colours, but the frame uses the foreground alone, so the
    // background goes into a local that is dropped.
    uint32_t background = 0;
    GetPaletteColors(current_.colour, background);
    show_fields();
    SetPreviewControl(preview_);
    SetScaledPreview(true);
    SetForwardedPicker(picker_);
    BackupObject();
    // The defaults may not fit a small picture, whose frame could then never be made.
    if (const CComImage* backup = GetBackup()) {
        const dDirectImage* source = backup->GetImage(kShownImage);
        current_.width = std::min(current_.width, widest_border(source->width()));
        current_.height = std::min(current_.height, widest_border(source->height()));
        show_fields();
    }
    // The picker gets the preview's image together with the full-size width, because SetBorder()
    // and SetBorderWidths() deal in full-size pixels while the image shown may be smaller.
    if (GetPreviewImage())
        picker_->SetImage(GetPreviewImage(), GetBackup()->GetImage(kShownImage)->width());
    RefreshScaledPreview();
    picker_->SetBorderWidths(current_.width, current_.height);
    FinishInit();
}

// Copies current_ into both fields. Without writing_, a setValue that changes a number would call
// typed() in the middle of the update and refresh picker and preview with it.
void CComEfFrameDlg::show_fields() {
    writing_ = true;
    width_->setValue(current_.width);
    height_->setValue(current_.height);
    writing_ = false;
}

// Stores one typed number through the member pointer, so that both fields share this code. In a
// picture 101 pixels wide, a typed width of 80 becomes 50, and the field is rewritten to say so.
void CComEfFrameDlg::typed(RangeSpinBox* field, int32_t kroEffectFrame::*member, bool horizontal) {
    if (writing_ || !IsInitialised() || !GetBackup()) return;
    const dDirectImage* source = GetBackup()->GetImage(kShownImage);
    int value = 0;
    // Text that is no number, or a negative one, leaves current_ at its last good value. A
    // kOutOfRange reading is let through here, since the limit below cuts it down.
    if (!source || field->Read(value) == RangeSpinBox::Reading::kNotANumber || value < 0) return;
    const int32_t widest = widest_border(horizontal ? source->width() : source->height());
    current_.*member = std::min(value, widest);
    // The fields are rewritten only when the number was cut, so text that fits is not disturbed
    // while the user is still typing.
    if (value > widest) show_fields();
    picker_->SetBorderWidths(current_.width, current_.height);
    RefreshScaledPreview();
}

// Takes the widths as the picker gives them, with no limit applied here. The picker is not called
// back, as the drag started there.
void CComEfFrameDlg::SetBorder(int32_t width, int32_t height) {
    current_.width = width;
    current_.height = height;
    show_fields();
    RefreshScaledPreview();
}

// Checks the width, then the height, and stops at the first bad one: the user gets one message and
// finds that field focused with its text selected for retyping. Nothing is written to current_,
// which typed() has already kept up to date.
bool CComEfFrameDlg::ReadBack() {
    for (RangeSpinBox* field : {width_, height_}) {
        int value = 0;
        const RangeSpinBox::Reading reading = field->Read(value);
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        EffectValueField::Tell(this, reading == RangeSpinBox::Reading::kOutOfRange
                                         ? field->RangeMessage()
                                         : tr("Please enter an integer."));
        field->setFocus();
        field->selectAll();
        return false;
    }
    return true;
}
