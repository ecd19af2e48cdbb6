#include "formats/tiff/tiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/model/base_image.h"

namespace {

// The layered file's sub-directory tag, which libtiff does not know.
constexpr uint32_t kPrivateTag = 39043;

// libtiff may allocate at most this much at once for one file.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(256) << 20;

TIFFExtendProc parent_extender = nullptr;

void extend_tags(TIFF* tif) {
    static const TIFFFieldInfo fields[] = {
        {kPrivateTag, 1, 1, TIFF_LONG, FIELD_CUSTOM, 1, 0, const_cast<char*>("Wox SubDir Offset")},
    };
    TIFFMergeFieldInfo(tif, fields, 1);
    if (parent_extender) parent_extender(tif);
}

void discard_message(const char*, const char*, va_list) {}

// Once per process: our tag goes into every directory libtiff reads, and messages that
// libtiff reports without a file (its own or other readers') never reach the terminal.
void install_library_hooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        parent_extender = TIFFSetTagExtender(extend_tags);
        TIFFSetErrorHandler(discard_message);
        TIFFSetWarningHandler(discard_message);
    });
}

OTiffRdr& reader_of(thandle_t handle) {
    return *static_cast<OTiffRdr*>(static_cast<void*>(handle));
}

tmsize_t read_proc(thandle_t handle, void* buffer, tmsize_t size) {
    OTiffRdr& r = reader_of(handle);
    if (size <= 0) return 0;
    const int asked = size > INT_MAX ? INT_MAX : int(size);
    const int n = r.procs.read(buffer, asked);
    // libtiff trusts the count: one above what it asked for would have it copy beyond.
    return n > 0 ? std::min(n, asked) : 0;
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
    if (offset > toff_t(LONG_MAX)) return toff_t(-1);
    long at = reader_of(handle).procs.seek(long(offset), whence);
    return at < 0 ? toff_t(-1) : toff_t(at);
}

int close_proc(thandle_t) {
    return 0;
}

toff_t size_proc(thandle_t handle) {
    return toff_t(reader_of(handle).file_size());
}

int error_handler(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<OTiffRdr*>(user)->record_error(module, text);
    return 1;
}

int warning_handler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

void discard_warning(void*, const char*, const char*) {}

bool contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

// libtiff tells its errors only as text: the words it uses for each kind decide the code.
// Sizes and layouts it cannot handle or calls out of range are a damaged file's, as any
// other impossible field.
int32_t classify(const char* module, const char* text) {
    if (contains(text, "memory") || contains(text, "allocat")) return OCodecNoMemory;
    if (contains(text, "Cannot handle") || contains(text, "too large") || contains(text, "is zero"))
        return OCodecMalformed;
    if (contains(text, "Read error") || contains(text, "Seek error") ||
        contains(text, "Cannot read") || contains(text, "Error fetching") ||
        contains(text, "short read") || contains(text, "Unexpected end"))
        return OCodecRead;
    if (contains(text, "not implemented") || contains(text, "not supported") ||
        contains(text, "Unsupported") || contains(text, "unsupported") ||
        contains(text, "not configured"))
        return OCodecUnsupported;
    if (contains(module, "Decode") || contains(text, "Corrupted") || contains(text, "corrupt") ||
        contains(text, "Not enough data") || contains(text, "decod") || contains(text, "Bogus"))
        return OCodecCorrupt;
    if (contains(text, "out of range") || contains(text, "Invalid value") ||
        contains(text, "Bad value"))
        return OCodecMalformed;
    if (contains(module, "Directory") || contains(module, "TIFFFetch") ||
        contains(text, "directory") || contains(text, "IFD") || contains(text, "TIFF header") ||
        contains(text, "required") || contains(text, "Incorrect") || contains(text, "Invalid"))
        return OCodecMalformed;
    return OCodecInvalid;
}

uint16_t u16_at(const uint8_t* p, bool big) {
    return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// An unsigned number of `n` bytes.
uint64_t number_at(const uint8_t* p, int n, bool big) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[big ? i : n - 1 - i];
    return v;
}

// TIFF's version numbers: the classic file of 32-bit offsets, and BigTIFF.
constexpr uint16_t kClassicTiff = 42;
constexpr uint16_t kBigTiff = 43;

