#include "compose/nearest_walk.h"

#include <algorithm>
#include <cmath>

#include "compose/vector_lanes.h"
#include "core/model/cpu_vector_features.h"

#ifdef QUOR_VECTOR_LANES

namespace {

/// floor(v + 0.5) of each lane v > -0.5, as int(double(v) + 0.5) rounds: the truncation t
/// (0 for -0.5 < v < 0), plus one where the fraction v - t, exact in single precision, is at
/// least a half. Lanes of 2^31 and beyond (and NaN) give a negative number.
QUOR_AVX2 inline __m256i round_half_up(__m256 v) {
    const __m256i whole = _mm256_cvttps_epi32(v);
    const __m256 fraction = _mm256_sub_ps(v, _mm256_cvtepi32_ps(whole));
    const __m256 up = _mm256_cmp_ps(fraction, _mm256_set1_ps(0.5f), _CMP_GE_OQ);
    return _mm256_sub_epi32(whole, _mm256_castps_si256(up));
}

/// Transposes eight vectors of eight 32-bit lanes: afterwards v[r] holds lane r of each.
QUOR_AVX2 inline void transpose(__m256i v[8]) {
    __m256i a[8], b[8];
    for (int k = 0; k < 8; k += 2) {
        a[k] = _mm256_unpacklo_epi32(v[k], v[k + 1]);
        a[k + 1] = _mm256_unpackhi_epi32(v[k], v[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        b[k] = _mm256_unpacklo_epi64(a[k], a[k + 2]);
        b[k + 1] = _mm256_unpackhi_epi64(a[k], a[k + 2]);
        b[k + 2] = _mm256_unpacklo_epi64(a[k + 1], a[k + 3]);
        b[k + 3] = _mm256_unpackhi_epi64(a[k + 1], a[k + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm256_permute2x128_si256(b[k], b[k + 4], 0x20);
        v[k + 4] = _mm256_permute2x128_si256(b[k], b[k + 4], 0x31);
    }
}

/// How many steps ahead the walk asks for the source pixels its rows will reach. A turned
/// row crosses into another source row every few pixels, a cache line no hardware
/// prefetcher foresees, and a gather waits for the lines it misses one after another.
constexpr float kPrefetchSteps = 48;

/// The walk's state: the eight rows' positions, one row a lane, and what stays fixed.
struct Lanes {
    __m256 x, y, z;
    __m256 step_x, step_y, step_z;
    __m256i whole_width, whole_height, stride, background, last_offset;
    const int* base;
    /// How far on, in source offsets, each row's pixel lies kPrefetchSteps steps from here.
    __m256i ahead = _mm256_setzero_si256();

    /// Measures `ahead` at the current positions. The pixels' own offsets plus `ahead` are
    /// where the walk asks the caches to look: an estimate is enough for a hint, and
    /// measuring once per block of columns spares the divisions of extrapolating each.
    QUOR_AVX2 void measure_ahead() {
        const __m256 n = _mm256_set1_ps(kPrefetchSteps);
        const __m256 w = _mm256_add_ps(z, _mm256_mul_ps(step_z, n));
        const __m256 du = _mm256_sub_ps(
            _mm256_div_ps(_mm256_add_ps(x, _mm256_mul_ps(step_x, n)), w), _mm256_div_ps(x, z));
        const __m256 dv = _mm256_sub_ps(
            _mm256_div_ps(_mm256_add_ps(y, _mm256_mul_ps(step_y, n)), w), _mm256_div_ps(y, z));
        ahead = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvtps_epi32(dv), stride),
                                 _mm256_cvtps_epi32(du));
    }

    /// Asks the caches for the pixels `ahead` of `offset`, clamped into the source: any
    /// lane's number, even one of a pixel outside, gives an address inside.
    QUOR_AVX2 void prefetch(__m256i offset) const {
        const __m256i hint = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_add_epi32(offset, ahead), _mm256_setzero_si256()), last_offset);
        alignas(32) int32_t offsets[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), hint);
        for (const int32_t at : offsets)
            _mm_prefetch(reinterpret_cast<const char*>(base + at), _MM_HINT_T0);
    }

