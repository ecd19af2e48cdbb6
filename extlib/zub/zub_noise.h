#pragma once
// Position-hashed noise: the same numbers for the same pixel on every run, so an effect
// with noise gives the same image each time and a preview matches its full-size result at
// the same size.

#include <cstdint>

namespace zub {

/// A well-mixed 32-bit hash of a pixel position, a channel and a seed.
inline uint32_t hash_position(uint32_t x, uint32_t y, uint32_t channel, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ channel * 0xcb1ab31fu ^ seed;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

/// Uniform noise in [-1, 1] for a position.
inline double signed_noise(uint32_t x, uint32_t y, uint32_t channel, uint32_t seed) {
    return hash_position(x, y, channel, seed) / 2147483647.5 - 1.0;
}

} // namespace zub
