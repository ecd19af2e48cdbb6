/*
 * Binds the tone effects to dialogs over a single integer: each constructor hands the shared
 * template base a caption, and the base opens, previews and runs the effect. Bilevel and Posterize
 * also name the edited member and an opening record here, while the five temperature corrections
 * leave both to their common template.
 */
#include "composer/effect_dialogs/com_ef_tone_dlgs.h"

#include "composer/effects/effect_factory.h"

namespace {

// Starts from a default effect and replaces just its two colours, so the threshold shown first is
// the class default. The dialog's start record stays default-constructed; these colours go into
// the current record alone.
kroEffectBiLevel with_palette_colours() {
    kroEffectBiLevel opening;
    GetPaletteColors(opening.colour1, opening.colour2);
    return opening;
}

} // namespace

CComEfBiLevelDlg::CComEfBiLevelDlg(QWidget* parent)
    : CComEfValueDlg<kroEffectBiLevel>(tr("Effect: Bilevel"), &kroEffectBiLevel::threshold,
                                       with_palette_colours(), parent) {}

CComEfColorQuantizeDlg::CComEfColorQuantizeDlg(QWidget* parent)
    : CComEfValueDlg<kroEffectColorQuantize>(tr("Effect: Posterize"),
                                             &kroEffectColorQuantize::colours,
                                             kroEffectColorQuantize{}, parent) {}

CComEfMorningDlg::CComEfMorningDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectMorning>(tr("Effect: Exterior (Dusk/Dawn) -> Regular Light"),
                                             parent) {}

CComEfFineDlg::CComEfFineDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectFine>(tr("Effect: Exterior (Sun) -> Regular Light"), parent) {}

CComEfCloudDlg::CComEfCloudDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectCloud>(tr("Effect: Exterior (Shade) -> Regular Light"),
                                           parent) {}

CComEfFluorDlg::CComEfFluorDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectFluor>(tr("Effect: Fluorescent Light -> Regular Light"),
                                           parent) {}

CComEfIncandDlg::CComEfIncandDlg(QWidget* parent)
    : CComEfTemperatureDlg<kroEffectIncand>(tr("Effect: Incandescent Light -> Regular Light"),
                                            parent) {}
