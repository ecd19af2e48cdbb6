/*
 * Edits one gradient choice (shape, two colours, direction and an angle or a number) and paints it
 * live into a preview image. The member choice_ holds the applied state; the controls run ahead of
 * it. Typed or dragged values start a timer, and OnTimer validates the fields, stores them in
 * choice_ and renders, while shape, picked colours and the swap apply at once. Because controls
 * mirror one another, code that writes to them sets writing_ to silence their change handlers, and
 * initialised_ silences those handlers until the dialog has opened. The same class serves as
 * chooser and as stand-alone tool.
 */
#include "composer/effect_dialogs/com_gradation_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/preview_file_dialog.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_texture.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_paths.h"
#include "composer/effect_dialogs/com_angle_dial.h"
#include "composer/effect_dialogs/com_color_swap_toggle.h"
#include "composer/effect_dialogs/com_tip_color_button.h"
#include "composer/effect_dialogs/dialog_icons.h"
#include "composer/effect_dialogs/gradation_file.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/status/status.h"
#include "platform/commands/command_router.h"
#include "platform/help/help_service.h"
#include "platform/messages/window_timers.h"
#include "platform/settings/settings_store.h"
#include "toolkit/status_code.h"

namespace {

constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 150;
constexpr const char* kFilter = "Glyphon Files (*.mif)";

// The tip is kept as plain text and translated when the button is built.
struct Shape {
    int icon;
    const char* tip;
};
/// The shape buttons by type 1..6.
constexpr Shape kShapes[] = {{936, "Circle"}, {941, "Square"}, {939, "Radiate"},
                             {937, "Linear"}, {942, "Wave"},   {940, "Linear Spectrum"}};

// Linear (4) and Linear Spectrum (6) have an angle. Wave (5) has a number instead, and types 1 to
// 3 have neither, so the value field is hidden for them.
bool uses_angle(int32_t type) {
    return type == 4 || type == 6;
}

// Packs red into the lowest byte: 255, 128, 0 gives 0x0080FF. The inputs must be 0 to 255, or they
// spill into the neighbouring channel.
uint32_t rgb(int red, int green, int blue) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

// The inverse of rgb, with channel 0 red, 1 green and 2 blue: channel 1 of 0x0080FF is 0x80, that
// is 128.
int channel_of(uint32_t colour, int channel) {
    return int(colour >> (8 * channel) & 0xFF);
}

} // namespace

CComGradationValueBox::CComGradationValueBox(QWidget* parent) : QSpinBox(parent) {
    // The field takes any integer typed; the shape's range is checked when it is read.
    setRange(-99999, 99999);
}

// Sets the limits for stepping and for the check on reading, but neither the spin box's own range
// nor its value. A value outside the new limits stays until it is written anew, as show_value does
// after a change of shape.
void CComGradationValueBox::SetLimits(int low, int high, bool wrap) {
    low_ = low;
    high_ = high;
    wrap_ = wrap;
}

// Parses the text itself, so an empty or half-typed field returns false, with the value set to 0.
// The limits are not checked here; callers compare with Low and High.
bool CComGradationValueBox::Read(int& value) const {
    bool number = false;
    value = cleanText().trimmed().toInt(&number);
    return number;
}

void CComGradationValueBox::stepBy(int steps) {
    const int now = value();
    // Wrapping happens only from the limit itself. With 0 to 359, ten steps up from 355 stop at
    // 359, and the next step up goes to 0; without wrapping, 10 of 1 to 10 stays 10.
    int next = std::clamp(now + steps, low_, high_);
    if (wrap_ && steps < 0 && now == low_) next = high_;
    if (wrap_ && steps > 0 && now == high_) next = low_;
    setValue(next);
    selectAll();
}

QAbstractSpinBox::StepEnabled CComGradationValueBox::stepEnabled() const {
    // A wrapping field can be stepped from either limit, so both arrows stay enabled.
    if (wrap_) return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value() < high_) enabled |= StepUpEnabled;
    if (value() > low_) enabled |= StepDownEnabled;
    return enabled;
}

