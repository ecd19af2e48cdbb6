#pragma once
// The Shadow dialog: gives the selected picture a soft drop shadow in a chosen colour,
// offset by up to 32 pixels each way. The picture grows to hold its shadow and moves so
// that the picture itself stays where it was on the canvas. Preview shows it on the picture
// itself, OK applies it as one undo step, Cancel and Reset put the picture back; offset,
// colour, transparency and blur are kept in the settings for the next run.

#include <QString>

#include <functional>

#include "composer/bars/com_eyedropper.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "toolkit/effects/shadow_effect.h"

class CComColorButton;
class CComShadowOffsetPicker;
class QLabel;
class QSlider;
class QToolButton;
class RangeSpinBox;

/// Settings section and values of the dialog.
inline constexpr const char* kDropShadowSection = "Drop Shadow Dialog";
inline constexpr const char* kDropShadowX = "x";
inline constexpr const char* kDropShadowY = "y";
inline constexpr const char* kDropShadowColor = "Color";
inline constexpr const char* kDropShadowOpacity = "Opacity Value";
inline constexpr const char* kDropShadowBlur = "Blur Value";

class CComDropShadowDlg : public CComEffectOptions<kroEffectShadow>, public ShadowOffsetHost {
  public:
    /// Opens on the active document's selected picture with the stored values (the colour
    /// defaults to the palette's foreground).
    explicit CComDropShadowDlg(QWidget* parent = nullptr);
    ~CComDropShadowDlg() override;

    /// The offset picker's drag: the offset shows in the fields.
    void SetShadowOffset(int32_t x, int32_t y) override;
    /// Shows a colour in the swatch (when `update_swatch`), the picker and the read-outs.
    void ShowColor(uint32_t colour, bool update_swatch);
    /// Picks the colour from the screen; a cancelled pick brings the earlier colour back.
    void OnEyedropper();
    /// Stores the values as the dialog closes.
    void done(int result) override;

    /// How the dialog tells the user of a refused value (a message box unless replaced).
    void SetMessageSink(std::function<void(const QString&)> sink) { message_ = std::move(sink); }

    CComShadowOffsetPicker* GetPicker() const { return picker_; }
    CComColorButton* GetColorButton() const { return swatch_; }
    QToolButton* GetEyedropperButton() const { return eyedropper_; }
    RangeSpinBox* GetXField() const { return x_; }
    RangeSpinBox* GetYField() const { return y_; }
    RangeSpinBox* GetTransparencyField() const { return transparency_; }
    RangeSpinBox* GetBlurField() const { return blur_; }
    QSlider* GetTransparencySlider() const { return transparency_slider_; }
    QSlider* GetBlurSlider() const { return blur_slider_; }
    /// The red, green and blue read-outs ("%3d").
    QString GetColorText(int channel) const;

  protected:
    bool ReadBack() override;

  private:
    void load_settings();
    void build();
    void fill_fields();
    void offset_typed();
    void transparency_typed();
    void blur_typed();
    void tell(const QString& text);

    RangeSpinBox* x_ = nullptr;
    RangeSpinBox* y_ = nullptr;
    RangeSpinBox* transparency_ = nullptr;
    RangeSpinBox* blur_ = nullptr;
    QSlider* transparency_slider_ = nullptr;
    QSlider* blur_slider_ = nullptr;
    CComShadowOffsetPicker* picker_ = nullptr;
    CComColorButton* swatch_ = nullptr;
    QToolButton* eyedropper_ = nullptr;
    QLabel* channels_[3] = {};
    CComEyedropperPick pick_{0xFFFFFF};
    /// Set while the dialog writes its own fields, whose change handlers then keep still.
    bool writing_ = false;
    std::function<void(const QString&)> message_;
};