void copy_text(dTiffInfo& info, _STiffText* field, TIFF* tif, uint32_t tag) {
    const char* text = nullptr;
    if (TIFFGetField(tif, tag, &text) && text && *text)
        info.set_text(field, text, uint32_t(std::strlen(text) + 1));
}

template <size_t N> void copy_floats(float (&target)[N], TIFF* tif, uint32_t tag) {
    float* values = nullptr;
    if (TIFFGetField(tif, tag, &values) && values) std::memcpy(target, values, sizeof target);
}

} // namespace

OTiffRdr::OTiffRdr() {
    install_library_hooks();
}

void OTiffRdr::set_private_directory(const OTiffFieldInfo* table, OSubDirectoryCallback callback,
                                     void* user) {
    private_table_ = table;
    private_callback_ = callback;
    private_user_ = user;
}

void OTiffRdr::record_error(const char* module, const char* text) {
    status.set(classify(module, text), 0);
}

bool OTiffRdr::has_exif() const {
    return exif_.ExifVersion.count() > 0;
}

bool OTiffRdr::read_at(uint64_t offset, uint8_t* field, int size) {
    return offset <= uint64_t(LONG_MAX) && procs.seek(long(offset), 0) >= 0 &&
           procs.read(field, size) == size;
}

bool OTiffRdr::first_directory_has_entries() {
    // BigTIFF: the offset's size (8) and 0, then the 8-byte offset, and 8-byte counts.
    const int offset_bytes = big_tiff_ ? 8 : 4;
    uint8_t field[8];
    if (!read_at(big_tiff_ ? 8 : 4, field, offset_bytes)) return fail(OCodecRead, offset_bytes);
    first_directory_ = number_at(field, offset_bytes, big_endian_);
    const int count_bytes = big_tiff_ ? 8 : 2;
    if (!read_at(first_directory_, field, count_bytes)) return fail(OCodecRead, count_bytes);
    // A directory of no entries describes no page: the file is damaged.
    if (number_at(field, count_bytes, big_endian_) == 0) return fail(OCodecMalformed);
    return true;
}

uint64_t OTiffRdr::next_directory(uint64_t offset) {
    // The link follows the entry count and the entries, as libtiff finds it.
    const int count_bytes = big_tiff_ ? 8 : 2, link_bytes = big_tiff_ ? 8 : 4;
    const uint64_t entry_bytes = big_tiff_ ? 20 : 12, size = uint64_t(file_size_);
    uint8_t field[8];
    if (offset >= size || !read_at(offset, field, count_bytes)) return 0;
    const uint64_t entries = number_at(field, count_bytes, big_endian_);
    // libtiff refuses directories of more entries than a classic count can state.
    if (entries > 0xFFFF) return 0;
    const uint64_t link = offset + count_bytes + entries * entry_bytes;
    if (link + link_bytes > size || !read_at(link, field, link_bytes)) return 0;
    const uint64_t next = number_at(field, link_bytes, big_endian_);
    return next < size ? next : 0;
}

uint64_t OTiffRdr::indexed_directory(int page) {
    if (!index_ || index_->known() == 0) return 0;
    // The chain is followed from the last page the index knows, each directory passed
    // recorded: over all reads of one file no link is read twice. The page is below the
    // count libtiff found by following the same chain, so the walk ends.
    while (index_->known() <= page) {
        const uint64_t next = next_directory(index_->offset(index_->known() - 1));
        if (next == 0 || !index_->add(next)) return 0;
    }
    return index_->offset(page);
}

