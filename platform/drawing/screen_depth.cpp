/*
 * Reports the screen's depth from one process-wide override, where 0 means none and gives 32 bits.
 */
#include "platform/drawing/screen_depth.h"

namespace platform {

namespace {
constexpr int kTrueColour = 32;
int forced_bits = 0;
} // namespace

int ScreenBitsPerPixel() {
    return forced_bits > 0 ? forced_bits : kTrueColour;
}

void ForceScreenBitsPerPixel(int bits) {
    forced_bits = bits > 0 ? bits : 0;
}

} // namespace platform
