#pragma once
// Effects that change colours only: grey, two colours, sepia, negative, halftone,
// posterize, and the colour-temperature curves.

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

/// Gray Scale.
class kroEffectGrayscale : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectGrayscale)
    dDirectImage* apply(const dDirectImage* source) override;
};

/// Bilevel: pixels darker than the threshold take the first colour, the others the second.
class kroEffectBiLevel : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectBiLevel)
    KRO_COMPARED(kroEffectBiLevel, threshold, colour1, colour2)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t threshold = 127;
    /// COLORREFs; the factory gives the foreground and the background colour.
    uint32_t colour1 = 0;
    uint32_t colour2 = 0xFFFFFF;
};

/// Sepia.
class kroEffectSepia : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectSepia)
    dDirectImage* apply(const dDirectImage* source) override;
};

/// Negative; the source's alpha is kept.
class kroEffectNega : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectNega)
    dDirectImage* apply(const dDirectImage* source) override;
};

/// Half Tone: a threshold pattern drawn in the two colours (dark, light).
class kroEffectHalftone : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectHalftone)
    KRO_COMPARED(kroEffectHalftone, pattern, colour1, colour2)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t pattern = 0;
    /// COLORREFs; the factory gives the foreground and the background colour.
    uint32_t colour1 = 0;
    uint32_t colour2 = 0xFFFFFF;
};

/// Posterize: an octree palette of at most `colours` entries.
class kroEffectColorQuantize : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectColorQuantize)
    KRO_COMPARED(kroEffectColorQuantize, colours)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t colours = 64;
};

/// A colour temperature: each channel brightened (level above 0) or darkened (level 0 or
/// less) by its factor times the level (-100..100).
class kroEffectTemperature : public kroEffect {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    KRO_COMPARED(kroEffectTemperature, level)
    void Serialize(platform::CArchive& ar) override;
    /// A copy of the source through the three curves; null when the copy, a curve (a level
    /// beyond what the factors allow) or the tone mapping fails.
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t level = 50;

  protected:
    kroEffectTemperature() = default;
    kroEffectTemperature(const kroEffectTemperature&) = default;

    /// The factors of red, green and blue.
    struct Factors {
        double red, green, blue;
    };
    virtual Factors factors() const = 0;
};

/// Dusk/Dawn.
class kroEffectMorning : public kroEffectTemperature {
    KRO_DECLARE_SERIAL(kroEffectMorning)
    kroEffectMorning& operator=(const kroEffectMorning&) = default;
    Factors factors() const override { return {0.1, 1.0, 1.8}; }
};

/// Sun.
class kroEffectFine : public kroEffectTemperature {
    KRO_DECLARE_SERIAL(kroEffectFine)
    kroEffectFine& operator=(const kroEffectFine&) = default;
    Factors factors() const override { return {1.3, 1.2, 0.8}; }
};

/// Shade/Clouds.
class kroEffectCloud : public kroEffectTemperature {
    KRO_DECLARE_SERIAL(kroEffectCloud)
    kroEffectCloud& operator=(const kroEffectCloud&) = default;
    Factors factors() const override { return {1.6, 1.2, 0.4}; }
};

/// Fluorescent Light.
class kroEffectFluor : public kroEffectTemperature {
    KRO_DECLARE_SERIAL(kroEffectFluor)
    kroEffectFluor& operator=(const kroEffectFluor&) = default;
    Factors factors() const override { return {0.8, 0.1, 1.8}; }
};

/// Incandescent Light.
class kroEffectIncand : public kroEffectTemperature {
    KRO_DECLARE_SERIAL(kroEffectIncand)
    kroEffectIncand& operator=(const kroEffectIncand&) = default;
    Factors factors() const override { return {0.1, 1.3, 2.4}; }
};
