#include "composer/effect_dialogs/com_ef_tone_dlgs.h"

#include "composer/effects/effect_factory.h"

namespace {

kroEffectBiLevel with_palette_colours() {
    kroEffectBiLevel opening;
    GetPaletteColors(opening.colour1, opening.colour2);
    return opening;
}

} // namespace

CComEfBiLevelDlg::CComEfBiLevelDlg(QWidget* parent)
    : CComEfValueDlg<kroEffectBiLevel>(32, 331, tr("Effect: Bilevel"),
                                       {&kroEffectBiLevel::threshold, "&Threshold:", 0, 255, 20},
                                       with_palette_colours(), parent) {}

CComEfColorQuantizeDlg::CComEfColorQuantizeDlg(QWidget* parent)
    : CComEfValueDlg<kroEffectColorQuantize>(
          36, 333, tr("Effect: Posterize"),
          {&kroEffectColorQuantize::colours, "&Number of Colors:", 8, 255, 20},
          kroEffectColorQuantize{}, parent) {}

CComEfMorningDlg::CComEfMorningDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectMorning>(
          37, 334, tr("Effect: Exterior (Dusk/Dawn) -> Regular Light"), parent) {}

CComEfFineDlg::CComEfFineDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectFine>(38, 335, tr("Effect: Exterior (Sun) -> Regular Light"),
                                          parent) {}

CComEfCloudDlg::CComEfCloudDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectCloud>(39, 336, tr("Effect: Exterior (Shade) -> Regular Light"),
                                           parent) {}

CComEfFluorDlg::CComEfFluorDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectFluor>(
          40, 337, tr("Effect: Fluorescent Light -> Regular Light"), parent) {}

CComEfIncandDlg::CComEfIncandDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectIncand>(
          41, 338, tr("Effect: Incandescent Light -> Regular Light"), parent) {}
