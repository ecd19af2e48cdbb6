/*
 * Changes the tones of true-colour images, mostly by sending channel values through 256-entry
 * tables, and keeps alpha as it was. Gamma, stretch, normalise and the hue shift build their
 * tables and then call dContrastImage, which checks the image and rewrites it over row bands; the
 * contrast curve goes to apply_maps directly. dAdjustChromIntensity uses no table, because each
 * new channel value depends on all three old ones. dFindHistogramRange changes no pixel and just
 * returns its code.
 */
#include "compose/tone_adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "compose/tone_maps.h"
#include "core/model/operation_frame.h"
#include "core/model/progress.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/color_space.h"

namespace {

using ToneMap = unsigned char[256];

// Clears the status of a present image and refuses an empty one.
int begin_tone(const dDirectImage* image) {
    if (!image) return dErrNoImage;
    // The reset comes before the size test so that an old code cannot outlive this call.
    image->reset_error();
    if (image->width() < 1 || image->height() < 1 || !image->buffer())
        return image->set_error(dErrNoImage);
    return dOk;
}

/// Maps every pixel of src into dst (of src's size; dst may be src) over row bands, with
/// the progress and a cancel on src.
int map_rows(dDirectImage* dst, const dDirectImage* src, const unsigned char* red,
             const unsigned char* green, const unsigned char* blue, int progress_id) {
    const int32_t w = src->width();
    return dParallelForEachRow(
        src, src->monitor_arg(), progress_id, src->height() + 1, 0, src->height(),
        [&](int y) {
            const uint32_t* in = src->pixels(y);
            uint32_t* out = dst->pixels(y);
            for (int32_t x = 0; x < w; ++x) {
                // The whole pixel is read before its own position is written and no neighbour is
                // used, which is why dst may be src.
                const uint32_t p = in[x];
                out[x] = (p & 0xFF000000u) | uint32_t(red[p >> 16 & 0xFF]) << 16 |
                         uint32_t(green[p >> 8 & 0xFF]) << 8 | blue[p & 0xFF];
            }
        },
        w);
}

int apply_maps(dDirectImage* image, const unsigned char* red, const unsigned char* green,
               const unsigned char* blue, int progress_id) {
    return map_rows(image, image, red, green, blue, progress_id);
}

// Luminance histogram with its running sums from either end: the first level from 0 up
// and from 255 down at which the sum exceeds the threshold.
int low_end(const int* hist, long long threshold) {
    // With counts 5, 0, 20 at levels 0, 1, 2 and a threshold of 5, the sum 5 does not exceed it,
    // so the result is 2. A result of 256 means the full sum stayed within the threshold.
    long long sum = 0;
    for (int i = 0; i < 256; ++i)
        if ((sum += hist[i]) > threshold) return i;
    return 256;
}

int high_end(const int* hist, long long threshold) {
    long long sum = 0;
    // Level 0 needs no test: it is the answer whenever the levels above it do not exceed the
    // threshold.
    for (int i = 255; i > 0; --i)
        if ((sum += hist[i]) > threshold) return i;
    return 0;
}

// The colour directions of the six key hues, each with no change of luminance.
struct Direction {
    double r, g, b;
};

Direction hue_direction(int hue) {
    // Each ratio is one channel's luminance weight over the sum of the other two. For {1, -p, -p}
    // the change is 0.299 - p * 0.7 = 0, and mixing two such directions linearly keeps it at 0.
    const double p = 0.299 / (0.586 + 0.114), q = 0.114 / (0.299 + 0.586),
                 r = 0.586 / (0.299 + 0.114);
    const Direction keys[6] = {{1, -p, -p}, {q, q, -1},  {-r, 1, -r},
                               {-1, p, p},  {-q, -q, 1}, {r, -1, r}};
    // Needs hue in 0 to 359, since 360 would give sector 6, past the table. Hue 90 is sector 1
    // with f = 0.5, halfway between keys 1 and 2; hue 330 is sector 5, whose neighbour wraps round
    // to key 0.
    const int sector = hue / 60;
    const double f = (hue - sector * 60) / 60.0;
    const Direction& a = keys[sector];
    const Direction& b = keys[(sector + 1) % 6];
    return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
}

// A ramp shifted by offset that stays inside a band still rising with the input.
void shifted_map(unsigned char* map, double offset) {
    const int o = int(std::clamp(std::trunc(offset), -255.0, 255.0));
    for (int n = 0; n < 256; ++n) {
        // The band runs from 0..191 at n = 0 to 64..255 at n = 255, so a large offset does not
        // flatten the ramp entirely. With o = 100, n = 128 has low = 32 and 228 is cut to 223;
        // with o = -255, n = 255 still maps to 64.
        const int low = 64 * n / 255;
        map[n] = (unsigned char)std::min(std::max(n + o, low), low + 191);
    }
}

} // namespace

