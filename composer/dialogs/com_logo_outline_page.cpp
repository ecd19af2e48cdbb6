/*
 * Builds the controls that edit an outline and moves values both ways between them and the current
 * kind's object. A control's signal starts a timer, or on a slider release skips it; slider_paused
 * or field_paused then writes the value through change, which marks the page modified and applies
 * it. In the other direction the base class calls show_values with writing_ set, so filling the
 * controls starts no timer. The objects and the strip must exist before SetKind first runs.
 */
#include "composer/dialogs/com_logo_outline_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "composer/dialogs/range_spin_box.h"
#include "composer/gallery/gallery_folders.h"

namespace {

constexpr uint32_t kOutlinePause = 600;

/// The class names of kinds 1 to 4.
constexpr const char* kOutlineKindClasses[] = {"CComLogoOutlineNormal", "CComLogoOutlineHollow",
                                               "CComLogoOutlineEnclose", "CComLogoOutlineInvert"};
// Indexed by kind, None included, so it has one entry more than the class names. The base class
// keeps only pointers to both arrays, so they must outlive the page.
constexpr int kOutlineKindGroups[] = {
    0,
    CComLogoPropOutlinePage::kThickness | CComLogoPropOutlinePage::kColour |
        CComLogoPropOutlinePage::kTransparency,
    CComLogoPropOutlinePage::kThickness | CComLogoPropOutlinePage::kColour,
    CComLogoPropOutlinePage::kThickness,
    0,
};

// Integer division drops the fraction: alpha 255 gives 0, 128 gives 100 - 50 = 50, and 0 gives
// 100.
int transparency_of(uint8_t alpha) {
    return 100 - alpha * 100 / 255;
}

} // namespace

CComLogoPropOutlinePage::CComLogoPropOutlinePage(const QString& caption, QWidget* parent)
    : CComLogoKindPage(kTemplate, caption, parent, kOutlineKindGroups, kOutlineKindClasses,
                       kThicknessTimer, kTransparencyTimer),
      thickness_group_(new CComPageGroup(tr("T&hickness"))),
      colour_group_(new CComPageGroup(tr("&Color"))),
      transparency_group_(new CComPageGroup(tr("T&ransparency"))),
      thickness_(new QSlider(Qt::Horizontal)), colour_(new CComColorButton),
      transparency_slider_(new QSlider(Qt::Horizontal)), transparency_(new RangeSpinBox(0, 100)) {
    set_group_boxes({{thickness_group_, kThickness},
                     {colour_group_, kColour},
                     {transparency_group_, kTransparency}});
    // The index is the kind, one above its place in kOutlineKindClasses. Every slot is filled,
    // None's too, because current() dereferences without a check.
    objects_[0] = std::make_unique<CComLogoOutline>(1);
    objects_[1] = std::make_unique<CComLogoOutlineNormal>(1, 0, 255);
    objects_[2] = std::make_unique<CComLogoOutlineHollow>(1, 0);
    objects_[3] = std::make_unique<CComLogoOutlineEnclose>(2);
    objects_[4] = std::make_unique<CComLogoOutlineInvert>(1);

    make_strip(GetUserGalleryFolder() + "/Logo/Outline",
               {tr("None"), tr("Normal"), tr("Hollow"), tr("Enclose"), tr("Invert")});

    // This lifts the slider from its initial 0 to 1; nothing is connected yet, so no pause starts.
    thickness_->setRange(1, 5);
    thickness_->setPageStep(1);
    thickness_->setTickPosition(QSlider::TicksBelow);
    transparency_slider_->setRange(0, 100);
    transparency_slider_->setPageStep(10);
    (new QHBoxLayout(thickness_group_))->addWidget(thickness_);
    (new QHBoxLayout(colour_group_))->addWidget(colour_);
    auto* transparency_row = new QHBoxLayout(transparency_group_);
    transparency_row->addWidget(transparency_slider_, 1);
    transparency_row->addWidget(transparency_);
    transparency_row->addWidget(new QLabel(tr("%")));

    auto* type_label = new QLabel(tr("&Type:"));
    type_label->setBuddy(FocusStatic());
    auto* controls = new QHBoxLayout;
    controls->addWidget(thickness_group_, 1);
    controls->addWidget(colour_group_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(type_label);
    layout->addWidget(FocusStatic());
    layout->addLayout(controls);
    layout->addWidget(transparency_group_);
    layout->addStretch();

    follow_strip_and_colour(colour_);
    connect(transparency_, &QSpinBox::textChanged, this, [this] {
        if (!writing_ && isVisible()) timers_->SetTimer(kTransparencyTimer, kOutlinePause);
    });
    connect(transparency_slider_, &QSlider::valueChanged, this, [this](int position) {
        if (writing_ || !isVisible()) return;
        // The field follows the slider; its change starts the pause.
        transparency_->setValue(position);
    });
    // A release applies at once; killing the timer keeps the drag's pause from applying the same
    // value again.
    connect(thickness_, &QSlider::sliderReleased, this, [this] {
        timers_->KillTimer(kThicknessTimer);
        slider_paused();
    });
    // Keys and the wheel move the slider without a release, so for them the pause is what applies
    // the value.
    connect(thickness_, &QSlider::valueChanged, this, [this] {
        if (!writing_) timers_->SetTimer(kThicknessTimer, kOutlinePause);
    });

    SetKind(0, true, nullptr);
}

void CComLogoPropOutlinePage::show_values(const CComLogoOutline& object) {
    thickness_->setValue(object.GetThickness());
    const int transparency = transparency_of(object.GetAlpha());
    transparency_slider_->setValue(transparency);
    transparency_->setValue(transparency);
    colour_->SetColor(object.GetColor());
}

void CComLogoPropOutlinePage::slider_paused() {
    change([this](CComLogoOutline& outline) { outline.SetThickness(thickness_->value()); });
}

void CComLogoPropOutlinePage::field_paused() {
    int t = 0;
    const RangeSpinBox::Reading reading = transparency_->Read(t);
    // An out-of-range value is reported, other unreadable input ends quietly; either way the
    // outline keeps its alpha.
    if (reading != RangeSpinBox::Reading::kInRange) {
        if (reading == RangeSpinBox::Reading::kOutOfRange) tell(transparency_->RangeMessage());
        return;
    }
    // Without the flag the slider's handler would write to the field in turn.
    writing_ = true;
    transparency_slider_->setValue(t);
    writing_ = false;
    // The inverse of transparency_of: 30 gives 255 - 76 = 179, which reads back as 100 - 70 = 30.
    change([t](CComLogoOutline& outline) { outline.SetAlpha(uint8_t(255 - t * 255 / 100)); });
}
