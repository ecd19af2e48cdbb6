#pragma once
// The Half ND dialog: a graduated filter in the palette's foreground colour from the top of
// the picture down to a line between a height on the left and one on the right. The band
// picker beside the preview sets both heights by dragging; Left and Right take them in
// percent of the picture height, Transparency how much of the picture shows through.

#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "toolkit/effects/photo_effects.h"

class CComEffectPreview;
class CComHalfNdPicker;
class EffectValueField;

class CComEfHalfNdDlg : public CComEffectOptions<kroEffectHalfNd>, public HalfNdPickerHost {
  public:
    explicit CComEfHalfNdDlg(QWidget* parent = nullptr);

    /// The picker's drag: fractions of the picture height from its top.
    void SetBands(float left, float right) override;

    EffectValueField* GetLeftField() const { return left_; }
    EffectValueField* GetRightField() const { return right_; }
    EffectValueField* GetTransparencyField() const { return transparency_; }
    CComHalfNdPicker* GetPicker() const { return picker_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    bool ReadBack() override;

  private:
    void show_bands();

    CComEffectPreview* preview_ = nullptr;
    CComHalfNdPicker* picker_ = nullptr;
    EffectValueField* left_ = nullptr;
    EffectValueField* right_ = nullptr;
    EffectValueField* transparency_ = nullptr;
};
