#pragma once
// The options dialogs of the tone effects: Bilevel (a threshold between the palette's two
// colours), Posterize (the number of colours) and the five colour-temperature corrections
// (a strength of -100..100 toward regular light).

#include "composer/effect_dialogs/com_ef_value_dlg.h"
#include "toolkit/effects/tone_effects.h"

class CComEfBiLevelDlg : public CComEfValueDlg<kroEffectBiLevel> {
  public:
    /// Takes the palette's foreground as the dark and its background as the light colour.
    explicit CComEfBiLevelDlg(QWidget* parent = nullptr);
};

class CComEfColorQuantizeDlg : public CComEfValueDlg<kroEffectColorQuantize> {
  public:
    explicit CComEfColorQuantizeDlg(QWidget* parent = nullptr);
};

/// One colour-temperature correction; the five differ only in effect, template and caption.
template <class Effect> class CComEfTemperatureDlg : public CComEfValueDlg<Effect> {
  protected:
    CComEfTemperatureDlg(const QString& caption, QWidget* parent)
        : CComEfValueDlg<Effect>(caption, &Effect::level, Effect{}, parent) {}
};

class CComEfMorningDlg : public CComEfTemperatureDlg<kroEffectMorning> {
  public:
    explicit CComEfMorningDlg(QWidget* parent = nullptr);
};

class CComEfFineDlg : public CComEfTemperatureDlg<kroEffectFine> {
  public:
    explicit CComEfFineDlg(QWidget* parent = nullptr);
};

class CComEfCloudDlg : public CComEfTemperatureDlg<kroEffectCloud> {
  public:
    explicit CComEfCloudDlg(QWidget* parent = nullptr);
};

class CComEfFluorDlg : public CComEfTemperatureDlg<kroEffectFluor> {
  public:
    explicit CComEfFluorDlg(QWidget* parent = nullptr);
};

class CComEfIncandDlg : public CComEfTemperatureDlg<kroEffectIncand> {
  public:
    explicit CComEfIncandDlg(QWidget* parent = nullptr);
};
