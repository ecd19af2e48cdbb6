#pragma once
// Colour-space arithmetic and histograms of images: RGB to and from YUV on bytes in 14-bit
// fixed point (free functions and table-driven converter objects), RGB to and from HSV and
// HLS on doubles, and 256-bin histograms with the search for the levels that hold a share
// of the pixels.

#include <array>
#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Y, U and V of a colour: (4899 R + 9617 G + 1868 B + 8192) >> 14, U and V centred on
/// 128, each clamped to 0..255. Returns 0.
int dTransformYUV(uint8_t r, uint8_t g, uint8_t b, uint8_t* y, uint8_t* u, uint8_t* v);
/// R, G and B of a YUV colour, each clamped to 0..255. Returns 0.
int dYUVTransform(uint8_t y, uint8_t u, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b);

/// The library's exported 14-bit colour tables, entry i = i x weight: luma weights 4899,
/// 9617, 1868; U weights -2414, -4742, 7158; V weights 10076, -8437, -1637.
extern const std::array<int32_t, 256> dColTabYR;
extern const std::array<int32_t, 256> dColTabYG;
extern const std::array<int32_t, 256> dColTabYB;
extern const std::array<int32_t, 256> dColTabUR;
extern const std::array<int32_t, 256> dColTabUG;
extern const std::array<int32_t, 256> dColTabUB;
extern const std::array<int32_t, 256> dColTabVR;
extern const std::array<int32_t, 256> dColTabVG;
extern const std::array<int32_t, 256> dColTabVB;

/// One output channel of a table-driven conversion: a table per input channel and an
/// offset, all in units of 1/16384.
class dComponentConv {
  public:
    dComponentConv(const dComponentConv&) = default;
    dComponentConv& operator=(const dComponentConv&) = default;
    virtual ~dComponentConv() = default;

    /// (table0[a] + table1[b] + table2[c] + offset + 8192) >> 14, not clamped.
    virtual int32_t compute(uint8_t a, uint8_t b, uint8_t c) const {
        return (tables_[0][a] + tables_[1][b] + tables_[2][c] + offset_ + 8192) >> 14;
    }

  protected:
    /// Empty tables, offset 0.
    dComponentConv();
    /// Table k holds i x weight[k] + base[k] for i = 0..255.
    dComponentConv(const int32_t (&weight)[3], const int32_t (&base)[3], int32_t offset);

  private:
    int32_t tables_[3][256];
    int32_t offset_ = 0;
};

/// Three output channels; x, y and z give the first, second and third output clamped to
/// 0..255.
class dColorspaceConv {
  public:
    dColorspaceConv(const dColorspaceConv&) = default;
    dColorspaceConv& operator=(const dColorspaceConv&) = default;
    virtual ~dColorspaceConv() = default;

    uint8_t x(uint8_t a, uint8_t b, uint8_t c) const { return clamp(first_.compute(a, b, c)); }
    uint8_t y(uint8_t a, uint8_t b, uint8_t c) const { return clamp(second_.compute(a, b, c)); }
    uint8_t z(uint8_t a, uint8_t b, uint8_t c) const { return clamp(third_.compute(a, b, c)); }

  protected:
    dColorspaceConv(const dComponentConv& first, const dComponentConv& second,
                    const dComponentConv& third)
        : first_(first), second_(second), third_(third) {}

  private:
    static uint8_t clamp(int32_t v);

    dComponentConv first_;
    dComponentConv second_;
    dComponentConv third_;
};

/// x, y, z give Y, U, V of (R, G, B), exactly as dTransformYUV.
class dRGB2YUV : public dColorspaceConv {
  public:
    dRGB2YUV();
};

/// x, y, z give R, G, B of (Y, U, V), exactly as dYUVTransform.
class dYUV2RGB : public dColorspaceConv {
  public:
    dYUV2RGB();
};

/// The hue of a grey, which has none.
constexpr double dUndefinedHue = -777.0;

/// Hue (one turn = 1, dUndefinedHue for a grey), saturation and value of a colour whose
/// channels lie in 0..1; -1 with the outputs untouched otherwise, else 0.
int dTransformHSV(double r, double g, double b, double* h, double* s, double* v);
/// Hue, lightness and saturation of a colour whose channels lie in 0..1; as dTransformHSV.
int dTransformHLS(double r, double g, double b, double* h, double* l, double* s);
/// The colour of a hue (0..1 or dUndefinedHue), saturation and value in 0..1: -1 for a
/// value out of range or a grey (s = 0) with a defined hue, else 0. A saturated colour
/// with an undefined hue takes hue 0.
int dHSVTransform(double h, double s, double v, double* r, double* g, double* b);
/// The colour of a hue, lightness and saturation; as dHSVTransform.
int dHLSTransform(double h, double l, double s, double* r, double* g, double* b);

/// 256 bins of the luminance of every pixel whose alpha is not 0. Returns 0, or dErrNoSource for a
/// missing image or histogram; clears the image's status.
int dCreateHistogram(int* const hist, const dDirectImage* image);
/// 256 bins each of red, green and blue over the pixels whose alpha is not 0; as above.
int dCreateHistogram(int* const red, int* const green, int* const blue, const dDirectImage* image);
/// 256 bins of the colour index over all pixels, whatever their alpha; as above.
int dCreateHistogram(int* const hist, const dPseudoImage* image);

/// What the percentages of dGetHistogramRange are shares of.
enum dHistogramThresholdType : int {
    dHistogramOfPeak = 0,  ///< the highest bin: a level counts when its bin exceeds the share
    dHistogramOfTotal = 1, ///< the pixel total (any value but 0): the running sum exceeds it
};

/// The first level from 0 up (*low) and from 255 down (*high) past the low and high
/// thresholds; an output whose search finds no level is left as it was. dErrInvalidArg for a
/// missing argument or a percentage outside 0..100, else 0.
int dGetHistogramRange(int* low, int* high, const int* hist, double low_percent,
                       double high_percent, dHistogramThresholdType type);

QUOR_API_END
