/*
 * Clamps in place through one template, so signed and unsigned comparison differ only by type; the
 * pointer must not be null.
 */
#include "composer/shell/com_clamp.h"

namespace {

template <class T> void clamp_value(T* value, T low, T high) {
    if (*value < low)
        *value = low;
    else if (*value >= high)
        *value = high;
}

} // namespace

void ClampInt(int* value, int low, int high) {
    clamp_value(value, low, high);
}

void ClampUInt(unsigned* value, unsigned low, unsigned high) {
    clamp_value(value, low, high);
}