CComGradationDlg::CComGradationDlg(int mode, QWidget* parent)
    : QDialog(parent), mode_(mode),
      timers_(new platform::WindowTimers([this](uint32_t id) { OnTimer(id); }, this)) {
    setWindowTitle(tr("Gradation"));
    // One texture per shape is made up front and reused by render; type 1 sits at index 0.
    for (int32_t type = 1; type <= 6; ++type)
        textures_[size_t(type - 1)] = MakeGradationTexture(type);
    build();
    // The choice must be read after the controls are built and before show_members fills them from
    // it.
    choice_ = ReadGradationSettings();
    on_message(WM_COM_COLORCHANGED, [this](platform::WPARAM, platform::LPARAM) {
        colour_picked();
        return platform::LRESULT(0);
    });
    on_message(WM_COM_SWAPTOGGLED, [this](platform::WPARAM state, platform::LPARAM) {
        swap_toggled(state != 0);
        return platform::LRESULT(0);
    });
    show_members();
    make_preview();
    // Without a preview image the dialog stays uninitialised, and the slider and field handlers
    // keep ignoring changes.
    if (!preview_image_) return;
    render();
    dial_->SetAngle(choice_.angle);
    toggle_->Init(choice_.reversed ? 1 : 0, this);
    // The two buttons always get opposite flags, since the reversed state exchanges the roles of
    // the two colours.
    group1_.button->InitTip(choice_.reversed);
    group2_.button->InitTip(!choice_.reversed);
    initialised_ = true;
}

CComGradationDlg::~CComGradationDlg() = default;

void CComGradationDlg::build_group(ColourGroup& group, int which) {
    // The two groups need different mnemonics because they can be visible together: R, G, B in the
    // first, d, n, u in the second.
    static const char* const kLabels[2][3] = {{"&Red:", "&Green:", "&Blue:"},
                                              {"Re&d:", "Gree&n:", "Bl&ue:"}};
    group.button = new CComTipColorButton(this);
    auto* grid = new QGridLayout;
    grid->addWidget(group.button, 0, 0, 1, 3, Qt::AlignLeft);
    for (int channel = 0; channel < 3; ++channel) {
        auto* field = new RangeSpinBox(0, 255, this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, 255);
        slider->setPageStep(16);
        slider->setMinimumWidth(100);
        auto* label = new QLabel(tr(kLabels[which - 1][channel]), this);
        label->setBuddy(field);
        grid->addWidget(label, channel + 1, 0);
        grid->addWidget(slider, channel + 1, 1);
        grid->addWidget(field, channel + 1, 2);
        group.fields[size_t(channel)] = field;
        group.sliders[size_t(channel)] = slider;
        group.labels[size_t(channel)] = label;
        connect(slider, &QSlider::valueChanged, this, [this, which, channel](int position) {
            component_slider_moved(which, channel, position);
        });
        // Letting go applies the colour at once: the pending timer is cancelled and its work done
        // directly, so it does not run a second time after the pause.
        connect(slider, &QSlider::sliderReleased, this, [this] {
            kill_timer(kComponentTimer);
            OnTimer(kComponentTimer);
        });
        connect(field, &QSpinBox::valueChanged, this,
                [this, which, channel] { component_field_changed(which, channel); });
    }
    group.box = new QWidget(this);
    // Setting the layout makes the button, labels, sliders and fields children of the box, which
    // is why showing or hiding the box covers the whole group.
    group.box->setLayout(grid);
    grid->setContentsMargins(0, 0, 0, 0);
}