int dContrastImage(dDirectImage* image, const unsigned char* red_map,
                   const unsigned char* green_map, const unsigned char* blue_map) {
    if (int rc = begin_tone(image)) return rc;
    if (!red_map || !green_map || !blue_map) return image->set_error(dErrInvalidArg);
    return apply_maps(image, red_map, green_map, blue_map, dContrastProgressId);
}

dDirectImage* dCreateContrastImage(const dDirectImage* src, const unsigned char* red_map,
                                   const unsigned char* green_map, const unsigned char* blue_map) {
    if (begin_tone(src)) return nullptr;
    if (!red_map || !green_map || !blue_map) {
        src->set_error(dErrInvalidArg);
        return nullptr;
    }
    // The rows are mapped from src straight into the new image, so src keeps its pixels while
    // progress and cancel still run on it.
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return map_rows(dst, src, red_map, green_map, blue_map, dContrastProgressId);
    });
}

int dGammaImage(dDirectImage* image, double red_gamma, double green_gamma, double blue_gamma) {
    if (!image) return dErrNoImage;
    image->reset_error();
    ToneMap red, green, blue;
    // The pair holds a pointer to each table, not a copy, so the tables are filled in place. The
    // first bad gamma ends the call before any pixel changes.
    for (auto [map, gamma] : {std::pair{red, red_gamma}, {green, green_gamma}, {blue, blue_gamma}})
        if (int rc = dCreateGammamap(map, gamma)) return image->set_error(rc);
    return dContrastImage(image, red, green, blue);
}

int dStretchImage(dDirectImage* image, int in_low, int in_high, int out_low, int out_high,
                  int nonlinear) {
    if (!image) return dErrNoImage;
    image->reset_error();
    ToneMap map;
    const int rc = nonlinear ? dCreateNonlinearmap(map, in_low, in_high, out_low, out_high)
                             : dCreateLinearmap(map, in_low, in_high, out_low, out_high);
    if (rc) return image->set_error(rc);
    return dContrastImage(image, map, map, map);
}

int dNormalizeImage(dDirectImage* image, double percent, int nonlinear) {
    if (int rc = begin_tone(image)) return rc;
    int hist[256];
    if (int rc = dCreateHistogram(hist, image)) return image->set_error(rc);
    // Half of the share outside percent is cut at either end: 98 percent of 100 x 100 pixels gives
    // 2 * 0.005 * 10000 = 100 pixels per end. The clamp on the next line keeps the conversion to
    // an integer in range.
    const double cut = (100 - percent) * 0.005 * image->width() * image->height();
    const long long d = (long long)std::trunc(std::clamp(cut, -1.0, 9.0e18));
    const int i = low_end(hist, d), n = high_end(hist, d);
    // A single level has no width to stretch, and 0 to 255 is already the full range, so both
    // leave the pixels alone and count as success.
    if (i == n || (i == 0 && n == 255)) return dOk;
    ToneMap map;
    const int rc =
        nonlinear ? dCreateNonlinearmap(map, i, n, 0, 255) : dCreateLinearmap(map, i, n, 0, 255);
    if (rc) return image->set_error(rc);
    return dContrastImage(image, map, map, map);
}

