#pragma once
// The options dialogs of the pattern effects: Mosaic (blocks of a kind and size), Tile
// (tiles shifted over the palette's background colour) and Noise (added or multiplied
// noise). Mosaic and Tile preview their pixel sizes at the preview's scale.

#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"

class CComEffectPreview;
class EffectValueField;
class QComboBox;
class QLabel;
class QToolButton;

class CComEfMosaicDlg : public CComEffectOptions<kroEffectMosaic> {
  public:
    explicit CComEfMosaicDlg(QWidget* parent = nullptr);

    QComboBox* GetKindBox() const { return kind_; }
    EffectValueField* GetSizeField() const { return size_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    bool ReadBack() override;

  private:
    CComEffectPreview* preview_ = nullptr;
    QComboBox* kind_ = nullptr;
    EffectValueField* size_ = nullptr;
};

class CComEfTileDlg : public CComEffectOptions<kroEffectTile> {
  public:
    /// Lays the tiles over the palette's background colour.
    explicit CComEfTileDlg(QWidget* parent = nullptr);

    EffectValueField* GetWidthField() const { return width_; }
    EffectValueField* GetHeightField() const { return height_; }
    EffectValueField* GetDisplacementField() const { return displacement_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    bool ReadBack() override;

  private:
    CComEffectPreview* preview_ = nullptr;
    EffectValueField* width_ = nullptr;
    EffectValueField* height_ = nullptr;
    EffectValueField* displacement_ = nullptr;
};

class CComEfNoiseDlg : public CComEffectOptions<kroEffectNoise> {
  public:
    explicit CComEfNoiseDlg(QWidget* parent = nullptr);

    /// Threshold and colour apply to added noise only: they are greyed out otherwise,
    /// keeping their values.
    void UpdateControls();

    QComboBox* GetKindBox() const { return kind_; }
    EffectValueField* GetStrengthField() const { return strength_; }
    EffectValueField* GetThresholdField() const { return threshold_; }
    QToolButton* GetColorButton() const { return colour_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    bool ReadBack() override;

  private:
    CComEffectPreview* preview_ = nullptr;
    QComboBox* kind_ = nullptr;
    EffectValueField* strength_ = nullptr;
    EffectValueField* threshold_ = nullptr;
    QLabel* colour_label_ = nullptr;
    QToolButton* colour_ = nullptr;
};
