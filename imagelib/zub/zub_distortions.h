#pragma once
// Geometric commands of the effects library libzub. Return values, status and what happens to
// the source (it is only read) as in zub_filters.h. Shared parameters: a centre runs from -1 to
// 1 across the image ((0, 0) its middle, centre_y = 1 its top); a radius is in half image
// widths; angles and phases are in degrees; feather (0 to 1) is the part of the effect's reach
// at full strength, beyond which it fades out; edge says what a sample outside the image takes
// (0 the nearest edge pixel, 1 the image repeated, 2 mirrored, 3 transparent) and interp how it
// is read (0 bilinear, 1 nearest). Pixels move with their alpha.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// A lens inside radius magnifying its middle by 1 / (1 - strength) (a negative
/// strength shrinks); aspect is its height over its width.
int dZUBBubbleImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                    float radius, float strength, float aspect, float feather, int edge,
                    int interp);
dDirectImage* dZUBBubbleImage(const dDirectImage* src, float centre_x, float centre_y, float radius,
                              float strength, float aspect, float feather, int edge, int interp);

/// A raindrop: a lens of drop_size (part of radius) and frequency rings out to radius,
/// falling to 1 - damping of their height at the radius.
int dZUBDropletImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                     float strength, float frequency, float phase, float radius, float drop_size,
                     float damping, float feather, int edge, int interp);
dDirectImage* dZUBDropletImage(const dDirectImage* src, float centre_x, float centre_y,
                               float strength, float frequency, float phase, float radius,
                               float drop_size, float damping, float feather, int edge, int interp);

/// A kaleidoscope inside radius: one wedge of 360 / segments degrees (segments 1 to
/// 1000) fills them all, every other one mirrored with mode 0, repeated with mode 1; the
/// mirrors turn by mirror_angle and the picture under them by picture_angle.
int dZUBKscopeImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                    float mirror_angle, float picture_angle, float radius, float segments, int mode,
                    float feather, int edge, int interp);
dDirectImage* dZUBKscopeImage(const dDirectImage* src, float centre_x, float centre_y,
                              float mirror_angle, float picture_angle, float radius, float segments,
                              int mode, float feather, int edge, int interp);

/// Heat shimmer: rows shift sideways along frequency sine waves over the height; strength
/// 1 gives the waves a slope of 1.
int dZUBMirageImage(dDirectImage* dst, const dDirectImage* src, float strength, float frequency,
                    float phase, float feather, int edge, int interp);
dDirectImage* dZUBMirageImage(const dDirectImage* src, float strength, float frequency, float phase,
                              float feather, int edge, int interp);

/// Pulls the image towards the centre (a negative amount pushes it out) and twists it by
/// up to twist degrees at the centre.
int dZUBPinchImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                   float amount, float twist, float feather, int edge, int interp);
dDirectImage* dZUBPinchImage(const dDirectImage* src, float centre_x, float centre_y, float amount,
                             float twist, float feather, int edge, int interp);

/// Columns move along a sine of x and rows along a sine of y; amplitudes and wavelengths
/// in image widths.
int dZUBRippleImage(dDirectImage* dst, const dDirectImage* src, float amplitude_x,
                    float amplitude_y, float wavelength_x, float wavelength_y, float phase,
                    float feather, int edge, int interp);
dDirectImage* dZUBRippleImage(const dDirectImage* src, float amplitude_x, float amplitude_y,
                              float wavelength_x, float wavelength_y, float phase, float feather,
                              int edge, int interp);

/// The affine map about the centre that scales, shears and turns the image.
int dZUBShearImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                   float shear_x, float shear_y, float rotation, float scale_x, float scale_y,
                   int edge, int interp);
dDirectImage* dZUBShearImage(const dDirectImage* src, float centre_x, float centre_y, float shear_x,
                             float shear_y, float rotation, float scale_x, float scale_y, int edge,
                             int interp);

/// Not provided by libzub: the in-place form returns -1 and the creating form null,
/// touching nothing.
int dZUBSRTImage(dDirectImage* dst, const dDirectImage* src, float f1, float f2, float f3, float f4,
                 float f5, float f6, int i1, int i2);
dDirectImage* dZUBSRTImage(const dDirectImage* src, float f1, float f2, float f3, float f4,
                           float f5, float f6, int i1, int i2);

/// The image plane tilted in space about the centre (tilts below 89 degrees), seen in
/// perspective from distance, then turned by rotation and zoomed.
int dZUBTiltImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                  float tilt_x, float tilt_y, float rotation, float distance, float zoom, int edge,
                  int interp);
dDirectImage* dZUBTiltImage(const dDirectImage* src, float centre_x, float centre_y, float tilt_x,
                            float tilt_y, float rotation, float distance, float zoom, int edge,
                            int interp);

/// Displacement by smooth fractal noise of octaves (1 to 16) whose largest swirls are
/// scale (percent of the width) / density wide, by up to strength times half that.
int dZUBTurbulenceImage(dDirectImage* dst, const dDirectImage* src, float strength, float density,
                        float octaves, float scale, float feather, int edge, int interp);
dDirectImage* dZUBTurbulenceImage(const dDirectImage* src, float strength, float density,
                                  float octaves, float scale, float feather, int edge, int interp);

/// Turns the image inside radius by angle x (1 - t)^2 at distance t of the radius.
int dZUBVortexImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                    float angle, float radius, float feather, int edge, int interp);
dDirectImage* dZUBVortexImage(const dDirectImage* src, float centre_x, float centre_y, float angle,
                              float radius, float feather, int edge, int interp);

/// Rings around the centre, frequency of them out to the farthest corner; strength 1
/// gives them a slope of 1.
int dZUBWavesImage(dDirectImage* dst, const dDirectImage* src, float centre_x, float centre_y,
                   float strength, float frequency, float phase, float feather, int edge,
                   int interp);
dDirectImage* dZUBWavesImage(const dDirectImage* src, float centre_x, float centre_y,
                             float strength, float frequency, float phase, float feather, int edge,
                             int interp);

QUOR_API_END
