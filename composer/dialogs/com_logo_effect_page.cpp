/*
 * Builds the property page for a logo's effect: a strip of seven kinds above controls for
 * direction, strength, colour and distance. The kind number is the shared index of the effect
 * objects, the strip titles and the group and minimum-level tables, so their orders must agree.
 * Values go from an object to the controls in show_values and back through change, which is given
 * a function that sets one property. The `writing_` flag marks values set by code, so that the
 * handlers testing it do not take them for user input.
 */
#include "composer/dialogs/com_logo_effect_page.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "composer/dialogs/range_spin_box.h"
#include "composer/gallery/gallery_folders.h"

namespace {

constexpr uint32_t kPause = 600;
// Indexed by button, row by row with the centre left out. The directions run anticlockwise from
// the left: button 3 (left) is 0, button 6 (bottom) is 2, button 4 (right) is 4 and button 0 (top
// left) is 7.
constexpr int kDirections[] = {7, 6, 5, 0, 4, 1, 2, 3};
/// Where each direction button lies in the 3 x 3 square around the picture.
constexpr int kRadioRow[] = {0, 0, 0, 1, 1, 2, 2, 2};
constexpr int kRadioColumn[] = {0, 1, 2, 0, 2, 0, 1, 2};

// Kind 0, no effect, has no entry, so each class stands one place below its kind number.
constexpr const char* kKindClasses[] = {"CComLogoEffectBlur",   "CComLogoEffectMotionBlur",
                                        "CComLogoEffectShadow", "CComLogoEffectCutout",
                                        "CComLogoEffectEmboss", "CComLogoEffectFlame"};
using Page = CComLogoPropEffectPage;
// The controls each kind uses, by kind number. Kind 0 uses none; kind 2, motion blur, uses
// direction and strength.
constexpr int kKindGroups[] = {
    0,
    Page::kStrength,
    Page::kDirection | Page::kStrength,
    Page::kStrength | Page::kColour | Page::kDistance,
    Page::kStrength | Page::kColour | Page::kDistance,
    Page::kDirection | Page::kStrength,
    Page::kStrength | Page::kColour,
};
/// The lowest strength of each kind: the shadows may have none.
constexpr int kKindMinimumLevel[] = {1, 1, 1, 0, 0, 1, 1};

/// A 16 x 16 arrow from the picture's centre toward the button's place.
QIcon direction_icon(int radio, const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(8, 8);
    // Rows grow downward and positive rotation is clockwise on screen, so atan2 needs no change of
    // sign: button 7, at row 2 and column 2, gives 45 degrees and points down and right.
    painter.rotate(std::atan2(double(kRadioRow[radio] - 1), double(kRadioColumn[radio] - 1)) *
                   180.0 / M_PI);
    painter.setPen(QPen(colour, 2));
    painter.drawLine(QPointF(-5, 0), QPointF(4, 0));
    QPainterPath head;
    head.moveTo(6.5, 0);
    head.lineTo(1.5, -4);
    head.lineTo(1.5, 4);
    head.closeSubpath();
    painter.fillPath(head, colour);
    return QIcon(pixmap);
}

QSlider* distance_slider() {
    auto* slider = new QSlider(Qt::Horizontal);
    // The same range as the spin boxes, so a value passes between the two without being cut off.
    slider->setRange(-10, 10);
    slider->setPageStep(2);
    return slider;
}

} // namespace

int DirectionOfRadio(int radio) {
    return radio >= 0 && radio < 8 ? kDirections[radio] : 0;
}

int RadioOfDirection(int direction) {
    for (int radio = 0; radio < 8; ++radio)
        if (kDirections[radio] == direction) return radio;
    // An unknown direction shows as button 3, whose direction is 0, the same value
    // DirectionOfRadio returns for an unknown button.
    return 3;
}

