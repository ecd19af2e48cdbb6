#pragma once
// The push-button bevel of the Button Effect dialog: the top and left edges lightened and
// the bottom and right edges darkened (a raised button), or the reverse (a sunken one).
// Not made by the effect factory (its effect id is 43); the bevel is not scaled.

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

class kroEffectButton : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectButton)
    /// Both values through the clamps of their setters.
    kroEffectButton(int32_t level, int32_t intensity);
    /// Copies level and intensity through the clamps.
    kroEffectButton& operator=(const kroEffectButton& other);
    bool operator==(const kroEffectButton& other) const {
        return level_ == other.level_ && intensity_ == other.intensity_;
    }
    /// Loads through the clamps too, so archived values never leave their ranges.
    void Serialize(platform::CArchive& ar) override;
    /// A copy of the source with the bevel, reporting each row to the source's monitor;
    /// null for a null source, a failed copy or a cancel (-3000 in the source's status).
    dDirectImage* apply(const dDirectImage* source) override;

    /// Stores the level held to -10..10 and returns it. Above 0 the button is raised, 0 or
    /// less sunken; the magnitude is the bevel width in pixels.
    int32_t set_level(int32_t level);
    /// Stores the intensity held to 1..8, the multiplier of the brightness steps, and
    /// returns it.
    int32_t set_intensity(int32_t intensity);
    int32_t level() const { return level_; }
    int32_t intensity() const { return intensity_; }

  private:
    int32_t level_ = 1;
    int32_t intensity_ = 1;
};
