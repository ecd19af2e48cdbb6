/*
 * Light rays are painted from chosen points of an image onto a copy of it: the exports pack their
 * parameters into CrossArgs, run_cross makes the copy and a CrossPass, and a callback feeds points
 * to draw. For a point, draw picks a length, a colour and a number of directions, then walks
 * outwards and blends one distance at a time through at and paint. Pixels are read from the source
 * and written to the copy, so painted light does not create new points. The random sequence, the
 * colour and the rainbow counter run on from point to point, so the order of points and of draws
 * decides the result.
 */
#include "effects/cross_light.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "compose/matrix3.h"
#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/progress.h"
#include "core/pixels/linterp_color.h"

namespace {

constexpr int kMaxDirections = 8;

int luma(uint32_t p) {
    return dLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Leaves alpha as it was. When colour is the pass's colour_, the change reaches the caller's
// variable, which is held by reference.
void set_rgb(ARGB& colour, const ARGB& from) {
    colour.r = from.r, colour.g = from.g, colour.b = from.b;
}

// The rainbow that colour mode 3 walks through along the rays, cycleSteps steps from each
// colour to the next. Each step's colour follows from the step counter alone, so any step
// count works and the steps beyond the image can be skipped in one jump.
class ColourCycle {
  public:
    explicit ColourCycle(int steps) : steps_(std::max(steps, 0)) {}

    // Takes n steps; colour becomes the last step's colour.
    void advance(ARGB& colour, int64_t n) {
        // Zero steps means no rainbow: the colour stays as it is and the divisions below are not
        // reached.
        if (steps_ == 0 || n <= 0) return;
        static const ARGB kStages[8] = {{255, 255, 255}, {238, 130, 238}, {0, 0, 255},
                                        {0, 255, 0},     {255, 255, 0},   {255, 165, 0},
                                        {255, 0, 0},     {255, 255, 255}};
        // Eight stages make seven transitions, and white at both ends lets the cycle wrap without
        // a jump. With 10 steps the period is 70: 25 steps from a fresh counter give last = 24, so
        // stage 2 at index 4, between blue and green, and leave the counter at 25.
        const int64_t period = 7 * int64_t(steps_);
        const int64_t last = (counter_ + n - 1) % period;
        const int stage = int(last / steps_), index = int(last % steps_);
        set_rgb(colour, dLinterpARGBColor(kStages[stage], kStages[stage + 1], index, steps_));
        counter_ = (last + 1) % period;
    }
    void reset() { counter_ = 0; }

  private:
    int steps_;
    int64_t counter_ = 0;
};

// The parameters shared by both engines.
struct CrossArgs {
    int64_t ray_length;
    int low_percent, high_percent, whiten_percent;
    int64_t length_unit;
    // Shares of a draw from 1 to 1000, tested in the order fixed, then band; what is left becomes
    // a single dot.
    int fixed_permille, band_permille, dot_permille;
    float start_angle;
    int ray_count;
    int colour_mode;
    bool engine_b;
    int cycle_steps;
    bool pre_scan;
};

// A point's brightness test against the window of the arguments.
struct BrightWindow {
    // Percentages of 255 with the fraction dropped, both ends included: 80 gives 204.
    int64_t low, high;
    explicit BrightWindow(const CrossArgs& a)
        : low(int64_t(a.low_percent) * 255 / 100), high(int64_t(a.high_percent) * 255 / 100) {}
    bool contains(int y) const { return low <= y && y <= high; }
};

// Blend weights of the source pixel, the tint and pure white. On a ray, count grows by one as fade
// shrinks by one, so their sum stays at the ray's length: 3 pixels along a ray of 10, a source
// value 50 and a tint of 250 give (3 x 50 + 7 x 250) / 10 = 190.
struct RayWeights {
    int64_t count, fade, white;
};

// One drawing pass over the points of a call; all of its state lives here.
class CrossPass {
  public:
    CrossPass(const dDirectImage& src, dDirectImage& out, ARGB& colour, const CrossArgs& args)
        : src_(src), out_(out), colour_(colour), args_(args), window_(args),
          cycle_(args.colour_mode == 3 ? args.cycle_steps : 0),
          // Beyond this distance every ray pixel lies outside the image.
          reach_(int64_t(src.width()) + src.height() + 1) {
        // Restarting the generator here makes equal calls draw the same lengths, colours and
        // directions.
        dSrand(0);
    }

    void draw(int column, int row, uint32_t pixel);

  private:
    struct Position {
        bool inside;
        int x, y;
    };

    Position at(int angle, int64_t k) const;
    void pre_scan(int64_t length);
    void paint(const Position& p, const RayWeights& w, bool scanned);
    void after_step(RayWeights& w, int64_t length);
    void choose_rays(int directions);

    const dDirectImage& src_;
    dDirectImage& out_;
    ARGB& colour_;
    const CrossArgs& args_;
    BrightWindow window_;
    ColourCycle cycle_;
    int64_t reach_;
    // Kept from point to point: a luma above the last band's limit leaves the earlier value, which
    // is 0 at the start of a pass.
    int64_t band_length_ = 0;

    int column_ = 0, row_ = 0;
    int directions_ = 0;
    // One rotation serves two opposite rays, hence half as many as there are directions.
    dMatrix3 turns_[kMaxDirections / 2];
    bool flagged_[kMaxDirections] = {};
};

// The pixel at distance k along the ray of the angle (negative k: the opposite ray);
// positions truncate toward zero, as the rays were always drawn.
CrossPass::Position CrossPass::at(int angle, int64_t k) const {
    dVector3 v{0, float(k), 1}, t;
    dTransformVector3(t, turns_[angle], v);
    const double x = double(t.x / t.z + float(column_)) + 0.5;
    const double y = double(t.y / t.z + float(row_)) + 0.5;
    // Tested before the conversion to int, which is undefined for values out of range, and written
    // as a negation so that a NaN counts as outside. Values between -1 and 0 are let in and
    // truncate to column or row 0.
    if (!(x > -1 && x < src_.width() && y > -1 && y < src_.height())) return {false, 0, 0};
    return {true, int(x), int(y)};
}

// Expects 4, 6 or 8. Half the directions are set up, since the other half are the same axes walked
// with negative distances.
void CrossPass::choose_rays(int directions) {
    directions_ = directions;
    const float step = directions == 4 ? 90.0f : directions == 6 ? 60.0f : 45.0f;
    float theta = args_.start_angle;
    for (int a = 0; a < directions / 2; ++a, theta += step)
        turns_[a].set_rotate(float(theta * 0.017453292519943295));
}

// A direction is flagged when its ray leaves a run of bright pixels only after a fifth of
// its length: the point then sits inside a large bright area.
void CrossPass::pre_scan(int64_t length) {
    int64_t hits[kMaxDirections] = {};
    std::fill(std::begin(flagged_), std::end(flagged_), false);
    for (int64_t k = 0; k < std::min(length, reach_); ++k)
        for (int d = 0; d < directions_; ++d) {
            // Even directions walk forwards and odd ones backwards on the same axis; draw numbers
            // them the same way.
            const Position p = at(d / 2, d % 2 == 0 ? k : -k);
            if (!p.inside) continue;
            if (window_.contains(luma(src_.pixels(p.y)[p.x])))
                ++hits[d];
            else if (hits[d] == k && k > length * 20 / 100)
                flagged_[d] = true;
        }
}

void CrossPass::paint(const Position& p, const RayWeights& w, bool scanned) {
    if (!p.inside) return;
    // One unflagged direction is enough to keep all the rays of the point.
    if (scanned && std::all_of(flagged_, flagged_ + directions_, [](bool f) { return f; })) return;
    const int64_t total = w.count + w.fade + w.white;
    if (total <= 0) return;
    // Blending starts from the untouched source, so crossing rays compete for a pixel instead of
    // adding up.
    const uint32_t source = src_.pixels(p.y)[p.x];
    uint32_t& target = out_.pixels(p.y)[p.x];
    const int ray[3] = {colour_.r, colour_.g, colour_.b};
    int64_t tint_sum = 0, fresh[3];
    for (int c = 0; c < 3; ++c) {
        // Moves the channel towards 255 by the given percentage: 100 at 50 percent becomes 100 +
        // 77 = 177.
        const int64_t tint = ray[c] + (255 - ray[c]) * int64_t(args_.whiten_percent) / 100;
        tint_sum += tint;
        const int64_t s = (source >> (16 - 8 * c)) & 0xFF;
        fresh[c] = (255 * w.white + w.count * s + w.fade * tint) / total;
    }
    const int64_t old_sum =
        int64_t((target >> 16) & 0xFF) + ((target >> 8) & 0xFF) + (target & 0xFF);
    // A pixel already painted by a ray closer to this one's tint keeps that ray.
    if (luma(target) != luma(source) &&
        std::llabs(old_sum - tint_sum) < std::llabs(fresh[0] + fresh[1] + fresh[2] - tint_sum))
        return;
    target = (target & 0xFF000000u) | uint32_t(uint8_t(fresh[0])) << 16 |
             uint32_t(uint8_t(fresh[1])) << 8 | uint32_t(uint8_t(fresh[2]));
}

// Runs once per distance, after all directions are painted, so pixels equally far from the point
// share weights and colour.
void CrossPass::after_step(RayWeights& w, int64_t length) {
    if (--w.fade <= 0) w.fade = length == 1 ? 1 : 0;
    w.white = std::max<int64_t>(w.white - 1, 0);
    cycle_.advance(colour_, 1);
}

void CrossPass::draw(int column, int row, uint32_t pixel) {
    column_ = column, row_ = row;
    const int y = luma(pixel);

    // Splits the window into five bands of luma, brighter ones giving longer rays. For 80 to 100
    // percent the step is 10 and the limits are 216, 226, 236, 246 and 256; a luma of 230 falls in
    // the third, so engine A with a unit of 4 gets 5 x 4 = 20 pixels.
    const int64_t step = (int64_t(args_.high_percent) - args_.low_percent) * 255 / 100 / 5;
    static const int kEngineA[5] = {2, 3, 5, 7, 9};
    static const int kEngineB[5] = {3, 5, 9, 15, 20};
    for (int i = 0; i < 5; ++i)
        if (y <= window_.low + 2 + (i + 1) * step) {
            band_length_ = (args_.engine_b ? kEngineB : kEngineA)[i] * args_.length_unit;
            break;
        }

    // Random numbers are taken in a fixed order: the length, the palette colour in mode 2, then
    // the direction count if it is left open. An added, dropped or moved draw changes all later
    // points.
    const int a = dRand() % 1000 + 1;
    int64_t length, streak;
    RayWeights w{0, 0, 0};
    if (a <= args_.fixed_permille) {
        length = w.fade = streak = args_.ray_length;
    } else if (a < int64_t(args_.fixed_permille) + args_.band_permille) {
        length = w.fade = band_length_;
        streak = args_.ray_length;
    } else {
        length = 1, streak = 0;
        // For a whiten_percent from 0 to 999 the quotient is 0 and the limit is 1000 -
        // dot_permille: with 300, draws below 700 make a white dot and the rest a tinted one.
        if (a < (args_.whiten_percent / 1000 - 1) * int64_t(args_.dot_permille) + 1000)
            w.white = 1;
        else
            w.fade = 1;
    }

    if (args_.colour_mode == 2) {
        // Violet is listed twice and so takes two of the seven chances.
        static const ARGB kPalette[7] = {{238, 130, 238}, {238, 130, 238}, {0, 0, 255}, {0, 255, 0},
                                         {255, 255, 0},   {255, 165, 0},   {255, 0, 0}};
        set_rgb(colour_, kPalette[dRand() % 7]);
    } else if (args_.colour_mode == 1) {
        set_rgb(colour_, ARGB(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)));
    }
    choose_rays(args_.ray_count != 0 ? args_.ray_count : 4 + 2 * (dRand() % 3));

    if (args_.pre_scan) pre_scan(length);
    // A negative length paints nothing, and a huge one costs no more than the image's reach: 640 x
    // 480 stops after 1121 distances.
    const int64_t painted = std::clamp<int64_t>(length, 0, reach_);
    for (int64_t k = 0; k < painted; ++k) {
        w.count = k;
        for (int d = 0; d < directions_; ++d)
            paint(at(d / 2, d % 2 == 0 ? k : -k), w, args_.pre_scan);
        after_step(w, length);
    }
    // Steps beyond the image paint nothing but still move the colour on.
    if (length > painted) cycle_.advance(colour_, length - painted);

    // Engine B adds a line both ways along the first axis, faded over the full ray length. It
    // ignores the pre-scan flags, and its rainbow goes on from where the rays stopped. Dots have
    // no streak.
    if (args_.engine_b && streak > 0) {
        RayWeights s{0, streak, 0};
        const int64_t reached = std::min(streak, reach_);
        for (int64_t i = 0; i < reached; ++i) {
            s.count = i;
            paint(at(0, i), s, false);
            paint(at(0, -i), s, false);
            after_step(s, streak);
        }
        cycle_.advance(colour_, streak - reached);
    }
    // The counter restarts but colour_ keeps its last value, so in mode 3 the next point's centre
    // still has that colour and the rainbow sets in one pixel further out.
    cycle_.reset();
}

// The frame of the three exports: a copy of the source, the points' progress, and null
// on a cancel. points(pass, progress) draws every point and answers false on a cancel.
template <class Points>
dDirectImage* run_cross(dDirectImage* src, ARGB& colour, const CrossArgs& args, Points&& points) {
    // Without a source there is nowhere to record an error.
    if (!src) return nullptr;
    if (args.ray_count != 0 && args.ray_count != 4 && args.ray_count != 6 && args.ray_count != 8) {
        src->set_error(dErrInvalidArg);
        return nullptr;
    }
    auto* result = new (std::nothrow) dDirectImage(*src);
    if (!result) return nullptr;
    // The copy can exist as an object and still have failed, so its own status is checked before
    // anything is painted.
    if (result->error()) {
        delete result;
        return nullptr;
    }
    CrossPass pass(*src, *result, colour, args);
    // A cancel discards the half-painted copy, but changes already made to the caller's colour
    // remain.
    if (!points(pass, *result)) {
        delete result;
        return nullptr;
    }
    return result;
}

CrossArgs image_args(int rayLength, int lowPercent, int highPercent, int whitenPercent,
                     int lengthUnit, int fixedPermille, int bandPermille, int dotPermille,
                     float startAngle, int rayCount, int colourMode, bool engineB, int cycleSteps) {
    // The values are matched to the fields of CrossArgs by position, so both orders must change
    // together. The pre-scan is on unless the caller clears it.
    return {rayLength,     lowPercent,   highPercent, whitenPercent, lengthUnit,
            fixedPermille, bandPermille, dotPermille, startAngle,    rayCount,
            colourMode,    engineB,      cycleSteps,  true};
}

// Every bright pixel of the source in scan order, after a first pass that counts them with
// one progress step per row.
dDirectImage* cross_all(dDirectImage* src, ARGB& colour, const CrossArgs& args) {
    return run_cross(src, colour, args, [&](CrossPass& pass, const dDirectImage& result) {
        const int32_t w = src->width(), h = src->height();
        const BrightWindow window(args);
        // The first h positions belong to the counting pass and the last 1000 are shared among the
        // points: 4000 points move it by 0.25 each.
        dProgress progress(dCrossLightProgressId, h + 1000, result.monitor_arg());
        progress.begin();
        int64_t points = 0;
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* row = src->pixels(y);
            for (int32_t x = 0; x < w; ++x)
                points += window.contains(luma(row[x]));
            if (!progress.step()) return false;
        }
        // Also keeps the division below from a count of zero; the result is then a plain copy.
        if (points > 0) {
            const double increment = 1000.0 / double(points);
            double position = h;
            for (int32_t y = 0; y < h; ++y) {
                const uint32_t* row = src->pixels(y);
                for (int32_t x = 0; x < w; ++x) {
                    if (!window.contains(luma(row[x]))) continue;
                    pass.draw(x, y, row[x]);
                    position += increment;
                    if (!progress.set_position(int(position))) return false;
                }
            }
        }
        progress.finish();
        return true;
    });
}

} // namespace

