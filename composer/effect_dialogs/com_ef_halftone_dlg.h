#pragma once
// The Half Tone dialog: six buttons, one per halftone pattern, each showing the picture
// through its pattern in the palette's two colours; the chosen one is framed in red.
// There is no preview: Preview and OK show the chosen pattern on the picture itself.

#include <QAbstractButton>

#include <cstdint>

#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "core/model/image_ptr.h"
#include "toolkit/effects/tone_effects.h"

class CComEfHalftoneDlg;

/// One pattern's button: its thumbnail unscaled at the top left, a red frame when chosen.
class CComHalftonePatternButton : public QAbstractButton {
  public:
    CComHalftonePatternButton(CComEfHalftoneDlg* dialog, int pattern);

    /// Takes the thumbnail (freed with the next one or the button).
    void SetImage(dDirectImage* image);
    const dDirectImage* GetImage() const { return image_.get(); }
    int GetPattern() const { return pattern_; }
    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void choose();

    CComEfHalftoneDlg* dialog_;
    dDirectImagePtr image_;
    int pattern_;
    bool selected_ = false;
};

class CComEfHalftoneDlg : public CComEffectOptions<kroEffectHalftone> {
  public:
    static constexpr int kPatterns = 6;

    /// Takes the palette's foreground as the dark and its background as the light colour.
    explicit CComEfHalftoneDlg(QWidget* parent = nullptr);

    /// A pattern button was pressed: the pattern becomes `pattern`, and the button of the
    /// earlier one loses its frame.
    void SelectPattern(int pattern);

    CComHalftonePatternButton* GetPatternButton(int pattern) const { return buttons_[pattern]; }

  private:
    void make_pattern_thumbnails(const dDirectImage* small);

    CComHalftonePatternButton* buttons_[kPatterns] = {};
};