bool OTiffRdr::open() {
    close();
    uint8_t header[8];
    if (procs.seek(0, 0) != 0 || procs.read(header, 8) != 8) return fail(OCodecRead, 8);
    const bool little = header[0] == 'I' && header[1] == 'I';
    const bool big = header[0] == 'M' && header[1] == 'M';
    const uint16_t version = u16_at(header + 2, big);
    if (!(little || big) || (version != kClassicTiff && version != kBigTiff))
        return fail(OCodecMalformed, OTiffBadHeader);
    // BigTIFF states the size of its offsets, 8, and a 0 after it.
    if (version == kBigTiff && (u16_at(header + 4, big) != 8 || u16_at(header + 6, big) != 0))
        return fail(OCodecMalformed, OTiffBadHeader);
    file_size_ = procs.seek(0, 2);
    big_tiff_ = version == kBigTiff;
    big_endian_ = big;
    if (file_size_ < 8 || !first_directory_has_entries()) return false;
    if (procs.seek(0, 0) != 0) return fail(OCodecRead, 8);
    // An index whose first page lies elsewhere was found in other bytes.
    if (index_ && index_->offset(0) != first_directory_) {
        index_->forget_pages();
        index_->add(first_directory_);
    }

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return fail(OCodecNoMemory);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, error_handler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, warning_handler, this);
    // "rm": read only, never map the stream into memory. With the page count known from an
    // earlier read of the same file, "h" as well: libtiff reads the header alone and meets
    // the page's directory first where select_page finds it. Had it read the first
    // directory, any directory it has not met since opening would have it walk the whole
    // chain before reading it.
    const bool counted = index_ && index_->page_count() > 0;
    TIFF* tif =
        TIFFClientOpenExt("stream", counted ? "rmh" : "rm", static_cast<thandle_t>(this), read_proc,
                          write_proc, seek_proc, close_proc, size_proc, nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return fail(OCodecMalformed);
    tif_ = tif;
    if (counted) {
        page_count_ = index_->page_count();
    } else {
        tdir_t pages = TIFFNumberOfDirectories(tif);
        page_count_ = pages > INT_MAX ? INT_MAX : int(pages);
        if (page_count_ <= 0) return fail(OCodecMalformed);
        if (index_) index_->set_page_count(page_count_);
    }
    // Errors libtiff recovered from while opening do not fail the file.
    status = OCodecStatus();
    return true;
}

bool OTiffRdr::select_page(int page) {
    TIFF* tif = static_cast<TIFF*>(tif_);
    if (!tif || page < 0 || page >= page_count_) return fail(OCodecInvalid);
    // A page the index knows is read where it lies; any other is found by libtiff from
    // the first page on.
    const uint64_t offset = indexed_directory(page);
    const int found =
        offset != 0 ? TIFFSetSubDirectory(tif, offset) : TIFFSetDirectory(tif, tdir_t(page));
    if (!found) return fail(OCodecMalformed);
    status = OCodecStatus();
    return read_tags() && read_sub_directories();
}

bool OTiffRdr::read_tags() {
    TIFF* tif = static_cast<TIFF*>(tif_);
    uint16_t v16 = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width_);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length_);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &v16);
    bits_ = v16;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &v16);
    samples_ = v16;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &v16);
    compression_ = v16;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &v16);
    planar_ = v16;
    uint16_t extra = 0;
    uint16_t* kinds = nullptr;
    extra_count_ = first_extra_ = 0;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0 && kinds) {
        extra_count_ = extra < samples_ ? extra : samples_;
        first_extra_ = kinds[0];
    }

    info_.Reset();
    copy_text(info_, &info_.image_description, tif, TIFFTAG_IMAGEDESCRIPTION);
    copy_text(info_, &info_.make, tif, TIFFTAG_MAKE);
    copy_text(info_, &info_.model, tif, TIFFTAG_MODEL);
    copy_text(info_, &info_.software, tif, TIFFTAG_SOFTWARE);
    copy_text(info_, &info_.artist, tif, TIFFTAG_ARTIST);
    copy_text(info_, &info_.rights, tif, TIFFTAG_COPYRIGHT);
    const char* date = nullptr;
    if (TIFFGetField(tif, TIFFTAG_DATETIME, &date) && date) {
        std::strncpy(info_.date_time, date, 19);
        info_.date_time[19] = 0;
    }
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &v16)) info_.orientation = v16;
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &v16)) info_.resolution_unit = v16;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &info_.x_resolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &info_.y_resolution);
    copy_floats(info_.white_point, tif, TIFFTAG_WHITEPOINT);
    copy_floats(info_.primary_chromaticities, tif, TIFFTAG_PRIMARYCHROMATICITIES);
    copy_floats(info_.ycbcr_coefficients, tif, TIFFTAG_YCBCRCOEFFICIENTS);
    copy_floats(info_.reference_black_white, tif, TIFFTAG_REFERENCEBLACKWHITE);
    uint16_t sub_h = 0, sub_v = 0;
    if (TIFFGetField(tif, TIFFTAG_YCBCRSUBSAMPLING, &sub_h, &sub_v)) {
        info_.ycbcr_subsampling[0] = sub_h;
        info_.ycbcr_subsampling[1] = sub_v;
    }
    if (TIFFGetField(tif, TIFFTAG_YCBCRPOSITIONING, &v16)) info_.ycbcr_positioning = v16;
    bottom_up_ = info_.orientation == 3 || info_.orientation == 4 || info_.orientation == 7 ||
                 info_.orientation == 8;

    uint64_t offset64 = 0;
    uint32_t offset32 = 0;
    exif_offset_ = gps_offset_ = private_offset_ = 0;
    if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &offset64) && offset64 <= UINT32_MAX)
        exif_offset_ = uint32_t(offset64);
    offset64 = 0;
    if (TIFFGetField(tif, TIFFTAG_GPSIFD, &offset64) && offset64 <= UINT32_MAX)
        gps_offset_ = uint32_t(offset64);
    if (TIFFGetField(tif, kPrivateTag, &offset32)) private_offset_ = offset32;

    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &v16)) {
        photometric_ = v16;
    } else if (color_samples() == 1) {
        photometric_ = PHOTOMETRIC_MINISBLACK;
    } else if (color_samples() == 3) {
        photometric_ = PHOTOMETRIC_RGB;
    } else {
        return fail(OCodecUnsupported, OTiffNoPhotometric);
    }
    conversion_photometric_ = photometric_;
    uint32_t rows = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    rows_per_strip_ = rows == 0 || rows > length_ ? length_ : rows;
    return true;
}

