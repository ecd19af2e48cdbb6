/*
 * Computes a 64-bit hash and a byte count over data fed in pieces. Full blocks go through four
 * lanes, a partial block waits in the carry buffer, and finishing folds lanes and leftover bytes
 * together without changing the builder. Digesting a file feeds such a builder one read at a time.
 */
#include "core/safe_save/content_digest.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kPrime1 = 0x9e3779b185ebca87u;
constexpr uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fu;
constexpr size_t kReadBlock = 256 * 1024;

uint64_t rotate_left(uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

// The copy permits unaligned input; the word takes the machine's byte order, so the digest depends
// on it.
uint64_t load64(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

uint64_t avalanche(uint64_t value) {
    value ^= value >> 33;
    value *= kPrime2;
    value ^= value >> 29;
    value *= kPrime1;
    return value ^ (value >> 32);
}

} // namespace

void dDigestBuilder::mix_block(const unsigned char* block) {
    for (int lane = 0; lane < 4; ++lane)
        lanes_[lane] = rotate_left(lanes_[lane] + load64(block + 8 * lane) * kPrime2, 31) * kPrime1;
}

void dDigestBuilder::add(const void* bytes, size_t size) {
    auto* next = static_cast<const unsigned char*>(bytes);
    size_ += size;
    if (carried_ > 0) {
        const size_t taken = std::min(size, sizeof carry_ - carried_);
        std::memcpy(carry_ + carried_, next, taken);
        carried_ += taken;
        next += taken;
        size -= taken;
        // Still short of a block, so the bytes stay carried; this way the split of the input into
        // calls does not alter the digest.
        if (carried_ < sizeof carry_) return;
        mix_block(carry_);
        carried_ = 0;
    }
    for (; size >= sizeof carry_; next += sizeof carry_, size -= sizeof carry_)
        mix_block(next);
    std::memcpy(carry_, next, size);
    carried_ = size;
}

dContentDigest dDigestBuilder::finish() const {
    uint64_t hash = rotate_left(lanes_[0], 1) + rotate_left(lanes_[1], 7) +
                    rotate_left(lanes_[2], 12) + rotate_left(lanes_[3], 18);
    for (size_t i = 0; i < carried_; ++i)
        hash = rotate_left(hash ^ (carry_[i] * kPrime1), 11) * kPrime2;
    return {size_, avalanche(hash ^ size_)};
}

int dDigestOfFile(int fd, dContentDigest* digest) {
    // Hashing starts at offset 0 wherever the descriptor stood, and the descriptor's position is
    // not restored afterwards.
    if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
    std::vector<unsigned char> block(kReadBlock);
    dDigestBuilder builder;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        // An interrupted read is retried; any other error returns errno and leaves *digest
        // untouched.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        builder.add(block.data(), size_t(n));
    }
    *digest = builder.finish();
    return 0;
}
