/*
 * Keeps the two painting colours in swatches and brings together the ways of changing them.
 * Messages from the colour grid and reports from a running eyedropper arrive at handlers
 * registered in the constructor and end in SetForegroundColor or SetBackgroundColor, which also
 * refresh the tooltips. The swatches themselves hold the colours, so the getters, the tooltips and
 * saving all read them back from there. The fold state is a flag that apply_open_state turns into
 * visible widgets. Settings are read during construction and written by SaveState, which the
 * destructor calls.
 */
#include "composer/bars/com_color_palette_bar.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "composer/bars/com_eyedropper.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_button.h"
#include "platform/messages/main_window.h"
#include "platform/settings/settings_store.h"

namespace {

// These names are the keys of stored settings, so renaming one loses the value saved under it. The
// grid is given the same section for its user colours, so a new name must not clash with "Color0"
// to "Color9".
constexpr const char* kForegroundValue = "Colorforeground";
constexpr const char* kBackgroundValue = "Colorbackground";
constexpr const char* kOpenValue = "Open Color Palette";

} // namespace

CComColorPaletteBar::CComColorPaletteBar(QWidget* parent)
    : QWidget(parent), view_(new CComColorView(this, kSection, this)),
      foreground_(new CComColorButton(this)), background_(new CComColorButton(this)),
      eyedropper_(new QToolButton(this)), fold_(new QToolButton(this)),
      other_(new QPushButton(tr("Other Colors..."), this)), values_(new QWidget(this)) {
    setWindowTitle(tr("Color Palette"));
    // Ends in update_tooltips, which uses both swatches and the fold button, so those must exist
    // by now. The fold tooltip is put right later by apply_open_state, once open_ has been read.
    LoadColors();
    open_ = ReadAppRegistryDword(kSection, kOpenValue, 0, false) != 0;

    eyedropper_->setIcon(QIcon(QStringLiteral(":/icons/eyedropper.svg")));
    eyedropper_->setIconSize(QSize(16, 16));
    eyedropper_->setToolTip(tr("Eyedropper"));
    eyedropper_->setFixedSize(28, 24);
    fold_->setFixedSize(16, 24);
    foreground_->setFixedSize(28, 24);
    background_->setFixedSize(28, 24);

    auto* values_layout = new QHBoxLayout(values_);
    values_layout->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"R :", "G :", "B :"};
    for (int i = 0; i < 3; ++i) {
        values_layout->addWidget(new QLabel(tr(names[i]), values_));
        value_labels_[i] = new QLabel(QStringLiteral("255"), values_);
        // Room for four digits, one more than a channel needs, keeps the row from shifting as
        // values go from one to three digits.
        value_labels_[i]->setMinimumWidth(
            value_labels_[i]->fontMetrics().horizontalAdvance("0000"));
        values_layout->addWidget(value_labels_[i]);
    }
    values_->hide();

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    controls->addWidget(foreground_);
    controls->addWidget(background_);
    controls->addWidget(eyedropper_);
    controls->addWidget(fold_);
    controls->addWidget(other_);
    controls->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);
    layout->addLayout(controls);
    layout->addWidget(values_);
    layout->addWidget(view_);
    // Ties the bar to its size hint, so it shrinks or grows by itself when the grid, the button or
    // the value row is hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A nonzero second parameter, sent for a click with Alt held, aims the colour at the
    // background.
    on_message(WM_COM_SETCOLOR, [this](platform::WPARAM color, platform::LPARAM background) {
        if (background)
            SetBackgroundColor(COLORREF(color));
        else
            SetForegroundColor(COLORREF(color));
        return 0;
    });
    on_message(WM_COM_EYEDROPPER, [this](platform::WPARAM color, platform::LPARAM flags) {
        return on_eyedropper(COLORREF(color), int(flags));
    });
    // The parameters are ignored because the tooltips are rebuilt from the swatches' current
    // colours.
    on_message(WM_COM_COLORCHANGED, [this](platform::WPARAM, platform::LPARAM) {
        update_tooltips();
        return 0;
    });
    connect(fold_, &QToolButton::clicked, this, [this] { OnTogglePalette(); });
    connect(eyedropper_, &QToolButton::clicked, this, [this] { OnEyedropper(); });
    connect(other_, &QPushButton::clicked, this, [this] { OnOtherColors(); });
    apply_open_state();
}

// Saving works here because the swatches are child widgets, which the QWidget destructor deletes
// only after this body has run.
CComColorPaletteBar::~CComColorPaletteBar() {
    SaveState();
}

// Forces both colours so that SetColor runs even when a stored value equals the colour the swatch
// started with.
void CComColorPaletteBar::LoadColors() {
    SetForegroundColor(ReadAppRegistryDword(kSection, kForegroundValue, 0, false), true);
    SetBackgroundColor(ReadAppRegistryDword(kSection, kBackgroundValue, 0xFFFFFF, false), true);
}

void CComColorPaletteBar::SaveState() const {
    WriteAppRegistryDword(kSection, kForegroundValue, GetForegroundColor());
    WriteAppRegistryDword(kSection, kBackgroundValue, GetBackgroundColor());
    WriteAppRegistryDword(kSection, kOpenValue, open_ ? 1 : 0);
}

