#pragma once
// What the Gradation dialog chooses: a gradient shape (1 circle, 2 square, 3 radiate,
// 4 linear, 5 wave, 6 linear spectrum), two colours, an angle, a number of waves and whether
// the colours swap roles; how the choice is kept in the settings ("Gradation"), and how it
// becomes a texture and is taken back from one.

#include <cstdint>
#include <memory>

class CComTexture;

/// Settings section of the Gradation dialog and its files.
inline constexpr const char* kGradationSection = "Gradation";

struct GradationChoice {
    uint32_t colour1 = 0x0000FF; ///< red
    uint32_t colour2 = 0x00FFFF; ///< yellow
    int32_t type = 1;
    int32_t angle = 0;
    int32_t number = 3;
    /// Colour 1 acts as the gradient's second colour and colour 2 as its first.
    bool reversed = false;

    /// The gradient's own first and second colours.
    uint32_t First() const { return reversed ? colour2 : colour1; }
    uint32_t Second() const { return reversed ? colour1 : colour2; }
};

/// The stored choice; a missing value gives its default, a type, angle or number out of
/// its range gives 1, 0 or 3. Nothing is written.
GradationChoice ReadGradationSettings();
void WriteGradationSettings(const GradationChoice& choice);

/// A new texture of the shape `type` with its own defaults; null outside 1..6.
std::unique_ptr<CComTexture> MakeGradationTexture(int32_t type);
/// Gives a texture of the choice's shape the choice's colours as shown, and its angle
/// (linear and spectrum) or number of waves (wave).
void DressGradationTexture(CComTexture& texture, const GradationChoice& choice);
/// The texture the choice stands for, as saved and handed to the colour page: the spectrum's
/// second colour is black. Null for a type outside 1..6.
std::unique_ptr<CComTexture> CreateGradationTexture(const GradationChoice& choice);
/// Takes a gradient into the choice so that it shows as the gradient does under the
/// choice's swap state: the shape and its angle or number, and the colours (the spectrum
/// only its first). False, with the choice untouched, for a texture that is no gradient.
bool TakeGradationTexture(const CComTexture& texture, GradationChoice& choice);