CComLogoPropEffectPage::CComLogoPropEffectPage(const QString& caption, QWidget* parent)
    : CComLogoKindPage(kTemplate, caption, parent, kKindGroups, kKindClasses, kStrengthTimer,
                       kDistanceTimer),
      direction_group_(new CComPageGroup(tr("&Direction"))),
      strength_group_(new CComPageGroup(tr("&Strength"))),
      colour_group_(new CComPageGroup(tr("&Color"))),
      distance_group_(new CComPageGroup(tr("Distance"))), directions_(new QButtonGroup(this)),
      strength_(new QSlider(Qt::Horizontal)), colour_(new CComColorButton),
      x_slider_(distance_slider()), y_slider_(distance_slider()), x_(new RangeSpinBox(-10, 10)),
      y_(new RangeSpinBox(-10, 10)) {
    set_group_boxes({{direction_group_, kDirection},
                     {strength_group_, kStrength},
                     {colour_group_, kColour},
                     {distance_group_, kDistance}});
    // One object per kind, with its starting values, stored at the kind's number.
    objects_[0] = std::make_unique<CComLogoEffect>();
    objects_[1] = std::make_unique<CComLogoEffectBlur>(1);
    objects_[2] = std::make_unique<CComLogoEffectMotionBlur>(1, 0);
    objects_[3] = std::make_unique<CComLogoEffectShadow>(1, 1, 0, 1);
    objects_[4] = std::make_unique<CComLogoEffectCutout>(1, 1, 0, 1);
    objects_[5] = std::make_unique<CComLogoEffectEmboss>(1, 1);
    objects_[6] = std::make_unique<CComLogoEffectFlame>(1, 255);

    make_strip(GetUserGalleryFolder() + "/Logo/Effect",
               {tr("None"), tr("Blur"), tr("Motion"), tr("Drop Shadow"), tr("Cut Out"),
                tr("Emboss"), tr("Flame")});

    auto* square = new QGridLayout(direction_group_);
    square->setSpacing(2);
    const QColor arrow = palette().color(QPalette::ButtonText);
    for (int radio = 0; radio < 8; ++radio) {
        auto* button = new QPushButton;
        button->setCheckable(true);
        button->setIcon(direction_icon(radio, arrow));
        button->setFixedSize(24, 24);
        button->setToolTip(tr("Direction %1").arg(kDirections[radio]));
        directions_->addButton(button, radio);
        square->addWidget(button, kRadioRow[radio], kRadioColumn[radio]);
    }
    auto* centre = new QLabel(QStringLiteral("A"));
    centre->setAlignment(Qt::AlignCenter);
    centre->setFrameShape(QFrame::Box);
    centre->setFixedSize(24, 24);
    square->addWidget(centre, 1, 1);

    strength_->setRange(1, 5);
    strength_->setPageStep(1);
    strength_->setTickPosition(QSlider::TicksBelow);
    (new QHBoxLayout(strength_group_))->addWidget(strength_);
    (new QHBoxLayout(colour_group_))->addWidget(colour_);
    auto* distance = new QGridLayout(distance_group_);
    auto* x_label = new QLabel(tr("&X:"));
    x_label->setBuddy(x_);
    auto* y_label = new QLabel(tr("&Y:"));
    y_label->setBuddy(y_);
    distance->addWidget(x_label, 0, 0);
    distance->addWidget(x_slider_, 0, 1);
    distance->addWidget(x_, 0, 2);
    distance->addWidget(y_label, 1, 0);
    distance->addWidget(y_slider_, 1, 1);
    distance->addWidget(y_, 1, 2);
    distance->addWidget(new QLabel(tr("pixels")), 0, 3, 2, 1);

    auto* type_label = new QLabel(tr("&Type:"));
    // A focus static cannot carry a shortcut of its own, so the label's shortcut leads to it.
    type_label->setBuddy(FocusStatic());
    auto* right = new QVBoxLayout;
    auto* strength_colour = new QHBoxLayout;
    strength_colour->addWidget(strength_group_, 1);
    strength_colour->addWidget(colour_group_);
    right->addLayout(strength_colour);
    right->addWidget(distance_group_);
    auto* controls = new QHBoxLayout;
    controls->addWidget(direction_group_);
    controls->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(type_label);
    layout->addWidget(FocusStatic());
    layout->addLayout(controls);
    layout->addStretch();

    follow_strip_and_colour(colour_);
    connect(directions_, &QButtonGroup::idClicked, this, [this](int radio) {
        if (writing_ || !isVisible()) return;
        change([radio](CComLogoEffect& effect) { effect.SetDirection(DirectionOfRadio(radio)); });
    });
    for (RangeSpinBox* box : {x_, y_})
        connect(box, &QSpinBox::textChanged, this, [this] {
            // Typing only sets a timer, because the text may be half entered, such as a lone minus
            // sign.
            if (!writing_ && isVisible()) timers_->SetTimer(kDistanceTimer, kPause);
        });
    connect(x_slider_, &QSlider::valueChanged, this, [this](int position) {
        // The slider changes only the spin box. The box's text change then sets the timer, so both
        // controls reach the effect by one path.
        if (!writing_ && isVisible()) x_->setValue(position);
    });
    connect(y_slider_, &QSlider::valueChanged, this, [this](int position) {
        if (!writing_ && isVisible()) y_->setValue(position);
    });
    connect(strength_, &QSlider::sliderReleased, this, [this] {
        // Releasing the slider applies the strength at once, so a pending timer is stopped to keep
        // it from being applied a second time.
        timers_->KillTimer(kStrengthTimer);
        slider_paused();
    });
    connect(strength_, &QSlider::valueChanged, this, [this] {
        // No timer is set during a drag, since the release handles that. This covers changes by
        // key, wheel or a click beside the thumb.
        if (!writing_ && !strength_->isSliderDown()) timers_->SetTimer(kStrengthTimer, kPause);
    });

    SetKind(0, true, nullptr);
}

