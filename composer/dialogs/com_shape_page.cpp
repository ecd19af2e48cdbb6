/*
 * Fills a group combo and a picture strip from the gallery's frame or button categories and turns
 * a pick in the strip into a stored path. The combo narrows the strip to one group, and the strip
 * reports a pick by message, which updates the selection, path and wizard buttons. Combo, strip
 * and `group_` must name the same group, so both ways of changing it set them together.
 */
#include "composer/dialogs/com_shape_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "composer/dialogs/com_focus_static.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/res/com_messages.h"

CComShapePropPage::CComShapePropPage(int template_id, const QString& caption, bool frame,
                                     QWidget* parent)
    : CComStripPage(template_id, caption, parent), frame_(frame), combo_(new QComboBox) {
    if (frame)
        LoadFrameCategories(combo_, categories_, items_);
    else
        LoadButtonCategories(combo_, categories_, items_);
    combo_->setCurrentIndex(0);
    group_ = 0;

    auto* strip = new CComItemView(this, &items_, group_, true, FocusStatic());
    set_strip(strip);
    auto* strip_layout = new QVBoxLayout(FocusStatic());
    strip_layout->setContentsMargins(0, 0, 0, 0);
    strip_layout->addWidget(strip);
    FocusStatic()->setFixedHeight(kStripHeight);

    auto* group_label = new QLabel(tr("&Group:"));
    group_label->setBuddy(combo_);
    auto* row = new QHBoxLayout;
    row->addWidget(group_label);
    row->addWidget(combo_, 1);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addLayout(row);
    layout->addWidget(FocusStatic());
    layout->addStretch();

    // Connected only after the combo is filled, so filling it doesn't run `group_changed` before
    // the strip exists.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { group_changed(); });
    on_message(WM_COM_ITEMSELECTED,
               [this](platform::WPARAM index, platform::LPARAM) { return item_chosen(index); });
}

void CComShapePropPage::SelectPath(const std::string& path) {
    if (categories_.empty()) return;
    const CComGalleryItem* item = FindGalleryItem(items_, path);
    if (!item) {
        strip()->ClearSelection(true);
        return;
    }
    // Without the blocker, moving the combo would run `group_changed` in the middle of this
    // update.
    const QSignalBlocker quiet(combo_);
    SelectGalleryCategory(combo_, categories_, item->GetGroup());
    group_ = item->GetGroup();
    strip()->SetGroup(group_);
    strip()->SelectById(item->GetId());
    selected_ = strip()->GetSelectedIndex();
}

void CComShapePropPage::group_changed() {
    const int id = GetSelectedCategory(combo_, categories_);
    if (id == -1 || id == group_) return;
    group_ = id;
    strip()->SetGroup(id);
}

platform::LRESULT CComShapePropPage::item_chosen(platform::WPARAM index) {
    // The index counts through all of `items_`, not the shown group. WPARAM is unsigned, so a -1
    // arrives as a huge value and ends here too, leaving `path_` and `fit_` as they were.
    if (index >= items_.size()) {
        selected_ = -1;
        return -1;
    }
    selected_ = int(index);
    const CComGalleryItem& item = items_[index];
    // A frame from group 1 sets the flag, one from group 2 clears it; button pages leave it false.
    if (frame_) fit_ = item.GetGroup() == 1;
    path_ = item.GetPath();
    // A choice arriving while the page is hidden is stored but not applied.
    if (isVisible()) {
        SetModified(true);
        apply();
    }
    wizard_buttons(selected_ != -1);
    return 0;
}

void CComShapePropPage::OnSetActive() {
    wizard_buttons(selected_ != -1);
    CComStripPage::OnSetActive();
}
