#pragma once
// The freehand stroke objects of the paint tool: each makes the tip image its stroke
// stamps, from the colour, opacity, shape and size taken at the press.

#include <cstdint>
#include <memory>

#include "composer/paint/paint_settings.h"
#include "core/model/dib_types.h"

class dDirectImage;

class CComPaintBrush {
  public:
    CComPaintBrush(const CComPaintSettings& settings, uint32_t colour, int32_t alpha, bool round,
                   bool soft);
    virtual ~CComPaintBrush() = default;
    CComPaintBrush(const CComPaintBrush&) = delete;
    CComPaintBrush& operator=(const CComPaintBrush&) = delete;

    /// A new tip image owned by the caller; null when it cannot be made.
    virtual dDirectImage* MakeTip() const = 0;
    /// Whether the tip centred on `point` (left = x - width / 2, and so on) meets `clip`.
    bool IntersectsClip(const RECT& clip, int32_t x, int32_t y) const;
    /// The document rectangle a stamp centred on (x, y) covers.
    RECT TipRect(int32_t x, int32_t y) const;

    int32_t width = 0;
    int32_t height = 0;
    uint32_t colour = 0;
    int32_t transparency = 0;
    int32_t alpha = 0;
    bool round = false;
    bool soft = false;
};

/// Erases with a hard or soft round tip whose pixels are inverted, so that erasing keeps
/// alpha outside the disc.
class CComEraser : public CComPaintBrush {
  public:
    explicit CComEraser(const CComPaintSettings& settings);
    dDirectImage* MakeTip() const override;
};

/// A hard round or square tip in the primary colour.
class CComPen : public CComPaintBrush {
  public:
    explicit CComPen(const CComPaintSettings& settings);
    dDirectImage* MakeTip() const override;
};

/// A hard or soft round tip in the primary colour.
class CComBrush : public CComPaintBrush {
  public:
    explicit CComBrush(const CComPaintSettings& settings);
    dDirectImage* MakeTip() const override;
};

/// The brush with three quarters of its opacity (at least 1 when there is any), stamped
/// again while the pointer rests.
class CComAirBrush : public CComBrush {
  public:
    explicit CComAirBrush(const CComPaintSettings& settings);
    dDirectImage* MakeTip() const override;

    int32_t second_alpha = 0;
};

/// The brush of a freehand type (1, 5, 6, 7); null for any other type.
std::unique_ptr<CComPaintBrush> CreatePaintBrush(const CComPaintSettings& settings);
/// The air brush's opacity from the stroke's: truncate(alpha x 0.75), 1 when that is 0
/// and alpha is not.
int32_t AirBrushAlpha(int32_t alpha);
