#include "compose/div255.h"

#include <array>

namespace {

// With m = ceil(2^32 / d) = (2^32 + e) / d and e < d, (n x m) >> 32 = floor(n / d + n e / (d
// 2^32)), which is floor(n / d) while n e < 2^32: for every n up to 255^3 and d up to 255.
constexpr auto make_reciprocals() {
    std::array<uint64_t, 256> t{};
    for (uint64_t d = 1; d < 256; ++d)
        t[d] = ((uint64_t(1) << 32) + d - 1) / d;
    return t;
}

constexpr auto kReciprocals = make_reciprocals();

static_assert(div255(128) == 0 && div255(255 * 200) == 200 && div255(-255 * 7) == -7);
static_assert(div255_mmx(2 * 192) == 1 && div255(2 * 192) == 2 && div255_mmx(255 * 37) == 37);

} // namespace

const uint64_t* const dAlphaReciprocals = kReciprocals.data();
