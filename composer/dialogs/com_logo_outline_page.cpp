#include "composer/dialogs/com_logo_outline_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>

#include "composer/dialogs/com_focus_static.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_logo_outline.h"
#include "composer/gallery/gallery_folders.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_button.h"
#include "platform/window_timers.h"

namespace {

constexpr uint32_t kOutlinePause = 600;

/// The class names of kinds 1 to 4.
constexpr const char* kOutlineKindClasses[] = {"CComLogoOutlineNormal", "CComLogoOutlineHollow",
                                               "CComLogoOutlineEnclose", "CComLogoOutlineInvert"};
constexpr int kOutlineKindGroups[] = {
    0,
    CComLogoPropOutlinePage::kThickness | CComLogoPropOutlinePage::kColour |
        CComLogoPropOutlinePage::kTransparency,
    CComLogoPropOutlinePage::kThickness | CComLogoPropOutlinePage::kColour,
    CComLogoPropOutlinePage::kThickness,
    0,
};

int transparency_of(uint8_t alpha) {
    return 100 - alpha * 100 / 255;
}

} // namespace

CComLogoPropOutlinePage::CComLogoPropOutlinePage(const QString& caption, QWidget* parent)
    : CComStripPage(kTemplate, caption, parent),
      thickness_group_(new CComPageGroup(tr("T&hickness"))),
      colour_group_(new CComPageGroup(tr("&Color"))),
      transparency_group_(new CComPageGroup(tr("T&ransparency"))),
      thickness_(new QSlider(Qt::Horizontal)), colour_(new CComColorButton),
      transparency_slider_(new QSlider(Qt::Horizontal)), transparency_(new RangeSpinBox(0, 100)),
      timers_(new platform::WindowTimers([this](uint32_t id) { OnTimer(id); }, this)) {
    objects_[0] = std::make_unique<CComLogoOutline>(1);
    objects_[1] = std::make_unique<CComLogoOutlineNormal>(1, 0, 255);
    objects_[2] = std::make_unique<CComLogoOutlineHollow>(1, 0);
    objects_[3] = std::make_unique<CComLogoOutlineEnclose>(2);
    objects_[4] = std::make_unique<CComLogoOutlineInvert>(1);

    LoadKindItems(items_, GetUserGalleryFolder() + "/Logo/Outline",
                  {tr("None"), tr("Normal"), tr("Hollow"), tr("Enclose"), tr("Invert")});
    auto* strip = new CComItemView(this, &items_, 0, true, FocusStatic());
    set_strip(strip);
    auto* strip_layout = new QVBoxLayout(FocusStatic());
    strip_layout->setContentsMargins(0, 0, 0, 0);
    strip_layout->addWidget(strip);
    FocusStatic()->setFixedHeight(kStripHeight);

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

    on_kind_selected(items_, kKinds, [this](int kind) { SetKind(kind, false, nullptr); });
    on_message(WM_COM_COLORCHANGED, [this](platform::WPARAM, platform::LPARAM) {
        if (!isVisible()) return platform::LRESULT(0);
        objects_[size_t(kind_)]->SetColor(colour_->GetColor());
        SetModified(true);
        apply();
        return platform::LRESULT(0);
    });
    connect(transparency_, &QSpinBox::textChanged, this, [this] {
        if (!writing_ && isVisible()) timers_->SetTimer(kTransparencyTimer, kOutlinePause);
    });
    connect(transparency_slider_, &QSlider::valueChanged, this, [this](int position) {
        if (writing_ || !isVisible()) return;
        // The field follows the slider; its change starts the pause.
        transparency_->setValue(position);
    });
    connect(thickness_, &QSlider::sliderReleased, this, [this] {
        timers_->KillTimer(kThicknessTimer);
        thickness_changed();
    });
    connect(thickness_, &QSlider::valueChanged, this, [this] {
        if (!writing_) timers_->SetTimer(kThicknessTimer, kOutlinePause);
    });

    SetKind(0, true, nullptr);
}

CComLogoPropOutlinePage::~CComLogoPropOutlinePage() = default;

void CComLogoPropOutlinePage::LoadOutline(const CComLogoOutline* outline) {
    int kind = 0;
    if (outline)
        for (int i = 0; i < kKinds - 1; ++i)
            if (std::strcmp(outline->GetRuntimeClass()->m_lpszClassName, kOutlineKindClasses[i]) ==
                0)
                kind = i + 1;
    SetKind(kind, true, kind ? outline : nullptr);
}

void CComLogoPropOutlinePage::SetKind(int kind, bool select, const CComLogoOutline* object) {
    if (kind < 0 || kind >= kKinds) kind = 0;
    kind_ = kind;
    if (object) objects_[size_t(kind)]->CopyFrom(*object);
    if (select) strip()->SelectById(kind);
    groups_ = kOutlineKindGroups[kind];
    enable_groups();
    if (kind != 0) UpdateControls();
}

const CComLogoOutline* CComLogoPropOutlinePage::GetOutline() const {
    return kind_ == 0 ? nullptr : objects_[size_t(kind_)].get();
}

void CComLogoPropOutlinePage::enable_groups() {
    thickness_group_->setEnabled(groups_ & kThickness);
    colour_group_->setEnabled(groups_ & kColour);
    transparency_group_->setEnabled(groups_ & kTransparency);
}

void CComLogoPropOutlinePage::OnSetActive() {
    wizard_buttons(true);
    CComStripPage::OnSetActive();
}

void CComLogoPropOutlinePage::UpdateControls() {
    const CComLogoOutline& object = *objects_[size_t(kind_)];
    writing_ = true;
    thickness_->setValue(object.GetThickness());
    const int transparency = transparency_of(object.GetAlpha());
    transparency_slider_->setValue(transparency);
    transparency_->setValue(transparency);
    colour_->SetColor(object.GetColor());
    writing_ = false;
    timers_->KillTimer(kThicknessTimer);
    timers_->KillTimer(kTransparencyTimer);
}

void CComLogoPropOutlinePage::thickness_changed() {
    objects_[size_t(kind_)]->SetThickness(thickness_->value());
    SetModified(true);
    apply();
}

void CComLogoPropOutlinePage::OnTimer(uint32_t id) {
    timers_->KillTimer(id);
    if (id == kThicknessTimer) {
        thickness_changed();
        return;
    }
    if (id != kTransparencyTimer) return;
    int t = 0;
    const RangeSpinBox::Reading reading = transparency_->Read(t);
    if (reading != RangeSpinBox::Reading::kInRange) {
        if (reading == RangeSpinBox::Reading::kOutOfRange) tell(transparency_->RangeMessage());
        return;
    }
    writing_ = true;
    transparency_slider_->setValue(t);
    writing_ = false;
    objects_[size_t(kind_)]->SetAlpha(uint8_t(255 - t * 255 / 100));
    SetModified(true);
    apply();
}
