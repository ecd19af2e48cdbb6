/*
 * Turns BMP files and packed DIBs into images and back, keeping a BMP header beside the image that
 * can be edited in between. On reading, dBeginBMPRead checks the headers and leaves the stream at
 * the pixels; the header is stored, an image of the fitting class is adopted, and decode fills it
 * row by row or through an RLE sink. On writing, the stored header decides depth, row order and
 * palette, so it must still agree with the image. The public overloads wrap their source or target
 * in a stream and end in the same protected methods.
 */
#include "formats/bmp/bmp_image_file.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/io/stream_overloads.h"
#include "core/model/colormap_exports.h"
#include "core/model/image_info_readers.h"
#include "core/model/progress.h"
#include "formats/bmp/bmp_image.h"
#include "formats/bmp/bmp_layout.h"
#include "formats/bmp/bmp_pixels.h"
#include "formats/bmp/bmp_rle.h"

namespace {

constexpr int32_t default_pels_per_meter = 2834; // 72 dpi
// Pels per metre times this factor gives dots per inch: 2834 gives about 71.98.
constexpr double inches_per_meter = 0.0254;
constexpr double meters_per_inch = 39.37007874015748;

// The product is formed in 64 bits because a large value times 254 does not fit an int32_t. The
// division truncates, so 2834 gives 71 where fdpi_of keeps the fraction.
int32_t dpi_of(int32_t pels) {
    return int32_t((long long)pels * 254 / 10000);
}
float fdpi_of(int32_t pels) {
    return float(pels * inches_per_meter);
}
// Truncates as well: 72 dpi is 720000 / 254 = 2834.6 and is stored as 2834, which dpi_of reads
// back as 71.
int32_t pels_of(int32_t dpi) {
    return int32_t((long long)dpi * 10000 / 254);
}

int32_t pels_of(float dpi) {
    const double pels = std::trunc(double(dpi) * meters_per_inch);
    // Only NaN differs from itself. It becomes 0 here because clamping cannot bring it into range
    // and its conversion to an integer is undefined.
    if (!(pels == pels)) return 0;
    // The clamp must come before the cast: converting a double outside the int32_t range is
    // undefined.
    return int32_t(std::clamp(pels, double(INT32_MIN), double(INT32_MAX)));
}

// Bit fields are reported as no compression; only the two RLE kinds count as compressed.
short compression_kind(uint32_t compression) {
    return compression == BI_RLE8 || compression == BI_RLE4 ? dCompressionRLE : dCompressionNone;
}

// Writes decoded RLE pixels into an image: rows run from the image's bottom for a
// bottom-up file; a direct image takes the palette colour of each index.
class ImageSink {
  public:
    ImageSink(dImage* image, bool topdown, const dBMPRowDecoder& decoder, dStreamProgress& progress)
        : image_(image), topdown_(topdown), decoder_(decoder), progress_(progress),
          direct_(image->color_class() == dDirectImageClass) {}

    // row counts in file order from 0, so in a bottom-up file of 10 rows row 0 lands on y = 9.
    // Neither row nor column is checked here; the decoder has to keep them inside the width and
    // height it was given.
    void put(int32_t row, int32_t column, uint8_t index) {
        const int32_t y = topdown_ ? row : image_->height() - 1 - row;
        if (direct_)
            image_->row<uint32_t>(y)[column] = decoder_.palette()[index];
        else
            image_->row<uint16_t>(y)[column] = uint16_t(0xFF00 | index);
    }
    // RLE decoding reports progress but is not cancelled: the answer is not consulted.
    void reached(int32_t) { progress_.step(); }

  private:
    dImage* image_;
    bool topdown_;
    const dBMPRowDecoder& decoder_;
    dStreamProgress& progress_;
    // The colour class looked up once, as put runs for single pixels.
    bool direct_;
};

// Gives pixels that an RLE stream skips a defined value: opaque black in a direct image, index 0
// with the high byte 0xFF in a palette image, the same form put writes. The fill runs from row 0
// over size() bytes, so it relies on the rows lying in one block.
void clear_pixels(dImage* image) {
    if (image->color_class() == dDirectImageClass) {
        auto* p = image->row<uint32_t>(0);
        std::fill(p, p + size_t(image->size()) / 4, 0xFF000000u);
    } else {
        auto* p = image->row<uint16_t>(0);
        std::fill(p, p + size_t(image->size()) / 2, uint16_t(0xFF00));
    }
}

// Gives the public form of the protected stream reader to the registration table.
struct InfoReader : dBMPImageFile {
    static int read(dImageInfo& info, InputData* in) { return read_imageinfo(info, in); }
};

// Constructing this object during static initialisation is what makes the reader known for
// dFileBMP; nothing else in the code refers to it.
const dImageInfoReaderRegistration bmp_info_reader(dFileBMP, &InfoReader::read);

} // namespace

