#pragma once
// The "Outline" page of the logo sheet and the Logo Wizard: a strip names the kinds (None,
// Normal, Hollow, Enclose, Invert); the page keeps one ready outline of every kind, so each
// kind remembers its settings while the page lives, and tunes the chosen one with the
// thickness slider, the colour button and the transparency. Every change asks the sheet to
// apply the page; slider drags and typing apply once, at the release or 600 ms after the
// last change.

#include "composer/dialogs/com_logo_kind_page.h"
#include "composer/document/com_logo_outline.h"

class QSlider;
class RangeSpinBox;

class CComLogoPropOutlinePage : public CComLogoKindPage<CComLogoOutline, 5> {
  public:
    static constexpr int kTemplate = 215;
    /// Bits of the enabled control groups.
    enum Groups { kThickness = 1, kColour = 2, kTransparency = 4 };
    static constexpr uint32_t kTransparencyTimer = 325;
    static constexpr uint32_t kThicknessTimer = 326;

    explicit CComLogoPropOutlinePage(const QString& caption, QWidget* parent = nullptr);

    /// Shows the kind of `outline` (None for null or an unknown class) with its values.
    void LoadOutline(const CComLogoOutline* outline) { load(outline); }
    /// The outline the sheet gives the logo a copy of; null for None.
    const CComLogoOutline* GetOutline() const { return chosen(); }

    QSlider* ThicknessSlider() const { return thickness_; }
    QSlider* TransparencySlider() const { return transparency_slider_; }
    RangeSpinBox* TransparencyBox() const { return transparency_; }
    CComColorButton* ColourButton() const { return colour_; }

  private:
    void show_values(const CComLogoOutline& object) override;
    void slider_paused() override;
    void field_paused() override;

    CComPageGroup* thickness_group_;
    CComPageGroup* colour_group_;
    CComPageGroup* transparency_group_;
    QSlider* thickness_;
    CComColorButton* colour_;
    QSlider* transparency_slider_;
    RangeSpinBox* transparency_;
};
