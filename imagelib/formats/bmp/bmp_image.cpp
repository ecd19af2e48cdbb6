/*
 * Moves bitmaps between streams, memory and a drawing surface while keeping the rows in stored
 * order. The header from dBMPBase and the raster from dBaseImage are separate state that must
 * agree, so set_image and read set the header before they create the raster, and write and
 * stretch_blt check the match before using it. The public read and write overloads wrap their
 * source or target in a stream and hand it to the protected stream versions, which do the work.
 */
#include "formats/bmp/bmp_image.h"

#include <cstring>
#include <initializer_list>

#include "core/io/stream_overloads.h"
#include "core/model/progress.h"
#include "formats/bmp/bmp_layout.h"
#include "formats/bmp/bmp_rle.h"

namespace {

constexpr int32_t default_pels_per_meter = 2834; // 72 dpi

// The positive height passed by a caller means bottom-up; the zeroed rest declares no colours and
// no masks.
BMP_Info header_32bit(int32_t width, int32_t height) {
    BMP_Info info{};
    auto& h = info.header;
    h.biSize = dBMPInfoHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = h.biYPelsPerMeter = default_pels_per_meter;
    return info;
}

// The sign of the height carries the row direction, so it is removed for counting. INT32_MIN has
// no positive counterpart and stays negative.
int32_t rows_of(const BITMAPINFOHEADER& h) {
    return h.biHeight < 0 ? int32_t(0u - uint32_t(h.biHeight)) : h.biHeight;
}

// Writes decoded RLE pixels into the raster in decoding order: 8-bit rasters take a byte
// per pixel; 4-bit rasters set the high nibble at even columns (clearing the low one) and
// add the low nibble at odd columns.
class RasterSink {
  public:
    // Holds a reference, so the sink must not outlive the image.
    explicit RasterSink(const dBMPImage& image) : image_(image) {}
    void put(int32_t row, int32_t column, uint8_t index) {
        uint8_t* line = image_.row<uint8_t>(row);
        if (image_.bit_count() == 8) {
            line[column] = index;
        } else if (column & 1) {
            // Relies on the low nibble being zero beforehand. Index 3 at column 4 makes byte 2
            // 0x30, and index 10 at column 5 then makes it 0x3A. If decoding skips the even
            // column, the cleared raster from read supplies the zero.
            line[column / 2] |= uint8_t(index & 0x0F);
        } else {
            line[column / 2] = uint8_t(index << 4);
        }
    }
    void reached(int32_t) {}

  private:
    const dBMPImage& image_;
};

} // namespace

// Both bases have to be copied together, or the new raster could be left with the old header and
// fail raster_matches_header.
dBMPImage& dBMPImage::operator=(const dBMPImage& other) {
    if (this == &other) return *this;
    dBaseImage::operator=(other);
    dBMPBase::operator=(other);
    return *this;
}

// Data that is passed in is referenced, not copied, so it has to stay valid as long as the image
// uses it.
int dBMPImage::set_dimension(int32_t width, int32_t height, unsigned char* data) {
    return set_image(width, height, data, data ? dReferenceBuffer : dCopyBuffer);
}

int dBMPImage::set_image(int32_t width, int32_t height, unsigned char* data, int mode) {
    const BMP_Info info = header_32bit(width, height);
    return set_image(&info, data, mode);
}

int dBMPImage::set_dimension(const BMP_Info* info, unsigned char* data) {
    return set_image(info, data, data ? dReferenceBuffer : dCopyBuffer);
}

// A header that set_info refuses changes nothing. Once it is accepted, the old header is gone even
// if create then fails.
int dBMPImage::set_image(const BMP_Info* info, unsigned char* data, int mode) {
    if (int rc = set_info(info)) return set_error(rc);
    const auto& h = this->info().header;
    // The raster gets the row count without its sign; the direction lives on in the header alone.
    return create(h.biWidth, rows_of(h), h.biBitCount, data, mode);
}

// The non-const info() lets callers edit the header at any time, so the agreement is tested here
// before each use rather than assumed.
bool dBMPImage::raster_matches_header() const {
    const auto& h = info().header;
    return buffer() && width() == h.biWidth && height() == rows_of(h) &&
           bit_count() == h.biBitCount;
}

// Reading ---------------------------------------------------------------------------------

int dBMPImage::read(InputData* in) {
    reset_error();
    dStreamProgress progress(dBMPReadProgressId, 0, in, in->tell(), monitor_arg());
    dBMPReadPlan plan;
    // Fills the plan with the parsed headers and dimensions; the rest of the method relies on it.
    if (int rc = dBeginBMPRead(in, dib(), progress, plan)) return set_error(rc);
    const auto& h = plan.headers.info.header;
    // RasterSink chooses its layout by bit count, and an RLE8 index would not fit into a 4-bit
    // raster's nibble.
    if (h.biCompression == BI_RLE8 && h.biBitCount != 8) return set_error(dErrMalformed);

    // set_os2 resets the compression to BI_RGB, so set_info has to come after it to put the file's
    // own value back.
    set_os2(plan.headers.os2);
    set_info(&plan.headers.info);
    if (int rc = create(plan.width, plan.height, h.biBitCount, nullptr, dCopyBuffer)) return rc;
    // A fresh raster starts cleared, so rows a stream never reaches are not left as junk.
    std::memset(buffer(), 0, size_t(size()));

    if (plan.rle()) {
        RasterSink sink(*this);
        const bool rle4 = h.biCompression == BI_RLE4;
        if (int rc = dDecodeBMPRLE(in, rle4, plan.width, plan.height, sink)) return set_error(rc);
    } else {
        // Row 0 of the raster is the first row in the stream, which is the bottom one of a
        // bottom-up image.
        for (int32_t y = 0; y < plan.height; ++y) {
            // Rows missing from the stream make a damaged file.
            if (in->read(row<uint8_t>(y), line_size()) != line_size())
                return set_error(dErrMalformed);
            if (!progress.step()) return set_error(dErrCancelled);
        }
    }
    progress.finish();
    // Counts from the plan's start position, not from zero, so the stream may hold other data
    // before the bitmap.
    return int(in->tell() - plan.start);
}

