/*
 * Lets the user pick one of nine positions and keeps the pick in the application's registry
 * settings. An exclusive button group holds the choice under the ids 0 to 8, which also select
 * each button's icon, tip and place in the grid. The constructor reads the stored value into
 * `opened_with_` and checks that button; `done()` turns the group's state back into the stored
 * value.
 */
#include "composer/dialogs/com_align_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "composer/res/command_ids.h"
#include "platform/help/dialog_buttons.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr uint32_t kAlignHelpContext = kHelpContextBase + 142;

constexpr const char* kTips[9] = {
    "Align in the top left corner.",     "Align in the top center.",
    "Align in the top right corner.",    "Align in the middle left.",
    "Align in the middle center.",       "Align in the middle right.",
    "Align in the bottom left corner.",  "Align in the bottom center.",
    "Align in the bottom right corner.",
};

constexpr int kIconSide = 22;

/// A picture of the position: a frame with a block placed where the objects go.
QIcon position_icon(int choice) {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(0, 0, kIconSide - 1, kIconSide - 1);
    // Choice 5 is column 2 of row 1, so the block starts at x 15 and y 9; the largest start, 15,
    // plus the block's 4 pixels stays within the 22 pixel frame.
    const int x = 3 + (choice % 3) * 6;
    const int y = 3 + (choice / 3) * 6;
    painter.fillRect(x, y, 4, 4, QColor(0, 0, 160));
    return QIcon(pixmap);
}

} // namespace

int ReadAlignSetting() {
    // The DWORD is read as a signed number: a stored -3 is below the range.
    const auto stored = int32_t(ReadAppRegistryDword(kAlignSection, kAlignValue, 4, false));
    // A stored 12 becomes 8, so the result is a valid button id.
    return std::clamp(stored, 0, 8);
}

CComAlignDlg::CComAlignDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Align Objects"));
    auto* box = new QGroupBox(tr("Alignment"), this);
    auto* grid = new QGridLayout(box);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(box);
        button->setCheckable(true);
        button->setIcon(position_icon(i));
        button->setIconSize(QSize(kIconSide, kIconSide));
        button->setMinimumSize(kIconSide + 12, kIconSide + 12);
        button->setToolTip(tr(kTips[i]));
        button->setAutoRaise(false);
        group_->addButton(button, i);
        grid->addWidget(button, i / 3, i % 3);
    }
    QDialogButtonBox* buttons = MakeDialogButtons(this, kAlignHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
    opened_with_ = ReadAlignSetting();
    SetChoice(opened_with_);
}

int CComAlignDlg::GetChoice() const {
    // `checkedId()` is -1 while no button is checked, which counts as position 0.
    return std::max(group_->checkedId(), 0);
}

void CComAlignDlg::SetChoice(int choice) {
    // The exclusive group unchecks the previous button itself.
    if (QAbstractButton* button = group_->button(std::clamp(choice, 0, 8)))
        button->setChecked(true);
}

QAbstractButton* CComAlignDlg::Button(int choice) const {
    // The id is not clamped here: one outside 0 to 8 gives null.
    return group_->button(choice);
}

void CComAlignDlg::done(int result) {
    // `accept()` and `reject()` both arrive here, so this one place covers every result.
    const int kept = result == QDialog::Accepted ? GetChoice() : opened_with_;
    if (result != QDialog::Accepted) SetChoice(opened_with_);
    WriteAppRegistryDword(kAlignSection, kAlignValue, uint32_t(kept));
    QDialog::done(result);
}
