/*
 * Sets a reference colour and a range for stain removal, with no preview to keep in step. A left
 * click or Space on the swatch calls OnPickColor(), which starts the eyedropper. Its reports come
 * back to the dialog as WM_COM_EYEDROPPER messages and reach OnColorPicked(), which shows each
 * colour but stores only a final one in current_. The typed range goes into current_ through its
 * handler and is checked in ReadBack().
 */
#include "composer/effect_dialogs/com_ef_remove_stain_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "composer/bars/com_eyedropper.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effect_dialogs/effect_value_field.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_button.h"

namespace {

/// The reference swatch: a click or Space starts the eyedropper instead of the colour
/// dialog, since the colour to remove is one seen in the picture.
class ReferenceSwatch : public CComColorButton {
  public:
    ReferenceSwatch(CComEfRemoveStainDlg* dialog) : CComColorButton(dialog), dialog_(dialog) {}

  protected:
    // The event is not passed on to the base class, so the colour button's own response to a press
    // does not start. Buttons other than the left one do nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        setFocus();
        dialog_->OnPickColor();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space)
            dialog_->OnPickColor();
        else
            QAbstractButton::keyPressEvent(event);
    }

  private:
    CComEfRemoveStainDlg* dialog_;
};

} // namespace

CComEfRemoveStainDlg::CComEfRemoveStainDlg(QWidget* parent)
    : CComEffectOptions<kroEffectRemoveStain>(kroEffectRemoveStain{}, parent) {
    setWindowTitle(tr("Effect: Remove Stain"));
    swatch_ = new ReferenceSwatch(this);
    swatch_->setToolTip(tr("Pick the color with the eyedropper"));
    range_ = new EffectValueField(this, Param(0));
    SetParamField(0, range_->GetField());

    auto* colour_row = new QHBoxLayout;
    auto* swatch_label = new QLabel(tr("R&eference Color:"), this);
    swatch_label->setBuddy(swatch_);
    colour_row->addWidget(swatch_label);
    colour_row->addWidget(swatch_);
    // Must come before ShowReferenceColor() below, which writes to the labels in channels_.
    AddColorChannels(colour_row, this, channels_, {tr("R :"), tr("G :"), tr("B :")});
    colour_row->addStretch();
    auto* grid = new QGridLayout;
    grid->addLayout(colour_row, 0, 0, 1, 3);
    range_->AddTo(grid, 1);
    grid->setRowStretch(2, 1);
    LayOutEffectDialog(this, nullptr, nullptr, grid, MakeButtonRow());

    // The message carries the colour in its first parameter and the flags in its second; both are
    // narrowed to 32 bits for OnColorPicked().
    on_message(WM_COM_EYEDROPPER, [this](platform::WPARAM colour, platform::LPARAM flags) {
        OnColorPicked(uint32_t(colour), uint32_t(flags));
        return platform::LRESULT(0);
    });
    range_->Show(current_.range);
    // Without a preview there is nothing to refresh: the range waits for Preview or OK.
    range_->SetHandlers([this](int value) { current_.range = value; }, {});
    ShowReferenceColor(current_.reference);
    BackupObject();
    FinishInit();
}

// Changes the display only. current_.reference stays as it is, so colours can be shown during a
// pick without being taken.
void CComEfRemoveStainDlg::ShowReferenceColor(uint32_t colour) {
    swatch_->SetColor(colour);
    ShowColorChannels(channels_, colour);
}

// The channel must be 0, 1 or 2, for red, green or blue; it is used as an index without a check.
QString CComEfRemoveStainDlg::GetColorText(int channel) const {
    return channels_[channel]->text();
}

void CComEfRemoveStainDlg::OnPickColor() {
    pick_.Run(this, swatch_, current_.reference);
}

void CComEfRemoveStainDlg::OnColorPicked(uint32_t colour, uint32_t flags) {
    // The report goes through pick_ first, and both the display and the stored value use the
    // colour it returns, not the raw one.
    colour = pick_.Picked(colour, int(flags));
    ShowReferenceColor(colour);
    // A report without the final flag leaves the reference untouched. The mask keeps the low 24
    // bits, so 0xFF123456 is stored as 0x123456.
    if (flags & kEyedropperFinal) current_.reference = colour & 0xFFFFFF;
}

bool CComEfRemoveStainDlg::ReadBack() {
    return range_->Check();
}
