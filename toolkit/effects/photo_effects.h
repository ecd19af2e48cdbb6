#pragma once
// Effects of the photo kind: frames and overlays in a colour, tiles and mosaics, sparkles,
// ghost images, focus and zoom blurs and wind. Sizes in pixels shrink with the scale
// factor of `set_scale`.

#include <cstdint>

#include "core/model/geometry.h"
#include "effects/wind_effect.h"
#include "toolkit/effects/kro_effect.h"

/// Border: a frame of the colour fading in towards the image border.
class kroEffectFrame : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectFrame)
    KRO_COMPARED(kroEffectFrame, width, height, colour)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t width = 30;
    int32_t height = 30;
    /// COLORREF; the factory gives the foreground colour.
    uint32_t colour = 0;
    float scale = 1.0f;
};

/// Tile: the image cut into tiles shifted at random over the colour.
class kroEffectTile : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectTile)
    KRO_COMPARED(kroEffectTile, tile_width, tile_height, displacement, colour)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t tile_width = 10;
    int32_t tile_height = 10;
    int32_t displacement = 3;
    /// COLORREF, laid transparent under the tiles; the factory gives the background colour.
    uint32_t colour = 0xFFFFFF;
    float scale = 1.0f;
};

/// Mosaic: types 0..6 flat blocks of that rule, 7 and above bevelled blocks of type - 7.
class kroEffectMosaic : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectMosaic)
    KRO_COMPARED(kroEffectMosaic, type, size)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t type = 0;
    int32_t size = 10;
    float scale = 1.0f;
};

/// Cross: star glints over the bright pixels.
class kroEffectCross : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectCross)
    KRO_COMPARED(kroEffectCross, beams, angle, density, size, threshold, colour_kind, luminosity,
                 colour)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t beams = 4;
    int32_t angle = 30;
    int32_t density = 10;
    /// Star size in percent of the image's longer side.
    int32_t size = 50;
    int32_t threshold = 200;
    /// A `dSparkleColorType`.
    int32_t colour_kind = 0;
    int32_t luminosity = 0;
    /// COLORREF; the factory gives the foreground colour.
    uint32_t colour = 0;
};

/// Multi-Image: ghost copies along a line or around a circle.
class kroEffectMirage : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectMirage)
    KRO_COMPARED(kroEffectMirage, centre_x, centre_y, position_x, position_y, shape, overlaps,
                 strength)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float position_x = 0.5f;
    float position_y = 0.5f;
    /// A `dMirageType`.
    int32_t shape = 0;
    int32_t overlaps = 3;
    int32_t strength = 50;
};

/// Half ND: a graduated filter of the colour from the top down to the line between left
/// and right (percent of the height).
class kroEffectHalfNd : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectHalfNd)
    KRO_COMPARED(kroEffectHalfNd, left, right, transparency, colour)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t left = 50;
    int32_t right = 50;
    int32_t transparency = 0;
    /// COLORREF; the factory gives the foreground colour.
    uint32_t colour = 0;
};

/// The parameters that Center Focus and Zoom share: a sharp disc around the centre and a
/// blur growing outside it.
class kroEffectFocusBase : public kroEffect {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    KRO_COMPARED(kroEffectFocusBase, centre_x, centre_y, radius, strength)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    /// In half image widths.
    float radius = 0.4f;
    int32_t strength = 5;
    float scale = 1.0f;
    /// 0: the blur amount is three times the scaled strength; 1: the scaled strength.
    uint8_t exact_amount = 0;

  protected:
    kroEffectFocusBase() = default;
    kroEffectFocusBase(const kroEffectFocusBase&) = default;

    /// The centre and the radius in pixels of `source`, and the blur amount.
    struct Geometry {
        dPoint centre;
        int32_t radius;
        int32_t amount;
    };
    Geometry geometry(const dDirectImage* source) const;
};

/// Center Focus: box blur growing outside the sharp disc.
class kroEffectCenterFocus : public kroEffectFocusBase {
    KRO_DECLARE_SERIAL(kroEffectCenterFocus)
    kroEffectCenterFocus& operator=(const kroEffectCenterFocus&) = default;
    dDirectImage* apply(const dDirectImage* source) override;
};

/// Zoom: blur along the lines to the centre, growing outside the sharp disc.
class kroEffectZoom : public kroEffectFocusBase {
    KRO_DECLARE_SERIAL(kroEffectZoom)
    kroEffectZoom& operator=(const kroEffectZoom&) = default;
    dDirectImage* apply(const dDirectImage* source) override;
};

/// Wind: fading streaks; direction is an angle in degrees, density sets how many.
class kroEffectWind : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectWind)
    KRO_COMPARED(kroEffectWind, strength, direction, density)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    /// The library's direction of an angle in degrees.
    static dWindDirection direction_of(int32_t angle);

    int32_t strength = 50;
    int32_t direction = 0;
    int32_t density = 50;
    float scale = 1.0f;
};
