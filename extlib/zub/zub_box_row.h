#pragma once
// The means of the motion blur along an axis whose lines are the rows or the columns
// themselves: every pixel becomes the mean of the n pixels of its window on its row or
// column (edges repeated), on sixteen 16-bit lanes, four pixels a step, where the window is
// opaque. A window's sums fit 16 bits up to kMaxSamples pixels.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zub {

/// How a sum x <= 255 n + n / 2 is divided by n on 16-bit lanes: ((x + add) x multiplier)
/// >> (16 + shift), checked against the quotient at every multiple of n it reaches.
struct LaneDivision {
    uint16_t multiplier = 0;
    uint16_t add = 0;
    int shift = 0;

    /// False when no such division gives every quotient (none is known to fail).
    bool find(int n);
};

/// Which lanes of four pixels hold alpha, and which colours can have a mean of a half.
struct MeanLaneMasks {
    uint16_t alpha[16] = {}; // all ones at a pixel's alpha
    uint16_t ties[16] = {};  // all ones at the colours where a mean can be a half

    void set(int n, int alpha_at);
};

class BoxRowMeans {
  public:
    static constexpr int kMaxSamples = 256;

    /// Rows of width pixels of four bytes, the alpha at byte alpha_at of a pixel: the window
    /// of pixel x holds the pixels x + first .. x + first + n - 1, clamped to the row. n lies
    /// in 2 .. kMaxSamples.
    BoxRowMeans(int width, int n, int first, int alpha_at);

    /// False when the means cannot be had this way (see LaneDivision).
    bool usable() const { return usable_; }

    /// Writes into out every pixel's mean of the row in, each byte rounded half up, where
    /// the window is opaque (alpha 255 then) and no colour's mean is a half: the bytes the
    /// exact arithmetic gives there. The others' places go to misses, their count is
    /// returned, and their bytes in out are left to be written again.
    int row(const uint8_t* in, uint8_t* out, int* misses);

  private:
    int width_, n_, first_;
    bool usable_ = false;
    LaneDivision division_;
    MeanLaneMasks masks_;
    std::vector<uint8_t> samples_; // a zero pixel, the window samples, zero pixels after
};

/// The same means down the columns: the sums of a strip of columns run down the rows, so
/// the rows are read in order, as wide as the strip, rather than a column at a time.
class BoxColumnMeans {
  public:
    /// The widest strip a call takes, in pixels.
    static constexpr int kStrip = 128;

    /// Columns of height pixels of four bytes, the alpha at byte alpha_at of a pixel: the
    /// window of row y holds the rows y + first .. y + first + n - 1, clamped to the
    /// column. n lies in 2 .. BoxRowMeans::kMaxSamples.
    BoxColumnMeans(int height, int n, int first, int alpha_at);

    /// False when the means cannot be had this way (see LaneDivision).
    bool usable() const { return usable_; }

    /// Writes the means of count (at most kStrip) columns, from the pixel at in (rows
    /// stride bytes apart) into out, as BoxRowMeans::row does; each pixel left to be
    /// written again goes to misses as (its column in the strip, its row).
    void strip(const uint8_t* in, uint8_t* out, std::size_t stride, int count,
               std::vector<std::pair<int, int>>& misses) const;

  private:
    int height_, n_, first_;
    bool usable_ = false;
    LaneDivision division_;
    MeanLaneMasks masks_;
};

} // namespace zub
