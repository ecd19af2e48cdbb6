#pragma once
// The cubic sampling of the four-corner warp: the 4 x 4 source pixels around a position,
// clamped to the source's edges, weighted by a Mitchell-Netravali kernel of parameters B
// and C, one position at a time or a whole row whose positions share their source columns.

#include <cstdint>
#include <vector>

#include "compose/matrix3.h"
#include "core/model/image.h"

namespace warp_cubic {

/// The sample at (u, v), which lies inside the source; plain holds it to the scalar
/// arithmetic.
uint32_t sample(const dDirectImage* src, float u, float v, double B, double C, bool plain);

/// Rows of a warp whose pixels take the same source columns on every row (an axis-aligned
/// rectangle onto one): the columns' taps and weights are found once, each row's once.
class CubicRows {
  public:
    /// lanes false keeps to one pixel at a time, for a destination that is the source: the
    /// lanes read the taps of eight pixels before writing any of them.
    CubicRows(const dDirectImage* src, double B, double C, bool lanes)
        : src_(src), B_(B), C_(C), lanes_(lanes) {}
    /// The source x of each pixel of the rows.
    void columns(const std::vector<float>& u);
    /// `count` pixels of the row at source y v; the background where u or v lies outside.
    /// Eight at a time in AVX2 lanes where the processor has them and lanes are allowed,
    /// with the plain sums.
    void row(uint32_t* out, float v, long count, uint32_t background) const;
    static constexpr bool kWalks = true;
    /// The per-pixel walk of a row that maps x to other source rows (a turn, a perspective):
    /// `count` pixels from `at` by `step`, each the sample where its position lies inside the
    /// source, else the background. Eight pixels at a time in AVX2 lanes, with the
    /// positions, weights and sums of the plain per-pixel warp, so the pixels are its own.
    /// False, with nothing written, without AVX2 or lanes, or for a source too large for
    /// 32-bit offsets.
    bool walk(uint32_t* out, dVector3 at, const dVector3& step, long count,
              uint32_t background) const;

  private:
    // The columns' taps and weights tap by tap, so that eight columns load at once; padded
    // to whole eights with columns outside.
    struct Columns {
        std::vector<int32_t> inside; ///< -1 inside the source, 0 outside
        std::vector<int32_t> taps[4];
        std::vector<float> weights[4];
    };
    const dDirectImage* src_;
    double B_, C_;
    bool lanes_;
    Columns columns_;
};

} // namespace warp_cubic
