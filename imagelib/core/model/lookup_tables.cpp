#include "core/model/lookup_tables.h"

#include <array>

namespace {

// The tables are built at compile time, so they are complete before any code of the
// library or its callers can run.

constexpr auto make_sqrt() {
    std::array<uint32_t, 65537> t{};
    uint32_t r = 0;
    for (uint32_t x = 1; x <= 65536; ++x) {
        while ((r + 1) * (r + 1) <= x)
            ++r;
        // sqrt(x) + 0.5 reaches r + 1 exactly when x >= r * r + r + 1 (x is an integer).
        t[x] = x >= r * r + r + 1 ? r + 1 : r;
    }
    return t;
}

constexpr auto make_dist(bool squared) {
    std::array<int32_t, 512> t{};
    for (int i = -256; i < 256; ++i)
        t[i + 256] = squared ? i * i : (i < 0 ? -i : i);
    return t;
}

constexpr auto make_limit() {
    std::array<uint8_t, 1536> t{};
    for (int i = -512; i < 1024; ++i)
        t[i + 512] = i < 0 ? 0 : (i > 255 ? 255 : i);
    return t;
}

constexpr auto kSqrt = make_sqrt();
constexpr auto kAbs = make_dist(false);
constexpr auto kSquared = make_dist(true);
constexpr auto kLimit = make_limit();

static_assert(kSqrt[2] == 1 && kSqrt[3] == 2 && kSqrt[65536] == 256);

} // namespace

const uint32_t* const dSqrtTable = kSqrt.data();
const int32_t* const dAbsoluteDistTable = kAbs.data() + 256;
const int32_t* const dSquaredDistTable = kSquared.data() + 256;
const uint8_t* const dLimitTable = kLimit.data() + 512;
