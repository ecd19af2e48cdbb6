#pragma once
// The strips of one page that the reader decodes itself in place of libtiff: LZW of 8-bit
// samples, interleaved, in the usual bit order, with no predictor or the horizontal one.
// libtiff's strip decoding is most of the time of reading such a page; this one is quicker.
// A strip is taken only where it gives what libtiff's TIFFReadEncodedStrip would, byte for
// byte and with success; any other (a read that comes short, a byte count libtiff would
// cut, codes it refuses or decodes its own way) is left to libtiff, which then reports and
// decodes it as it always did.

#include <cstdint>
#include <memory>

#include "formats/codec/codec_procs.h"
#include "formats/tiff/tiff_lzw_decoder.h"

class OTiffLzwStrips {
  public:
    /// Whether the current page of tif (libtiff's TIFF) has strips this decodes; their
    /// bytes are read through procs.
    bool setup(void* tif, const OInputProcs* procs);
    /// Decodes strip into buffer, of size bytes, as TIFFReadEncodedStrip(tif, strip, buffer,
    /// size) into a zeroed buffer would. False when the strip is libtiff's: then call
    /// before_libtiff and have libtiff read it, and every later strip of the page.
    bool read(uint32_t strip, uint8_t* buffer, long size);
    /// Before libtiff decodes a strip of the page. libtiff settles the bit order of a page's
    /// codes at the first strip it decodes and keeps it for the page: when strips decoded
    /// here came first, it decodes the first of them (into buffer, of size bytes) so that it
    /// settles the order as it would have.
    void before_libtiff(uint8_t* buffer, long size);

  private:
    /// Reads the strip's bytes into raw_; false where libtiff's reading would differ.
    bool read_raw(uint32_t strip, uint64_t full_strip_bytes);

    void* tif_ = nullptr;
    const OInputProcs* procs_ = nullptr;
    bool enabled_ = false;
    bool predictor_ = false;
    int stride_ = 1;
    uint32_t length_ = 0;
    uint32_t rows_per_strip_ = 0;
    uint32_t first_decoded_ = 0;
    bool decoded_any_ = false;
    bool libtiff_used_ = false;
    std::unique_ptr<OTiffLzwDecoder> decoder_;
    std::unique_ptr<uint8_t[]> raw_;
    uint64_t raw_capacity_ = 0;
    uint64_t raw_size_ = 0;
};
