/*
 * Packs the parameters of geometric effects into command texts and passes them to the one-source
 * driver, which fills the format and runs libzub. Each format constant is shared by an in-place
 * function and a creating one, so both send the same command for the same arguments. The lists are
 * positional: a format and the two lists that fill it must change together. Parameter ranges are
 * not checked here, and nothing is kept between calls. dZUBSRTImage is the exception and never
 * reaches the driver.
 */
#include "zub/zub_distortions.h"

#include "zub/zub_driver.h"

namespace {

// A float argument fills a %f and an int a %d, since dZUBNumber picks its constructor by the
// argument's type. Changing a parameter's type therefore needs its placeholder changed too, or the
// formatter leaves the command empty.
constexpr char kBubble[] = "Bubble %f %f %f %f %f %f %d %d";
constexpr char kDroplet[] = "Droplet %f %f %f %f %f %f %f %f %f %d %d";
// The %d in the middle is mode, the seventh number; segments just before it is a float and so has
// a %f.
constexpr char kKscope[] = "Kscope %f %f %f %f %f %f %d %f %d %d";
constexpr char kMirage[] = "Mirage %f %f %f %f %d %d";
// Pinch, Turbulence and Vortex share one pattern of five floats and two ints, so the formatter
// cannot notice numbers given to the wrong one of these formats.
constexpr char kPinch[] = "Pinch %f %f %f %f %f %d %d";
constexpr char kRipple[] = "Ripple %f %f %f %f %f %f %d %d";
// Shear and Tilt take no feather: their seven floats are followed directly by edge and interp.
constexpr char kShear[] = "Shear %f %f %f %f %f %f %f %d %d";
constexpr char kTilt[] = "Tilt %f %f %f %f %f %f %f %d %d";
constexpr char kTurbulence[] = "Turbulence %f %f %f %f %f %d %d";
constexpr char kVortex[] = "Vortex %f %f %f %f %f %d %d";
constexpr char kWaves[] = "Waves %f %f %f %f %f %f %d %d";

} // namespace

// With strength 0.5 the middle is magnified 1 / (1 - 0.5) = 2 times, and with -1 it shrinks to
// half size; the formula has no value at strength 1.
int dZUBBubbleImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                    float radius, float strength, float aspect, float feather, int edge,
                    int interp) {
    return dZUBRunCommand(dst, src, kBubble,
                          {centre_x, centre_y, radius, strength, aspect, feather, edge, interp});
}
// The driver makes an image and calls dZUBRunEffect on it, so this form goes through the same
// checks as the in-place one.
dDirectImage* dZUBBubbleImage(const dDirectImage* src, float centre_x, float centre_y, float radius,
                              float strength, float aspect, float feather, int edge, int interp) {
    return dZUBCreateCommand(src, kBubble,
                             {centre_x, centre_y, radius, strength, aspect, feather, edge, interp});
}

// The radius comes after strength, frequency and phase here, while dZUBBubbleImage puts it right
// after the centre.
int dZUBDropletImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                     float strength, float frequency, float phase, float radius, float drop_size,
                     float damping, float feather, int edge, int interp) {
    return dZUBRunCommand(dst, src, kDroplet,
                          {centre_x, centre_y, strength, frequency, phase, radius, drop_size,
                           damping, feather, edge, interp});
}
dDirectImage* dZUBDropletImage(const dDirectImage* src, float centre_x, float centre_y,
                               float strength, float frequency, float phase, float radius,
                               float drop_size, float damping, float feather, int edge,
                               int interp) {
    return dZUBCreateCommand(src, kDroplet,
                             {centre_x, centre_y, strength, frequency, phase, radius, drop_size,
                              damping, feather, edge, interp});
}

// With segments 6, sent as 6.000000, one wedge spans 360 / 6 = 60 degrees.
int dZUBKscopeImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                    float mirror_angle, float picture_angle, float radius, float segments, int mode,
                    float feather, int edge, int interp) {
    return dZUBRunCommand(dst, src, kKscope,
                          {centre_x, centre_y, mirror_angle, picture_angle, radius, segments, mode,
                           feather, edge, interp});
}
dDirectImage* dZUBKscopeImage(const dDirectImage* src, float centre_x, float centre_y,
                              float mirror_angle, float picture_angle, float radius, float segments,
                              int mode, float feather, int edge, int interp) {
    return dZUBCreateCommand(src, kKscope,
                             {centre_x, centre_y, mirror_angle, picture_angle, radius, segments,
                              mode, feather, edge, interp});
}

// No centre is sent. Strength 0.5, frequency 4, phase 90, feather 1, edge 0 and interp 0 give the
// text Mirage 0.500000 4.000000 90.000000 1.000000 0 0.
int dZUBMirageImage(dDirectImage* dst, const dDirectImage* src, float strength, float frequency,
                    float phase, float feather, int edge, int interp) {
    return dZUBRunCommand(dst, src, kMirage, {strength, frequency, phase, feather, edge, interp});
}
dDirectImage* dZUBMirageImage(const dDirectImage* src, float strength, float frequency, float phase,
                              float feather, int edge, int interp) {
    return dZUBCreateCommand(src, kMirage, {strength, frequency, phase, feather, edge, interp});
}

int dZUBPinchImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                   float amount, float twist, float feather, int edge, int interp) {
    return dZUBRunCommand(dst, src, kPinch,
                          {centre_x, centre_y, amount, twist, feather, edge, interp});
}
dDirectImage* dZUBPinchImage(const dDirectImage* src, float centre_x, float centre_y, float amount,
                             float twist, float feather, int edge, int interp) {
    return dZUBCreateCommand(src, kPinch,
                             {centre_x, centre_y, amount, twist, feather, edge, interp});
}

// An amplitude of 0.01 is 10 pixels in an image 1000 wide. The text keeps six decimals, so
// 0.0000004 would arrive as 0.000000.
int dZUBRippleImage(dDirectImage* dst, const dDirectImage* src, float amplitude_x,
                    float amplitude_y, float wavelength_x, float wavelength_y, float phase,
                    float feather, int edge, int interp) {
    return dZUBRunCommand(
        dst, src, kRipple,
        {amplitude_x, amplitude_y, wavelength_x, wavelength_y, phase, feather, edge, interp});
}
dDirectImage* dZUBRippleImage(const dDirectImage* src, float amplitude_x, float amplitude_y,
                              float wavelength_x, float wavelength_y, float phase, float feather,
                              int edge, int interp) {
    return dZUBCreateCommand(
        src, kRipple,
        {amplitude_x, amplitude_y, wavelength_x, wavelength_y, phase, feather, edge, interp});
}

// Each pair goes x before y; a swap would pass the formatter unseen, as all seven are floats.
int dZUBShearImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                   float shear_x, float shear_y, float rotation, float scale_x, float scale_y,
                   int edge, int interp) {
    return dZUBRunCommand(
        dst, src, kShear,
        {centre_x, centre_y, shear_x, shear_y, rotation, scale_x, scale_y, edge, interp});
}
dDirectImage* dZUBShearImage(const dDirectImage* src, float centre_x, float centre_y, float shear_x,
                             float shear_y, float rotation, float scale_x, float scale_y, int edge,
                             int interp) {
    return dZUBCreateCommand(
        src, kShear,
        {centre_x, centre_y, shear_x, shear_y, rotation, scale_x, scale_y, edge, interp});
}

// The parameters are unnamed because none is read. No code is recorded in the source, so a caller
// learns of the failure from the return value alone, and the source's status keeps what an earlier
// call left there.
int dZUBSRTImage(dDirectImage*, const dDirectImage*, float, float, float, float, float, float, int,
                 int) {
    return dErrFailure;
}
dDirectImage* dZUBSRTImage(const dDirectImage*, float, float, float, float, float, float, int,
                           int) {
    return nullptr;
}

int dZUBTiltImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                  float tilt_x, float tilt_y, float rotation, float distance, float zoom, int edge,
                  int interp) {
    return dZUBRunCommand(
        dst, src, kTilt,
        {centre_x, centre_y, tilt_x, tilt_y, rotation, distance, zoom, edge, interp});
}
dDirectImage* dZUBTiltImage(const dDirectImage* src, float centre_x, float centre_y, float tilt_x,
                            float tilt_y, float rotation, float distance, float zoom, int edge,
                            int interp) {
    return dZUBCreateCommand(
        src, kTilt, {centre_x, centre_y, tilt_x, tilt_y, rotation, distance, zoom, edge, interp});
}

// With scale 20 and density 2 the largest swirls are 20 / 2 = 10 percent of the width, and the
// shift is at most strength times 5 percent.
int dZUBTurbulenceImage(dDirectImage* dst, const dDirectImage* src, float strength, float density,
                        float octaves, float scale, float feather, int edge, int interp) {
    return dZUBRunCommand(dst, src, kTurbulence,
                          {strength, density, octaves, scale, feather, edge, interp});
}
dDirectImage* dZUBTurbulenceImage(const dDirectImage* src, float strength, float density,
                                  float octaves, float scale, float feather, int edge, int interp) {
    return dZUBCreateCommand(src, kTurbulence,
                             {strength, density, octaves, scale, feather, edge, interp});
}

// With angle 90, a point halfway to the radius turns by 90 x (1 - 0.5)^2 = 22.5 degrees, and one
// at the radius does not turn.
int dZUBVortexImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                    float angle, float radius, float feather, int edge, int interp) {
    return dZUBRunCommand(dst, src, kVortex,
                          {centre_x, centre_y, angle, radius, feather, edge, interp});
}
dDirectImage* dZUBVortexImage(const dDirectImage* src, float centre_x, float centre_y, float angle,
                              float radius, float feather, int edge, int interp) {
    return dZUBCreateCommand(src, kVortex,
                             {centre_x, centre_y, angle, radius, feather, edge, interp});
}

// The third number is strength, where Bubble's text with the same pattern of types has the radius.
int dZUBWavesImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                   float strength, float frequency, float phase, float feather, int edge,
                   int interp) {
    return dZUBRunCommand(dst, src, kWaves,
                          {centre_x, centre_y, strength, frequency, phase, feather, edge, interp});
}
dDirectImage* dZUBWavesImage(const dDirectImage* src, float centre_x, float centre_y,
                             float strength, float frequency, float phase, float feather, int edge,
                             int interp) {
    return dZUBCreateCommand(
        src, kWaves, {centre_x, centre_y, strength, frequency, phase, feather, edge, interp});
}
