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
        !blocks_can_fill())
        return fail(OCodecMalformed);
    return true;
}

namespace {

/// The position of each code length in the order a deflate block's header sends the code
/// lengths of its code-length code (RFC 1951, 3.2.7).
constexpr int kCodeLengthPosition[16] = {3, 17, 15, 13, 11, 9, 7, 5, 4, 6, 8, 10, 12, 14, 16, 18};

/// The most bytes a zlib stream of `bytes` bytes decodes to. After the stream's 2-byte
/// header, a block of the fixed code gives at most a literal (8 bits) then 258 bytes each 13
/// bits (the longest match, 8 bits, at distance 1, 5 bits), after its 3-bit header. A block
/// of its own codes gives 258 bytes for each match, whose length code of a bits and
/// distance code of b bits cost a + b, after a header of at least 17 bits and 3 bits for
/// each code length sent up to the farthest one of a and b (and 2 bits of code lengths):
/// 1032 bytes a byte at most, reached only by 1-bit codes, whose length is sent last. Bits
/// short of a match still give a few literals: the matches are counted up. More blocks cost
/// more headers; stored data gives a byte a byte.
uint64_t deflate_can_give(uint64_t bytes) {
    if (bytes <= 2) return 0;
    const uint64_t bits = (bytes - 2) * 8;
    const auto matches = [](uint64_t left, uint64_t cost) { return (left + cost - 1) / cost; };
    uint64_t most = bits;
    if (bits > 11) most = std::max(most, 1 + 258 * matches(bits - 11, 13));
    for (int a = 1; a <= 15; ++a)
        for (int b = 1; b <= 15; ++b) {
            const uint64_t header =
                17 + 3 * uint64_t(1 + std::max(kCodeLengthPosition[a], kCodeLengthPosition[b])) + 2;
            if (bits > header + 1)
                most = std::max(most, 1 + 258 * matches(bits - header - 1, uint64_t(a + b)));
        }
    return most;
}

/// The most bytes LZW data of `bytes` bytes decodes to: codes of at least 9 bits, the i-th
/// after a clear code no longer than i bytes, and none longer than the table's 4096 entries.
uint64_t lzw_can_give(uint64_t bytes) {
    const uint64_t codes = bytes * 8 / 9;
    if (codes <= 4096) return codes * (codes + 1) / 2;
    return 4096 * 4097 / 2 + (codes - 4096) * 4096;
}

/// The least bytes of a JPEG stream of `components` components that codes `blocks` blocks
/// of its first: the start of image, the frame header, one scan header, and a bit for each
/// block (a DC difference and an end of block each take a Huffman code of at least a bit).
uint64_t jpeg_least(uint64_t components, uint64_t blocks) {
    return 2 + (10 + 3 * components) + (8 + 2) + (blocks + 7) / 8;
}

/// Whether the JPEG stream whose first bytes are `head` codes arithmetically (its frame
/// marker is SOF9 to SOF15 but DHT's C4, JPG's C8 and DAC's CC): such a block may take less than
/// a bit. A stream whose frame is not found is no arithmetic one.
bool jpeg_arithmetic(const uint8_t* head, size_t size) {
    size_t at = 2;
    while (at + 4 <= size && head[at] == 0xFF) {
        const uint8_t marker = head[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker >= 0xC9;
        if (marker == 0xDA || marker == 0xD9) return false;
        at += 2 + (size_t(head[at + 2]) << 8 | head[at + 3]);
    }
    return false;
}

} // namespace

bool OTiffRdr::blocks_can_fill() {
    TIFF* tif = static_cast<TIFF*>(tif_);
    const bool jpeg = compression_ == COMPRESSION_JPEG;
    // Subsampled YCbCr data holds fewer samples than the page's pixels have (but its JPEG
    // holds a block for every 8 x 8 pixels of luma).
    if (photometric_ == PHOTOMETRIC_YCBCR && !jpeg) return true;
    switch (compression_) {
    case COMPRESSION_NONE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_JPEG:
        break;
    default:
        // Other compressions are bounded by the file's size alone.
        return true;
    }
    // Each strip or tile must be able to give its own rows, whatever the others hold: a
    // strip's rows (the last strip's fewer), a tile's whole size. Separate planes hold a
    // sample a pixel.
    const bool tiled = TIFFIsTiled(tif) != 0;
    const bool planes = planar_ == PLANARCONFIG_SEPARATE;
    const uint64_t pixel_bits = uint64_t(bits_) * uint64_t(planes ? 1 : samples_);
    const uint64_t components = planes ? 1 : uint64_t(samples_);
    uint32_t block_width = width_, block_length = rows_per_strip_;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &block_width);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &block_length);
    }
    if (block_width == 0 || block_length == 0) return false;
    const uint64_t row_bytes = (uint64_t(block_width) * pixel_bits + 7) / 8;
    const uint32_t blocks = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (blocks == 0) return false;
    const uint64_t per_plane = (uint64_t(length_) + block_length - 1) / block_length;
    const uint64_t file = uint64_t(file_size_);
    bool arithmetic_checked = false;
    for (uint32_t i = 0; i < blocks; ++i) {
        uint64_t rows = block_length;
        if (!tiled) {
            const uint64_t first = (i % per_plane) * block_length;
            rows = first >= length_ ? 0 : std::min<uint64_t>(block_length, length_ - first);
        }
        if (rows == 0) continue;
        int error = 0;
        // The directory's byte count, no larger than the file: a file cut short still has
        // its blocks counted whole, and is told as ending early.
        const uint64_t count =
            std::min(uint64_t(TIFFGetStrileByteCountWithErr(tif, i, &error)), file);
        if (error) return true;
        const uint64_t needed = row_bytes * rows;
        bool holds;
        switch (compression_) {
        case COMPRESSION_NONE:
            holds = count >= needed;
            break;
        case COMPRESSION_PACKBITS:
            // A run of two bytes repeats one byte 128 times.
            holds = count * 64 >= needed;
            break;
        case COMPRESSION_LZW:
            holds = lzw_can_give(count) >= needed;
            break;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            holds = deflate_can_give(count) >= needed;
            break;
        case COMPRESSION_CCITTRLE:
            // Each row starts on a byte of its own.
            holds = count >= rows;
            break;
        case COMPRESSION_CCITTRLEW:
            // Each row starts on a 16-bit word of its own.
            holds = count >= 2 * rows - 1;
            break;
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            // A row is at least one code of a bit (the same as the row above).
            holds = count * 8 >= rows;
            break;
        default: { // JPEG
            const uint64_t blocks_8x8 = (uint64_t(block_width) + 7) / 8 * ((rows + 7) / 8);
            holds = count >= jpeg_least(components, 0);
            if (holds && count < jpeg_least(components, blocks_8x8)) {
                // Arithmetic coding may code a block in less than a bit: the first strip
                // short of a bit a block says which coding the page's strips use.
                if (arithmetic_checked) return false;
                arithmetic_checked = true;
                uint8_t head[512] = {};
                const int want = int(std::min<uint64_t>(count, sizeof head));
                const uint64_t at = TIFFGetStrileOffsetWithErr(tif, i, &error);
                if (error || !read_at(at, head, want) || !jpeg_arithmetic(head, size_t(want)))
                    return false;
                return true;
            }
            break;
        }
        }
        if (!holds) return false;
    }
    return true;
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
