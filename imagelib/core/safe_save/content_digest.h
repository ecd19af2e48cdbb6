#pragma once
// A short fingerprint of a file's bytes: its size and a 64-bit hash. It tells apart the
// states an interrupted save can leave a file in (the old bytes, the new bytes, or a mix),
// so the hash needs to be fast over tens of megabytes, not proof against forgery.

#include <cstddef>
#include <cstdint>

struct dContentDigest {
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const dContentDigest&) const = default;
};

/// Digests bytes given in pieces of any size; the result does not depend on the split.
class dDigestBuilder {
  public:
    void add(const void* bytes, size_t size);
    dContentDigest finish() const;

  private:
    void mix_block(const unsigned char* block);

    uint64_t lanes_[4] = {0x9e3779b97f4a7c15u, 0xc2b2ae3d27d4eb4fu, 0x165667b19e3779f9u,
                          0x27d4eb2f165667c5u};
    unsigned char carry_[32] = {};
    size_t carried_ = 0;
    uint64_t size_ = 0;
};

/// The digest of the whole file open at `fd`, read from its start; 0, or the errno value of
/// a failed read.
int dDigestOfFile(int fd, dContentDigest* digest);
