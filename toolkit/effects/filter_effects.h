#pragma once
// Effects that filter each pixel's neighbourhood: blurs, sharpening, relief, outlines,
// noise, scattering, oil paint and stain removal. Copy and comparison take the parameters
// the option dialogs edit; neither touches a scale factor.

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

/// Flat: a box blur whose radius is strength over the image width.
class kroEffectEqu : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectEqu)
    kroEffectEqu& operator=(const kroEffectEqu& other);
    bool operator==(const kroEffectEqu& other) const { return strength == other.strength; }
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 10;
};

/// Blur of a libzub kind (0 box, 1 triangle, 2 near-Gaussian), radius strength over width.
class kroEffectBlur : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectBlur)
    kroEffectBlur& operator=(const kroEffectBlur& other);
    bool operator==(const kroEffectBlur& other) const {
        return type == other.type && strength == other.strength;
    }
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t type = 2;
    int32_t strength = 10;
};

/// Sharp: libzub's unsharp mask of strength percent.
class kroEffectSharp : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectSharp)
    kroEffectSharp& operator=(const kroEffectSharp& other);
    bool operator==(const kroEffectSharp& other) const { return strength == other.strength; }
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 20;
};

/// Unsharp Mask over a square window of the scaled radius.
class kroEffectUnsharpMask : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectUnsharpMask)
    kroEffectUnsharpMask& operator=(const kroEffectUnsharpMask& other);
    bool operator==(const kroEffectUnsharpMask& other) const {
        return strength == other.strength && radius == other.radius && threshold == other.threshold;
    }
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
    kroEffectEmboss& operator=(const kroEffectEmboss& other);
    bool operator==(const kroEffectEmboss& other) const {
        return strength == other.strength && direction == other.direction && colour == other.colour;
    }
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float strength = 0.5f;
    int32_t direction = 1;
    int32_t colour = 0;
};

/// Noise: additive (type 0, with a threshold and a colour flag) or multiplicative.
class kroEffectNoise : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectNoise)
    kroEffectNoise& operator=(const kroEffectNoise& other);
    bool operator==(const kroEffectNoise& other) const {
        return type == other.type && strength == other.strength && threshold == other.threshold &&
               colour == other.colour;
    }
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
    kroEffectOilPaint& operator=(const kroEffectOilPaint& other);
    bool operator==(const kroEffectOilPaint& other) const { return strength == other.strength; }
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 5;
    float scale = 1.0f;
};

/// Scatter: pixels moved at random by up to the scaled strength (0 counts as 1).
class kroEffectDiffuse : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectDiffuse)
    kroEffectDiffuse& operator=(const kroEffectDiffuse& other);
    bool operator==(const kroEffectDiffuse& other) const { return strength == other.strength; }
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 3;
    float scale = 1.0f;
};

/// Outline: Sobel edges in a direction; the source's alpha is kept.
class kroEffectEdge : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectEdge)
    kroEffectEdge& operator=(const kroEffectEdge& other);
    bool operator==(const kroEffectEdge& other) const {
        return direction == other.direction && colour == other.colour;
    }
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t direction = 1;
    int32_t colour = 0;
};

/// Remove Stain: the 3 x 3 median where it lies within range of the reference colour.
class kroEffectRemoveStain : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectRemoveStain)
    kroEffectRemoveStain& operator=(const kroEffectRemoveStain& other);
    bool operator==(const kroEffectRemoveStain& other) const {
        return reference == other.reference && range == other.range;
    }
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    /// COLORREF of red 220, green 185, blue 195.
    uint32_t reference = 0xC3B9DC;
    int32_t range = 32;
};

/// Motion Blur: strength in image widths, direction in degrees.
class kroEffectMotionBlur : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectMotionBlur)
    kroEffectMotionBlur& operator=(const kroEffectMotionBlur& other);
    bool operator==(const kroEffectMotionBlur& other) const {
        return strength == other.strength && direction == other.direction;
    }
    void Serialize(platform::CArchive& ar) override;
    void set_scale(float factor) override { scale = factor; }
    dDirectImage* apply(const dDirectImage* source) override;

    float strength = 0.1f;
    float direction = 0.0f;
    float scale = 1.0f;
};
