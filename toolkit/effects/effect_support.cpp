/*
 * Holds the parameter arithmetic, colour packing, result clean-up and archive transfer that effect
 * objects share. The saturating conversion underlies the scaling, and palette promotion ends in
 * the same monitor-clearing step as other results. Each archive overload takes its direction from
 * the archive's mode, so one list of fields serves both storing and loading.
 */
#include "toolkit/effects/effect_support.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kro {

int32_t to_int(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined behaviour; infinities end here too.
    if (value <= low) return std::numeric_limits<int32_t>::min();
    if (value >= high) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

int32_t scaled(int32_t value, float scale, int32_t minimum) {
    // A value of 2 at scale 0.25 gives 0.5, truncates to 0 and is raised to a minimum of 1.
    const int32_t n = to_int(double(value) * double(scale));
    return n < minimum ? minimum : n;
}

ARGB to_argb(uint32_t colorref, uint8_t alpha) {
    return ARGB(alpha, uint8_t(colorref), uint8_t(colorref >> 8), uint8_t(colorref >> 16));
}

dDirectImage* finish(dDirectImage* result) {
    if (result) result->set_monitor_arg(nullptr);
    return result;
}

dDirectImage* promote(dPseudoImage* palette_image) {
    if (!palette_image) return nullptr;
    dDirectImage* result = dPromoteImage(palette_image);
    // The palette image goes whether or not the promotion worked, so the caller must not use it
    // afterwards.
    dDestroyPseudoImage(palette_image);
    return finish(result);
}

void field(platform::CArchive& ar, int32_t& value) {
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void field(platform::CArchive& ar, uint32_t& value) {
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void field(platform::CArchive& ar, uint8_t& value) {
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void field(platform::CArchive& ar, float& value) {
    if (ar.IsStoring()) {
        ar << std::bit_cast<uint32_t>(value);
        return;
    }
    uint32_t bits = 0;
    ar >> bits;
    const float loaded = std::bit_cast<float>(bits);
    if (!std::isfinite(loaded))
        throw platform::CArchiveException(platform::CArchiveException::genericException);
    // Assigned only after the check, so a rejected float leaves the field as it was.
    value = loaded;
}

} // namespace kro