int dFindHistogramRange(int* low, int* high, const dDirectImage* image, int percent) {
    int hist[256];
    if (int rc = dCreateHistogram(hist, image)) return rc;
    if (!low || !high) return dErrInvalidArg;
    // The same cut as in dNormalizeImage, in whole numbers; the long long factors keep the product
    // from being computed in int.
    const long long t =
        (100 - (long long)percent) * image->height() * (long long)image->width() / 200;
    *low = low_end(hist, t);
    *high = high_end(hist, t);
    return dOk;
}

int dModifyContrastImage(dDirectImage* image, int sharpen, int amount) {
    if (int rc = begin_tone(image)) return rc;
    if (amount == 0) return dOk;
    const double s = sharpen ? amount * 0.01 : -amount * 0.01;
    ToneMap map;
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        // S is a sine S-curve through 0, 0.5 and 1, and s moves x towards it or, when negative,
        // away from it. Level 64 with amount 100 becomes 37 when sharpening and 90 otherwise,
        // while 0 and 255 stay put.
        const double S = (std::sin((x - 0.5) * std::numbers::pi) + 1) / 2;
        map[i] = (unsigned char)std::trunc(255 * std::clamp(x + s * (S - x), 0.0, 1.0));
    }
    return apply_maps(image, map, map, map, dModifyContrastProgressId);
}

int dAdjustBrightChrom(dDirectImage* image, int hue, int chroma, int brightness) {
    if (!image) return dErrNoImage;
    image->reset_error();
    if (hue < 0 || hue > 359) return image->set_error(dErrInvalidArg);
    const double k = chroma * 0.255, b = brightness * 0.255;
    const Direction d = hue_direction(hue);
    ToneMap red, green, blue;
    // Brightness shifts the three channels alike and chroma shifts them along d. Hue 0, chroma
    // 100, brightness 0 gives offsets of 25.5 for red and about -10.9 for green and blue,
    // truncated to 25 and -10.
    shifted_map(red, b + k * d.r);
    shifted_map(green, b + k * d.g);
    shifted_map(blue, b + k * d.b);
    return dContrastImage(image, red, green, blue);
}

int dAdjustChromIntensity(dDirectImage* image, int amount) {
    if (!image) return dErrNoImage;
    image->reset_error();
    if (amount == 0) return dOk;
    // Fixed point with 4096 as 1, so amount 1000 doubles a channel's distance from the luminance
    // and -1000 removes it. 64 bits leave room for the products at large amounts.
    const int64_t f = int64_t(std::trunc(amount * 4096.0 / 1000));
    const int32_t w = image->width();
    dProgress progress(dChromIntensityProgressId, image->height() + 1, image->monitor_arg());
    progress.begin();
    const auto rows = [&](int y0, int y1) {
        for (int32_t y = y0; y < y1; ++y) {
            uint32_t* row = image->pixels(y);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const int64_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                const int64_t lum = (467 * b + 2400 * g + 1225 * r) >> 12;
                const auto channel = [&](int64_t c) {
                    // For r, g, b = 200, 100, 50, lum is 124; amount 500 makes f = 2048 and gives
                    // 238, 88, 13. Larger amounts can leave 0 to 255, and without the clamp the
                    // excess bits would spill into neighbouring channels.
                    return uint32_t(std::clamp<int64_t>((f * (c - lum) + 4096 * c) >> 12, 0, 255));
                };
                row[x] = (p & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
        }
    };
    // A pixel costs a few multiplications per channel.
    if (!dParallelRows(image->height(), rows, progress.active() ? &progress : nullptr, 4 * w))
        return image->set_error(dErrCancelled);
    return dOk;
}
