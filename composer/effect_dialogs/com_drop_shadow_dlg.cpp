/*
 * Runs the Shadow dialog, whose offset, colour, transparency and blur all live in current_. The
 * constructor loads the stored values, builds the controls, and fills them before it calls
 * FinishInit; until then the change handlers keep still. Afterwards a drag, a typed value, a
 * slider or a picked colour updates current_ and the controls that show the same value, with
 * writing_ stopping those updates from coming back as new input. ReadBack checks the typed fields
 * once more, and done stores current_ in the settings.
 */
#include "composer/effect_dialogs/com_drop_shadow_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "composer/bars/com_eyedropper.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_image.h"
#include "composer/effect_dialogs/com_shadow_offset_picker.h"
#include "composer/effects/effect_factory.h"
#include "composer/effects/effect_table.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_button.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr uint32_t kTemplateId = 137;
constexpr int32_t kMaxOffset = 32;
constexpr int32_t kMaxBlur = 20;
constexpr int32_t kMaxTransparency = 100;

/// A stored DWORD read as a signed value and held to a range.
int32_t read_clamped(const char* name, int32_t fallback, int32_t low, int32_t high) {
    // Offsets can be negative and travel as two's complement: −5 is stored as 0xFFFFFFFB and the
    // cast makes it −5 again. The clamp keeps a changed or damaged setting in range, so a stored
    // transparency of 200 becomes 100.
    const auto stored =
        int32_t(ReadAppRegistryDword(kDropShadowSection, name, uint32_t(fallback), false));
    return std::clamp(stored, low, high);
}

void write_clamped(const char* name, int32_t value, int32_t low, int32_t high) {
    // The clamp works on the signed value and so must come before the cast, after which −5 would
    // count as a huge positive number.
    WriteAppRegistryDword(kDropShadowSection, name, uint32_t(std::clamp(value, low, high)));
}

QSlider* make_slider(int high, int tick, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, high);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tick);
    slider->setPageStep(tick);
    slider->setMinimumWidth(150);
    return slider;
}

} // namespace

CComDropShadowDlg::CComDropShadowDlg(QWidget* parent)
    : CComEffectOptions<kroEffectShadow>(kEffectIdShadow, kTemplateId, kroEffectShadow{}, parent) {
    setWindowTitle(tr("Shadow"));
    load_settings();
    build();
    // Needs the swatch, the picker and the channel labels, so it must follow build().
    ShowColor(current_.colour, true);
    SetForwardedPicker(picker_);
    on_message(WM_COM_COLORCHANGED, [this](platform::WPARAM, platform::LPARAM) {
        // The swatch already holds the new colour, so only the picker, the read-outs and current_
        // have to follow.
        ShowColor(swatch_->GetColor(), false);
        return platform::LRESULT(0);
    });
    on_message(WM_COM_EYEDROPPER, [this](platform::WPARAM colour, platform::LPARAM flags) {
        // pick_ turns the message into the colour to show now, which after a cancelled pick is the
        // earlier one. An unchanged colour is skipped.
        const uint32_t picked = pick_.Picked(uint32_t(colour), int(flags));
        if (picked != current_.colour) ShowColor(picked, true);
        return platform::LRESULT(0);
    });
    BackupObject();
    // The corner is noted before any shadow enlarges the picture, as the place the picture itself
    // has to keep. With nothing selected, no corner is set.
    if (const CComImage* object = GetSelectedObject()) {
        RECT bounds;
        object->GetBoundRect(bounds);
        SetKeptTopLeft(dPoint{bounds.left, bounds.top});
    }
    picker_->SetOffset(current_.offset_x, current_.offset_y);
    fill_fields();
    FinishInit();
}

CComDropShadowDlg::~CComDropShadowDlg() = default;

void CComDropShadowDlg::load_settings() {
    uint32_t foreground = 0, background = 0xFFFFFF;
    GetPaletteColors(foreground, background);
    kroEffectShadow start;
    start.offset_x = read_clamped(kDropShadowX, start.offset_x, -kMaxOffset, kMaxOffset);
    start.offset_y = read_clamped(kDropShadowY, 5, -kMaxOffset, kMaxOffset);
    start.colour = ReadAppRegistryDword(kDropShadowSection, kDropShadowColor, foreground, false);
    // Despite the setting's name the number is the transparency itself, with no 100 − x on either
    // side: 30 is written and read back as 30.
    start.transparency = read_clamped(kDropShadowOpacity, 0, 0, kMaxTransparency);
    start.blur = read_clamped(kDropShadowBlur, 2, 0, kMaxBlur);
    SetStart(start);
}

