#pragma once
// The compression schemes of the TIFF writer: hooks that fill its strip buffer and flush it
// into the current strip.

#include "core/api/quor_api.h"
#include <cstdint>
#include <memory>

QUOR_API_BEGIN

class OTiffWtr;

/// A compression scheme installed into the writer for one directory. The encode hooks
/// answer 1 on success and 0 or less on failure.
class OTiffCodec {
  public:
    virtual ~OTiffCodec() = default;

    /// Runs once the directory's tags are known.
    virtual bool setup(OTiffWtr&) { return true; }
    /// Runs when a strip begins.
    virtual bool pre_encode(OTiffWtr&) { return true; }
    /// Encodes one row; a predictor may change the bytes in place.
    virtual int encode_row(OTiffWtr& writer, uint8_t* data, long size, int sample) = 0;
    /// Encodes a whole strip or tile; a predictor may change the bytes in place.
    virtual int encode_strip(OTiffWtr& writer, uint8_t* data, long size, int sample) = 0;
    /// Runs before a strip's last flush.
    virtual bool post_encode(OTiffWtr&) { return true; }
};

/// The writer's hooks before a scheme is installed: every encode fails.
class OTiffNoCodec final : public OTiffCodec {
  public:
    int encode_row(OTiffWtr&, uint8_t*, long, int) override { return -1; }
    int encode_strip(OTiffWtr&, uint8_t*, long, int) override { return -1; }
};

/// Compression 1: the bytes are copied unchanged.
class OTiffCopyCodec final : public OTiffCodec {
  public:
    int encode_row(OTiffWtr& writer, uint8_t* data, long size, int sample) override;
    int encode_strip(OTiffWtr& writer, uint8_t* data, long size, int sample) override {
        return encode_row(writer, data, size, sample);
    }
};

QUOR_API_END
