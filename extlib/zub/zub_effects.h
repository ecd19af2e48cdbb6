#pragma once
// The effects behind the command words. Each checks its numbers (ZUB_ERROR_COMMAND when
// one is out of range), then writes every destination pixel. Parameters are named in text
// order; f are floats, i ints. README.md describes what each effect computes.
//
// Conventions shared by the geometric effects: a centre (cx, cy) runs from -1 to 1 across
// the image, (0, 0) its middle and cy = 1 its top; lengths called radius are in half image
// widths; "feather" is the part of the effect's reach at full strength, beyond which the
// effect fades smoothly to nothing at the edge of its reach; "edge" says what a sample
// outside the image takes (0 the nearest edge pixel, 1 the image repeated, 2 the image
// mirrored, 3 transparent black) and "interp" how samples are read (0 bilinear, 1 nearest).

namespace zub {

struct Command;
struct Job;

// Two sources: colour channels combined per byte, alpha from the first source.
int combine_add(const Command& c, const Job& job);
int combine_and(const Command& c, const Job& job);
int combine_max(const Command& c, const Job& job);
int combine_min(const Command& c, const Job& job);
int combine_mul(const Command& c, const Job& job);
int combine_or(const Command& c, const Job& job);
int combine_sub(const Command& c, const Job& job);
int combine_xor(const Command& c, const Job& job);
int wipe(const Command& c, const Job& job);

// Point operations.
int add_noise(const Command& c, const Job& job);
int mul_noise(const Command& c, const Job& job);
int chroma_key(const Command& c, const Job& job);
int luma_key(const Command& c, const Job& job);
int monochrome(const Command& c, const Job& job);
int negate(const Command& c, const Job& job);

// Blurs.
int blur_filter(const Command& c, const Job& job);
int blur_motion(const Command& c, const Job& job);
int sharpen(const Command& c, const Job& job);

// Neighbourhood filters.
int convolve(const Command& c, const Job& job);
int edge(const Command& c, const Job& job);
int emboss(const Command& c, const Job& job);
int median_3x3(const Command& c, const Job& job);
int median_x5(const Command& c, const Job& job);
int outlier_3x3(const Command& c, const Job& job);
int outlier_x5(const Command& c, const Job& job);

// Geometric effects.
int bubble(const Command& c, const Job& job);
int droplet(const Command& c, const Job& job);
int kscope(const Command& c, const Job& job);
int mirage(const Command& c, const Job& job);
int pinch(const Command& c, const Job& job);
int ripple(const Command& c, const Job& job);
int shear(const Command& c, const Job& job);
int tilt(const Command& c, const Job& job);
int turbulence(const Command& c, const Job& job);
int vortex(const Command& c, const Job& job);
int waves(const Command& c, const Job& job);

} // namespace zub