void CComDropShadowDlg::build() {
    picker_ = new CComShadowOffsetPicker(this);
    picker_->setMinimumSize(140, 140);
    x_ = new RangeSpinBox(-kMaxOffset, kMaxOffset, this);
    y_ = new RangeSpinBox(-kMaxOffset, kMaxOffset, this);
    swatch_ = new CComColorButton(this);
    eyedropper_ = new QToolButton(this);
    eyedropper_->setIcon(QIcon(QStringLiteral(":/icons/eyedropper.svg")));
    eyedropper_->setIconSize(QSize(16, 16));
    eyedropper_->setToolTip(tr("Eyedropper"));
    transparency_slider_ = make_slider(kMaxTransparency, 10, this);
    transparency_ = new RangeSpinBox(0, kMaxTransparency, this);
    transparency_->setSuffix(tr(" %"));
    blur_slider_ = make_slider(kMaxBlur, 2, this);
    blur_ = new RangeSpinBox(0, kMaxBlur, this);

    auto* direction = new QGroupBox(tr("Direction/Distance"), this);
    auto* direction_layout = new QGridLayout(direction);
    direction_layout->addWidget(picker_, 0, 0, 1, 4);
    auto* x_label = new QLabel(tr("&X :"), direction);
    x_label->setBuddy(x_);
    auto* y_label = new QLabel(tr("&Y :"), direction);
    y_label->setBuddy(y_);
    direction_layout->addWidget(x_label, 1, 0);
    direction_layout->addWidget(x_, 1, 1);
    direction_layout->addWidget(y_label, 1, 2);
    direction_layout->addWidget(y_, 1, 3);

    auto* colour_row = new QHBoxLayout;
    auto* colour_label = new QLabel(tr("&Color"), this);
    colour_label->setBuddy(swatch_);
    colour_row->addWidget(colour_label);
    colour_row->addWidget(swatch_);
    colour_row->addWidget(eyedropper_);
    AddColorChannels(colour_row, this, channels_, {tr("R:"), tr("G:"), tr("B:")});
    colour_row->addStretch();

    auto* values = new QGridLayout;
    auto* transparency_label = new QLabel(tr("&Transparency:"), this);
    transparency_label->setBuddy(transparency_);
    auto* blur_label = new QLabel(tr("&Blur:"), this);
    blur_label->setBuddy(blur_);
    values->addWidget(transparency_label, 0, 0);
    values->addWidget(transparency_slider_, 0, 1);
    values->addWidget(transparency_, 0, 2);
    values->addWidget(blur_label, 1, 0);
    values->addWidget(blur_slider_, 1, 1);
    values->addWidget(blur_, 1, 2);

    auto* right = new QVBoxLayout;
    right->addLayout(colour_row);
    right->addLayout(values);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(direction);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(MakeButtonRow());
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(eyedropper_, &QToolButton::clicked, this, [this] { OnEyedropper(); });
    connect(x_, &QSpinBox::valueChanged, this, [this] { offset_typed(); });
    connect(y_, &QSpinBox::valueChanged, this, [this] { offset_typed(); });
    connect(transparency_, &QSpinBox::valueChanged, this, [this] { transparency_typed(); });
    connect(blur_, &QSpinBox::valueChanged, this, [this] { blur_typed(); });
    // A slider move stores the value and lets fill_fields bring the number field along. The check
    // at the top ends the loop, since fill_fields sets this slider too.
    connect(transparency_slider_, &QSlider::valueChanged, this, [this](int value) {
        if (writing_ || !IsInitialised()) return;
        current_.transparency = value;
        fill_fields();
    });
    connect(blur_slider_, &QSlider::valueChanged, this, [this](int value) {
        if (writing_ || !IsInitialised()) return;
        current_.blur = value;
        fill_fields();
    });
    QWidget* order[] = {
        x_, y_, swatch_, eyedropper_, transparency_slider_, transparency_, blur_slider_, blur_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void CComDropShadowDlg::fill_fields() {
    // setValue runs the change handlers at once, so they must be held off until all fields are
    // written. Otherwise, going from (0, 5) to (10, 12), setting x_ would make offset_typed read
    // the old 5 from y_ and put it in current_, and the 12 would be lost.
    writing_ = true;
    x_->setValue(current_.offset_x);
    y_->setValue(current_.offset_y);
    transparency_->setValue(current_.transparency);
    transparency_slider_->setValue(current_.transparency);
    blur_->setValue(current_.blur);
    blur_slider_->setValue(current_.blur);
    writing_ = false;
}

void CComDropShadowDlg::ShowColor(uint32_t colour, bool update_swatch) {
    if (update_swatch) swatch_->SetColor(colour);
    picker_->SetShadowColor(colour);
    current_.colour = colour;
    ShowColorChannels(channels_, colour);
}

QString CComDropShadowDlg::GetColorText(int channel) const {
    return channels_[channel]->text();
}

void CComDropShadowDlg::OnEyedropper() {
    pick_.Run(this, eyedropper_, current_.colour);
}

// Called from the picker's drag, so the picker is not told the offset again; fill_fields keeps
// offset_typed from sending it back.
void CComDropShadowDlg::SetShadowOffset(int32_t x, int32_t y) {
    current_.offset_x = x;
    current_.offset_y = y;
    fill_fields();
}

void CComDropShadowDlg::offset_typed() {
    if (writing_ || !IsInitialised()) return;
    int x = 0, y = 0;
    // Both fields must be in range before either counts. While one is not, current_ and the picker
    // keep the last good offset.
    if (x_->Read(x) != RangeSpinBox::Reading::kInRange ||
        y_->Read(y) != RangeSpinBox::Reading::kInRange)
        return;
    current_.offset_x = x;
    current_.offset_y = y;
    picker_->SetOffset(x, y);
}

void CComDropShadowDlg::transparency_typed() {
    if (writing_ || !IsInitialised()) return;
    int value = 0;
    if (transparency_->Read(value) != RangeSpinBox::Reading::kInRange) return;
    current_.transparency = value;
    // Without the flag the slider's handler would call fill_fields, which would write into the
    // field the user is still typing in.
    writing_ = true;
    transparency_slider_->setValue(value);
    writing_ = false;
}

void CComDropShadowDlg::blur_typed() {
    if (writing_ || !IsInitialised()) return;
    int value = 0;
    if (blur_->Read(value) != RangeSpinBox::Reading::kInRange) return;
    current_.blur = value;
    // Held off for the same reason as in transparency_typed.
    writing_ = true;
    blur_slider_->setValue(value);
    writing_ = false;
}

bool CComDropShadowDlg::ReadBack() {
    // The three arrays run in step: box i is read into read[i] and ends in target i. Their order
    // is also the order of checking, so with several bad values the user hears of blur first.
    int* targets[] = {&current_.blur, &current_.transparency, &current_.offset_x,
                      &current_.offset_y};
    RangeSpinBox* boxes[] = {blur_, transparency_, x_, y_};
    int read[4] = {};
    for (int i = 0; i < 4; ++i) {
        const RangeSpinBox::Reading reading = boxes[i]->Read(read[i]);
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        tell(reading == RangeSpinBox::Reading::kOutOfRange ? boxes[i]->RangeMessage()
                                                           : tr("Please enter an integer."));
        // Comes after the message, because a message box takes the focus while it is open.
        boxes[i]->setFocus();
        boxes[i]->selectAll();
        return false;
    }
    // Stored only once all four have passed, so a refused value leaves current_ as it was, with no
    // mix of old and new.
    for (int i = 0; i < 4; ++i)
        *targets[i] = read[i];
    return true;
}

void CComDropShadowDlg::tell(const QString& text) {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

// QDialog ends both accept and reject here, so the values are kept after Cancel as well as OK.
// They come from current_, not the fields, so a typed number that was out of range is not stored.
void CComDropShadowDlg::done(int result) {
    write_clamped(kDropShadowX, current_.offset_x, -kMaxOffset, kMaxOffset);
    write_clamped(kDropShadowY, current_.offset_y, -kMaxOffset, kMaxOffset);
    WriteAppRegistryDword(kDropShadowSection, kDropShadowColor, current_.colour);
    write_clamped(kDropShadowOpacity, current_.transparency, 0, kMaxTransparency);
    write_clamped(kDropShadowBlur, current_.blur, 0, kMaxBlur);
    CComEffectOptions<kroEffectShadow>::done(result);
}
