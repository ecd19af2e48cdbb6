#pragma once
// Helpers shared by the effect and correction objects: the arithmetic of their parameters,
// colour conversion, the archive form of their fields and the common ways of running a
// library call.

#include <cstdint>
#include <utility>

#include "core/model/color_values.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

namespace kro {

/// `value` truncated toward zero and held to the int range; NaN gives 0. Parameters come
/// from dialogs and archives, so no conversion may overflow.
int32_t to_int(double value);
/// trunc(value x scale), raised to `minimum`.
int32_t scaled(int32_t value, float scale, int32_t minimum);
/// The COLORREF 0x00BBGGRR as a library colour with the given alpha.
ARGB to_argb(uint32_t colorref, uint8_t alpha = 255);

/// Clears the monitor that a result may have inherited from its source, so that it does
/// not outlive the caller's progress, and returns it.
dDirectImage* finish(dDirectImage* result);
/// Runs `effect` (source -> new image, the source left as it is) and, when it succeeds,
/// puts the source's alpha back into the result; null when the effect or the alpha copy
/// fails.
template <class Effect> dDirectImage* keep_alpha(const dDirectImage* source, Effect&& effect) {
    // The effect leaves its source as it is, so the alpha comes from the source itself:
    // a copy kept for it was one more picture at the peak.
    dDirectImage* result = std::forward<Effect>(effect)(source);
    if (result && dCopyImage(result, source, dChannelAlpha) != 0) {
        dDestroyDirectImage(result);
        result = nullptr;
    }
    return finish(result);
}
/// The palette image as a new direct image; the palette image is destroyed. Null when
/// either is missing or the promotion fails.
dDirectImage* promote(dPseudoImage* palette_image);

/// Stores or loads one field: integers and colours as 32-bit words, the flag byte as one
/// byte, floats as their 32-bit pattern. A loaded float that is not finite ends the load.
void field(platform::CArchive& ar, int32_t& value);
void field(platform::CArchive& ar, uint32_t& value);
void field(platform::CArchive& ar, uint8_t& value);
void field(platform::CArchive& ar, float& value);
template <class... T> void fields(platform::CArchive& ar, T&... values) {
    (field(ar, values), ...);
}

} // namespace kro