dDirectImage* dCrossImage(dDirectImage* src, int rayLength, ARGB& colour, int lowPercent,
                          int highPercent, int whitenPercent, int lengthUnit, int fixedPermille,
                          int bandPermille, int dotPermille, float startAngle, int rayCount,
                          int colourMode, int engine, int cycleSteps) {
    return cross_all(src, colour,
                     image_args(rayLength, lowPercent, highPercent, whitenPercent, lengthUnit,
                                fixedPermille, bandPermille, dotPermille, startAngle, rayCount,
                                colourMode, engine == 1, cycleSteps));
}

dDirectImage* dSlidingCrossImage(dDirectImage* src, int rayLength, ARGB& colour, int lowPercent,
                                 int highPercent, int whitenPercent, int lengthUnit,
                                 int fixedPermille, int bandPermille, int dotPermille,
                                 float startAngle, int rayCount, int colourMode, int cycleSteps) {
    return cross_all(src, colour,
                     image_args(rayLength, lowPercent, highPercent, whitenPercent, lengthUnit,
                                fixedPermille, bandPermille, dotPermille, startAngle, rayCount,
                                colourMode, true, cycleSteps));
}

dDirectImage* dSingleCrossImage(dDirectImage* src, dPoint point, int rayLength, ARGB& colour,
                                int lowPercent, int highPercent, int whitenPercent,
                                float startAngle, int rayCount, int colourMode, int engine,
                                int cycleSteps) {
    const bool b = engine == 1;
    // Engine A can get the full ray length and engine B a band length in single pixels, each
    // through its 100 permille share; other draws leave a dot.
    CrossArgs args = image_args(rayLength, lowPercent, highPercent, whitenPercent, 1, b ? 0 : 100,
                                b ? 100 : 0, 0, startAngle, rayCount, colourMode, b, cycleSteps);
    // The chosen point is drawn even inside a large bright area, and its own brightness is not
    // tested against the window.
    args.pre_scan = false;
    // Checked before the callback reads the pixel at the point. A null source passes through to
    // run_cross, which returns null.
    if (src &&
        (point.x < 0 || point.x >= src->width() || point.y < 0 || point.y >= src->height())) {
        src->set_error(dErrInvalidArg);
        return nullptr;
    }
    return run_cross(src, colour, args, [&](CrossPass& pass, const dDirectImage& result) {
        dProgress progress(dCrossLightProgressId, src->height() + 1000, result.monitor_arg());
        progress.begin();
        pass.draw(point.x, point.y, src->pixels(point.y)[point.x]);
        if (!progress.set_position(src->height() + 1000)) return false;
        progress.finish();
        return true;
    });
}
