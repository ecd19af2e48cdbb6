/*
 * Turns the settings of a press into a brush object whose virtual MakeTip picks a tip generator by
 * shape and softness. CreatePaintBrush selects the class, and each constructor fixes colour and
 * alpha once, so later changes to the settings do not reach a stroke in progress. TipRect places a
 * tip in the document and IntersectsClip builds on it.
 */
#include "composer/paint/com_paint_brush.h"

#include <algorithm>

#include "composer/paint/brush_tips.h"
#include "core/model/image.h"

CComPaintBrush::CComPaintBrush(const CComPaintSettings& settings, uint32_t colour, int32_t alpha,
                               bool round, bool soft)
    : width(settings.size), height(settings.size), colour(colour),
      transparency(settings.transparency), alpha(alpha), round(round), soft(soft) {}

// Uses the same size / 2 centre as the tip generators, so the image's centre pixel lands on (x,
// y). Right and bottom are excluded: width 5 at x = 10 covers columns 8 to 12.
RECT CComPaintBrush::TipRect(int32_t x, int32_t y) const {
    const int32_t left = x - width / 2;
    const int32_t top = y - height / 2;
    return {left, top, left + width, top + height};
}

bool CComPaintBrush::IntersectsClip(const RECT& clip, int32_t x, int32_t y) const {
    // The strict comparisons treat both rectangles as half-open, so a tip that merely touches the
    // clip's edge, or an empty clip, does not intersect.
    const RECT tip = TipRect(x, y);
    return std::max(tip.left, clip.left) < std::min(tip.right, clip.right) &&
           std::max(tip.top, clip.top) < std::min(tip.bottom, clip.bottom);
}

CComEraser::CComEraser(const CComPaintSettings& settings)
    : CComPaintBrush(settings, 0, 255, false, settings.soft != 0) {}

dDirectImage* CComEraser::MakeTip() const {
    dDirectImage* tip =
        soft ? MakeSoftRoundTip(0, 255, width) : MakeHardRoundTip(0, 255, width, width);
    if (!tip) return nullptr;
    // Flipping every bit turns opaque black inside the disc, 0xFF000000, into 0x00FFFFFF, and the
    // clear surroundings into 0xFFFFFFFF. A rim pixel of alpha 127 becomes alpha 128.
    for (int32_t y = 0; y < tip->height(); ++y) {
        uint32_t* row = tip->pixels(y);
        for (int32_t x = 0; x < tip->width(); ++x)
            row[x] = ~row[x];
    }
    return tip;
}

CComPen::CComPen(const CComPaintSettings& settings)
    : CComPaintBrush(settings, settings.primary, AlphaOfTransparency(settings.transparency),
                     settings.round != 0, false) {}

dDirectImage* CComPen::MakeTip() const {
    return round ? MakeHardRoundTip(colour, alpha, width, width)
                 : MakeSquareTip(colour, alpha, width, width);
}

CComBrush::CComBrush(const CComPaintSettings& settings)
    : CComPaintBrush(settings, settings.primary, AlphaOfTransparency(settings.transparency), true,
                     settings.soft != 0) {}

dDirectImage* CComBrush::MakeTip() const {
    return soft ? MakeSoftRoundTip(colour, alpha, width)
                : MakeHardRoundTip(colour, alpha, width, width);
}

// The base constructor runs first, so alpha already holds the stroke's opacity when second_alpha
// is derived from it. Both values are kept, and only second_alpha goes into the tip.
CComAirBrush::CComAirBrush(const CComPaintSettings& settings)
    : CComBrush(settings), second_alpha(AirBrushAlpha(alpha)) {}

dDirectImage* CComAirBrush::MakeTip() const {
    return soft ? MakeSoftRoundTip(colour, second_alpha, width)
                : MakeHardRoundTip(colour, second_alpha, width, width);
}

int32_t AirBrushAlpha(int32_t alpha) {
    // Alpha 255 gives 191.25, cut to 191. Alpha 1 gives 0.75, cut to 0, and is raised to 1 so that
    // a faint stroke still leaves a mark.
    const auto reduced = int32_t(float(alpha) * 0.75f);
    return reduced == 0 && alpha != 0 ? 1 : reduced;
}

std::unique_ptr<CComPaintBrush> CreatePaintBrush(const CComPaintSettings& settings) {
    switch (settings.type) {
    case kPaintEraser:
        return std::make_unique<CComEraser>(settings);
    case kPaintPen:
        return std::make_unique<CComPen>(settings);
    case kPaintBrush:
        return std::make_unique<CComBrush>(settings);
    case kPaintAirBrush:
        return std::make_unique<CComAirBrush>(settings);
    default:
        return nullptr;
    }
}
