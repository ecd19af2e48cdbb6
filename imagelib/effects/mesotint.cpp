/*
 * Reduces an image to the eight corner colours of the RGB cube by random dithering, keeping each
 * pixel's alpha. For a pixel the row loop either repeats the colour before it, thresholds the
 * channels, or draws at random from the odds dAnalyseMesotint derives from saturation, hue and
 * luminance. The variable previous carries a run along a row, and rows alternate direction.
 */
#include "effects/mesotint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/operation_frame.h"

namespace {

constexpr int kBlack = 0;
constexpr int kWhite = 7;

// Corner i of the cube: red in bit 0, green in bit 1, blue in bit 2.
uint32_t corner_rgb(int i) {
    return (i & 1 ? 0xFF0000u : 0) | (i & 2 ? 0x00FF00u : 0) | (i & 4 ? 0x0000FFu : 0);
}

struct HueDistance {
    int distance;
    int index;
};

// The nearest and second-nearest hues by a fixed compare network whose tie order decides
// between equidistant hues.
void rank_hues(HueDistance p[6]) {
    // Equal distances are not swapped, so at hue 30 red stays ahead of yellow.
    const auto order = [&](int i, int j) {
        if (p[i].distance > p[j].distance) std::swap(p[i], p[j]);
    };
    // Copies instead of swapping, so afterwards only p[0] and p[1] are meaningful; later slots may
    // hold duplicates.
    const auto take_smaller = [&](int i, int j) {
        if (p[j].distance < p[i].distance) p[i] = p[j];
    };
    order(0, 3), order(1, 4), order(2, 5), order(0, 1), order(0, 2), order(4, 5);
    take_smaller(3, 5);
    order(1, 2);
    take_smaller(3, 4);
    take_smaller(1, 3);
}

// Needs max > min, as range is the divisor. With red largest and blue above green the result is
// negative, down to -60.
int hue_degrees(int r, int g, int b, int max, int min) {
    const int range = max - min;
    if (max == r) return (g - b) * 60 / range;
    if (max == g) return (b - r) * 60 / range + 120;
    return (r - g) * 60 / range + 240;
}

} // namespace

dMesotintAnalysis dAnalyseMesotint(int r, int g, int b) {
    dMesotintAnalysis out;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int saturation = max == 0 ? 0 : (max - min) * 100 / max;
    // At most 87, so even a pure hue leaves some pixels black or white. Zero also skips the hue
    // step, which would divide by zero for grey.
    out.chance = saturation * 7 / 8;
    if (out.chance > 0) {
        const int h = hue_degrees(r, g, b, max, min);
        // Here distance holds the hue's own angle, and index its cube corner.
        static constexpr HueDistance kHues[6] = {{0, 1},   {60, 3},  {120, 2},
                                                 {180, 6}, {240, 4}, {300, 5}};
        HueDistance p[6];
        for (int i = 0; i < 6; ++i) {
            int d = std::abs(h - kHues[i].distance);
            // Takes the shorter way round the circle, which also handles negative hues: -30
            // against 300 gives 330, then 30.
            if (d > 180) d = 360 - d;
            p[i] = {d, kHues[i].index};
        }
        rank_hues(p);
        out.nearest = p[0].index;
        if (p[0].distance <= 5) {
            out.split = 100;
        } else {
            out.second = p[1].index;
            // The nearer hue gets the larger share. For (200, 100, 50) the hue is 20, red is 20
            // away and yellow 40, so red gets 40 * 100 / 60 = 66 percent.
            out.split = p[1].distance * 100 / (p[0].distance + p[1].distance);
        }
    }
    // The clamp leaves a few white specks in black areas and black ones in white areas.
    out.brightness = std::clamp(dLuminance(r, g, b) * 100 / 255, 5, 95);
    return out;
}

int dMesotintImage(dDirectImage* dst, const dDirectImage* src, int randomness, int continuity) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (randomness < 0 || randomness > 100 || continuity < 0 || continuity > 100)
        return src->set_error(dErrInvalidArg);
    dSrandTime();
    const int32_t w = src->width(), h = src->height();

    return dForEachRow(src, src->monitor_arg(), dMesotintProgressId, h + 1, 0, h, [&](int y) {
        const uint32_t* in = src->pixels(y);
        uint32_t* out = dst->pixels(y);
        const bool forward = y % 2 == 0;
        int previous = -1;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t x = forward ? i : w - 1 - i;
            const int r = (in[x] >> 16) & 0xFF, g = (in[x] >> 8) & 0xFF, b = in[x] & 0xFF;
            dMesotintAnalysis analysis;
            bool analysed = false;
            const auto analyse = [&] {
                if (!analysed) analysis = dAnalyseMesotint(r, g, b), analysed = true;
            };
            bool keep = false;
            // A row's first pixel and one after a thresholded pixel have nothing to repeat.
            if (previous != -1 && dRand() % 100 < continuity) {
                if (previous == kBlack || previous == kWhite) {
                    keep = true;
                } else {
                    analyse();
                    // A hue run ends where the hue no longer suits the pixel, while black and
                    // white continue over any colour.
                    keep = previous == analysis.nearest || previous == analysis.second;
                }
            }
            int colour = previous;
            if (!keep) {
                if (dRand() % 100 < 100 - randomness) {
                    // (200, 100, 130) gives 1 + 0 + 4 = 5, magenta. Randomness 0 brings every
                    // pixel here.
                    colour = (r >= 128) + 2 * (g >= 128) + 4 * (b >= 128);
                    previous = -1;
                } else {
                    analyse();
                    const int t = dRand();
                    // One draw serves both choices: its low part decides hue or grey, its higher
                    // bits which of the two.
                    const int pick = (t >> 8) % 100;
                    if (t % 100 < analysis.chance)
                        colour = pick < analysis.split ? analysis.nearest : analysis.second;
                    else
                        colour = pick < analysis.brightness ? kWhite : kBlack;
                    previous = colour;
                }
            }
            out[x] = (in[x] & 0xFF000000u) | corner_rgb(colour);
        }
    });
}

dDirectImage* dMesotintImage(const dDirectImage* src, int randomness, int continuity) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dMesotintImage(dst, src, randomness, continuity);
    });
}
