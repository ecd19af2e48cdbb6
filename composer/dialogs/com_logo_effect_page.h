#pragma once
// The "Logo Effect" page of the logo sheet and the Logo Wizard: a strip names the kinds
// (None, Blur, Motion, Drop Shadow, Cut Out, Emboss, Flame); the page keeps one ready effect
// of every kind and tunes the chosen one with the direction buttons, the strength slider,
// the colour button and the X and Y distance. Every change asks the sheet to apply the
// page; slider drags and typing apply once, at the release or 600 ms after the last change.

#include "composer/dialogs/com_logo_kind_page.h"
#include "composer/document/com_logo_effect.h"

class QButtonGroup;
class QSlider;
class RangeSpinBox;

/// The effect direction (0..7) of a direction button (radio index 0..7, row by row around
/// the picture), and back.
int DirectionOfRadio(int radio);
int RadioOfDirection(int direction);

class CComLogoPropEffectPage : public CComLogoKindPage<CComLogoEffect, 7> {
  public:
    static constexpr int kTemplate = 216;
    /// Bits of the enabled control groups.
    enum Groups { kDirection = 1, kStrength = 2, kColour = 4, kDistance = 8 };
    static constexpr uint32_t kDistanceTimer = 327;
    static constexpr uint32_t kStrengthTimer = 328;

    explicit CComLogoPropEffectPage(const QString& caption, QWidget* parent = nullptr);

    /// Shows the kind of `effect` (None for null or an unknown class) with its values.
    void LoadEffect(const CComLogoEffect* effect) { load(effect); }
    /// The effect the sheet gives the logo a copy of; null for None.
    const CComLogoEffect* GetEffect() const { return chosen(); }

    QSlider* StrengthSlider() const { return strength_; }
    QSlider* XSlider() const { return x_slider_; }
    QSlider* YSlider() const { return y_slider_; }
    RangeSpinBox* XBox() const { return x_; }
    RangeSpinBox* YBox() const { return y_; }
    QButtonGroup* Directions() const { return directions_; }
    CComColorButton* ColourButton() const { return colour_; }

  private:
    void show_values(const CComLogoEffect& object) override;
    void slider_paused() override;
    void field_paused() override;

    CComPageGroup* direction_group_;
    CComPageGroup* strength_group_;
    CComPageGroup* colour_group_;
    CComPageGroup* distance_group_;
    QButtonGroup* directions_;
    QSlider* strength_;
    CComColorButton* colour_;
    QSlider* x_slider_;
    QSlider* y_slider_;
    RangeSpinBox* x_;
    RangeSpinBox* y_;
};
