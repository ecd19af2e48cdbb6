#pragma once
// Effects that move pixels: the libzub distortions around a centre (in -1..1 across the
// image, y up) and the polar mappings. None of them is scaled: their parameters are
// relative to the image.

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

/// Vortex: the image turned inside radius by up to angle degrees.
class kroEffectVortex : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectVortex)
    KRO_COMPARED(kroEffectVortex, centre_x, centre_y, radius, angle)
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
    KRO_COMPARED(kroEffectWave, centre_x, centre_y, strength, frequency, phase)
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
    KRO_COMPARED(kroEffectBubble, centre_x, centre_y, radius, strength)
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
    KRO_COMPARED(kroEffectDroplet, centre_x, centre_y, radius, strength, frequency, phase)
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
    KRO_COMPARED(kroEffectKscope, centre_x, centre_y, radius, reflections)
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
    KRO_COMPARED(kroEffectPinch, centre_x, centre_y, strength)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float strength = 1.2f;
};

/// Turbulence: displacement by fractal noise.
class kroEffectTurbulence : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectTurbulence)
    KRO_COMPARED(kroEffectTurbulence, strength, density)
    void Serialize(platform::CArchive& ar) override;
    dDirectImage* apply(const dDirectImage* source) override;

    int32_t strength = 20;
    int32_t density = 1;
};

/// Mirage: heat shimmer, rows shifted along sine waves.
class kroEffectPmirage : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectPmirage)
    KRO_COMPARED(kroEffectPmirage, strength, frequency, phase)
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
