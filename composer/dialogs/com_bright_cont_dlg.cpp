/*
 * Lays out nine brightness and contrast variations around the current result and leaves the
 * correcting to the base class. The constructor does all the work: it registers each variation
 * with the base, places the base's level group, Preview box and button column, and then has the
 * base load the selected picture.
 */
#include "composer/dialogs/com_bright_cont_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "composer/dialogs/com_preview_button.h"
#include "composer/res/command_ids.h"

namespace {

constexpr uint32_t kBrightContHelpContext = kHelpContextBase + 134;
// The middle cell has step 0, so its button is disabled and shows the picked steps without another
// one.
constexpr int kCentre = 4104;
const QSize kVariationSize(92, 100);

} // namespace

CComBrightContDlg::CComBrightContDlg(platform::MessageTarget* view, QWidget* parent)
    : CComCorrectDlg(view, kBrightContHelpContext, parent) {
    setWindowTitle(tr("Correct the Brightness and Contrast"));
    // Rendered in control order: the rows from the top, each from the left.
    static constexpr Variation kVariations[] = {
        {4100, 1420}, {4101, 1416}, {4102, 1422}, {4103, 1608}, {kCentre, 0},
        {4105, 1433}, {4106, 1434}, {4107, 1418}, {4108, 1437},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    auto* bright = new QLabel(tr("Bright"), this);
    auto* dark = new QLabel(tr("Dark"), this);
    auto* low = new QLabel(tr("Low\nContrast"), this);
    auto* high = new QLabel(tr("High\nContrast"), this);
    grid->addWidget(bright, 0, 1, 1, 3, Qt::AlignHCenter);
    grid->addWidget(low, 1, 0, 3, 1, Qt::AlignVCenter);
    grid->addWidget(high, 1, 4, 3, 1, Qt::AlignVCenter);
    grid->addWidget(dark, 4, 1, 1, 3, Qt::AlignHCenter);
    // Index 5 goes to row 2, column 3; the added 1 leaves row 0 and column 0 to the labels.
    for (int i = 0; i < 9; ++i)
        grid->addWidget(AddVariation(kVariations[i], kVariationSize, this), 1 + i / 3, 1 + i % 3);

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MakeLevelGroup(), 1);
    bottom->addWidget(GetPreviewCheck());
    left->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(MakeButtonColumn());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Comes last, because it chains and fills the buttons registered above.
    Prepare(kCentre);
}
