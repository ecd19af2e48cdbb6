/*
 * Lets the user pick a region kind and an edge softness, and keeps the canvas's mode in step with
 * the bar. A click goes through OnChooseKind, which updates kind_, tells the canvas through
 * SetCropMode and then resets the buttons' checks. Hiding the bar takes the canvas out of the mode
 * but leaves kind_ alone, so showing it again restores the same kind. Both choices are loaded and
 * range-checked in the constructor and written back in the destructor.
 */
#include "composer/bars/com_crop_bar.h"

#include <QAction>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMainWindow>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>

#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/commands/command_actions.h"
#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kTypeValue = "Crop Type";
constexpr const char* kFuzzyValue = "Fuzzy Value";
/// wParam of WM_COM_SETTOOLMODE for region mode.
constexpr platform::WPARAM kRegionMode = 2;

/// A kind's button: its text, picture, status prompt and tooltip.
struct KindButton {
    const char* text;
    const char* icon;
    const char* prompt;
    const char* tip;
};

// The position sets the kind: entry 0 is kind 1 and "Zoom", entry 4, is kind 5. That number is
// stored in the settings and sent to the canvas, so reordering entries changes what saved values
// mean.
constexpr std::array<KindButton, 5> kKindButtons = {{
    {"Rect", "region_rect", "Select a region by rectangle.", "Rectangle"},
    {"Oval", "region_oval", "Select a region by ellipse.", "Ellipse"},
    {"Polygon", "region_polygon", "Select a region by polygon.", "Polygon"},
    {"Freehand", "region_freehand", "Select a region by freehand.", "Freehand"},
    {"Zoom", "zoom", "Zoom in/out image. (Zoom in by left click, zoom out by Alt + left click)",
     "Zoom In/Out"},
}};

/// The canvas view of the main window: the window's central widget.
platform::MessageTarget* active_view() {
    // Looked up on each call, so a replaced central widget is picked up. The result is null when
    // there is no main window, when it is not a QMainWindow, or when its central widget takes no
    // messages.
    auto* frame = dynamic_cast<QMainWindow*>(platform::GetMainWindow());
    return frame ? dynamic_cast<platform::MessageTarget*>(frame->centralWidget()) : nullptr;
}

} // namespace

CComCropBar::CComCropBar(platform::CommandRouter* router, QWidget* parent)
    : QWidget(parent), crop_(new QToolButton(this)), slider_(new QSlider(Qt::Horizontal, this)) {
    setWindowTitle(tr("Crop Tool"));
    // A kind outside the buttons would put the canvas into a region mode that draws nothing;
    // it reads as none.
    const uint32_t kind = ReadAppRegistryDword(kSection, kTypeValue, 1, false);
    // Compared while still unsigned, so a stored 0xFFFFFFFF becomes 0 instead of -1. A stored 5 is
    // kept and 6 becomes 0.
    kind_ = kind <= kKindButtons.size() ? int(kind) : 0;
    const uint32_t fuzziness = ReadAppRegistryDword(kSection, kFuzzyValue, 0, false);
    // A value out of range falls back to 0 rather than to the nearest limit: 10 stays 10, 11
    // becomes 0. Without this the slider would clamp its own value and disagree with fuzziness_.
    fuzziness_ = fuzziness <= kMaxFuzziness ? int(fuzziness) : 0;

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    for (size_t i = 0; i < kinds_.size(); ++i) {
        const KindButton& entry = kKindButtons[i];
        auto* button = new QToolButton(this);
        button->setText(tr(entry.text));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(entry.icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setStatusTip(tr(entry.prompt));
        button->setToolTip(tr(entry.tip));
        // Kinds count from 1 because 0 means none. The lambda copies the number, so each button
        // keeps its own.
        const int chosen = int(i) + 1;
        // The bar sets the checks itself: a click on the checked kind unchecks it.
        connect(button, &QToolButton::clicked, this, [this, chosen] { OnChooseKind(chosen); });
        layout->addWidget(button, 0, int(i));
        kinds_[i] = button;
    }
    auto* crop_action = new QAction(tr("Crop"), this);
    crop_action->setStatusTip(tr("Crop the selected area as a new image object."));
    crop_action->setToolTip(tr("Crop"));
    // Starts disabled, and without a router nothing here enables it again.
    crop_action->setEnabled(false);
    if (router) (new platform::CommandActions(*router, this))->bind(crop_action, ID_REGION_CROP);
    // The button takes its text, tips and enabled state from the action, so enabling the action is
    // enough.
    crop_->setDefaultAction(crop_action);
    crop_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    crop_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(crop_, 0, int(kinds_.size()));

    slider_->setRange(0, kMaxFuzziness);
    slider_->setTickPosition(QSlider::NoTicks);
    // Set before the connection is made; the field already holds this value, so no change needs to
    // be passed on.
    slider_->setValue(fuzziness_);
    slider_->setStatusTip(tr("Set the blur strength for the outline."));
    slider_->setToolTip(tr("Blur for Outline"));
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { fuzziness_ = value; });
    auto* strength = new QHBoxLayout;
    strength->addWidget(new QLabel(tr("Sharp"), this));
    strength->addWidget(slider_, 1);
    strength->addWidget(new QLabel(tr("Fuzzy"), this));
    // The slider row spans six columns, the five kinds and the Crop button.
    layout->addLayout(strength, 1, 0, 1, int(kinds_.size()) + 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only marks the button. The canvas is told of the loaded kind when the bar is shown.
    check_kind();
}

CComCropBar::~CComCropBar() {
    WriteAppRegistryDword(kSection, kTypeValue, uint32_t(kind_));
    WriteAppRegistryDword(kSection, kFuzzyValue, uint32_t(fuzziness_));
}

// Kinds 1 to 5 map to indexes 0 to 4; any other number gives null.
QAbstractButton* CComCropBar::GetKindButton(int kind) const {
    return kind >= 1 && kind <= int(kinds_.size()) ? kinds_[size_t(kind - 1)] : nullptr;
}

// Qt has already toggled a clicked button when its handler runs, so this sets all of them again
// from kind_. With kind_ at 0 none matches and all are unchecked. setChecked does not emit
// clicked, so OnChooseKind is not entered again.
void CComCropBar::check_kind() {
    for (size_t i = 0; i < kinds_.size(); ++i)
        kinds_[i]->setChecked(int(i) + 1 == kind_);
}

// With kind 3 current, choosing 3 sends 0 and leaves the mode, while choosing 4 sends 4 directly
// with no 0 in between.
void CComCropBar::OnChooseKind(int kind) {
    if (kind == kind_) {
        kind_ = 0;
        SetCropMode(0, false);
    } else {
        SetCropMode(kind, false);
        kind_ = kind;
    }
    check_kind();
}

// Does not touch kind_, which lets hideEvent leave the mode without forgetting the choice.
void CComCropBar::SetCropMode(int kind, bool notify) {
    platform::SendMessage(active_view(), WM_COM_SETTOOLMODE, kRegionMode, platform::LPARAM(kind));
    if (notify)
        platform::SendMessage(platform::GetMainWindow(), WM_COM_TOOLPANECLOSED, kPaneCropTool, 0);
}

void CComCropBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With no kind chosen nothing is sent, so showing the bar leaves the canvas in its current
    // mode. Restoring a minimised window is spontaneous and sends nothing either.
    if (!event->spontaneous() && kind_ != 0) SetCropMode(kind_, false);
}

void CComCropBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) SetCropMode(0, true);
}