// The image part and the header part live in separate bases and are assigned together, because the
// header describes the image.
dBMPImageFile& dBMPImageFile::operator=(const dBMPImageFile& other) {
    if (this == &other) return *this;
    dImageFile::operator=(other);
    dBMPBase::operator=(other);
    return *this;
}

// Settings --------------------------------------------------------------------------------

int32_t dBMPImageFile::x_resolution() const {
    return dpi_of(x_pels_per_meter());
}
int32_t dBMPImageFile::y_resolution() const {
    return dpi_of(y_pels_per_meter());
}
float dBMPImageFile::x_fresolution() const {
    return fdpi_of(x_pels_per_meter());
}
float dBMPImageFile::y_fresolution() const {
    return fdpi_of(y_pels_per_meter());
}

int dBMPImageFile::set_x_pels_per_meter(int32_t v) {
    info().header.biXPelsPerMeter = v;
    return reset_error();
}

int dBMPImageFile::set_y_pels_per_meter(int32_t v) {
    info().header.biYPelsPerMeter = v;
    return reset_error();
}

// The count is stored unchecked. It takes effect in write, which asks dBMPWrittenColors for the
// palette size and ends with dErrBadSize when that is negative.
int dBMPImageFile::set_clr_used(uint32_t v) {
    info().header.biClrUsed = v;
    return reset_error();
}

int dBMPImageFile::set_clr_important(uint32_t v) {
    info().header.biClrImportant = v;
    return reset_error();
}

int dBMPImageFile::set_x_resolution(int32_t dpi) {
    return set_x_pels_per_meter(pels_of(dpi));
}
int dBMPImageFile::set_y_resolution(int32_t dpi) {
    return set_y_pels_per_meter(pels_of(dpi));
}
int dBMPImageFile::set_x_fresolution(float dpi) {
    return set_x_pels_per_meter(pels_of(dpi));
}
int dBMPImageFile::set_y_fresolution(float dpi) {
    return set_y_pels_per_meter(pels_of(dpi));
}

int dBMPImageFile::set_bit_count(int bits) {
    reset_error();
    const dImage* held = image();
    if (!held) return set_error(dErrNoSource);
    bool fits;
    if (held->color_class() == dPseudoImageClass) {
        // A palette image without a colormap counts as 256 colours, so only 8 bits fit. With 16
        // colours 4 and 8 bits fit; with 17 only 8 does.
        const int colors = held->colormap() ? held->colormap()->size() : 256;
        fits = (bits == 1 || bits == 4 || bits == 8) && (1 << bits) >= colors;
    } else {
        fits = bits == 16 || bits == 24 || bits == 32;
    }
    if (!fits) return set_error(dErrBadSize);
    info().header.biBitCount = uint16_t(bits);
    return dOk;
}

int dBMPImageFile::set_compression(uint32_t kind, const uint32_t* masks) {
    reset_error();
    auto& h = info().header;
    switch (kind) {
    case BI_RGB:
        h.biCompression = BI_RGB;
        return dOk;
    case BI_RLE8:
        // Both RLE kinds end in an error and leave the header as it was; the depth only selects
        // which error.
        return set_error(h.biBitCount == 8 ? dErrUnsupported : dErrBadSize);
    case BI_RLE4:
        return set_error(h.biBitCount == 4 ? dErrUnsupported : dErrBadSize);
    case BI_BITFIELDS: {
        if (h.biBitCount != 16 && h.biBitCount != 32) return set_error(dErrBadSize);
        static const uint32_t masks16[3] = {0x7C00, 0x3E0, 0x1F};
        // The defaults give five bits to each colour at 16 bits and eight at 32.
        static const uint32_t masks32[3] = {0xFF0000, 0xFF00, 0xFF};
        const uint32_t* m = masks ? masks : h.biBitCount == 16 ? masks16 : masks32;
        // The flag is cleared before the compression and masks are stored, so these stand whatever
        // set_os2 does to the header. The default case saves and restores the compression for the
        // same reason.
        set_os2(0);
        h.biCompression = BI_BITFIELDS;
        for (int i = 0; i < 3; ++i)
            dSetBMPMask(info(), i, m[i]);
        return dOk;
    }
    default: {
        // Unknown kinds keep the compression and only leave the OS/2 header behind.
        const uint32_t kept = h.biCompression;
        set_os2(0);
        h.biCompression = kept;
        return dOk;
    }
    }
}

