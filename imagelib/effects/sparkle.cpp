#include "effects/sparkle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/color_space.h"
#include "core/pixels/linterp_color.h"

namespace {

// The cells hold their distances in 16 bits.
constexpr int kLargestRadius = 0xFFFF;

// The rotations of a star's rays.
struct dSparkleRays {
    int count = 0;
    float angle = 0;
    dHeapBlock sines, cosines;

    bool build(int rays, float degrees) {
        count = rays, angle = degrees;
        if (!sines.allocate(sizeof(float) * size_t(rays)) ||
            !cosines.allocate(sizeof(float) * size_t(rays)))
            return false;
        for (int j = 0; j < rays; ++j) {
            const float theta = float((360 / rays * j + angle) * 3.14159265358979323846 / 180);
            sines.as<float>()[j] = std::sin(theta);
            cosines.as<float>()[j] = std::cos(theta);
        }
        return true;
    }
};

// One cell of a star: the step along its ray, whether a ray reaches it, and the strength
// at that step.
struct StarCell {
    uint16_t distance;
    uint8_t ray;
    uint8_t intensity;
};

// A cell a ray reaches, as an offset from the centre with its step along the ray.
struct StarPoint {
    int32_t dx, dy;
    int32_t distance;
};

// A (2R + 1) x (2R + 1) grid of cells around the centre (R, R), and the cells the rays
// reach by row (row_start[dy + R] .. row_start[dy + R + 1]), each row nearest first: a star
// of size c is, in each row, the points up to distance c, so drawing it costs its rays'
// length, not its square, and any band of rows can draw its part alone.
struct Star {
    int radius = 0;
    int side = 0;
    std::unique_ptr<StarCell, decltype(&std::free)> cells{nullptr, &std::free};
    std::vector<StarPoint> points;
    std::vector<int32_t> row_start;

