/*
 * Computes gradients and Laplacians from the 3 x 3 pixels around a point, as weighted sums of
 * channel values. Templates combine a channel reader, a clamped or direct Window and an operator
 * number into separate functions, whose addresses fill constant arrays. dSelectDerivKernels picks
 * from these arrays the entries for one object's operators and channel mode. The direct kernels do
 * no bounds checks, so their callers must pass interior points only.
 */
#include "edges/derivative_kernels.h"

#include <algorithm>

#include "core/model/lookup_tables.h"
#include "core/pixels/color_space.h"

namespace {

// Channel values of one pixel, premultiplied by its alpha, in output order.
struct GreyValues {
    static constexpr int count = 1;
    static void read(uint32_t px, int* v) { v[0] = dDerivGreyValue(px); }
};

struct RGBValues {
    static constexpr int count = 3;
    static void read(uint32_t px, int* v) {
        const int a = px >> 24;
        v[0] = dPremultiplied((px >> 16) & 0xFF, a);
        v[1] = dPremultiplied((px >> 8) & 0xFF, a);
        v[2] = dPremultiplied(px & 0xFF, a);
    }
};

struct YUVValues {
    static constexpr int count = 3;
    static void read(uint32_t px, int* v) {
        const int a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        // The sums carry 14 fraction bits, and adding 8192, half a unit, rounds them: 8191 gives 0
        // and 8192 gives 1. U and V can be negative, so 128 is added after the shift, before the
        // table lookup.
        const int y = (dColTabYR[r] + dColTabYG[g] + dColTabYB[b] + 8192) >> 14;
        const int u =
            dLimitTable[((dColTabUR[r] + dColTabUG[g] + dColTabUB[b] + 8192) >> 14) + 128];
        const int w =
            dLimitTable[((dColTabVR[r] + dColTabVG[g] + dColTabVB[b] + 8192) >> 14) + 128];
        v[0] = dPremultiplied(y, a);
        v[1] = dPremultiplied(u, a);
        v[2] = dPremultiplied(w, a);
    }
};

// Weights over rows y - 1 .. y + 1 (outer index) and columns x - 1 .. x + 1.
struct Weights {
    int w[3][3];
};

struct FirstOrderOp {
    Weights x;
    Weights y;
    int divisor;
};

// The position in this array is the operator number. Each divisor equals the sum of the positive
// weights, which keeps results of byte values within -255..255, as the 9-bit fields of dDerivCache
// require. For Sobel, a left column of 0 and a right column of 200 sum to 800, and 800 / 4 gives
// 200.
constexpr FirstOrderOp kFirstOrder[4] = {
    {{{{0, 0, 0}, {-1, 1, 0}, {0, 0, 0}}}, {{{0, -1, 0}, {0, 1, 0}, {0, 0, 0}}}, 1},
    {{{{0, 0, 0}, {-1, 0, 1}, {0, 0, 0}}}, {{{0, -1, 0}, {0, 0, 0}, {0, 1, 0}}}, 1},
    {{{{-1, 0, 1}, {-1, 0, 1}, {-1, 0, 1}}}, {{{-1, -1, -1}, {0, 0, 0}, {1, 1, 1}}}, 3},
    {{{{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}}, {{{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}}}, 4},
};

// The weights of each operator sum to zero, so a flat area gives 0. Results are not divided: the
// last operator reaches 8 x 255 = 2040 either way, which still fits the cache's 12-bit field.
constexpr Weights kSecondOrder[3] = {
    {{{0, 1, 0}, {1, -4, 1}, {0, 1, 0}}},
    {{{1, 0, 1}, {0, -4, 0}, {1, 0, 1}}},
    {{{1, 1, 1}, {1, -8, 1}, {1, 1, 1}}},
};

// The 3 x 3 neighbourhood of p: read directly in the fast form, with rows and columns
// clamped to the image in the safe form.
template <bool Safe> class Window {
  public:
    // One loop serves both axes, with p at index 1. In the safe form, p = (0, 0) turns rows and
    // columns -1, 0, 1 into 0, 0, 1, so the edge pixel is repeated. Clamping needs an image of at
    // least one pixel.
    Window(const dDirectImage* image, const dPoint& p) {
        for (int i = 0; i < 3; ++i) {
            int row = p.y - 1 + i, col = p.x - 1 + i;
            if constexpr (Safe) {
                row = std::clamp(row, 0, image->height() - 1);
                col = std::clamp(col, 0, image->width() - 1);
            }
            rows_[i] = image->pixels(row);
            cols_[i] = col;
        }
    }
    uint32_t at(int r, int c) const { return rows_[r][cols_[c]]; }

  private:
    const uint32_t* rows_[3];
    int cols_[3];
};

template <class Channels, bool Safe, int Op>
void first_order(dPoint* out, const dDirectImage* image, const dPoint& p) {
    constexpr FirstOrderOp op = kFirstOrder[Op];
    const Window<Safe> window(image, p);
    int sx[Channels::count] = {}, sy[Channels::count] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Reading a pixel converts all its channels, so those without weight are skipped; the
            // central difference reads only four of the nine.
            if (op.x.w[r][c] == 0 && op.y.w[r][c] == 0) continue;
            int v[Channels::count];
            Channels::read(window.at(r, c), v);
            for (int ch = 0; ch < Channels::count; ++ch) {
                sx[ch] += op.x.w[r][c] * v[ch];
                sy[ch] += op.y.w[r][c] * v[ch];
            }
        }
    // Integer division drops the fraction towards zero, so Prewitt sums of 8 and -8 give 2 and -2.
    for (int ch = 0; ch < Channels::count; ++ch)
        out[ch].set_value(sx[ch] / op.divisor, sy[ch] / op.divisor);
}

template <class Channels, bool Safe, int Op>
void second_order(long* out, const dDirectImage* image, const dPoint& p) {
    constexpr Weights op = kSecondOrder[Op];
    const Window<Safe> window(image, p);
    long sum[Channels::count] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (op.w[r][c] == 0) continue;
            int v[Channels::count];
            Channels::read(window.at(r, c), v);
            for (int ch = 0; ch < Channels::count; ++ch)
                sum[ch] += op.w[r][c] * v[ch];
        }
    for (int ch = 0; ch < Channels::count; ++ch)
        out[ch] = sum[ch];
}

