#pragma once
// The options dialogs of the blur, sharpen and paint filters: Flat, Blur, Sharp, Unsharp
// Mask, Oil Painting, Scatter, Turbulence and Mirage. Each shows its preview and a slider
// with a field for every number (Blur also a filter kind); a slider's position is the
// parameter itself. Unsharp Mask, Oil Painting and Scatter have size-dependent
// parameters: their previews shrink them to the small copy, their runs use the full size.

#include "composer/effect_dialogs/number_effect_dlg.h"
#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/filter_effects.h"

class QComboBox;

class CComEfEquDlg : public CComNumberEffectDlg<kroEffectEqu> {
  public:
    explicit CComEfEquDlg(QWidget* parent = nullptr);
};

class CComEfBlurDlg : public CComNumberEffectDlg<kroEffectBlur> {
  public:
    explicit CComEfBlurDlg(QWidget* parent = nullptr);
    /// The filter kinds, "Box" to "Mitchell"; the index is the kind.
    QComboBox* GetTypeCombo() const { return kind_; }

  private:
    QComboBox* kind_ = nullptr;
};

class CComEfSharpDlg : public CComNumberEffectDlg<kroEffectSharp> {
  public:
    explicit CComEfSharpDlg(QWidget* parent = nullptr);
};

class CComEfUnsharpMaskDlg : public CComNumberEffectDlg<kroEffectUnsharpMask> {
  public:
    explicit CComEfUnsharpMaskDlg(QWidget* parent = nullptr);
};

class CComEfOilPaintDlg : public CComNumberEffectDlg<kroEffectOilPaint> {
  public:
    explicit CComEfOilPaintDlg(QWidget* parent = nullptr);
};

class CComEfDiffuseDlg : public CComNumberEffectDlg<kroEffectDiffuse> {
  public:
    explicit CComEfDiffuseDlg(QWidget* parent = nullptr);
};

class CComEfTurbulenceDlg : public CComNumberEffectDlg<kroEffectTurbulence> {
  public:
    explicit CComEfTurbulenceDlg(QWidget* parent = nullptr);
};

class CComEfPmirageDlg : public CComNumberEffectDlg<kroEffectPmirage> {
  public:
    explicit CComEfPmirageDlg(QWidget* parent = nullptr);
};

/// Makes these dialogs the options dialogs of their effects' templates.
void RegisterFilterDialogs();