COLORREF CComColorPaletteBar::GetForegroundColor() const {
    return foreground_->GetColor();
}

COLORREF CComColorPaletteBar::GetBackgroundColor() const {
    return background_->GetColor();
}

void CComColorPaletteBar::GetColors(COLORREF& foreground, COLORREF& background) const {
    foreground = GetForegroundColor();
    background = GetBackgroundColor();
}

// An equal colour skips SetColor unless forced, but the tooltips are rebuilt either way.
void CComColorPaletteBar::SetForegroundColor(COLORREF color, bool force) {
    if (force || color != foreground_->GetColor()) foreground_->SetColor(color);
    update_tooltips();
}

void CComColorPaletteBar::SetBackgroundColor(COLORREF color, bool force) {
    if (force || color != background_->GetColor()) background_->SetColor(color);
    update_tooltips();
}

// Red is the lowest byte of a COLORREF: 0x0080FF gives R 255, G 128 and B 0. Shifts bind tighter
// than the mask, so each channel is moved down first and then cut to 8 bits.
void CComColorPaletteBar::update_tooltips() {
    const auto tip = [](const QString& name, COLORREF c) {
        return name + QString::asprintf("  R:%3d G:%3d B:%3d", int(c & 0xFF), int(c >> 8 & 0xFF),
                                        int(c >> 16 & 0xFF));
    };
    foreground_->setToolTip(tip(tr("Foreground Color"), GetForegroundColor()));
    background_->setToolTip(tip(tr("Background Color"), GetBackgroundColor()));
    fold_->setToolTip(open_ ? tr("Hide color palette.") : tr("Show color palette."));
}

// Brings the widgets in line with open_ and must follow every change of it. Only the grid and the
// "Other Colors..." button fold away; the swatches and the eyedropper stay in reach.
void CComColorPaletteBar::apply_open_state() {
    view_->setVisible(open_);
    other_->setVisible(open_);
    fold_->setArrowType(open_ ? Qt::LeftArrow : Qt::RightArrow);
    update_tooltips();
}

void CComColorPaletteBar::OnTogglePalette() {
    open_ = !open_;
    apply_open_state();
}

// Changes the value row and the active flag together, so IsEyedropperActive is true exactly while
// the row is switched on.
void CComColorPaletteBar::show_values(bool show) {
    values_->setVisible(show);
    eyedropper_active_ = show;
}

// RunEyedropper blocks in its own event loop, and on_eyedropper is called while this method waits.
// Both colours must therefore be saved before the run, since reports change the swatches during
// it.
void CComColorPaletteBar::OnEyedropper() {
    show_values(true);
    saved_foreground_ = GetForegroundColor();
    saved_background_ = GetBackgroundColor();
    RunEyedropper(this, eyedropper_, sampler_);
    show_values(false);
}

// The channel indexes the labels directly and must be 0, 1 or 2, for red, green and blue.
QString CComColorPaletteBar::GetValueText(int channel) const {
    return value_labels_[channel]->text();
}

platform::LRESULT CComColorPaletteBar::on_eyedropper(COLORREF color, int flags) {
    // Tested first because a cancel carries 0 as its colour, which would otherwise show as black.
    // Both colours go back, since presses with and without Alt may have changed either one.
    if (flags & kEyedropperCancel) {
        SetForegroundColor(saved_foreground_);
        SetBackgroundColor(saved_background_);
        return 0;
    }
    ShowColorChannels(value_labels_, color);
    // A report made while merely hovering has neither flag, so it updates the numbers and leaves
    // the swatches alone.
    if (flags & kEyedropperForeground)
        SetForegroundColor(color);
    else if (flags & kEyedropperBackground)
        SetBackgroundColor(color);
    return 0;
}

void CComColorPaletteBar::OnOtherColors() {
    COLORREF start = 0;
    view_->GetSelectedColor(start);
    // An empty result adds nothing to the grid.
    if (const std::optional<COLORREF> chosen = CComColorButton::AskColor(start, this))
        view_->AddUserColor(*chosen);
}

// The swatches' geometry and the event position are both in the bar's coordinates, so they compare
// without mapping. A click anywhere else opens no menu.
void CComColorPaletteBar::contextMenuEvent(QContextMenuEvent* event) {
    COLORREF colour;
    QString text;
    if (foreground_->geometry().contains(event->pos())) {
        colour = GetForegroundColor();
        text = tr("Add Foreground Color to Color Palette");
    } else if (background_->geometry().contains(event->pos())) {
        colour = GetBackgroundColor();
        text = tr("Add Background Color to Color Palette");
    } else {
        return;
    }
    QMenu menu(this);
    QAction* add = menu.addAction(text);
    // Dismissing the menu returns null, which never equals the action, so nothing is added.
    if (menu.exec(event->globalPos()) == add) view_->AddUserColor(colour);
}

void CComColorPaletteBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and is not
    // reported. The main window hears only of hides made by the program.
    if (!event->spontaneous())
        platform::SendMessage(platform::GetMainWindow(), WM_COM_PALETTEHIDDEN);
}