// This does not set `writing_` itself. On a visible page the caller must hold it, or the setters
// below would start the timers as if the user had made the change.
void CComLogoPropEffectPage::show_values(const CComLogoEffect& object) {
    // Checking a button from code does not raise idClicked, so the direction is not written back.
    if (QAbstractButton* button = directions_->button(RadioOfDirection(object.GetDirection())))
        button->setChecked(true);
    const dPoint offset = object.GetOffset();
    x_->setValue(offset.x);
    y_->setValue(offset.y);
    x_slider_->setValue(offset.x);
    y_slider_->setValue(offset.y);
    // The range must come before the value: a shadow of level 0 would be raised to 1 if the
    // previous kind's minimum still held.
    strength_->setRange(kKindMinimumLevel[kind()], 5);
    strength_->setValue(object.GetLevel());
    colour_->SetColor(object.GetColor());
}

void CComLogoPropEffectPage::slider_paused() {
    change([this](CComLogoEffect& effect) { effect.SetLevel(strength_->value()); });
}

// Both boxes must read as in range before anything is changed. An out-of-range number brings up
// the box's message; any other unusable text is passed over silently, and the effect keeps its
// offset.
void CComLogoPropEffectPage::field_paused() {
    int x = 0;
    int y = 0;
    for (auto [box, value] : {std::pair{x_, &x}, std::pair{y_, &y}}) {
        const RangeSpinBox::Reading reading = box->Read(*value);
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        if (reading == RangeSpinBox::Reading::kOutOfRange) tell(box->RangeMessage());
        return;
    }
    // Without the flag, moving the sliders would set the spin boxes again and restart the timer.
    writing_ = true;
    x_slider_->setValue(x);
    y_slider_->setValue(y);
    writing_ = false;
    // Both coordinates go in together, so the effect changes once and not once per axis.
    change([x, y](CComLogoEffect& effect) { effect.SetOffset(x, y); });
}
