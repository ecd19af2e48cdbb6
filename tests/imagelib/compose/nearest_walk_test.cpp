#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "compose/interpolation.h"
#include "compose/matrix3.h"
#include "compose/nearest_walk.h"

namespace {

constexpr float kWalkInf = std::numeric_limits<float>::infinity();
constexpr float kWalkNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kWalkBackground = 0xDEADBEEFu;

/// The one-row walk the vector form must agree with: the position summed pixel by pixel,
/// divided, and rounded by dNearestIndex.
std::vector<uint32_t> one_row(dVector3 at, const dVector3& step, long count,
                              const std::vector<uint32_t>& source, int w, int h) {
    std::vector<uint32_t> out;
    for (long k = 0; k < count; ++k, at.add(step, at)) {
        int i, j;
        const bool inside = dNearestIndex(at.x / at.z, w, i) && dNearestIndex(at.y / at.z, h, j);
        out.push_back(inside ? source[size_t(j * w + i)] : kWalkBackground);
    }
    return out;
}

} // namespace

// Positions on and beside the rounding's halves, at the source's edges, beyond it, behind
// the eye (z < 0), at infinity and NaN, in groups of one to eight rows of their own lengths:
// every pixel is the one-row walk's, and nothing past a row's end is written.
TEST(NearestWalk, RowsSideBySideGiveTheOneRowWalksPixels) {
    if (!dHaveVectorWalk()) GTEST_SKIP() << "no vector walk on this processor";
    constexpr int w = 7, h = 5;
    std::vector<uint32_t> source(w * h);
    for (size_t k = 0; k < source.size(); ++k)
        source[k] = 0xFF000000u | uint32_t(k * 2654435761u >> 8);
    const float near_half = std::nextafter(0.5f, 0.0f);
    const float starts[] = {-0.5f,
                            std::nextafter(-0.5f, 0.0f),
                            std::nextafter(-0.5f, -1.0f),
                            -0.0f,
                            near_half,
                            0.5f,
                            std::nextafter(0.5f, 1.0f),
                            2.5f,
                            float(w) - 0.5f,
                            std::nextafter(float(w) - 0.5f, 0.0f),
                            float(h) - 0.5f,
                            std::nextafter(float(h) - 0.5f, 0.0f),
                            8388608.0f,
                            3e9f,
                            -3e9f,
                            kWalkInf,
                            kWalkNaN};
    const dVector3 steps[] = {{0.5f, 0, 0},           {0.25f, 0.5f, 0},      {-0.5f, 0.25f, 0},
                              {0.37f, -0.11f, 0.01f}, {0.5f, 0.5f, -0.125f}, {0, 0, 0.5f}};
    const float depths[] = {1, 2, -1, 0.5f, 0};
    for (const dVector3& step : steps)
        for (const float z : depths)
            for (size_t first = 0; first < std::size(starts); ++first) {
                const int n = 1 + int(first % dWalkLanes);
                std::vector<std::vector<uint32_t>> out(static_cast<size_t>(n));
                dWalkRow rows[dWalkLanes];
                for (int r = 0; r < n; ++r) {
                    const float x = starts[(first + size_t(r)) % std::size(starts)];
                    const float y = starts[(first + size_t(3 * r + 1)) % std::size(starts)];
                    const long count = 1 + (long(first) * 5 + r * 7) % 21;
                    // One pixel more than the row, which the walk must leave alone.
                    out[size_t(r)].assign(size_t(count + 1), 0x12345678u);
                    rows[r] = dWalkRow{out[size_t(r)].data(), {x * z, y * z, z}, count};
                }
                dWalkNearestRows(rows, n, step, dWalkSource{source.data(), w, w, h},
                                 kWalkBackground);
                for (int r = 0; r < n; ++r) {
                    std::vector<uint32_t> want =
                        one_row(rows[r].at, step, rows[r].count, source, w, h);
                    want.push_back(0x12345678u);
                    ASSERT_EQ(out[size_t(r)], want)
                        << "row " << r << " of " << n << " from (" << rows[r].at.x << ", "
                        << rows[r].at.y << ", " << rows[r].at.z << ")";
                }
            }
}
