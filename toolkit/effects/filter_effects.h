#pragma once
// Effects that filter each pixel's neighbourhood: blurs, sharpening, relief, outlines,
// noise, scattering, oil paint and stain removal. Copy and comparison take the parameters
// the option dialogs edit; neither touches a scale factor.

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

/// Flat: a box blur whose radius is strength over the image width.
class kroEffectEqu : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectEqu)
    KRO_COMPARED(kroEffectEqu, strength)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 10;
};

/// Blur of a libzub kind (0 box, 1 triangle, 2 near-Gaussian), radius strength over width.
class kroEffectBlur : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectBlur)
    KRO_COMPARED(kroEffectBlur, type, strength)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t type = 2;
    int32_t strength = 10;
};

/// Sharp: libzub's unsharp mask of strength percent.
class kroEffectSharp : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectSharp)
    KRO_COMPARED(kroEffectSharp, strength)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 20;
};

/// Unsharp Mask over a square window of the scaled radius.
class kroEffectUnsharpMask : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectUnsharpMask)
    KRO_COMPARED(kroEffectUnsharpMask, strength, radius, threshold)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 15;
    int32_t radius = 2;
    int32_t threshold = 0;
    float scale = 1.0f;
};

/// Emboss lit from direction (0..7); the source's alpha is kept.
class kroEffectEmboss : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectEmboss)
    KRO_COMPARED(kroEffectEmboss, strength, direction, colour)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float strength = 0.5f;
    int32_t direction = 1;
    int32_t colour = 0;
};

/// Noise: additive (type 0, with a threshold and a colour flag) or multiplicative.
class kroEffectNoise : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectNoise)
    KRO_COMPARED(kroEffectNoise, type, strength, threshold, colour)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t type = 0;
    int32_t strength = 50;
    int32_t threshold = 0;
    int32_t colour = 0;
};

/// Oil Painting of the scaled radius, at least 1.
class kroEffectOilPaint : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectOilPaint)
    KRO_COMPARED(kroEffectOilPaint, strength)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 5;
    float scale = 1.0f;
};

/// Scatter: pixels moved at random by up to the scaled strength (0 counts as 1).
class kroEffectDiffuse : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectDiffuse)
    KRO_COMPARED(kroEffectDiffuse, strength)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 3;
    float scale = 1.0f;
};

/// Outline: Sobel edges in a direction; the source's alpha is kept.
class kroEffectEdge : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectEdge)
    KRO_COMPARED(kroEffectEdge, direction, colour)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t direction = 1;
    int32_t colour = 0;
};

/// Remove Stain: the 3 x 3 median where it lies within range of the reference colour.
class kroEffectRemoveStain : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectRemoveStain)
    KRO_COMPARED(kroEffectRemoveStain, reference, range)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    /// COLORREF of red 220, green 185, blue 195.
    uint32_t reference = 0xC3B9DC;
    int32_t range = 32;
};

/// Motion Blur: strength in image widths, direction in degrees.
class kroEffectMotionBlur : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectMotionBlur)
    KRO_COMPARED(kroEffectMotionBlur, strength, direction)
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    float strength = 0.1f;
    float direction = 0.0f;
    float scale = 1.0f;
};
