#pragma once
// The "Outline" page of the logo sheet and the Logo Wizard: a strip names the kinds (None,
// Normal, Hollow, Enclose, Invert); the page keeps one ready outline of every kind, so each
// kind remembers its settings while the page lives, and tunes the chosen one with the
// thickness slider, the colour button and the transparency. Every change asks the sheet to
// apply the page; slider drags and typing apply once, at the release or 600 ms after the
// last change.

#include <array>
#include <memory>
#include <vector>

#include "composer/dialogs/com_prop_page.h"

class CComColorButton;
class CComLogoOutline;
class QSlider;
class RangeSpinBox;
namespace platform {
class WindowTimers;
}

class CComLogoPropOutlinePage : public CComStripPage {
  public:
    static constexpr int kTemplate = 215;
    static constexpr int kKinds = 5;
    /// Bits of the enabled control groups.
    enum Groups { kThickness = 1, kColour = 2, kTransparency = 4 };
    static constexpr uint32_t kTransparencyTimer = 325;
    static constexpr uint32_t kThicknessTimer = 326;

    explicit CComLogoPropOutlinePage(const QString& caption, QWidget* parent = nullptr);
    ~CComLogoPropOutlinePage() override;

    /// Shows the kind of `outline` (None for null or an unknown class) with its values.
    void LoadOutline(const CComLogoOutline* outline);
    /// Makes `kind` current; `object` (when given) gives the kind's object its values; with
    /// `select` the strip selects the kind's item.
    void SetKind(int kind, bool select, const CComLogoOutline* object);
    int GetKind() const { return kind_; }
    /// The outline the sheet gives the logo a copy of; null for None.
    const CComLogoOutline* GetOutline() const;
    int GetEnabledGroups() const { return groups_; }

    void OnSetActive() override;
    /// A page timer fired: the pause after typing or dragging is over.
    void OnTimer(uint32_t id);
    void UpdateControls() override;

    std::vector<CComGalleryItem>& Items() { return items_; }
    CComItemView* Strip() const { return strip(); }
    QSlider* ThicknessSlider() const { return thickness_; }
    QSlider* TransparencySlider() const { return transparency_slider_; }
    RangeSpinBox* TransparencyBox() const { return transparency_; }
    CComColorButton* ColourButton() const { return colour_; }
    platform::WindowTimers& Timers() const { return *timers_; }

  private:
    void thickness_changed();
    void enable_groups();

    std::vector<CComGalleryItem> items_;
    int kind_ = 0;
    std::array<std::unique_ptr<CComLogoOutline>, kKinds> objects_;
    int groups_ = 0;
    bool writing_ = false;
    CComPageGroup* thickness_group_;
    CComPageGroup* colour_group_;
    CComPageGroup* transparency_group_;
    QSlider* thickness_;
    CComColorButton* colour_;
    QSlider* transparency_slider_;
    RangeSpinBox* transparency_;
    platform::WindowTimers* timers_;
};
