#pragma once
// An owned block of bytes, as the codec objects and the layered file's records keep them.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// Owns length bytes at data. Copies duplicate the bytes (a copy that cannot allocate is
/// empty).
class OByteBlock {
  public:
    OByteBlock() = default;
    OByteBlock(const OByteBlock& other);
    OByteBlock& operator=(const OByteBlock& other);
    ~OByteBlock();

    /// Frees the old bytes and allocates length bytes, copied from source when it is given
    /// (else their content is unspecified). False, with the block empty, for a negative
    /// length or when memory runs out.
    bool assign(const void* source, int32_t length);
    void reset();

    int32_t length() const { return length_; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }

  private:
    int32_t length_ = 0;
    uint8_t* data_ = nullptr;
};

QUOR_API_END