template <bool Safe, int Op> void d1_grey(dPoint& out, const dDirectImage* image, const dPoint& p) {
    first_order<GreyValues, Safe, Op>(&out, image, p);
}

template <bool Safe, int Op> void d2_grey(long& out, const dDirectImage* image, const dPoint& p) {
    second_order<GreyValues, Safe, Op>(&out, image, p);
}

template <class Channels, bool Safe, int Op>
void d1_three(dPoint& first, dPoint& second, dPoint& third, const dDirectImage* image,
              const dPoint& p) {
    // The three outputs are separate references, while the kernel writes consecutive elements, so
    // the results pass through an array. Channels::count must be 3 here.
    dPoint out[3];
    first_order<Channels, Safe, Op>(out, image, p);
    first = out[0], second = out[1], third = out[2];
}

template <class Channels, bool Safe, int Op>
void d2_three(long& first, long& second, long& third, const dDirectImage* image, const dPoint& p) {
    long out[3];
    second_order<Channels, Safe, Op>(out, image, p);
    first = out[0], second = out[1], third = out[2];
}

// Entry i must be built with operator i, in step with the weight arrays. A further operator also
// needs the range checks in dDerivative::create widened.
template <bool Safe>
constexpr dD1Kernel kD1Grey[4] = {d1_grey<Safe, 0>, d1_grey<Safe, 1>, d1_grey<Safe, 2>,
                                  d1_grey<Safe, 3>};
template <bool Safe>
constexpr dD2Kernel kD2Grey[3] = {d2_grey<Safe, 0>, d2_grey<Safe, 1>, d2_grey<Safe, 2>};
template <class Channels, bool Safe>
constexpr dD1Kernel3 kD1Three[4] = {d1_three<Channels, Safe, 0>, d1_three<Channels, Safe, 1>,
                                    d1_three<Channels, Safe, 2>, d1_three<Channels, Safe, 3>};
template <class Channels, bool Safe>
constexpr dD2Kernel3 kD2Three[3] = {d2_three<Channels, Safe, 0>, d2_three<Channels, Safe, 1>,
                                    d2_three<Channels, Safe, 2>};

template <class Channels> void fill_three(dDerivKernels& k, int first, int second) {
    k.d1_fast3 = kD1Three<Channels, false>[first];
    k.d1_safe3 = kD1Three<Channels, true>[first];
    k.d2_fast3 = kD2Three<Channels, false>[second];
    k.d2_safe3 = kD2Three<Channels, true>[second];
}

} // namespace

// The orders must already be in range, 0..3 and 0..2. Entries not filled stay null, which is how a
// wrong overload or an unknown channel mode is later refused.
dDerivKernels dSelectDerivKernels(int first_order, int second_order, int channel) {
    dDerivKernels k;
    switch (channel) {
    case dDerivGrey:
        k.d1_fast = kD1Grey<false>[first_order];
        k.d1_safe = kD1Grey<true>[first_order];
        k.d2_fast = kD2Grey<false>[second_order];
        k.d2_safe = kD2Grey<true>[second_order];
        break;
    case dDerivRGB:
        fill_three<RGBValues>(k, first_order, second_order);
        break;
    case dDerivYUV:
        fill_three<YUVValues>(k, first_order, second_order);
        break;
    default:
        break;
    }
    return k;
}

// Operator 2 has the eight-neighbour weights. Nothing refuses a point outside the image here:
// clamping moves it to the edge, so at x = -5 all three columns become column 0. The image must be
// present and not empty.
void dLaplacian8GreySafe(long& out, const dDirectImage* image, const dPoint& p) {
    d2_grey<true, 2>(out, image, p);
}
