#pragma once
// The options dialogs of the distortions around a point: Vortex, Bubble, Raindrop,
// Kaleidoscope, Center Focus and Zoom pick a centre and a radius on the centre picker;
// Multi-Image picks a centre and a second point on it; Pinch and Wave pick one point on the
// point pad. Points and radii are passed to the effect in the picker's units (half picture
// widths from the picture's centre, y upward).

#include "composer/effect_dialogs/centre_effect_dlg.h"
#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/photo_effects.h"

class QPushButton;

class CComEfVortexDlg : public CComCircleEffectDlg<kroEffectVortex> {
  public:
    explicit CComEfVortexDlg(QWidget* parent = nullptr);
};

class CComEfWaveDlg : public CComPointEffectDlg<kroEffectWave> {
  public:
    explicit CComEfWaveDlg(QWidget* parent = nullptr);
};

class CComEfBubbleDlg : public CComCircleEffectDlg<kroEffectBubble> {
  public:
    explicit CComEfBubbleDlg(QWidget* parent = nullptr);
};

class CComEfDropletDlg : public CComCircleEffectDlg<kroEffectDroplet> {
  public:
    explicit CComEfDropletDlg(QWidget* parent = nullptr);
};

class CComEfKscopeDlg : public CComCircleEffectDlg<kroEffectKscope> {
  public:
    explicit CComEfKscopeDlg(QWidget* parent = nullptr);
};

class CComEfPinchDlg : public CComPointEffectDlg<kroEffectPinch> {
  public:
    explicit CComEfPinchDlg(QWidget* parent = nullptr);
};

/// Multi-Image: ghost copies along the line from the centre to the second point, or
/// around the centre.
class CComEfMirageDlg : public CComNumberEffectDlg<kroEffectMirage>, public TwoPointPickerHost {
  public:
    explicit CComEfMirageDlg(QWidget* parent = nullptr);

    /// The picker's drag: both points show in the read-outs and the preview.
    void SetCenterAndPosition(float x, float y, float x2, float y2) override;

    CComCenterPicker* GetPicker() const { return picker_; }
    /// 0 and 1: the centre's x and y; 2 and 3: the second point's.
    QLineEdit* GetReadout(int index) const { return readouts_[index]; }
    /// Shape 0 (copies along a line) and shape 1 (copies around the centre).
    QPushButton* GetShapeButton(int shape) const { return shapes_[shape]; }

  private:
    void show_points();
    void choose_shape(int shape);

    CComCenterPicker* picker_ = nullptr;
    QLineEdit* readouts_[4] = {};
    QPushButton* shapes_[2] = {};
};

class CComEfCenterFocusDlg : public CComCircleEffectDlg<kroEffectCenterFocus> {
  public:
    explicit CComEfCenterFocusDlg(QWidget* parent = nullptr);
};

class CComEfZoomDlg : public CComCircleEffectDlg<kroEffectZoom> {
  public:
    explicit CComEfZoomDlg(QWidget* parent = nullptr);
};

/// Makes these dialogs the options dialogs of their effects' templates.
void RegisterDistortionDialogs();