int dBMPImage::read(const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [this](InputData* in) { return read(in); });
}

int dBMPImage::read(const char* path) {
    return dReadFrom(
        path, [this](InputData* in) { return read(in); }, this);
}

int dBMPImage::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dBMPImage::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

// Writing ---------------------------------------------------------------------------------

int dBMPImage::write(OutputData* out) const {
    reset_error();
    const auto& h = info().header;
    // The writer has no RLE encoder: refuse before the stream is touched.
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) return set_error(dErrUnsupported);
    if (!buffer()) return set_error(dErrNoSource);
    if (!raster_matches_header()) return set_error(dErrBadSize);
    if (dBMPWrittenColors(h, os2()) < 0) return set_error(dErrBadSize);

    // A packed DIB has no file header. Otherwise, with 14 bytes of file header, 40 of info header
    // and a 1024-byte palette, the rows begin at offset 1078.
    const int file_header = dib() ? 0 : dBMPFileHeaderSize;
    const int headers = file_header + dBMPInfoHeaderBytes(os2()) + dBMPPaletteBytes(info(), os2());
    const long long total = (long long)headers + size();
    // The size is returned and reported as an int, so the sum is made in long long and checked
    // before narrowing.
    if (total > INT32_MAX) return set_error(dErrBadSize);
    dProgress progress(dBMPWriteProgressId, int(total), monitor_arg());
    progress.begin();

    const long start = out->tell();
    if (!dib()) {
        // Leaves a gap for the file header, which is filled in after the rows. The output must
        // therefore be seekable unless DIB mode is on, and a write that stops midway leaves the
        // gap unfilled.
        if (out->seek(dBMPFileHeaderSize, 1) < 0) return set_error(dErrWrite);
        progress.set_position(file_header);
    }
    if (int rc = dWriteBMPInfoHeader(out, info(), os2())) return set_error(rc);
    if (int rc = dWriteBMPPalette(out, info(), os2())) return set_error(rc);
    progress.set_position(headers);

    for (int32_t y = 0; y < height(); ++y) {
        if (out->write(row<uint8_t>(y), line_size()) != line_size()) return set_error(dErrWrite);
        // The position is the number of bytes done so far: with 1078 header bytes and rows of 100,
        // it is 1178 after the first row.
        if (!progress.set_position(headers + (y + 1) * line_size()))
            return set_error(dErrCancelled);
    }
    if (!dib()) {
        const long end = out->tell();
        if (out->seek(start, 0) < 0) return set_error(dErrWrite);
        if (int rc = dWriteBMPFileHeader(out, uint32_t(total), uint32_t(headers)))
            return set_error(rc);
        // Returns to the end so that the length computed below covers the whole bitmap and later
        // output follows it.
        if (out->seek(end, 0) < 0) return set_error(dErrWrite);
    }
    if (out->flush() != 0) return set_error(dErrWrite);
    progress.finish();
    return int(out->tell() - start);
}

int dBMPImage::write(unsigned char* buffer, int capacity) const {
    return dWriteTo(buffer, capacity, [this](OutputData* out) { return write(out); });
}

int dBMPImage::write(const char* path) const {
    return dWriteTo(
        path, [this](OutputData* out) { return write(out); }, this);
}

int dBMPImage::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dBMPImage::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}

// Drawing ---------------------------------------------------------------------------------

int dBMPImage::stretch_blt(dDrawSurface* surface, const RECT* dest, const RECT* src,
                           uint32_t rop) const {
    reset_error();
    // Failure here is reported by the result 0 alone; no error code is set.
    if (!surface || !raster_matches_header()) return 0;
    const auto& h = info().header;
    const int32_t rows = rows_of(h);
    // Both rectangles are inclusive. Source rows count from the bottom of a bottom-up
    // bitmap, as the surface expects.
    long long x = 0, y = 0, w = h.biWidth, hh = rows;
    if (dest) {
        x = dest->left, y = dest->top;
        // Inclusive edges need the added 1: left 10 and right 19 span 10 pixels. The sum is made
        // in long long because opposite extremes would overflow 32 bits.
        w = (long long)dest->right - dest->left + 1;
        hh = (long long)dest->bottom - dest->top + 1;
    }
    long long sx = 0, sy = 0, sw = h.biWidth, sh = rows;
    if (src) {
        sx = src->left;
        sw = (long long)src->right - src->left + 1;
        sh = (long long)src->bottom - src->top + 1;
        // For 100 rows, a source from top 10 to bottom 29 starts at 100 - 29 - 1 = 70 from the
        // bottom and covers 20 rows.
        sy = topdown() ? src->top : (long long)rows - src->bottom - 1;
    }
    // Tests the computed values before they are narrowed. Zero or negative extents are in range
    // and go on to the surface.
    for (long long v : {w, hh, sw, sh, sy})
        if (v < INT32_MIN || v > INT32_MAX) return 0;
    return surface->stretch_dib_bits(int32_t(x), int32_t(y), int32_t(w), int32_t(hh), int32_t(sx),
                                     int32_t(sy), int32_t(sw), int32_t(sh), bits(), info(), rop);
}