    const StarCell& at(int col, int row) const {
        return cells.get()[size_t(row) * size_t(side) + size_t(col)];
    }
    StarCell& at(int col, int row) { return cells.get()[size_t(row) * size_t(side) + size_t(col)]; }
};

// Builds the star of the rays for radius (at least 1): step i of ray j turns (0, -i) by the
// ray's rotation, so a ray of angle 0 points up and rays turn clockwise.
bool dSparkleStar(const dSparkleRays& rays, int radius, Star& star) {
    const int r = std::max(radius, 1);
    if (r > kLargestRadius) return false;
    star.radius = r;
    star.side = 2 * r + 1;
    // Zeroed pages from calloc: a large star touches only the pages its rays cross.
    const size_t cells = size_t(star.side) * size_t(star.side);
    star.cells.reset(static_cast<StarCell*>(std::calloc(cells, sizeof(StarCell))));
    if (!star.cells) return false;
    star.at(r, r) = {0, 1, 255};
    try {
        star.points.assign(1, StarPoint{0, 0, 0});
        for (int i = 1; i < r; ++i) {
            const uint8_t e = uint8_t(255 * (r - i) / r);
            for (int j = 0; j < rays.count; ++j) {
                const long x = std::lround(float(i) * rays.sines.as<float>()[j]);
                const long y = std::lround(-float(i) * rays.cosines.as<float>()[j]);
                StarCell& cell = star.at(int(r + x), int(r + y));
                if (cell.intensity >= e) continue;
                if (!cell.ray) star.points.push_back({int32_t(x), int32_t(y), 0});
                cell = {uint16_t(i), 1, e};
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A cell keeps the nearest step that reached it.
    for (StarPoint& point : star.points)
        point.distance = star.at(r + point.dx, r + point.dy).distance;
    std::sort(star.points.begin(), star.points.end(), [](const StarPoint& a, const StarPoint& b) {
        return a.dy != b.dy ? a.dy < b.dy : a.distance < b.distance;
    });
    try {
        star.row_start.assign(size_t(star.side) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const StarPoint& point : star.points)
        ++star.row_start[size_t(point.dy + r) + 1];
    for (int k = 0; k < star.side; ++k)
        star.row_start[size_t(k) + 1] += star.row_start[size_t(k)];
    return true;
}

int clamp_byte(int v) {
    return std::clamp(v, 0, 255);
}

ARGB dBrightenColour(const ARGB& colour, int offset) {
    ARGB out = colour;
    out.r = uint8_t(clamp_byte(colour.r + offset));
    out.g = uint8_t(clamp_byte(colour.g + offset));
    out.b = uint8_t(clamp_byte(colour.b + offset));
    return out;
}

ARGB pixel_colour(uint32_t p) {
    ARGB c;
    c.set_xxxx(p);
    return c;
}

ARGB white() {
    return ARGB(255, 255, 255);
}

ARGB random_colour() {
    // rand() % 127 - 127 lies in -127..-1, which as a byte is 129..255.
    const uint8_t r = uint8_t(dRand() % 127 - 127);
    const uint8_t g = uint8_t(dRand() % 127 - 127);
    const uint8_t b = uint8_t(dRand() % 127 - 127);
    return ARGB(r, g, b);
}

int luma(int r, int g, int b) {
    return dLuminance(r, g, b);
}

// Writes the blend (r, g, b) at p unless it would darken the pixel: then the pixel is
// lifted by the blend's luma shortfall instead, and pixels of luma 250 and up stay.
void put_blend(uint32_t& p, int r, int g, int b) {
    const int l0 = luma((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    const int l1 = luma(r, g, b);
    if (l0 >= l1) {
        if (l0 >= 250) return;
        const int lift = l0 - l1;
        r = clamp_byte(r + lift), g = clamp_byte(g + lift), b = clamp_byte(b + lift);
    }
    p = (p & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int blend_channel(int p, int t, int h) {
    return p + (((t - p) * h * 257 + 32639) >> 16);
}

// Draws the rows y0 .. y1 - 1 of the star of size c (limited to the star's radius) centred
// on (x, y): with c = 0 only the pixel itself; otherwise every ray cell within c, blended
// towards the colour (or the ramp entry of its distance) with a strength falling from 255
// at the centre. Every cell is a pixel of its own, so rows drawn apart give the same bytes.
void draw_star_rows(dDirectImage& dst, int x, int y, const Star& star, int size,
                    const ARGB* colours, int count, int y0, int y1) {
    if (size < 0) return;
    const int c = std::min(size, star.radius);
    // A centre farther outside than the star reaches draws nothing.
    if (int64_t(x) + c < 0 || int64_t(x) - c >= dst.width() || int64_t(y) + c < 0 ||
        int64_t(y) - c >= dst.height())
        return;
    if (c == 0) {
        if (y < y0 || y >= y1) return;
        uint32_t& p = dst.pixels(y)[x];
        if (!colours) {
            p |= 0x00FFFFFFu;
            return;
        }
        put_blend(p, colours[0].r, colours[0].g, colours[0].b);
        return;
    }
    const ARGB fallback = white();
    const int first = int(std::max<int64_t>(y0, int64_t(y) - c));
    const int last = int(std::min<int64_t>(y1, int64_t(y) + c + 1));
    for (int row = first; row < last; ++row) {
        uint32_t* out = dst.pixels(row);
        const size_t group = size_t(row - y + star.radius);
        const StarPoint* point = star.points.data() + star.row_start[group];
        const StarPoint* end = star.points.data() + star.row_start[group + 1];
        for (; point != end && point->distance <= c; ++point) {
            const int64_t px = int64_t(x) + point->dx;
            if (px < 0 || px >= dst.width()) continue;
            const int strength = (c - point->distance) * 255 / c;
            const ARGB& t = !colours     ? fallback
                            : count == 1 ? colours[0]
                                         : colours[point->distance * (count - 1) / c];
            uint32_t& p = out[px];
            put_blend(p, blend_channel((p >> 16) & 0xFF, t.r, strength),
                      blend_channel((p >> 8) & 0xFF, t.g, strength),
                      blend_channel(p & 0xFF, t.b, strength));
        }
    }
}

// The whole star (see draw_star_rows).
void dDrawSparkle(dDirectImage& dst, int x, int y, const Star& star, int size, const ARGB* colours,
                  int count) {
    draw_star_rows(dst, x, y, star, size, colours, count, 0, dst.height());
}

void copy_pixels(dDirectImage* dst, const dDirectImage* src) {
    const size_t bytes = size_t(src->width()) * sizeof(uint32_t);
    for (int32_t y = 0; y < src->height(); ++y)
        std::memcpy(dst->pixels(y), src->pixels(y), bytes);
}

int check_common(dDirectImage* dst, const dDirectImage* src, int rays, int brightness) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (rays < 2 || brightness < -255 || brightness > 255) return src->set_error(dErrInvalidArg);
    return dOk;
}

// The common start of both sparkles: the source copied into dst and the star built.
int begin_sparkle(dDirectImage* dst, const dDirectImage* src, int rays, int angle, int radius,
                  Star& star) {
    copy_pixels(dst, src);
    dSparkleRays ray_set;
    if (!ray_set.build(rays, float(angle)) || !dSparkleStar(ray_set, radius, star))
        return src->set_error(dErrNoMemory);
    return dOk;
}

struct ScatterArgs {
    int high, low, bias;
    dSparkleColorType type;
    int brightness;
    const ARGB* colour;
};

// A star placed by the scatter: its centre, size and (unless ramped) colour.
struct PlacedStar {
    int32_t x, y, size;
    ARGB colour;
};

// Places the stars of dSparkleImage from the source alone, in pixel order (the order the
// shared generator is drawn in and the stars are blended in).
int place_sparkles(const dDirectImage* src, const ScatterArgs& args, const Star& star,
                   std::deque<PlacedStar>& stars) {
    dSrandTime();
    const int32_t w = src->width(), h = src->height();
    // Two rows of luma with a leading sentinel, 255 until written.
    dHeapBlock rows;
    if (!rows.allocate(2 * (size_t(w) + 1))) return dErrNoMemory;
    std::memset(rows.get(), 255, 2 * (size_t(w) + 1));
    uint8_t* const luma_rows[2] = {rows.as<uint8_t>(), rows.as<uint8_t>() + w + 1};

    ARGB colour(0, 255, 255, 255);
    if (args.type != dSparkleRampColor && args.colour)
        colour = dBrightenColour(*args.colour, args.brightness);
    const int band = args.high - args.low + 1;
    try {
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* current = luma_rows[y % 2];
            const uint8_t* previous = luma_rows[1 - y % 2];
            const uint32_t* in = src->pixels(y);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                const int v = luma((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                if (v >= args.low && v <= args.high) {
                    const int mean = (previous[x] + current[x] + previous[x + 1]) / 3;
                    if (dRand() % 1000 < v - mean + args.bias) {
                        if (args.type == dSparkleSourceColor)
                            colour = dBrightenColour(pixel_colour(p), args.brightness + 25);
                        else if (args.type == dSparkleRandomColor)
                            colour = dBrightenColour(random_colour(), args.brightness);
                        int size = (v - args.low + 1) * star.radius / band;
                        if (size >= 3) size = size / 2 + dRand() % (size - size / 2 + 1);
                        stars.push_back({x, y, size, colour});
                    }
                }
                current[x + 1] = uint8_t(v);
            }
        }
    } catch (const std::bad_alloc&) {
        return dErrNoMemory;
    }
    return dOk;
}

// Draws the placed stars into dst over row bands, each band blending every star that
// reaches its rows in the stars' order, so each pixel sees the blends of one pass; one
// progress step per row.
int dScatterSparkles(dDirectImage* dst, const dDirectImage* src, const ScatterArgs& args,
                     const Star& star, dProgress& progress) {
    // In blocks: a picture can hold millions of stars, and a vector's growth held the old
    // array beside one of twice its size, more than a picture's bytes at 48 megapixels.
    std::deque<PlacedStar> stars;
    if (int rc = place_sparkles(src, args, star, stars)) return rc;
    ARGB ramp[256];
    const bool ramped = args.type == dSparkleRampColor;
    if (ramped) dSparkleColourRamp(ramp, 256, args.brightness);
    const auto band = [&](int y0, int y1) {
        for (const PlacedStar& placed : stars)
            draw_star_rows(*dst, placed.x, placed.y, star, placed.size,
                           ramped ? ramp : &placed.colour, ramped ? 256 : 1, y0, y1);
    };
    // A row's work: the stars' cells it holds, about a ray's crossing per star.
    const int64_t row_work = int64_t(stars.size()) * 4 + 1;
    if (!dParallelRows(src->height(), band, &progress, row_work)) return dErrCancelled;
    return dOk;
}

} // namespace

void dSparkleColourRamp(ARGB* entries, int count, int brightness) {
    static const ARGB kBase[13] = {{255, 255, 255}, {238, 130, 238}, {0, 0, 255}, {0, 255, 255},
                                   {0, 255, 0},     {255, 255, 0},   {255, 0, 0}, {255, 0, 0},
                                   {255, 0, 0},     {255, 0, 0},     {255, 0, 0}, {255, 0, 0},
                                   {255, 0, 0}};
    const double floor = std::clamp(0.55 + 0.0045 * brightness, 0.0, 1.0);
    ARGB base[13];
    for (int k = 0; k < 13; ++k) {
        base[k] = kBase[k];
        double h, l, s, r, g, b;
        if (dTransformHLS(kBase[k].r / 255.0, kBase[k].g / 255.0, kBase[k].b / 255.0, &h, &l, &s) !=
                0 ||
            l >= floor)
            continue;
        if (dHLSTransform(h, floor, s, &r, &g, &b) != 0) continue;
        base[k] = ARGB(uint8_t(r * 255 + 0.5), uint8_t(g * 255 + 0.5), uint8_t(b * 255 + 0.5));
    }
    for (int i = 0; i < std::min(count, 256); ++i) {
        const int k = i / 21, step = i % 21;
        entries[i] =
            step == 0 || k > 11 ? base[k] : dLinterpARGBColor(base[k], base[k + 1], step, 21);
    }
}

int dSpotSparkleImage(dDirectImage* dst, const dDirectImage* src, int x, int y, int rays, int angle,
                      int radius, int, dSparkleColorType type, int brightness, const ARGB* colour) {
    if (int rc = check_common(dst, src, rays, brightness)) return rc;
    dProgress progress(dSparkleProgressId, src->height() + 1, src->monitor_arg());
    progress.begin();
    Star star;
    if (int rc = begin_sparkle(dst, src, rays, angle, radius, star)) return rc;

    if (type == dSparkleRampColor) {
        ARGB ramp[256];
        dSparkleColourRamp(ramp, 256, brightness);
        dDrawSparkle(*dst, x, y, star, radius, ramp, 256);
    } else {
        ARGB star_colour = white();
        const bool inside = x >= 0 && x < src->width() && y >= 0 && y < src->height();
        if (type == dSparkleSourceColor && inside)
            star_colour = dBrightenColour(pixel_colour(src->pixels(y)[x]), brightness + 25);
        else if (type == dSparkleGivenColor && colour)
            star_colour = dBrightenColour(*colour, brightness);
        else if (type == dSparkleRandomColor) {
            dSrandTime();
            star_colour = dBrightenColour(random_colour(), brightness);
        }
        dDrawSparkle(*dst, x, y, star, radius, &star_colour, 1);
    }
    progress.finish();
    return dOk;
}

dDirectImage* dSpotSparkleImage(const dDirectImage* src, int x, int y, int rays, int angle,
                                int radius, int reserved, dSparkleColorType type, int brightness,
                                const ARGB* colour) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dSpotSparkleImage(dst, src, x, y, rays, angle, radius, reserved, type, brightness,
                                 colour);
    });
}

int dSparkleImage(dDirectImage* dst, const dDirectImage* src, unsigned char high, unsigned char low,
                  int bias, int rays, int angle, int radius, int, dSparkleColorType type,
                  int brightness, const ARGB* colour) {
    if (int rc = check_common(dst, src, rays, brightness)) return rc;
    if (high < low) return src->set_error(dErrInvalidArg);
    dProgress progress(dSparkleProgressId, src->height() + 1, src->monitor_arg());
    progress.begin();
    Star star;
    if (int rc = begin_sparkle(dst, src, rays, angle, radius, star)) return rc;
    const ScatterArgs args{high, low, bias, type, brightness, colour};
    if (int rc = dScatterSparkles(dst, src, args, star, progress)) return src->set_error(rc);
    progress.finish();
    return dOk;
}

dDirectImage* dSparkleImage(const dDirectImage* src, unsigned char high, unsigned char low,
                            int bias, int rays, int angle, int radius, int reserved,
                            dSparkleColorType type, int brightness, const ARGB* colour) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dSparkleImage(dst, src, high, low, bias, rays, angle, radius, reserved, type,
                             brightness, colour);
    });
}
