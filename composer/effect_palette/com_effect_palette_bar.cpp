/*
 * Builds the palette's tabs, thumbnail view, size choice and command buttons, and links them. The
 * tab index selects the view's page and the size choice sets its thumbnail size, while the command
 * buttons act on the effect picked in the view. Page and size are read from the settings during
 * construction and written back by the destructor through `SaveState`. Idle passes keep the
 * command buttons in step with the active document and the picked effect.
 */
#include "composer/effect_palette/com_effect_palette_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "composer/document/active_document.h"
#include "composer/effect_palette/com_effect_view.h"
#include "composer/effect_palette/effect_palette_layout.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_table.h"
#include "composer/widgets/com_bar_buttons.h"
#include "platform/idle/idle_updates.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kPageValue = "page";
constexpr const char* kSizeValue = "sizeID";

int stored_size_index() {
    // The second choice in the table, index 1, is the default when nothing is stored.
    return ThumbnailSizeIndex(
        ReadAppRegistryDword(CComEffectPaletteBar::kSection, kSizeValue, 1, false));
}

} // namespace

CComEffectPaletteBar::CComEffectPaletteBar(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("Effect Palette"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    // The size row is built first because `build_effects` reads the combo box for the view's
    // initial size, though it is laid out below the view.
    QWidget* size_row = build_size_row();
    layout->addWidget(build_effects(), 1);
    layout->addWidget(size_row);
    layout->addWidget(build_buttons());

    const int page = StoredEffectPage(ReadAppRegistryDword(kSection, kPageValue, 0, false));
    tabs_->setCurrentIndex(page);
    // The page is selected directly because the signal is not connected yet, and because setting a
    // tab that is already current would send none.
    view_->SelectPage(page);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0) view_->SelectPage(index);
    });
    view_->RenderThumbnails(true);

    // A shown bar's buttons follow the document in the application's idle passes.
    platform::OnIdleUpdate(this, [this] {
        if (isVisible()) OnUpdateControls();
    });
    // The idle handler skips a hidden bar, so the buttons get their first state here.
    OnUpdateControls();
}

CComEffectPaletteBar::~CComEffectPaletteBar() {
    // The child widgets still exist at this point, as QWidget's destructor deletes them only
    // afterwards, so their current choices can be read.
    SaveState();
}

QWidget* CComEffectPaletteBar::build_effects() {
    // The tabs sit on top of the view, which shows the buttons of the chosen tab's page.
    auto* pane = new QWidget(this);
    tabs_ = new QTabBar(pane);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    // Tabs are added in page order, so that a tab's index is also its page number.
    for (int page = 0; page < kEffectPageCount; ++page)
        tabs_->addTab(tr(EffectPageName(EffectPage(page))));
    // The combo box was filled from this table in the same order, so its index is valid here too.
    const int size = ThumbnailSizeTable()[size_combo_->currentIndex()].size;
    view_ = new CComEffectView(size, EffectPaletteEntries(), pane);
    view_->setMinimumSize(view_->GetButtonSize() + QSize(24, 8));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tabs_);
    column->addWidget(view_, 1);
    return pane;
}

QWidget* CComEffectPaletteBar::build_size_row() {
    auto* row = new QWidget(this);
    auto* label = new QLabel(tr("Thumbnail Size:"), row);
    size_combo_ = new QComboBox(row);
    for (const ThumbnailSizeChoice& choice : ThumbnailSizeTable())
        size_combo_->addItem(tr(choice.text), choice.size);
    // The stored choice is set before the signal is connected; otherwise the handler would run
    // while `view_` is still null.
    size_combo_->setCurrentIndex(stored_size_index());
    label->setBuddy(size_combo_);
    connect(size_combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The pixel size travels as the item's data. An index of -1 means that no item is current
        // and changes nothing.
        if (index >= 0) view_->SetThumbnailSize(size_combo_->itemData(index).toInt());
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(size_combo_);
    layout->addStretch(1);
    return row;
}

QWidget* CComEffectPaletteBar::build_buttons() {
    auto* row = new QWidget(this);
    preview_ = new QPushButton(tr("Preview"), row);
    preview_->setToolTip(tr("Show the effects on the selected object"));
    apply_ = new QPushButton(tr("Apply"), row);
    apply_->setToolTip(tr("Apply the effect to the selected object"));
    options_ = new QPushButton(tr("Options..."), row);
    options_->setToolTip(tr("Set the options of the effect"));
    close_ = new QPushButton(tr("Close"), row);
    help_ = new QPushButton(tr("Help"), row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QPushButton* button : {preview_, apply_, options_, close_, help_}) {
        // Inside a dialog, push buttons are auto-default and could be triggered by Enter; this
        // turns that off for the whole row.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    layout->addStretch(1);

    connect(preview_, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
    ComConnectBarButtons(this, close_, help_, kHelpContext);
    return row;
}

void CComEffectPaletteBar::SaveState() const {
    // Both values are positions, not contents: the tab's index and the row in the size table, not
    // the thumbnail size in pixels.
    WriteAppRegistryDword(kSection, kPageValue, uint32_t(tabs_->currentIndex()));
    WriteAppRegistryDword(kSection, kSizeValue, uint32_t(size_combo_->currentIndex()));
}

void CComEffectPaletteBar::OnPreview() {
    view_->RenderThumbnails(false);
}

void CComEffectPaletteBar::OnApply() {
    // An effect number of 0 means that nothing is picked, and the click then does nothing.
    if (view_->GetSelectedEffect() != 0) view_->ApplyEffect(view_->GetSelectedEffect());
}

void CComEffectPaletteBar::OnOptions() {
    // The same check as in `OnApply`, so the view is never asked for the options of effect 0.
    if (view_->GetSelectedEffect() != 0) view_->RunOptions(view_->GetSelectedEffect());
}

void CComEffectPaletteBar::OnUpdateControls() {
    // Preview needs only an active picture, Apply also a picked effect, and Options an effect that
    // has options to set.
    const bool picture = HasActiveImageObject();
    const int32_t effect = view_->GetSelectedEffect();
    preview_->setEnabled(picture);
    apply_->setEnabled(picture && effect != 0);
    options_->setEnabled(picture && HasEffectOptions(effect));
}