    /// The pixels at the current positions, then one step on; `hint` also asks ahead.
    QUOR_AVX2 __m256i next(bool hint) {
        const __m256 u = _mm256_div_ps(x, z), v = _mm256_div_ps(y, z);
        // Above -0.5 (a NaN is not), then whole indices inside the source: a position at
        // or past the far edge rounds to the size or beyond, one too far for an int to a
        // negative number. This is the one-row loop's test in fewer steps.
        const __m256 low = _mm256_set1_ps(-0.5f);
        const __m256 above =
            _mm256_and_ps(_mm256_cmp_ps(u, low, _CMP_GT_OQ), _mm256_cmp_ps(v, low, _CMP_GT_OQ));
        const __m256i i = round_half_up(u), j = round_half_up(v);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_castps_si256(above),
                             _mm256_cmpgt_epi32(_mm256_or_si256(i, j), _mm256_set1_epi32(-1))),
            _mm256_and_si256(_mm256_cmpgt_epi32(whole_width, i),
                             _mm256_cmpgt_epi32(whole_height, j)));
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(j, stride), i);
        if (hint) prefetch(offset);
        x = _mm256_add_ps(x, step_x), y = _mm256_add_ps(y, step_y), z = _mm256_add_ps(z, step_z);
        return _mm256_mask_i32gather_epi32(background, base, offset, inside, 4);
    }
};

/// The columns of a block of eight at which the walk asks ahead, as bits. A row stays on
/// a source cache line until it moves to another source row (1 / |dv| steps) or 16 pixels
/// along one (16 / |du| steps), so asking that often reaches every line it enters; asking
/// more often costs instructions for lines already asked for. Steep turns, which change
/// line at nearly every step, are still asked at every other column only: asking at each
/// cost more than the misses it spared. Measured at the first row's start: a
/// perspective's step changes slowly along a row.
unsigned hinted_columns(const dVector3& at, const dVector3& step) {
    const float n = kPrefetchSteps;
    const float w = at.z + step.z * n;
    const float du = std::abs((at.x + step.x * n) / w - at.x / at.z);
    const float dv = std::abs((at.y + step.y * n) / w - at.y / at.z);
    const float steps_per_line = n / std::max({dv, du / 16, 1e-3f});
    if (!(steps_per_line >= 4)) return 0x55; // also where the position is not a number
    if (steps_per_line < 8) return 0x11;
    return 0x01;
}

} // namespace

bool dHaveVectorWalk() {
    return dHaveAvx2();
}

QUOR_AVX2 void dWalkNearestRows(const dWalkRow* rows, int n, const dVector3& step,
                                const dWalkSource& source, uint32_t background) {
    n = std::clamp(n, 0, dWalkLanes);
    if (n == 0) return;
    // Lanes without a row start outside the source; their pixels are never stored.
    alignas(32) float x[dWalkLanes], y[dWalkLanes], z[dWalkLanes];
    long longest = 0;
    for (int r = 0; r < dWalkLanes; ++r) {
        const dVector3 at = r < n ? rows[r].at : dVector3{-1, -1, 1};
        x[r] = at.x, y[r] = at.y, z[r] = at.z;
        if (r < n) longest = std::max(longest, rows[r].count);
    }
    Lanes lanes{_mm256_load_ps(x),
                _mm256_load_ps(y),
                _mm256_load_ps(z),
                _mm256_set1_ps(step.x),
                _mm256_set1_ps(step.y),
                _mm256_set1_ps(step.z),
                _mm256_set1_epi32(source.width),
                _mm256_set1_epi32(source.height),
                _mm256_set1_epi32(source.stride),
                _mm256_set1_epi32(int(background)),
                _mm256_set1_epi32(source.stride * (source.height - 1) + source.width - 1),
                reinterpret_cast<const int*>(source.base)};
    const unsigned hinted = hinted_columns(rows[0].at, step);
    // Eight pixels of every row at a time: eight vectors of one column each, turned into
    // one vector of eight pixels per row.
    for (long done = 0; done < longest; done += 8) {
        __m256i block[8];
        lanes.measure_ahead();
        for (int c = 0; c < 8; ++c)
            block[c] = lanes.next((hinted >> c) & 1);
        transpose(block);
        for (int r = 0; r < n; ++r) {
            const long left = rows[r].count - done;
            if (left <= 0) continue;
            auto* out = reinterpret_cast<__m256i*>(rows[r].out + done);
            if (left >= 8) {
                _mm256_storeu_si256(out, block[r]);
            } else {
                const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
                const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(left)), lane);
                _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, block[r]);
            }
        }
    }
}

#else

bool dHaveVectorWalk() {
    return false;
}

void dWalkNearestRows(const dWalkRow*, int, const dVector3&, const dWalkSource&, uint32_t) {}

#endif
