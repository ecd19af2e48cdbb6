#pragma once
// The "Logo Effect" page of the logo sheet and the Logo Wizard: a strip names the kinds
// (None, Blur, Motion, Drop Shadow, Cut Out, Emboss, Flame); the page keeps one ready effect
// of every kind and tunes the chosen one with the direction buttons, the strength slider,
// the colour button and the X and Y distance. Every change asks the sheet to apply the
// page; slider drags and typing apply once, at the release or 600 ms after the last change.

#include <array>
#include <memory>
#include <vector>

#include "composer/dialogs/com_prop_page.h"

class CComColorButton;
class CComLogoEffect;
class QButtonGroup;
class QSlider;
class RangeSpinBox;
namespace platform {
class WindowTimers;
}

/// The effect direction (0..7) of a direction button (radio index 0..7, row by row around
/// the picture), and back.
int DirectionOfRadio(int radio);
int RadioOfDirection(int direction);

class CComLogoPropEffectPage : public CComStripPage {
  public:
    static constexpr int kTemplate = 216;
    static constexpr int kKinds = 7;
    /// Bits of the enabled control groups.
    enum Groups { kDirection = 1, kStrength = 2, kColour = 4, kDistance = 8 };
    static constexpr uint32_t kDistanceTimer = 327;
    static constexpr uint32_t kStrengthTimer = 328;

    explicit CComLogoPropEffectPage(const QString& caption, QWidget* parent = nullptr);
    ~CComLogoPropEffectPage() override;

    /// Shows the kind of `effect` (None for null or an unknown class) with its values.
    void LoadEffect(const CComLogoEffect* effect);
    void SetKind(int kind, bool select, const CComLogoEffect* object);
    int GetKind() const { return kind_; }
    /// The effect the sheet gives the logo a copy of; null for None.
    const CComLogoEffect* GetEffect() const;
    int GetEnabledGroups() const { return groups_; }

    void OnSetActive() override;
    /// A page timer fired: the pause after typing or dragging is over.
    void OnTimer(uint32_t id);
    void UpdateControls() override;

    std::vector<CComGalleryItem>& Items() { return items_; }
    CComItemView* Strip() const { return strip(); }
    QSlider* StrengthSlider() const { return strength_; }
    QSlider* XSlider() const { return x_slider_; }
    QSlider* YSlider() const { return y_slider_; }
    RangeSpinBox* XBox() const { return x_; }
    RangeSpinBox* YBox() const { return y_; }
    QButtonGroup* Directions() const { return directions_; }
    CComColorButton* ColourButton() const { return colour_; }
    platform::WindowTimers& Timers() const { return *timers_; }

  private:
    void strength_changed();
    void enable_groups();
    CComLogoEffect& current() const { return *objects_[size_t(kind_)]; }

    std::vector<CComGalleryItem> items_;
    int kind_ = 0;
    std::array<std::unique_ptr<CComLogoEffect>, kKinds> objects_;
    int groups_ = 0;
    bool writing_ = false;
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
    platform::WindowTimers* timers_;
};
