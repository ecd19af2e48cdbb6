#pragma once
// The Border dialog: a frame in the palette's foreground colour fading in from the picture's
// edges. Width and height are full-size pixels, set by typing or by dragging in the border
// picker beside the preview; each stays below half the picture on its axis, so that some of
// the picture is left inside the frame.

#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "toolkit/effects/photo_effects.h"

class CComBorderPicker;
class CComEffectPreview;
class RangeSpinBox;

class CComEfFrameDlg : public CComEffectOptions<kroEffectFrame>, public BorderPickerHost {
  public:
    explicit CComEfFrameDlg(QWidget* parent = nullptr);

    /// The picker's drag, in full-size pixels.
    void SetBorder(int32_t width, int32_t height) override;

    RangeSpinBox* GetWidthField() const { return width_; }
    RangeSpinBox* GetHeightField() const { return height_; }
    CComBorderPicker* GetPicker() const { return picker_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    bool ReadBack() override;

  private:
    /// A typed width or height: held to half the picture, then shown everywhere.
    void typed(RangeSpinBox* field, int32_t kroEffectFrame::*member, bool horizontal);
    void show_fields();

    CComEffectPreview* preview_ = nullptr;
    CComBorderPicker* picker_ = nullptr;
    RangeSpinBox* width_ = nullptr;
    RangeSpinBox* height_ = nullptr;
    /// Set while the dialog writes its own fields, whose change handlers then keep still.
    bool writing_ = false;
};
