#include "formats/tiff/tiff_lzw_strips.h"

#include <tiffio.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

// The most bytes a strip taken here may have: LZW codes of 12 bits for every byte of the
// strip, and Clear codes, stay far below twice the strip's size. A count above that is no
// LZW strip a writer made, and libtiff cuts counts above ten times the size (reporting it).
uint64_t largest_raw_strip(uint64_t strip_bytes) {
    return strip_bytes * 2 + 4096;
}

// And never more than one read of the input procedures gives.
constexpr uint64_t kLargestRead = INT_MAX;

} // namespace

bool OTiffLzwStrips::setup(void* tif_handle, const OInputProcs* procs) {
    TIFF* tif = static_cast<TIFF*>(tif_handle);
    tif_ = tif;
    procs_ = procs;
    enabled_ = false;
    uint16_t compression = 0, bits = 0, planar = 0, fill = 0, predictor = 0, samples = 0;
    uint16_t photometric = 0;
    uint32_t length = 0, rows = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fill);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    if (TIFFIsTiled(tif) || compression != COMPRESSION_LZW || bits != 8 ||
        planar != PLANARCONFIG_CONTIG || fill != FILLORDER_MSB2LSB ||
        photometric == PHOTOMETRIC_YCBCR || samples == 0 || length == 0 || rows == 0)
        return false;
    // Asked only of an LZW page: the predictor's tag belongs to the codec.
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    if (predictor != PREDICTOR_NONE && predictor != PREDICTOR_HORIZONTAL) return false;
    if (!decoder_) decoder_.reset(new (std::nothrow) OTiffLzwDecoder);
    if (!decoder_) return false;
    predictor_ = predictor == PREDICTOR_HORIZONTAL;
    stride_ = samples;
    length_ = length;
    rows_per_strip_ = rows < length ? rows : length;
    decoded_any_ = libtiff_used_ = false;
    enabled_ = true;
    return true;
}

bool OTiffLzwStrips::read_raw(uint32_t strip, uint64_t full_strip_bytes) {
    TIFF* tif = static_cast<TIFF*>(tif_);
    const uint64_t offset = TIFFGetStrileOffset(tif, strip);
    const uint64_t count = TIFFGetStrileByteCount(tif, strip);
    if (count == 0 || count > largest_raw_strip(full_strip_bytes) || count > kLargestRead ||
        offset > uint64_t(LONG_MAX))
        return false;
    if (count > raw_capacity_) {
        raw_.reset(new (std::nothrow) uint8_t[count]);
        raw_capacity_ = raw_ ? count : 0;
        if (!raw_) return false;
    }
    if (procs_->seek(long(offset), SEEK_SET) != long(offset)) return false;
    if (procs_->read(raw_.get(), int(count)) != int(count)) return false;
    raw_size_ = count;
    return true;
}

bool OTiffLzwStrips::read(uint32_t strip, uint8_t* buffer, long size) {
    // Once libtiff has decoded a strip of the page, it decodes the rest: it may have settled
    // on the old bit order, which it would then use for every later strip.
    if (!enabled_ || libtiff_used_ || size <= 0) return false;
    TIFF* tif = static_cast<TIFF*>(tif_);
    if (strip >= TIFFNumberOfStrips(tif)) return false;
    // The strip's rows and bytes as libtiff counts them: the last strip of the page may
    // hold fewer rows, and no more than the buffer's bytes are decoded.
    const uint64_t per_plane = (uint64_t(length_) + rows_per_strip_ - 1) / rows_per_strip_;
    const uint64_t first_row = strip % per_plane * rows_per_strip_;
    const uint64_t rows =
        length_ - first_row < rows_per_strip_ ? length_ - first_row : rows_per_strip_;
    uint64_t bytes = uint64_t(TIFFVStripSize64(tif, uint32_t(rows)));
    if (bytes == 0) return false;
    if (bytes > uint64_t(size)) bytes = uint64_t(size);
    // libtiff's predictor refuses a strip of part of a row, or rows of part of a pixel.
    const uint64_t row_size = uint64_t(TIFFScanlineSize64(tif));
    if (predictor_ && (row_size == 0 || bytes % row_size != 0 || row_size % uint64_t(stride_)))
        return false;
    if (!read_raw(strip, uint64_t(TIFFStripSize64(tif)))) return false;
    if (!decoder_->decode(raw_.get(), size_t(raw_size_), buffer, size_t(bytes))) return false;
    if (predictor_) tiff_horizontal_accumulate8(buffer, size_t(bytes), size_t(row_size), stride_);
    std::memset(buffer + bytes, 0, size_t(uint64_t(size) - bytes));
    if (!decoded_any_) first_decoded_ = strip;
    decoded_any_ = true;
    return true;
}

void OTiffLzwStrips::before_libtiff(uint8_t* buffer, long size) {
    if (decoded_any_ && !libtiff_used_)
        TIFFReadEncodedStrip(static_cast<TIFF*>(tif_), first_decoded_, buffer, size);
    libtiff_used_ = true;
}
