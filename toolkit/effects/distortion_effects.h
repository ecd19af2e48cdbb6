#pragma once
// Effects that move pixels: the libzub distortions around a centre (in -1..1 across the
// image, y up) and the polar mappings. None of them is scaled: their parameters are
// relative to the image.

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

/// Vortex: the image turned inside radius by up to angle degrees.
class kroEffectVortex : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectVortex)
    kroEffectVortex& operator=(const kroEffectVortex& other);
    bool operator==(const kroEffectVortex& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float radius = 1.0f;
    float angle = 270.0f;
};

/// Wave: rings around the centre.
class kroEffectWave : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectWave)
    kroEffectWave& operator=(const kroEffectWave& other);
    bool operator==(const kroEffectWave& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float strength = 0.5f;
    float frequency = 3.0f;
    float phase = 0.0f;
};

/// Bubble: a magnifying lens.
class kroEffectBubble : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectBubble)
    kroEffectBubble& operator=(const kroEffectBubble& other);
    bool operator==(const kroEffectBubble& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float radius = 1.0f;
    float strength = 0.5f;
};

/// Raindrop: a drop with rings around it.
class kroEffectDroplet : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectDroplet)
    kroEffectDroplet& operator=(const kroEffectDroplet& other);
    bool operator==(const kroEffectDroplet& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float radius = 0.5f;
    float strength = 0.5f;
    float frequency = 3.0f;
    float phase = 0.0f;
};

/// Kaleidoscope of reflections mirrored wedges.
class kroEffectKscope : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectKscope)
    kroEffectKscope& operator=(const kroEffectKscope& other);
    bool operator==(const kroEffectKscope& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float radius = 1.0f;
    int32_t reflections = 20;
};

/// Pinch towards the centre with a twist.
class kroEffectPinch : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectPinch)
    kroEffectPinch& operator=(const kroEffectPinch& other);
    bool operator==(const kroEffectPinch& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float strength = 1.2f;
};

/// Turbulence: displacement by fractal noise.
class kroEffectTurbulence : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectTurbulence)
    kroEffectTurbulence& operator=(const kroEffectTurbulence& other);
    bool operator==(const kroEffectTurbulence& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 20;
    int32_t density = 1;
};

/// Mirage: heat shimmer, rows shifted along sine waves.
class kroEffectPmirage : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectPmirage)
    kroEffectPmirage& operator=(const kroEffectPmirage& other);
    bool operator==(const kroEffectPmirage& other) const;
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 20;
    int32_t frequency = 3;
    int32_t phase = 0;
};

/// Rectangular->Polar.
class kroEffectPola : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectPola)
    dDirectImage* apply(const dDirectImage* source) override;
};

/// Polar->Rectangular.
class kroEffectVert : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectVert)
    dDirectImage* apply(const dDirectImage* source) override;
};