int dBMPImageFile::set_image(const dImage* image, bool copy) {
    // When the base class refuses the image, the header is left alone.
    if (int rc = dImageFile::set_image(image, copy)) return rc;
    // Starts from zeros, so no palette entry, mask or count of the former image survives. If no
    // image is held afterwards, the header stays all zero.
    BMP_Info fresh{};
    auto& h = fresh.header;
    if (const dImage* held = this->image()) {
        h.biSize = dBMPInfoHeaderSize;
        h.biWidth = held->width();
        // A positive height means bottom-up rows, so a new image is written bottom-up until
        // set_topdown changes it.
        h.biHeight = held->height();
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        h.biXPelsPerMeter = h.biYPelsPerMeter = default_pels_per_meter;
        h.biBitCount = held->color_class() == dDirectImageClass ? 24 : 8;
        if (h.biBitCount == 8 && held->colormap()) {
            const int n = std::min(held->colormap()->size(), dBMPMaxColors);
            dGetColormapEntries(fresh.palette, n, held->colormap());
            // In a BMP header 0 stands for the full palette of the depth, so 256 colours are
            // stored as 0 and 16 colours as 16.
            h.biClrUsed = n == dBMPMaxColors ? 0 : uint32_t(n);
        }
    }
    info() = fresh;
    return dOk;
}

// Information records ---------------------------------------------------------------------

int dBMPImageFile::get_imageinfo(dImageInfo& record) {
    const dImage* held = image();
    if (!held) return dErrFailure;
    record.file_type = dFileBMP;
    record.width = held->width();
    record.height = held->height();
    record.bit_count = short(bit_count());
    record.compression = compression_kind(compression());
    record.x_resolution = x_fresolution();
    record.y_resolution = y_fresolution();
    // file_type names the file described, while type() tells which class the record itself has.
    // Only the latter permits the cast to reach the BMP flags.
    if (record.type() == dFileBMP) {
        auto& bmp = static_cast<dBMPImageInfo&>(record);
        bmp.os2 = os2();
        bmp.topdown = topdown();
    }
    return dOk;
}

int dBMPImageFile::set_imageinfo(dImageInfo& record) {
    const dImage* held = image();
    if (!held) return dErrFailure;
    // A depth that does not suit the held image, such as 8 for a direct one, is replaced by the
    // default of its class instead of failing the call.
    if (set_bit_count(record.bit_count) != dOk)
        set_bit_count(held->color_class() == dDirectImageClass ? 24 : 8);
    // The record's own compression is not taken over: the result is uncompressed whatever it says.
    set_compression(BI_RGB, nullptr);
    set_x_fresolution(record.x_resolution);
    set_y_fresolution(record.y_resolution);
    if (record.type() == dFileBMP) {
        const auto& bmp = static_cast<const dBMPImageInfo&>(record);
        set_os2(bmp.os2);
        set_topdown(bmp.topdown);
    }
    return dOk;
}

int dBMPImageFile::read_imageinfo(dImageInfo& record, InputData* in) {
    // The read's checks of the raster against the file come first: a header that states
    // more than its file holds is damaged, whatever its size, and says so before anyone
    // asks whether the memory would hold it.
    dStreamProgress quiet(dBMPReadProgressId, 0, in, in->tell());
    dBMPReadPlan plan;
    if (int rc = dBeginBMPRead(in, false, quiet, plan)) return rc;
    const dBMPHeaders& headers = plan.headers;
    const auto& h = headers.info.header;
    record.file_type = dFileBMP;
    record.width = h.biWidth;
    // The negation cannot overflow, as dBeginBMPRead has already refused INT32_MIN. A height of -8
    // is reported as 8 with topdown set.
    record.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    record.bit_count = short(h.biBitCount);
    record.compression = compression_kind(h.biCompression);
    record.x_resolution = fdpi_of(h.biXPelsPerMeter);
    record.y_resolution = fdpi_of(h.biYPelsPerMeter);
    if (record.type() == dFileBMP) {
        auto& bmp = static_cast<dBMPImageInfo&>(record);
        bmp.os2 = headers.os2;
        bmp.topdown = h.biHeight < 0 ? 1 : 0;
    }
    return dOk;
}

