#pragma once
// The Remove Stain dialog: smooths the pixels whose colour lies near a reference colour.
// The reference is picked from the screen with the eyedropper started from its swatch:
// the swatch and the R, G, B numbers follow the pointer, the final click keeps the colour,
// and Esc or the right button bring back the one held before. There is no preview; the
// picture shows the effect after Preview.

#include <QString>

#include <cstdint>

#include "composer/bars/com_eyedropper.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "toolkit/effects/filter_effects.h"

class CComColorButton;
class EffectValueField;
class QLabel;

class CComEfRemoveStainDlg : public CComEffectOptions<kroEffectRemoveStain> {
  public:
    explicit CComEfRemoveStainDlg(QWidget* parent = nullptr);

    /// Shows a colour in the swatch and the red, green and blue numbers.
    void ShowReferenceColor(uint32_t colour);
    /// Starts the eyedropper; the reference before it is kept for a cancelled pick.
    void OnPickColor();
    /// A report of the eyedropper: `flags` as in WM_COM_EYEDROPPER.
    void OnColorPicked(uint32_t colour, uint32_t flags);

    EffectValueField* GetRangeField() const { return range_; }
    CComColorButton* GetSwatch() const { return swatch_; }
    /// The red, green and blue numbers ("%3d").
    QString GetColorText(int channel) const;

  protected:
    bool ReadBack() override;

  private:
    CComColorButton* swatch_ = nullptr;
    QLabel* channels_[3] = {};
    EffectValueField* range_ = nullptr;
    CComEyedropperPick pick_{0xFFFFFF};
};
