/*
 * Builds the filter dialogs on a common number-dialog base: each constructor picks the caption and
 * whether the preview is scaled, ties numbers to members of the effect's record, and calls Open
 * last, once its controls exist. Blur adds a filter list of its own before that.
 * RegisterFilterDialogs then makes the classes available, one call per class.
 */
#include "composer/effect_dialogs/com_filter_dlgs.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr bool kScaled = true;
constexpr bool kUnscaled = false;

} // namespace

CComEfEquDlg::CComEfEquDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Flat"), kUnscaled, parent) {
    AddNumber(0, &kroEffectEqu::strength);
    Open();
}

CComEfBlurDlg::CComEfBlurDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Blur"), kUnscaled, parent) {
    kind_ = new QComboBox(this);
    kind_->addItems(
        {tr("Box"), tr("Triangle"), tr("Gaussian"), tr("B-spline"), tr("Lancos3"), tr("Mitchell")});
    // Selected before the signal is connected, so that showing the opening kind triggers no
    // refresh. The list order is the meaning of the type: index 2 is Gaussian, so entries must not
    // be reordered.
    kind_->setCurrentIndex(current_.type);
    auto* label = new QLabel(tr("&Type:"), this);
    label->setBuddy(kind_);
    controls_->addWidget(label, 0, 0);
    controls_->addWidget(kind_, 0, 1, 1, 2);
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The new kind has to be in the current record before Refresh, which shows that record.
        current_.type = index;
        Refresh();
    });
    AddNumber(0, &kroEffectBlur::strength);
    Open();
}

CComEfSharpDlg::CComEfSharpDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Sharp"), kUnscaled, parent) {
    AddNumber(0, &kroEffectSharp::strength);
    Open();
}

CComEfUnsharpMaskDlg::CComEfUnsharpMaskDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Unsharp Mask"), kScaled, parent) {
    // Indices and members are paired by hand, here 0 strength, 1 radius and 2 threshold; a change
    // to the order of the effect's numbers must be followed here.
    AddNumber(0, &kroEffectUnsharpMask::strength);
    AddNumber(1, &kroEffectUnsharpMask::radius);
    AddNumber(2, &kroEffectUnsharpMask::threshold);
    Open();
}

CComEfOilPaintDlg::CComEfOilPaintDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Oil Painting"), kScaled, parent) {
    AddNumber(0, &kroEffectOilPaint::strength);
    Open();
}

CComEfDiffuseDlg::CComEfDiffuseDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Scatter"), kScaled, parent) {
    AddNumber(0, &kroEffectDiffuse::strength);
    Open();
}

CComEfTurbulenceDlg::CComEfTurbulenceDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Turbulence"), kUnscaled, parent) {
    AddNumber(0, &kroEffectTurbulence::strength);
    AddNumber(1, &kroEffectTurbulence::density);
    Open();
}

CComEfPmirageDlg::CComEfPmirageDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Mirage"), kUnscaled, parent) {
    AddNumber(0, &kroEffectPmirage::strength);
    AddNumber(1, &kroEffectPmirage::frequency);
    AddNumber(2, &kroEffectPmirage::phase);
    Open();
}

// A dialog class added to this group needs its own line here.
void RegisterFilterDialogs() {
    RegisterModalEffectDialog<CComEfEquDlg>();
    RegisterModalEffectDialog<CComEfBlurDlg>();
    RegisterModalEffectDialog<CComEfSharpDlg>();
    RegisterModalEffectDialog<CComEfUnsharpMaskDlg>();
    RegisterModalEffectDialog<CComEfOilPaintDlg>();
    RegisterModalEffectDialog<CComEfDiffuseDlg>();
    RegisterModalEffectDialog<CComEfTurbulenceDlg>();
    RegisterModalEffectDialog<CComEfPmirageDlg>();
}