int dBMPImageFile::read_imageinfo(dImageInfo& info, const unsigned char* buffer, int length) {
    // There is no object here to hold a status, so the returned code is the only report of a
    // failure.
    return dReadFrom(buffer, length, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dBMPImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    return dReadFrom(path, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dBMPImageFile::read_imageinfo(dImageInfo& info, int descriptor) {
    return dReadFrom(descriptor, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dBMPImageFile::read_imageinfo(dImageInfo& info, HANDLE handle) {
    return dReadFrom(handle, [&](InputData* in) { return read_imageinfo(info, in); });
}

// Reading ---------------------------------------------------------------------------------

int dBMPImageFile::read(InputData* in) {
    reset_error();
    // The old image goes before anything is read, so a failure further on cannot leave it paired
    // with a new header.
    release_image();
    dStreamProgress progress(dBMPReadProgressId, 0, in, in->tell(), monitor_arg());
    dBMPReadPlan plan;
    if (int rc = dBeginBMPRead(in, dib(), progress, plan)) return set_error(rc);
    set_os2(plan.headers.os2);
    // Stored after set_os2 so that the header as read has the last word. decode and later writes
    // work from this copy, not from the plan.
    set_info(&plan.headers.info);
    const auto& h = info().header;
    // Asked before an image is allocated, so an unsupported pixel format costs no pixel memory.
    if (!dBMPRowDecoder(info()).supported()) return set_error(dErrFailure);

    dImage* image;
    // Palette depths keep their indices unless dBMPReadDirect asks for colours; deeper files have
    // no indices to keep and are read as direct images.
    if ((read_ops() & dBMPReadDirect) || h.biBitCount > 8)
        image = new (std::nothrow) dDirectImage;
    else
        image = new (std::nothrow) dPseudoImage;
    if (!image) return set_error(dErrNoMemory);
    // From here the file object owns the image, so the failure paths below use release_image and
    // not delete.
    adopt_image(image);
    if (int rc = image->set_dimension(plan.width, plan.height, nullptr)) {
        release_image();
        return set_error(rc);
    }
    if (int rc = decode(in, image, progress)) {
        release_image();
        return set_error(rc);
    }
    progress.finish();
    // Counted from where the stream stood on entry, so the file header is included when there is
    // one.
    return int(in->tell() - plan.start);
}

int dBMPImageFile::decode(InputData* in, dImage* image, dStreamProgress& progress) {
    const auto& h = info().header;
    const int32_t width = image->width(), height = image->height();
    const bool topdown = h.biHeight < 0;
    const dBMPRowDecoder decoder(info());
    clear_pixels(image);

    if (h.biBitCount <= 8) {
        // The map has room for every index the depth can express, even when the file declares
        // fewer colours: a 4-bit file with 10 colours gets 16 entries, of which the first 10 are
        // set from the palette.
        dColormap map(1 << h.biBitCount);
        dSetColormapEntries(&map, info().palette, dBMPPaletteColors(h));
        if (int rc = image->set_colormap(map)) return rc;
        if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
            ImageSink sink(image, topdown, decoder, progress);
            return dDecodeBMPRLE(in, h.biBitCount == 4, width, height, sink);
        }
    }

    const bool direct = image->color_class() == dDirectImageClass;
    const long long line = dBMPLineSize(h);
    std::vector<uint8_t> scratch;
    try {
        // One buffer of a file row's length serves all rows. Running out of memory becomes a
        // status code here, so no exception leaves the method.
        scratch.resize(size_t(line));
    } catch (const std::bad_alloc&) {
        return dErrNoMemory;
    }
    for (int32_t i = 0; i < height; ++i) {
        // Rows missing from the stream make a damaged file.
        if (in->read(scratch.data(), int(line)) != line) return dErrMalformed;
        // i follows the file and y the image: bottom-up with 10 rows, file row 0 goes to y = 9 and
        // file row 9 to y = 0.
        const int32_t y = topdown ? i : height - 1 - i;
        if (direct)
            decoder.to_argb(scratch.data(), image->row<uint32_t>(y), width);
        else
            decoder.to_index(scratch.data(), image->row<uint16_t>(y), width);
        // Cancelling returns an error, upon which read releases the half-filled image.
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

int dBMPImageFile::read(const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [this](InputData* in) { return read(in); });
}

int dBMPImageFile::read(const char* path) {
    return dReadFrom(
        path, [this](InputData* in) { return read(in); }, this);
}

int dBMPImageFile::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dBMPImageFile::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dBMPImageFile::read(dVFile* file) {
    return dReadFrom(file, [this](InputData* in) { return read(in); });
}

// Writing ---------------------------------------------------------------------------------

int dBMPImageFile::write(OutputData* out) const {
    const dImage* held = image();
    if (!held) return set_error(dErrNoSource);
    reset_error();
    const auto& h = info().header;
    // Nothing is written for a request the encoder cannot meet.
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) return set_error(dErrUnsupported);
    const bool direct = held->color_class() == dDirectImageClass;
    const dBMPRowEncoder encoder(info());
    if (direct ? !encoder.supports_direct() : !encoder.supports_pseudo())
        return set_error(dErrFailure);
    // Negating in unsigned arithmetic avoids signed overflow for INT32_MIN, which then fails the
    // comparison with the image height below.
    const int32_t rows = h.biHeight < 0 ? int32_t(0u - uint32_t(h.biHeight)) : h.biHeight;
    // The header can be changed apart from the image. The loop takes its row count from the
    // header, so a mismatch would address rows the image does not have.
    if (h.biWidth != held->width() || rows != held->height() || !held->buffer())
        return set_error(dErrBadSize);
    const long long line = dBMPLineSize(h);
    // The product is a long long, so it is exact when compared with the limit; the method reports
    // its byte count as an int.
    if (line <= 0 || line * rows > INT32_MAX) return set_error(dErrBadSize);
    if (dBMPWrittenColors(h, os2()) < 0) return set_error(dErrBadSize);

    const long start = out->tell();
    dProgress progress(dBMPWriteProgressId, held->height() + 1, monitor_arg());
    progress.begin();
    // The file header holds the total size, known only at the end, so its room is skipped now and
    // filled in after the pixels. A packed DIB has no such header and needs no seeking.
    if (!dib() && out->seek(dBMPFileHeaderSize, 1) < 0) return set_error(dErrWrite);
    if (int rc = dWriteBMPInfoHeader(out, info(), os2())) return set_error(rc);
    if (int rc = dWriteBMPPalette(out, info(), os2())) return set_error(rc);

    std::vector<uint8_t> scratch;
    try {
        scratch.resize(size_t(line));
    } catch (const std::bad_alloc&) {
        return set_error(dErrNoMemory);
    }
    const bool topdown = h.biHeight < 0;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = topdown ? i : rows - 1 - i;
        if (direct)
            encoder.from_argb(held->row<uint32_t>(y), scratch.data(), held->width(), int(line));
        else
            encoder.from_index(held->row<uint16_t>(y), scratch.data(), held->width(), int(line));
        if (out->write(scratch.data(), int(line)) != line) return set_error(dErrWrite);
        // Rows already written stay in the stream; a cancelled write does not take them back here.
        if (!progress.step()) return set_error(dErrCancelled);
    }
    if (!dib()) {
        const long end = out->tell();
        // The distance from the file's start to the pixels, which must match what was written
        // above. With 256 colours and no OS/2 flag it is 14 + 40 + 256 * 4 = 1078.
        const int offset =
            dBMPFileHeaderSize + dBMPInfoHeaderBytes(os2()) + dBMPPaletteBytes(info(), os2());
        if (out->seek(start, 0) < 0) return set_error(dErrWrite);
        if (int rc = dWriteBMPFileHeader(out, uint32_t(end - start), uint32_t(offset)))
            return set_error(rc);
        // Back to the end, since the returned count is taken from the stream position and would
        // otherwise cover the file header alone.
        if (out->seek(end, 0) < 0) return set_error(dErrWrite);
    }
    // Buffered bytes may fail only now, so the flush has to succeed before the write counts as
    // done.
    if (out->flush() != 0) return set_error(dErrWrite);
    progress.finish();
    return int(out->tell() - start);
}

int dBMPImageFile::write(unsigned char* buffer, int capacity) const {
    return dWriteTo(buffer, capacity, [this](OutputData* out) { return write(out); });
}

int dBMPImageFile::write(const char* path) const {
    return dWriteTo(
        path, [this](OutputData* out) { return write(out); }, this);
}

int dBMPImageFile::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dBMPImageFile::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}

int dBMPImageFile::write(dVFile* file) const {
    return dWriteTo(file, [this](OutputData* out) { return write(out); });
}
