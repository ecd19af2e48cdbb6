#pragma once
// The Effect Palette: a floating bar that shows every effect as a thumbnail on four pages
// ("Effect", "Photo", "Color Tone", "Color Temperature"). The user picks an effect, applies
// it at its defaults to the selected picture (one undo step) or opens its options. Preview
// renders the thumbnails from the selected picture instead of the sample. The page and the
// thumbnail size are kept in the settings section "Effect Palette".

#include <QWidget>

#include <cstdint>

#include "composer/res/command_ids.h"

class CComEffectView;
class QComboBox;
class QPushButton;
class QTabBar;

class CComEffectPaletteBar : public QWidget {
  public:
    static constexpr const char* kSection = "Effect Palette";
    /// Help context of the bar (its template id 339 above the dialogs' base).
    static constexpr uint32_t kHelpContext = kHelpContextBase + 339;

    /// Builds the bar with the stored thumbnail size and page and renders the thumbnails
    /// from the sample picture.
    explicit CComEffectPaletteBar(QWidget* parent = nullptr);
    /// Writes the page and the thumbnail size back.
    ~CComEffectPaletteBar() override;

    CComEffectView* GetView() const { return view_; }
    QTabBar* GetTabBar() const { return tabs_; }
    QComboBox* GetSizeCombo() const { return size_combo_; }
    QPushButton* GetPreviewButton() const { return preview_; }
    QPushButton* GetApplyButton() const { return apply_; }
    QPushButton* GetOptionsButton() const { return options_; }
    QPushButton* GetCloseButton() const { return close_; }
    QPushButton* GetHelpButton() const { return help_; }

    /// Preview: the thumbnails from the selected picture.
    void OnPreview();
    /// Apply: the picked effect at its defaults on the selected picture.
    void OnApply();
    /// Options: the picked effect's options dialog.
    void OnOptions();
    /// The idle update of the buttons: Preview needs a selected picture, Apply also a
    /// picked effect, Options a picked effect with options.
    void OnUpdateControls();
    void SaveState() const;

  private:
    QWidget* build_effects();
    QWidget* build_size_row();
    QWidget* build_buttons();

    QTabBar* tabs_ = nullptr;
    CComEffectView* view_ = nullptr;
    QComboBox* size_combo_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* options_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* help_ = nullptr;
};