void CComGradationDlg::build() {
    auto* shapes = new QHBoxLayout;
    for (int32_t type = 1; type <= 6; ++type) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setIcon(QIcon(DialogIcon(kShapes[type - 1].icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(tr(kShapes[type - 1].tip));
        shapes->addWidget(button);
        shapes_[size_t(type - 1)] = button;
        // The signal clicked comes from the user's clicks but not from setChecked, so show_members
        // can mark the current shape without calling SetType.
        connect(button, &QToolButton::clicked, this, [this, type] { SetType(type); });
    }
    shapes->addStretch();

    value_ = new CComGradationValueBox(this);
    value_label_ = new QLabel(tr("&Angle:"), this);
    value_label_->setBuddy(value_);
    dial_ = new CComAngleDial(this);
    dial_->setFixedSize(64, 64);
    number_slider_ = new QSlider(Qt::Horizontal, this);
    number_slider_->setRange(1, 10);
    number_slider_->setPageStep(1);
    number_slider_->setTickPosition(QSlider::TicksBelow);
    number_slider_->setMinimumWidth(100);
    auto* value_row = new QHBoxLayout;
    value_row->addWidget(value_label_);
    value_row->addWidget(value_);
    value_row->addWidget(number_slider_);
    value_row->addWidget(dial_);
    value_row->addStretch();

    build_group(group1_, 1);
    build_group(group2_, 2);
    toggle_ = new CComColorSwapToggle(this);
    auto* colours = new QHBoxLayout;
    colours->addWidget(group1_.box);
    colours->addWidget(toggle_, 0, Qt::AlignVCenter);
    colours->addWidget(group2_.box);

    preview_ = new CComEffectPreview(this);
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);

    auto* left = new QVBoxLayout;
    left->addLayout(shapes);
    left->addLayout(value_row);
    left->addLayout(colours);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(preview_, 0, Qt::AlignTop);

    ok_ = new QPushButton(tr("OK"), this);
    cancel_ = new QPushButton(tr("Cancel"), this);
    save_ = new QPushButton(tr("&Save..."), this);
    load_ = new QPushButton(tr("&Load..."), this);
    help_ = new QPushButton(tr("&Help"), this);
    auto* buttons = new QHBoxLayout;
    if (mode_ == 0) {
        // The tool has nothing to hand back: Save, Load, Close and Help.
        cancel_->setText(tr("Cl&ose"));
        ok_->hide();
        for (QPushButton* button : {save_, load_, cancel_, help_})
            buttons->addWidget(button);
    } else {
        ok_->setDefault(true);
        for (QPushButton* button : {ok_, cancel_, save_, load_, help_})
            buttons->addWidget(button);
    }
    buttons->addStretch();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(load_, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(help_, &QPushButton::clicked, this,
            [] { platform::HelpService::instance().WinHelp(kHelpContextBase + kTemplateId); });

    connect(number_slider_, &QSlider::valueChanged, this,
            [this](int position) { number_slider_moved(position); });
    connect(number_slider_, &QSlider::sliderReleased, this, [this] {
        kill_timer(kNumberTimer);
        OnTimer(kNumberTimer);
    });
    connect(value_, &QSpinBox::valueChanged, this, [this] { value_changed(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Ties the window size to the layout, so the dialog shrinks and grows as a change of shape
    // hides or shows controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Creates the image that render paints into, blanks it and sizes the textures to it. A failure
// leaves preview_image_ null, which turns render into a no-op.
void CComGradationDlg::make_preview() {
    dDirectImagePtr image(dCreateDirectImage());
    const QSize size = preview_->contentsRect().size();
    if (!image || image->set_dimension(size.width(), size.height(), nullptr) != 0) return;
    for (int32_t y = 0; y < image->height(); ++y)
        std::fill_n(image->pixels(y), image->width(), 0u);
    for (auto& texture : textures_)
        if (texture) texture->SetSize(size.width(), size.height());
    // The raw pointer is taken before release gives up ownership. Later renders paint through it,
    // so it is valid only while the preview control keeps this image.
    preview_image_ = image.get();
    preview_->SetImage(image.release());
}

// Dresses the current shape's texture with the choice and paints it over the whole preview image
// in place. If that shape has no texture, the earlier picture stays.
void CComGradationDlg::render() {
    if (!preview_image_) return;
    CComTexture* texture = textures_[size_t(choice_.type - 1)].get();
    if (!texture) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DressGradationTexture(*texture, choice_);
    texture->FillRect(preview_image_, 0, 0,
                      RECT{0, 0, preview_image_->width(), preview_image_->height()}, true);
    if (initialised_) preview_->update();
    QApplication::restoreOverrideCursor();
}

// Makes a new texture owned by the caller; the ones kept for the preview are never handed out.
std::unique_ptr<CComTexture> CComGradationDlg::CreateTexture() const {
    return CreateGradationTexture(choice_);
}

void CComGradationDlg::show_components(int which, uint32_t colour) {
    ColourGroup& group = which == 1 ? group1_ : group2_;
    // setValue emits valueChanged synchronously. Without the flag each of the six writes would
    // enter a handler and start the colour timer or apply a half-written colour.
    writing_ = true;
    for (int channel = 0; channel < 3; ++channel) {
        group.fields[size_t(channel)]->setValue(channel_of(colour, channel));
        group.sliders[size_t(channel)]->setValue(channel_of(colour, channel));
    }
    writing_ = false;
}

void CComGradationDlg::show_members() {
    group1_.button->SetColor(choice_.colour1);
    group2_.button->SetColor(choice_.colour2);
    show_components(1, choice_.colour1);
    show_components(2, choice_.colour2);
    for (int32_t type = 1; type <= 6; ++type)
        shapes_[size_t(type - 1)]->setChecked(type == choice_.type);
    show_type_controls();
    show_value();
}

// Shows the controls the current shape uses. Types 1 to 3 leave the old label and limits in place,
// which does no harm because the value field is hidden and read_fields skips it.
void CComGradationDlg::show_type_controls() {
    const int32_t type = choice_.type;
    toggle_->setVisible(type != 6);
    // The spectrum uses only the gradient's first colour: the other group is hidden.
    (choice_.reversed ? group1_ : group2_).box->setVisible(type != 6);
    const bool angle = uses_angle(type), number = type == 5;
    if (angle) {
        value_label_->setText(tr("&Angle:"));
        value_->SetLimits(0, 359, true);
    } else if (number) {
        value_label_->setText(tr("Nu&mber:"));
        value_->SetLimits(1, 10, false);
    }
    value_label_->setVisible(angle || number);
    value_->setVisible(angle || number);
    dial_->setVisible(angle);
    number_slider_->setVisible(number);
}

// Writes the applied angle or number to its controls without starting a timer. SetType calls it
// after show_type_controls, so the limits already belong to the new shape.
void CComGradationDlg::show_value() {
    writing_ = true;
    if (uses_angle(choice_.type)) {
        value_->setValue(choice_.angle);
    } else if (choice_.type == 5) {
        value_->setValue(choice_.number);
        number_slider_->setValue(choice_.number);
    }
    writing_ = false;
}

bool CComGradationDlg::IsColorGroupVisible(int which) const {
    // isHidden looks at the box's own flag, so the answer is right even before the dialog is on
    // screen, when isVisible would be false.
    return !(which == 1 ? group1_ : group2_).box->isHidden();
}

RangeSpinBox* CComGradationDlg::GetComponentField(int which, int channel) const {
    return (which == 1 ? group1_ : group2_).fields[size_t(channel)];
}

QSlider* CComGradationDlg::GetComponentSlider(int which, int channel) const {
    return (which == 1 ? group1_ : group2_).sliders[size_t(channel)];
}

void CComGradationDlg::SetType(int32_t type) {
    // The current shape or a type outside 1 to 6 changes nothing; the bound matters because render
    // indexes the textures with the type.
    if (type == choice_.type || type < 1 || type > 6) return;
    choice_.type = type;
    render();
    show_type_controls();
    show_value();
}

void CComGradationDlg::OnDialAngle(int32_t angle) {
    if (angle == choice_.angle) return;
    writing_ = true;
    value_->setValue(angle);
    writing_ = false;
    // Only the field is changed so far; choice_.angle follows when the timer fires and OnTimer
    // reads the field back.
    start_timer(kAngleTimer);
}

// Reads the six colour fields and, where the shape has one, the angle or number. It stops at the
// first bad field, tells the user, and selects that field's text for retyping. On false the
// outputs may be partly filled and must not be used.
bool CComGradationDlg::read_fields(std::array<int, 6>& components, int& value) {
    const ColourGroup* groups[] = {&group1_, &group2_};
    for (int g = 0; g < 2; ++g)
        for (int channel = 0; channel < 3; ++channel) {
            RangeSpinBox* field = groups[g]->fields[size_t(channel)];
            int read = 0;
            const RangeSpinBox::Reading reading = field->Read(read);
            if (reading != RangeSpinBox::Reading::kInRange) {
                tell(reading == RangeSpinBox::Reading::kOutOfRange
                         ? field->RangeMessage()
                         : tr("Please enter an integer."));
                field->setFocus();
                field->selectAll();
                return false;
            }
            // Group first, then channel: the second group's green lands at index 4.
            components[size_t(g * 3 + channel)] = read;
        }
    // For the other shapes the value keeps what the caller passed in.
    if (!uses_angle(choice_.type) && choice_.type != 5) return true;
    if (!value_->Read(value) || value < value_->Low() || value > value_->High()) {
        tell(tr("Please enter an integer between %1 and %2.")
                 .arg(value_->Low())
                 .arg(value_->High()));
        value_->setFocus();
        value_->selectAll();
        return false;
    }
    return true;
}

void CComGradationDlg::OnTimer(uint32_t id) {
    // Killed before the fields are read: read_fields may open a message box, whose event loop
    // would otherwise let the same timer fire again behind it.
    kill_timer(id);
    std::array<int, 6> parts{};
    int value = 0;
    if (!read_fields(parts, value)) return;
    switch (id) {
    case kComponentTimer: {
        const uint32_t colour1 = rgb(parts[0], parts[1], parts[2]);
        const uint32_t colour2 = rgb(parts[3], parts[4], parts[5]);
        // Nothing is painted when the fields already match the choice, for example when a slider
        // is released where it began.
        if (colour1 == choice_.colour1 && colour2 == choice_.colour2) return;
        if (colour1 != choice_.colour1) group1_.button->SetColor(colour1);
        if (colour2 != choice_.colour2) group2_.button->SetColor(colour2);
        choice_.colour1 = colour1;
        choice_.colour2 = colour2;
        render();
        show_components(1, colour1);
        show_components(2, colour2);
        break;
    }
    case kNumberTimer:
        // The shape may have changed during the pause. The field would then hold an angle, which
        // must not be stored as the number.
        if (choice_.type != 5) return;
        choice_.number = value;
        render();
        writing_ = true;
        number_slider_->setValue(value);
        writing_ = false;
        break;
    case kAngleTimer:
        // The same check the other way round; a switch between types 4 and 6 passes, as both use
        // the angle.
        if (!uses_angle(choice_.type)) return;
        choice_.angle = value;
        render();
        dial_->SetAngle(value);
        break;
    default:
        break;
    }
}

void CComGradationDlg::component_slider_moved(int which, int channel, int position) {
    if (writing_ || !initialised_) return;
    ColourGroup& group = which == 1 ? group1_ : group2_;
    // Copies the position to the field silently, since the field's own handler would start the
    // timer that is handled below.
    writing_ = true;
    group.fields[size_t(channel)]->setValue(position);
    writing_ = false;
    kill_timer(kComponentTimer);
    // A drag applies when the slider is let go or rests; a key or page step at once.
    if (group.sliders[size_t(channel)]->isSliderDown())
        start_timer(kComponentTimer);
    else
        OnTimer(kComponentTimer);
}

// Reacts to typing and to the arrows. A value that is out of range or not a number leaves the
// slider where it is and is reported only after the pause, when OnTimer reads the fields, so an
// entry can be finished undisturbed.
void CComGradationDlg::component_field_changed(int which, int channel) {
    if (writing_ || !initialised_) return;
    ColourGroup& group = which == 1 ? group1_ : group2_;
    int value = 0;
    // The arrows move the matching slider at once; the colour follows after the pause.
    if (group.fields[size_t(channel)]->Read(value) == RangeSpinBox::Reading::kInRange) {
        writing_ = true;
        group.sliders[size_t(channel)]->setValue(value);
        writing_ = false;
    }
    start_timer(kComponentTimer);
}

// Works like the colour sliders, with a timer of its own. The field is written first because
// OnTimer takes the number from there, not from the slider.
void CComGradationDlg::number_slider_moved(int position) {
    if (writing_ || !initialised_ || choice_.type != 5) return;
    writing_ = true;
    value_->setValue(position);
    writing_ = false;
    kill_timer(kNumberTimer);
    if (number_slider_->isSliderDown())
        start_timer(kNumberTimer);
    else
        OnTimer(kNumberTimer);
}

void CComGradationDlg::value_changed() {
    if (writing_ || !initialised_) return;
    if (uses_angle(choice_.type)) {
        start_timer(kAngleTimer);
    } else if (choice_.type == 5) {
        int value = 0;
        // Same bounds as the limits set for the Wave shape. Typing 0 leaves the slider alone, and
        // the message follows after the pause.
        if (value_->Read(value) && value >= 1 && value <= 10) {
            writing_ = true;
            number_slider_->setValue(value);
            writing_ = false;
        }
        start_timer(kNumberTimer);
    }
}

// Compares both buttons with the choice, so it does not matter which one sent the message, and a
// message without a change costs no repaint.
void CComGradationDlg::colour_picked() {
    const uint32_t colour1 = group1_.button->GetColor();
    const uint32_t colour2 = group2_.button->GetColor();
    if (colour1 == choice_.colour1 && colour2 == choice_.colour2) return;
    choice_.colour1 = colour1;
    choice_.colour2 = colour2;
    show_components(1, colour1);
    show_components(2, colour2);
    render();
}

void CComGradationDlg::swap_toggled(bool reversed) {
    // The two colours stay in their groups; only the flag changes, and it reaches the picture when
    // render dresses the texture.
    choice_.reversed = reversed;
    render();
    group1_.button->UpdateTip(reversed);
    group2_.button->UpdateTip(!reversed);
}

bool CComGradationDlg::IsTimerRunning(uint32_t id) const {
    // A negative interval stands for a timer that is not running.
    return timers_->interval(id) >= 0;
}

void CComGradationDlg::start_timer(uint32_t id) {
    timers_->SetTimer(id, kDelay);
}

void CComGradationDlg::kill_timer(uint32_t id) {
    timers_->KillTimer(id);
}

void CComGradationDlg::tell(const QString& text) {
    // A set handler receives the text in place of the message box, so no modal window opens.
    if (message_)
        message_(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

void CComGradationDlg::forward_mouse(QMouseEvent* event) {
    // The dial is shown only for the shapes with an angle; for the others the mouse has nothing to
    // steer.
    if (dial_->isHidden()) return;
    const QPointF local = dial_->mapFrom(this, event->position());
    QMouseEvent forwarded(event->type(), local, event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
    QApplication::sendEvent(dial_, &forwarded);
}

void CComGradationDlg::mousePressEvent(QMouseEvent* event) {
    forward_mouse(event);
    QDialog::mousePressEvent(event);
}

void CComGradationDlg::mouseMoveEvent(QMouseEvent* event) {
    forward_mouse(event);
    QDialog::mouseMoveEvent(event);
}

void CComGradationDlg::mouseReleaseEvent(QMouseEvent* event) {
    forward_mouse(event);
    QDialog::mouseReleaseEvent(event);
}

void CComGradationDlg::OnSave() {
    std::array<int, 6> parts{};
    int value = 0;
    // The fields only have to be valid here; the file is written from choice_, through
    // CreateTexture.
    if (!read_fields(parts, value)) return;
    bool preview = false;
    std::optional<std::string> path;
    if (choose_file_) {
        path = choose_file_(false, preview);
    } else {
        const QString chosen = QFileDialog::getSaveFileName(nullptr, tr("Save Gradation"),
                                                            QDir::homePath(), tr(kFilter), nullptr);
        if (!chosen.isEmpty()) {
            path = chosen.toStdString();
            // A name typed as "sky" becomes "sky.mif", while "sky.MIF" is kept, as the comparison
            // ignores case. A path from choose_file_ is used as it comes.
            if (!chosen.endsWith(QStringLiteral(".mif"), Qt::CaseInsensitive)) *path += ".mif";
        }
    }
    if (!path) return;
    // The folder is remembered before the file is written, so it is kept even if saving fails.
    WriteRegistryString(GetAppRegistryKey() + "\\" + kGradationSection, "Default directory",
                        GetPathFolder(*path));
    std::unique_ptr<CComTexture> texture = CreateTexture();
    // Preset for the case that no texture could be made: the save call, which fills in its own
    // cause, is then skipped.
    std::string cause = vErrorText(dErrNoMemory);
    if (!texture || SaveGradationFile(*path, *texture, &cause) != GradationFileStatus::kOk)
        tell(QString::fromStdString(
            FileFailureText("Failed to save the gradation file.", *path, cause)));
}

void CComGradationDlg::OnLoad() {
    const std::string folder =
        ReadAppRegistryString(kGradationSection, "Default directory", "", false);
    // On when nothing is stored; any stored value other than 1 counts as off.
    bool preview = ReadAppRegistryDword(kGradationSection, "Preview On", 1, false) == 1;
    std::optional<std::string> path;
    if (choose_file_) {
        path = choose_file_(true, preview);
    } else {
        CQarPreviewFileDialog dialog(true, QStringLiteral("mif"), QString(),
                                     tr(kFilter) + QStringLiteral(";;"), nullptr);
        dialog.setWindowTitle(tr("Load Gradation"));
        dialog.setNameFilter(tr(kFilter));
        dialog.setDirectory(folder.empty() ? QDir::homePath() : QString::fromStdString(folder));
        dialog.SetShowPreview(preview);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        path = dialog.selectedFiles().front().toStdString();
        preview = dialog.GetShowPreview();
    }
    if (!path) return;
    // Folder and preview setting are stored as soon as a file is chosen, whether or not it can be
    // loaded.
    WriteRegistryString(GetAppRegistryKey() + "\\" + kGradationSection, "Default directory",
                        GetPathFolder(*path));
    WriteAppRegistryDword(kGradationSection, "Preview On", preview ? 1 : 0);

    std::unique_ptr<CComTexture> gradient;
    std::string cause;
    // Each message names the file and why it could not be used.
    const auto refused = [&](const char* words) {
        tell(QString::fromStdString(FileFailureText(words, *path, cause)));
    };
    switch (LoadGradationFile(*path, gradient, &cause)) {
    case GradationFileStatus::kOk:
        break;
    case GradationFileStatus::kCannotOpen:
        refused("The file cannot be opened.");
        return;
    case GradationFileStatus::kNoTexture:
        refused("Failed to load the gradation file.");
        return;
    case GradationFileStatus::kInvalid:
        refused("Invalid gradation file.");
        return;
    }
    // Works on a copy so that a refused gradient leaves the current choice and the controls
    // untouched.
    GradationChoice loaded = choice_;
    if (!TakeGradationTexture(*gradient, loaded)) {
        cause = "the document's gradient is of no kind this dialog makes";
        refused("Invalid gradation file.");
        return;
    }
    choice_ = loaded;
    // The dial is set here because show_members does not cover it.
    if (uses_angle(choice_.type)) dial_->SetAngle(choice_.angle);
    show_members();
    render();
}

// QDialog's accept and reject both end here, so the settings are stored on Cancel and Close as
// well as on OK.
void CComGradationDlg::done(int result) {
    WriteGradationSettings(choice_);
    QDialog::done(result);
}

// Returns null when the user cancels; otherwise the caller owns the new texture.
std::unique_ptr<CComTexture> ChooseGradation(QWidget*) {
    // The chooser runs without parent window, as the stand-alone tool does.
    CComGradationDlg dialog(1, nullptr);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return dialog.CreateTexture();
}

void RegisterGradationDialog(platform::CCmdTarget* frame) {
    // Set before the frame check, so the colour page gets its chooser even without a frame to
    // carry the tool command.
    CComPropColorPage::SetGradationChooser(ChooseGradation);
    if (!frame) return;
    frame->on_command(ID_TOOL_GRADATION, [] {
        // Mode 0 is the stand-alone tool. Its result is ignored; what remains of a session is the
        // stored settings and any file saved.
        CComGradationDlg dialog(0, nullptr);
        dialog.exec();
    });
}
