/*
 * Builds four effect dialogs that pair number fields with a direction dial, over a shared
 * template. Data runs two ways: a typed value passes OnTyped's checks, goes into current_, moves
 * the dial where it concerns it and refreshes the preview, while a mouse change on the dial
 * arrives at SetDirection, which stores it and writes the fields through Show so that they don't
 * answer back. Each constructor fills its fields, calls Open to lay out the dialog and measure the
 * dial, places the knob, connects the handlers and ends with FinishInit.
 */
#include "composer/effect_dialogs/com_direction_dlgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/com_direction_dial.h"
#include "composer/effect_dialogs/dialog_icons.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/run_effect_dialog.h"

namespace {

constexpr int kViewSide = 110;

// The label starts without a parent; the layout it is put in gives it one when installed on a
// widget. The buddy takes the focus when the label's mnemonic is pressed.
QLabel* label_for(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

/// The push-like colour switch with its picture and tooltip.
QToolButton* make_colour_switch(QWidget* parent, bool on) {
    auto* button = new QToolButton(parent);
    button->setCheckable(true);
    button->setChecked(on);
    button->setIcon(QIcon(DialogIcon(945)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(QObject::tr("Color"));
    return button;
}

/// A percentage of a float strength, truncated as the fields show it.
int percent_of(float strength) {
    return int(strength * 100.0f);
}

} // namespace

template <class Effect>
CComDirectionDlg<Effect>::CComDirectionDlg(const QString& caption, QWidget* parent)
    : CComEffectOptions<Effect>(Effect{}, parent), dial_(new CComDirectionDial(this)) {
    this->setWindowTitle(caption);
    dial_->setFixedSize(kViewSide, kViewSide);
    this->SetForwardedPicker(dial_);
}

template <class Effect> void CComDirectionDlg<Effect>::Open(QGridLayout* fields) {
    auto* preview = new CComEffectPreview(this);
    preview->setFixedSize(kViewSide, kViewSide);
    this->SetPreviewControl(preview);
    auto* top = new QHBoxLayout;
    top->addWidget(preview, 0, Qt::AlignTop);
    top->addWidget(dial_, 0, Qt::AlignTop);
    top->addLayout(fields);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(this->MakeButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    this->BackupObject();
    this->RefreshPreview();
    // The knob's setters need the centre and size measured here, which is why the constructors
    // place the knob only after Open.
    dial_->Layout();
}

// The effect's parameter gives the field its bounds. Fields are kept in order of creation, and
// CheckFields and OnTyped go through them in that order.
template <class Effect> RangeSpinBox* CComDirectionDlg<Effect>::AddField(int param) {
    const EffectParam& number = this->Param(param);
    auto* field = new RangeSpinBox(number.low, number.high, this);
    fields_.push_back(field);
    this->SetParamField(param, field);
    return field;
}

template <class Effect> QLabel* CComDirectionDlg<Effect>::LabelOf(int param, QWidget* buddy) const {
    return label_for(EffectParamLabel(this->Param(param)), buddy);
}

// setValue emits valueChanged before it returns, and writing_ makes the OnTyped handlers ignore
// that signal. Without it a drag would come back as typed input and move the knob to the truncated
// field values.
template <class Effect> void CComDirectionDlg<Effect>::Show(RangeSpinBox* field, int value) {
    writing_ = true;
    field->setValue(value);
    writing_ = false;
}

// Stops at the first field that is not in range, so the user gets one message at a time, with that
// field selected for correction. Without tell_user it only answers, leaving focus and selection
// alone.
template <class Effect> bool CComDirectionDlg<Effect>::CheckFields(bool tell_user) const {
    for (RangeSpinBox* field : fields_) {
        int value = 0;
        const RangeSpinBox::Reading reading = field->Read(value);
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        if (tell_user) {
            tell(reading == RangeSpinBox::Reading::kOutOfRange
                     ? field->RangeMessage()
                     : QObject::tr("Please enter an integer."));
            field->setFocus();
            field->selectAll();
        }
        return false;
    }
    return true;
}

template <class Effect>
void CComDirectionDlg<Effect>::OnTyped(RangeSpinBox* field, std::function<void(int)> handler) {
    // Values written by Show, and changes before initialisation is done, are passed over. The
    // handler is copied into the connection, so it outlives this call.
    QObject::connect(field, &QSpinBox::valueChanged, this, [this, field, handler](int) {
        if (writing_ || !this->IsInitialised()) return;
        // Every field is checked, as the whole dialog is read back; a value still being
        // typed (no number yet) waits silently.
        for (RangeSpinBox* each : fields_) {
            int value = 0;
            const RangeSpinBox::Reading reading = each->Read(value);
            if (reading == RangeSpinBox::Reading::kNotANumber) return;
            if (reading == RangeSpinBox::Reading::kOutOfRange) {
                tell(each->RangeMessage());
                return;
            }
        }
        // Every field is in range by now, so the handlers can read the others without looking at
        // the outcome.
        int value = 0;
        field->Read(value);
        handler(value);
    });
}

template <class Effect> void CComDirectionDlg<Effect>::tell(const QString& text) const {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(const_cast<CComDirectionDlg*>(this), this->windowTitle(), text);
}

// The template's bodies are in this source file, so these instantiations give other sources
// something to link against. A dialog for another effect needs its own line here.
template class CComDirectionDlg<kroEffectEmboss>;
template class CComDirectionDlg<kroEffectEdge>;
template class CComDirectionDlg<kroEffectMotionBlur>;
template class CComDirectionDlg<kroEffectWind>;

// Emboss: eight directions, the knob nearer the centre the stronger the relief.

CComEfEmbossDlg::CComEfEmbossDlg(QWidget* parent)
    : CComDirectionDlg(tr("Effect: Emboss"), parent), direction_(AddField(0)),
      strength_(AddField(1)), colour_(make_colour_switch(this, current_.colour != 0)) {
    auto* light = new QGroupBox(tr("Light"), this);
    auto* light_layout = new QHBoxLayout(light);
    light_layout->addWidget(LabelOf(0, direction_));
    light_layout->addWidget(direction_);
    auto* fields = new QGridLayout;
    fields->addWidget(light, 0, 0, 1, 2);
    fields->addWidget(LabelOf(1, strength_), 1, 0);
    fields->addWidget(strength_, 1, 1);
    fields->addWidget(label_for(tr("&Color:"), colour_), 2, 0);
    fields->addWidget(colour_, 2, 1, Qt::AlignLeft);
    fields->setRowStretch(3, 1);
    Show(direction_, current_.direction);
    Show(strength_, percent_of(current_.strength));
    Open(fields);
    // The knob runs against the strength: 0.3 puts it at 0.7 radii, and full strength puts it on
    // the centre.
    dial_->SetDirectionIndex(1 - current_.strength, current_.direction);

    OnTyped(direction_, [this](int index) {
        int strength = 0;
        strength_->Read(strength);
        dial_->SetDirectionIndex(1 - float(strength) * 0.01f, index);
        current_.direction = index;
        RefreshPreview();
    });
    // The direction comes from current_ and not from the knob, since at 100 percent the knob lies
    // on the centre, where the dial reads 2 whatever was chosen.
    OnTyped(strength_, [this](int value) {
        dial_->SetDirectionIndex(1 - float(value) * 0.01f, current_.direction);
        current_.strength = float(value) * 0.01f;
        RefreshPreview();
    });
    connect(colour_, &QToolButton::toggled, this, [this](bool on) {
        current_.colour = on ? 1 : 0;
        RefreshPreview();
    });
    FinishInit();
}

// The knob is already where the drag left it, so only the fields are written. current_ keeps the
// exact strength while the field cuts it off: 0.345 is stored and 34 shown.
void CComEfEmbossDlg::SetDirection(float strength, int32_t index) {
    current_.strength = strength;
    current_.direction = index;
    Show(strength_, percent_of(strength));
    Show(direction_, index);
    RefreshPreview();
}

// Outline: eight directions with the knob always on the rim.

CComEfEdgeDlg::CComEfEdgeDlg(QWidget* parent)
    : CComDirectionDlg(tr("Effect: Outline"), parent), direction_(AddField(0)),
      colour_(make_colour_switch(this, current_.colour != 0)) {
    auto* fields = new QGridLayout;
    fields->addWidget(LabelOf(0, direction_), 0, 0);
    fields->addWidget(direction_, 0, 1);
    fields->addWidget(label_for(tr("&Color:"), colour_), 1, 0);
    fields->addWidget(colour_, 1, 1, Qt::AlignLeft);
    fields->setRowStretch(2, 1);
    Show(direction_, current_.direction);
    Open(fields);
    dial_->SetDirectionIndex(1, current_.direction);

    OnTyped(direction_, [this](int index) {
        dial_->SetDirectionIndex(1, index);
        current_.direction = index;
        RefreshPreview();
    });
    connect(colour_, &QToolButton::toggled, this, [this](bool on) {
        current_.colour = on ? 1 : 0;
        RefreshPreview();
    });
    FinishInit();
}

// The knob stays where the drag left it; the next typed direction puts it back on the rim.
void CComEfEdgeDlg::SetDirection(int32_t index) {
    current_.direction = index;
    Show(direction_, index);
    RefreshPreview();
}

// Motion Blur: an angle and a strength of 0..1 image widths.

namespace {

QHBoxLayout* with_unit(RangeSpinBox* field, const QString& unit) {
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(new QLabel(unit));
    return row;
}

} // namespace

CComEfMotionBlurDlg::CComEfMotionBlurDlg(QWidget* parent)
    : CComDirectionDlg(tr("Effect: Motion Blur"), parent), direction_(AddField(0)),
      strength_(AddField(1)) {
    auto* fields = new QGridLayout;
    fields->addWidget(LabelOf(0, direction_), 0, 0);
    fields->addLayout(with_unit(direction_, EffectParamUnit(Param(0))), 0, 1);
    fields->addWidget(LabelOf(1, strength_), 1, 0);
    fields->addWidget(strength_, 1, 1);
    fields->setRowStretch(2, 1);
    Show(direction_, int(current_.direction));
    Show(strength_, percent_of(current_.strength));
    Open(fields);
    dial_->SetAngle(current_.strength, current_.direction);

    OnTyped(direction_, [this](int degrees) {
        int strength = 0;
        strength_->Read(strength);
        dial_->SetAngle(float(strength) * 0.01f, float(degrees));
        current_.direction = float(degrees);
        RefreshPreview();
    });
    OnTyped(strength_, [this](int value) {
        int degrees = 0;
        direction_->Read(degrees);
        // The knob is placed from the two fields, in whole percent and degrees. Only the strength
        // changes in current_, so a direction set by a drag keeps its fraction there.
        dial_->SetAngle(float(value) * 0.01f, float(degrees));
        current_.strength = float(value) * 0.01f;
        RefreshPreview();
    });
    FinishInit();
}

// The effect keeps fractions that the fields cut off: 0.505 and 134.6 are stored as they are and
// shown as 50 and 134.
void CComEfMotionBlurDlg::SetDirection(float strength, float angle) {
    current_.strength = strength;
    current_.direction = angle;
    Show(strength_, percent_of(strength));
    Show(direction_, int(angle));
    RefreshPreview();
}

// Wind: an angle, a strength in percent and a density.

CComEfWindDlg::CComEfWindDlg(QWidget* parent)
    : CComDirectionDlg(tr("Effect: Wind"), parent), strength_(AddField(0)), direction_(AddField(1)),
      density_(AddField(2)), density_slider_(new QSlider(Qt::Horizontal, this)) {
    const EffectParam& density = Param(2);
    // The range has to be set before the value further down, because a slider clamps a value to
    // the range it has at that moment.
    density_slider_->setRange(density.low, density.high);
    density_slider_->setTickInterval(density.ticks);
    density_slider_->setPageStep(density.ticks);
    density_slider_->setTickPosition(QSlider::TicksBelow);
    density_slider_->setMinimumWidth(120);
    auto* fields = new QGridLayout;
    // The parameters are numbered the other way round from Motion Blur: 0 is the strength and 1
    // the direction.
    fields->addWidget(LabelOf(0, strength_), 0, 0);
    fields->addWidget(strength_, 0, 1);
    fields->addWidget(LabelOf(1, direction_), 1, 0);
    fields->addLayout(with_unit(direction_, EffectParamUnit(Param(1))), 1, 1);
    fields->addWidget(LabelOf(2, density_slider_), 2, 0);
    fields->addWidget(density_slider_, 2, 1);
    fields->addWidget(density_, 2, 2);
    fields->setRowStretch(3, 1);
    // The strength is already in whole percent here, so it is shown without percent_of, and the
    // dial gets it times 0.01.
    Show(strength_, current_.strength);
    Show(direction_, current_.direction);
    Show(density_, current_.density);
    density_slider_->setValue(current_.density);
    Open(fields);
    dial_->SetAngle(float(current_.strength) * 0.01f, float(current_.direction));

    OnTyped(strength_, [this](int value) {
        int degrees = 0;
        direction_->Read(degrees);
        dial_->SetAngle(float(value) * 0.01f, float(degrees));
        current_.strength = value;
        RefreshPreview();
    });
    OnTyped(direction_, [this](int degrees) {
        int strength = 0;
        strength_->Read(strength);
        dial_->SetAngle(float(strength) * 0.01f, float(degrees));
        current_.direction = degrees;
        RefreshPreview();
    });
    // The typed density leaves the slider where it is; the slider's next move sets it again.
    OnTyped(density_, [this](int value) {
        current_.density = value;
        RefreshPreview();
    });
    connect(density_slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!IsInitialised()) return;
        current_.density = value;
        // Writing through Show keeps the typed-density handler out of this, which would otherwise
        // refresh the preview at each step of a drag.
        Show(density_, value);
        // A drag shows its result when the slider is let go; a key step at once.
        if (!density_slider_->isSliderDown()) RefreshPreview();
    });
    // The moves of the drag have already stored the density, so the release only has to refresh
    // the preview.
    connect(density_slider_, &QSlider::sliderReleased, this, [this] { RefreshPreview(); });
    FinishInit();
}

// This effect keeps whole numbers, so the fractions are dropped before storing, and the fields and
// current_ agree: 0.505 and 134.6 become 50 and 134.
void CComEfWindDlg::SetDirection(float strength, float angle) {
    current_.strength = percent_of(strength);
    current_.direction = int(angle);
    Show(strength_, current_.strength);
    Show(direction_, current_.direction);
    RefreshPreview();
}

void RegisterDirectionDialogs() {
    RegisterModalEffectDialog<CComEfEmbossDlg>();
    RegisterModalEffectDialog<CComEfEdgeDlg>();
    RegisterModalEffectDialog<CComEfMotionBlurDlg>();
    RegisterModalEffectDialog<CComEfWindDlg>();
}
