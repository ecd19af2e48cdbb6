#include "composer/effect_dialogs/com_filter_dlgs.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Template ids of the dialogs (their help topics follow from them).
constexpr uint32_t kEquTemplate = 300;
constexpr uint32_t kBlurTemplate = 301;
constexpr uint32_t kSharpTemplate = 303;
constexpr uint32_t kUnsharpMaskTemplate = 304;
constexpr uint32_t kOilPaintTemplate = 315;
constexpr uint32_t kDiffuseTemplate = 318;
constexpr uint32_t kTurbulenceTemplate = 321;
constexpr uint32_t kPmirageTemplate = 322;

constexpr bool kScaled = true;
constexpr bool kUnscaled = false;

} // namespace

CComEfEquDlg::CComEfEquDlg(QWidget* parent)
    : CComNumberEffectDlg(1, kEquTemplate, tr("Effect: Flat"), kUnscaled, parent) {
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectEqu::strength);
    Open();
}

CComEfBlurDlg::CComEfBlurDlg(QWidget* parent)
    : CComNumberEffectDlg(2, kBlurTemplate, tr("Effect: Blur"), kUnscaled, parent) {
    kind_ = new QComboBox(this);
    kind_->addItems(
        {tr("Box"), tr("Triangle"), tr("Gaussian"), tr("B-spline"), tr("Lancos3"), tr("Mitchell")});
    kind_->setCurrentIndex(current_.type);
    auto* label = new QLabel(tr("&Type:"), this);
    label->setBuddy(kind_);
    controls_->addWidget(label, 0, 0);
    controls_->addWidget(kind_, 0, 1, 1, 2);
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        current_.type = index;
        Refresh();
    });
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectBlur::strength);
    Open();
}

CComEfSharpDlg::CComEfSharpDlg(QWidget* parent)
    : CComNumberEffectDlg(3, kSharpTemplate, tr("Effect: Sharp"), kUnscaled, parent) {
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectSharp::strength);
    Open();
}

CComEfUnsharpMaskDlg::CComEfUnsharpMaskDlg(QWidget* parent)
    : CComNumberEffectDlg(4, kUnsharpMaskTemplate, tr("Effect: Unsharp Mask"), kScaled, parent) {
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectUnsharpMask::strength);
    AddNumber(tr("R&adius:"), 1, 10, 1, &kroEffectUnsharpMask::radius);
    AddNumber(tr("&Threshold:"), 0, 100, 10, &kroEffectUnsharpMask::threshold);
    Open();
}

CComEfOilPaintDlg::CComEfOilPaintDlg(QWidget* parent)
    : CComNumberEffectDlg(14, kOilPaintTemplate, tr("Effect: Oil Painting"), kScaled, parent) {
    AddNumber(tr("&Strength:"), 1, 10, 1, &kroEffectOilPaint::strength);
    Open();
}

CComEfDiffuseDlg::CComEfDiffuseDlg(QWidget* parent)
    : CComNumberEffectDlg(16, kDiffuseTemplate, tr("Effect: Scatter"), kScaled, parent) {
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectDiffuse::strength);
    Open();
}

CComEfTurbulenceDlg::CComEfTurbulenceDlg(QWidget* parent)
    : CComNumberEffectDlg(19, kTurbulenceTemplate, tr("Effect: Turbulence"), kUnscaled, parent) {
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectTurbulence::strength);
    AddNumber(tr("&Density:"), 1, 5, 1, &kroEffectTurbulence::density);
    Open();
}

CComEfPmirageDlg::CComEfPmirageDlg(QWidget* parent)
    : CComNumberEffectDlg(20, kPmirageTemplate, tr("Effect: Mirage"), kUnscaled, parent) {
    AddNumber(tr("&Strength:"), 1, 100, 10, &kroEffectPmirage::strength);
    AddNumber(tr("&Frequency:"), 0, 100, 10, &kroEffectPmirage::frequency);
    AddNumber(tr("Ph&ase:"), 0, 360, 30, &kroEffectPmirage::phase);
    Open();
}

void RegisterFilterDialogs() {
    RegisterModalEffectDialog<CComEfEquDlg>(kEquTemplate);
    RegisterModalEffectDialog<CComEfBlurDlg>(kBlurTemplate);
    RegisterModalEffectDialog<CComEfSharpDlg>(kSharpTemplate);
    RegisterModalEffectDialog<CComEfUnsharpMaskDlg>(kUnsharpMaskTemplate);
    RegisterModalEffectDialog<CComEfOilPaintDlg>(kOilPaintTemplate);
    RegisterModalEffectDialog<CComEfDiffuseDlg>(kDiffuseTemplate);
    RegisterModalEffectDialog<CComEfTurbulenceDlg>(kTurbulenceTemplate);
    RegisterModalEffectDialog<CComEfPmirageDlg>(kPmirageTemplate);
}