bool OTiffRdr::read_sub_directories() {
    TIFF* tif = static_cast<TIFF*>(tif_);
    OSubDirectorySource source;
    source.procs = &procs;
    source.big_endian = TIFFIsBigEndian(tif) != 0;
    source.samples_per_pixel = samples_;
    source.status = &status;
    source.warning = discard_warning;
    exif_.Reset();
    if (exif_offset_ > 0 && !read_exif_sub_directory(source, exif_offset_, &exif_))
        return fail(OCodecMalformed);
    if (private_offset_ > 0 && private_table_ &&
        !read_sub_directory(source, private_offset_, private_table_, private_callback_,
                            private_user_))
        return fail(OCodecMalformed);
    return true;
}

uint64_t OTiffRdr::page_bytes() const {
    return (uint64_t(width_) * uint64_t(samples_) * uint64_t(bits_) + 7) / 8 * length_;
}

bool OTiffRdr::check_holds() {
    if (width_ == 0 || length_ == 0 || page_bytes() > uint64_t(file_size_) * kMaxExpansion ||
        page_bytes() > blocks_can_give())
        return fail(OCodecMalformed);
    return true;
}

uint64_t OTiffRdr::blocks_can_give() const {
    // Decoded bytes one byte of the page's data gives at most, by compression: stored
    // bytes; a PackBits run of two bytes repeats one byte 128 times; an LZW code of no fewer
    // than 12 bits stands for at most 4096 bytes once its table is full; deflate expands
    // no more than 1032 times. Other compressions are bounded by the file's size alone.
    uint64_t ratio;
    switch (compression_) {
    case COMPRESSION_NONE:
        ratio = 1;
        break;
    case COMPRESSION_PACKBITS:
        ratio = 64;
        break;
    case COMPRESSION_LZW:
        ratio = 4096 * 8 / 12 + 1;
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        ratio = 1032;
        break;
    default:
        return UINT64_MAX;
    }
    // Subsampled YCbCr data holds fewer samples than the page's pixels have.
    if (photometric_ == PHOTOMETRIC_YCBCR) return UINT64_MAX;
    TIFF* tif = static_cast<TIFF*>(tif_);
    // The blocks' byte counts as the directory states them, each no larger than the file:
    // a file cut short still has its blocks counted whole, and is told as ending early.
    // The count stops once the blocks can give the page.
    const uint64_t file = uint64_t(file_size_), page = page_bytes();
    uint64_t bytes = 0;
    const uint32_t blocks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < blocks && bytes * ratio < page; ++i) {
        int error = 0;
        bytes += std::min(uint64_t(TIFFGetStrileByteCountWithErr(tif, i, &error)), file);
        if (error) return UINT64_MAX;
    }
    return bytes * ratio;
}

bool OTiffRdr::check_size() {
    if (!check_holds()) return false;
    if (uint64_t(width_) * length_ > uint64_t(dMaxDirectPixels)) return fail(OCodecNoMemory);
    return true;
}

void OTiffRdr::close() {
    if (tif_) TIFFClose(static_cast<TIFF*>(tif_));
    tif_ = nullptr;
}
