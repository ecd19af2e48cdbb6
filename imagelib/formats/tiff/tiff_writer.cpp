/*
 * Builds little-endian TIFF directories and appends them to a stream reached through procs. The
 * setters store each tag in an entry table and mirror the ones needed later in dir_.
 * write_directory then picks a codec, counts strips, links a new directory at the stream's end and
 * writes its values and sub-directories, keeping the main entries in memory as images_.
 * finish_directory patches the strip offsets and counts into them once the strips are done. The
 * order is open, setters, write_directory, strip data, finish_directory, and again from the
 * setters for another page, then close.
 */
#include "formats/tiff/tiff_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/model/colormap.h"
#include "formats/exif/tiff_dir_entry.h"
#include "formats/exif/tiff_entry_values.h"
#include "formats/tiff/tiff_codec_choice.h"
#include "formats/tiff/tiff_rational.h"

// Entry images and value blocks are written from host values.
static_assert(std::endian::native == std::endian::little, "the TIFF writer writes host order");

namespace {

// Bounds the stack array in write_entry_image that floats are converted into; longer float arrays
// are refused, while ready-made rational pairs bypass it.
constexpr uint32_t kMaxRationals = 50;

void put16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
// Copies bytes because the target is often unaligned: the value field of the first entry lies at
// byte 10 of a directory image.
void put32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// TIFF wants directories on even offsets: 13 becomes 14 and 14 stays. The result is cut to 32
// bits, so callers check the range first.
uint32_t even_after(long end) {
    return uint32_t((end + 1) & ~1L);
}

} // namespace

OTiffWtr::OTiffWtr()
    : main_(new OTiffEntryTable), gps_(new OTiffEntryTable), private_(new OTiffEntryTable),
      exif_entries_(new OTiffEntryTable(64)), codec_(new OTiffNoCodec) {}

// Turns a table's answer into this class's status; whatever is neither stored nor out of memory
// counts as invalid input.
bool OTiffWtr::store(OTiffStoreResult result) {
    switch (result) {
    case OTiffStoreResult::Stored:
        return true;
    case OTiffStoreResult::NoMemory:
        return fail(OCodecNoMemory);
    default:
        return fail(OCodecInvalid);
    }
}

// Keeps dir_ in step with the single-valued tags, because strip counting, codec choice and
// BitsPerSample work from dir_ and not from the table. Tags held as 16 bits take the low half of
// the value.
void OTiffWtr::update_state(uint16_t tag, uint32_t v) {
    auto low = uint16_t(v);
    switch (tag) {
    case 254:
        dir_.new_subfile_type = v;
        break;
    case 256:
        dir_.image_width = v;
        break;
    case 257:
        dir_.image_length = v;
        break;
    case 258:
        dir_.bits_per_sample = low;
        break;
    case 259:
        dir_.compression = low;
        break;
    case 262:
        dir_.photometric = low;
        break;
    case 266:
        dir_.fill_order = low;
        break;
    case 274:
        dir_.orientation = low;
        break;
    case 277:
        // A count of 0 would leave BitsPerSample without values and a separate-plane page without
        // strips.
        dir_.samples_per_pixel = low ? low : 1;
        break;
    case 278:
        // setup_strips divides by this, so 0 must not get in; the largest value makes the whole
        // image one strip.
        dir_.rows_per_strip = v ? v : 0xFFFFFFFF;
        break;
    case 284:
        dir_.planar_configuration = low;
        break;
    case 296:
        dir_.resolution_unit = low;
        break;
    case 317:
        dir_.predictor = low;
        break;
    case 322:
        // Either tile tag alone switches the page to tiles; setup_strips then insists that both
        // sizes are nonzero.
        dir_.tile_width = v, dir_.tiled = true;
        break;
    case 323:
        dir_.tile_length = v, dir_.tiled = true;
        break;
    case 531:
        dir_.ycbcr_positioning = low;
        break;
    default:
        break;
    }
}

bool OTiffWtr::set_value(uint16_t tag, uint16_t type, uint32_t value) {
    // Readers refuse a RowsPerStrip of 0; the file says "the whole image" as the cache does.
    if (tag == 278 && value == 0) value = 0xFFFFFFFF;
    // The table goes first, so a refused value leaves dir_ as it was.
    if (!store(main_->set_value(tag, type, value))) return false;
    update_state(tag, value);
    return true;
}

bool OTiffWtr::set_float(uint16_t tag, uint16_t type, float value) {
    if (!store(main_->set_float(tag, type, value))) return false;
    if (tag == 282)
        dir_.x_resolution = value;
    else if (tag == 283)
        dir_.y_resolution = value;
    return true;
}

// Tags mirrored in dir_ are checked for a minimum count before their data is read; the rest go
// straight to the table.
bool OTiffWtr::set_array(uint16_t tag, uint16_t type, uint32_t count, const void* data) {
    // Takes exactly n floats, ignores extra ones, and stores them as rationals whatever type the
    // caller named.
    auto floats = [&](float* cache, uint32_t n) {
        if (count < n || !data) return fail(OCodecInvalid);
        std::memcpy(cache, data, sizeof(float) * n);
        return store(main_->set_array(tag, OTiffRational, n, cache));
    };
    switch (tag) {
    case 297: {
        if (count < 2 || !data) return fail(OCodecInvalid);
        std::memcpy(dir_.page_number, data, 4);
        return store(main_->set_array(tag, OTiffShort, 2, dir_.page_number));
    }
    case 318:
        return floats(dir_.white_point, 2);
    case 319:
        return floats(dir_.primary_chromaticities, 6);
    case 532:
        return floats(dir_.reference_black_white, 6);
    case 338: {
        // The entry keeps the full count but the cache stops at ten: of 12 values, 12 go to the
        // table and 10 to dir_.
        uint32_t n = count < 10 ? count : 10;
        if (n > 0 && !data) return fail(OCodecInvalid);
        if (!store(main_->set_array(tag, type, count, data))) return false;
        if (n > 0) std::memcpy(dir_.extra_samples, data, 2 * n);
        dir_.extra_sample_count = int(n);
        return true;
    }
    case 529: {
        if (count < 3 || !data) return fail(OCodecInvalid);
        if (!store(main_->set_array(tag, type, count, data))) return false;
        std::memcpy(dir_.ycbcr_coefficients, data, sizeof dir_.ycbcr_coefficients);
        return true;
    }
    case 530: {
        if (count < 2 || !data) return fail(OCodecInvalid);
        uint16_t pair[2];
        std::memcpy(pair, data, 4);
        // Zero factors are replaced before the table sees them, so {0, 0} is stored as 2 and 1 and
        // the file agrees with dir_.
        dir_.ycbcr_subsampling[0] = pair[0] ? pair[0] : 2;
        dir_.ycbcr_subsampling[1] = pair[1] ? pair[1] : 1;
        return store(main_->set_array(tag, OTiffShort, 2, dir_.ycbcr_subsampling));
    }
    default:
        return store(main_->set_array(tag, type, count, data));
    }
}

bool OTiffWtr::set_image_size(uint32_t width, uint32_t height) {
    return set_value(256, OTiffLong, width) && set_value(257, OTiffLong, height);
}

// Turns an image's metadata into entries. Empty fields are skipped, except resolution, which is
// written in every case. The first failure ends the call, and entries stored before it stay in the
// table.
bool OTiffWtr::set_tiff_info(const _STiffInfo* info, bool ycbcr, bool skip_subsampling,
                             int subsampling_mode) {
    if (!info) return fail(OCodecInvalid);
    auto stored = [&](bool ok) { return ok || fail(OCodecNoMemory); };
    if (ycbcr) {
        if (!skip_subsampling) {
            uint16_t h = info->ycbcr_subsampling[0], v = info->ycbcr_subsampling[1];
            // Mode 0 or less keeps the factors. Mode 1 limits them to 1 or 2 across and 1 down;
            // from mode 2 on, 2 down is kept as well. So 4 x 2 becomes 2 x 1 in mode 1 and 2 x 2
            // in mode 2.
            if (subsampling_mode >= 1) {
                h = h == 1 ? 1 : 2;
                v = subsampling_mode >= 2 && v == 2 ? 2 : 1;
            }
            uint16_t pair[2] = {h, v};
            if (!stored(set_array(530, OTiffShort, 2, pair))) return false;
        }
        if (!stored(set_value(531, OTiffShort, 1))) return false;
        if (info->ycbcr_coefficients[0] > 0 &&
            !stored(set_array(529, OTiffRational, 3, info->ycbcr_coefficients)))
            return false;
    }
    // A TIFF date is 19 characters and a NUL, hence the count of 20 below. Other lengths are
    // skipped without an error, and strnlen keeps the scan inside the field when it has no NUL.
    if (strnlen(info->date_time, sizeof info->date_time) == 19) {
        if (!fill_date_time(dir_.date_time, info->date_time)) return fail(OCodecInvalid);
        if (!stored(set_array(306, OTiffAscii, 20, dir_.date_time))) return false;
    }
    if (info->orientation != 0 && !stored(set_value(274, OTiffShort, info->orientation)))
        return false;
    // Resolution is always written per inch (unit 2). Values per centimetre (unit 3) are scaled,
    // so 100 becomes 254; a missing value becomes 72.
    float scale = info->resolution_unit == 3 ? 2.54f : 1.0f;
    float x = info->x_resolution > 0 ? info->x_resolution * scale : 72.0f;
    float y = info->y_resolution > 0 ? info->y_resolution * scale : 72.0f;
    if (!stored(set_value(296, OTiffShort, 2)) || !stored(set_float(282, OTiffRational, x)) ||
        !stored(set_float(283, OTiffRational, y)))
        return false;
    // The count written is the text's own length; nothing is added here for a terminator.
    const std::pair<uint16_t, const _STiffText*> texts[] = {
        {270, &info->image_description}, {271, &info->make},   {272, &info->model},
        {305, &info->software},          {315, &info->artist}, {33432, &info->rights}};
    for (auto [tag, text] : texts)
        if (text->length > 0 && text->text &&
            !stored(set_array(tag, OTiffAscii, text->length, text->text)))
            return false;
    // A first value of 0 marks the white point, and likewise the primaries below, as absent.
    if (info->white_point[0] > 0 && !stored(set_array(318, OTiffRational, 2, info->white_point)))
        return false;
    if (info->primary_chromaticities[0] > 0 &&
        !stored(set_array(319, OTiffRational, 6, info->primary_chromaticities)))
        return false;
    return true;
}

// Describes 8-bit pixels with one extra sample, the alpha. Compression 0 becomes 1, no
// compression, and a Predictor entry is made only for LZW (5). The chain stops at the first setter
// that fails.
bool OTiffWtr::set_alpha_layout(uint32_t width, uint32_t height, int compression, uint32_t rows,
                                uint16_t predictor, uint16_t photometric, uint16_t samples) {
    uint16_t scheme = compression ? uint16_t(compression) : 1;
    uint16_t alpha = 1; // associated alpha
    return set_image_size(width, height) && set_value(259, OTiffShort, scheme) &&
           (scheme != 5 || set_value(317, OTiffShort, predictor)) &&
           set_value(278, OTiffLong, rows) && set_value(258, OTiffShort, 8) &&
           set_value(262, OTiffShort, photometric) && set_value(277, OTiffShort, samples) &&
           set_array(338, OTiffShort, 1, &alpha);
}

// Predictor 2 is horizontal differencing and photometric 2 is RGB, with alpha as the fourth
// sample.
bool OTiffWtr::set_rgba_layout(uint32_t width, uint32_t height, int compression, uint32_t rows) {
    return set_alpha_layout(width, height, compression, rows, 2, 2, 4);
}

// No differencing (1), since neighbouring palette indexes are not related amounts; photometric 3
// with an index and an alpha sample. The colours themselves need a separate set_colormap call.
bool OTiffWtr::set_palette_layout(uint32_t width, uint32_t height, int compression, uint32_t rows) {
    return set_alpha_layout(width, height, compression, rows, 1, 3, 2);
}

// ColorMap holds 256 reds, then 256 greens, then 256 blues, each 16 bits. Multiplying by 257 maps
// 0..255 onto the full range: 128 becomes 32896 and 255 becomes 65535. Slots past count, or all of
// them when colors is null, stay black.
bool OTiffWtr::set_colormap(const dColorPacket* colors, int count) {
    uint16_t map[768] = {};
    int n = colors ? (count < 256 ? count : 256) : 0;
    for (int i = 0; i < n; ++i) {
        map[i] = uint16_t(colors[i].r * 257);
        map[256 + i] = uint16_t(colors[i].g * 257);
        map[512 + i] = uint16_t(colors[i].b * 257);
    }
    return set_array(320, OTiffShort, 768, map) || fail(OCodecNoMemory);
}

// Starts a new file or prepares to append to an existing one, and drops any state left from
// earlier use.
bool OTiffWtr::open() {
    codec_.reset(new (std::nothrow) OTiffNoCodec);
    buffer_.reset();
    buffer_size_ = buffer_used_ = 0;
    current_strip_ = -1;
    current_row_ = 0;
    uint8_t head[8];
    // A stream that cannot supply 8 bytes counts as new and gets a fresh header.
    bool existing = procs.seek(0, 0) == 0 && procs.read(head, 8) == 8;
    if (!existing) {
        static constexpr uint8_t fresh[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
        std::memcpy(header_, fresh, 8);
        if (procs.seek(0, 0) != 0 || procs.write(header_, 8) != 8) return fail(OCodecWrite, 8);
        static constexpr uint8_t marker[6] = {'W', 'O', 'X', 0, 0, 0};
        // The marker fills bytes 8 to 13, so the first directory of such a file starts at 14 or
        // later.
        if (layered && procs.write(marker, 6) != 6) return fail(OCodecWrite, 6);
        first_dir_ = 0;
    } else {
        // Only little-endian classic TIFF can be extended, because offsets and counts are copied
        // to and from host integers without swapping.
        if (head[0] != 'I' || head[1] != 'I' || head[2] != 42 || head[3] != 0) {
            close();
            return fail(OCodecMalformed, 4096);
        }
        std::memcpy(header_, head, 8);
        // A nonzero offset here makes link_directory append to the existing chain instead of
        // filling in the header.
        std::memcpy(&first_dir_, head + 4, 4);
    }
    reset_directory();
    opened_ = true;
    return true;
}

// Forgets one page but keeps opened_, header_ and first_dir_, so that another page can follow in
// the same file. An index of -1 tells finish_directory that there is no such strip entry.
void OTiffWtr::reset_directory() {
    main_->clear();
    gps_->clear();
    private_->clear();
    exif_entries_->clear();
    dir_ = OTiffDirState{};
    strips_per_image_ = total_strips_ = 0;
    strip_offsets_.reset();
    strip_counts_.reset();
    images_.reset();
    image_count_ = 0;
    offsets_index_ = counts_index_ = -1;
    directory_open_ = writing_setup_ = post_encode_pending_ = false;
}

// Counts the strips or tiles and makes their offset and count arrays, both zeroed. The entries
// must be in the table before write_table lays it out; their real values follow in
// finish_directory.
bool OTiffWtr::setup_strips() {
    if (dir_.image_width == 0 || dir_.image_length == 0) return fail(OCodecRange);
    uint64_t per_image;
    if (dir_.tiled) {
        if (dir_.tile_width == 0 || dir_.tile_length == 0) return fail(OCodecRange);
        uint64_t across = (uint64_t(dir_.image_width) + dir_.tile_width - 1) / dir_.tile_width;
        uint64_t down = (uint64_t(dir_.image_length) + dir_.tile_length - 1) / dir_.tile_length;
        per_image = across * down;
    } else {
        // Rounds up in 64 bits: 1000 rows at 64 a strip give 1063 / 64 = 16, and the "whole image"
        // value gives 1 without overflowing.
        per_image = (uint64_t(dir_.image_length) + dir_.rows_per_strip - 1) / dir_.rows_per_strip;
    }
    // Separate planes (2) repeat the whole set for each sample: 16 strips of 3 samples make 48.
    uint64_t total = per_image * (dir_.planar_configuration == 2 ? dir_.samples_per_pixel : 1);
    // Each strip costs 8 bytes of arrays; a count no real image reaches is refused.
    if (total == 0 || total > (1u << 26)) return fail(OCodecRange);
    strips_per_image_ = uint32_t(per_image);
    total_strips_ = uint32_t(total);
    strip_offsets_.reset(new (std::nothrow) uint32_t[total]());
    strip_counts_.reset(new (std::nothrow) uint32_t[total]());
    if (!strip_offsets_ || !strip_counts_) return fail(OCodecNoMemory, int32_t(total * 4));
    uint16_t offsets_tag = dir_.tiled ? 324 : 273;
    uint16_t counts_tag = dir_.tiled ? 325 : 279;
    return store(main_->set_array(offsets_tag, OTiffLong, total_strips_, strip_offsets_.get())) &&
           store(main_->set_array(counts_tag, OTiffLong, total_strips_, strip_counts_.get()));
}

// Makes the directory at offset reachable, through the header if it is the first, otherwise by
// replacing the zero that ends the chain. place_directory calls it before the directory's own
// bytes are written.
bool OTiffWtr::link_directory(uint32_t offset) {
    if (first_dir_ == 0) {
        first_dir_ = offset;
        put32(header_ + 4, offset);
        return write_at(0, header_, 8) || fail(OCodecWrite, 8);
    }
    // Nothing is read beyond the stream's end (a memory block would grow to reach it).
    long end = procs.seek(0, 2);
    if (end < 0) return fail(OCodecRead);
    // Brent's cycle check: a chain that comes back to a directory it passed is malformed.
    uint32_t at = first_dir_;
    uint32_t checkpoint = at;
    uint64_t steps = 0, span = 1;
    for (;;) {
        uint16_t n;
        uint32_t next;
        if (long(at) + 2 > end || !read_at(at, &n, 2)) return fail(OCodecRead, 2);
        // The next-directory offset follows a 2-byte count and 12 bytes an entry: with 10 entries
        // at 8, it is at 130.
        long next_at = long(at) + 2 + 12L * n;
        if (next_at + 4 > end || !read_at(next_at, &next, 4)) return fail(OCodecRead, 4);
        if (next == 0) return write_at(next_at, &offset, 4) || fail(OCodecWrite, 4);
        at = next;
        if (at == checkpoint) return fail(OCodecMalformed);
        // The checkpoint moves up after 1, 2, 4 and so on steps. In a chain A, B, A the checkpoint
        // becomes B after one step, and two steps later the walk meets B again and stops.
        if (++steps == span) {
            checkpoint = at;
            span *= 2;
            steps = 0;
        }
    }
}

bool OTiffWtr::place_directory() {
    long end = procs.seek(0, 2);
    if (end < 0) return fail(OCodecWrite);
    // Offsets are 32 bits wide; the extra 1 leaves room for rounding up to even.
    if (end + 1 > long(UINT32_MAX)) return fail(OCodecWrite);
    dir_offset_ = even_after(end);
    if (dir_offset_ < 8) return fail(OCodecInvalid);
    return link_directory(dir_offset_);
}

// Succeeds only when the seek lands exactly on offset and the full size is transferred; write_at
// keeps the same rule.
bool OTiffWtr::read_at(long offset, void* data, int size) {
    return procs.seek(offset, 0) == offset && procs.read(data, size) == size;
}

bool OTiffWtr::write_at(long offset, const void* data, int size) {
    return procs.seek(offset, 0) == offset && procs.write(data, size) == size;
}

// Writes a value block at the cursor and moves the cursor to the next even offset, so 7 bytes at
// 100 leave it at 108. A failure leaves the cursor alone.
bool OTiffWtr::write_block(uint32_t* value_offset, const void* data, uint32_t size) {
    if (size > INT32_MAX || uint64_t(*value_offset) + size + 1 > UINT32_MAX)
        return fail(OCodecWrite, int32_t(size));
    if (!write_at(*value_offset, data, int(size))) return fail(OCodecWrite, int32_t(size));
    *value_offset += (size + 1) & ~1u;
    return true;
}

// Fills one 12-byte entry: tag, type, count, then the value itself if it fits in 4 bytes, or else
// the offset of a block written at the cursor. The special handling of bit depth and strips needs
// main, and index is the entry's place in the sorted table.
bool OTiffWtr::write_entry_image(const OTiffEntry& e, uint8_t image[12], uint32_t* value_offset,
                                 bool main, int index) {
    put16(image, e.tag);
    put16(image + 2, e.type);
    put32(image + 4, e.count);
    std::memset(image + 8, 0, 4);
    uint8_t* field = image + 8;
    if (main && e.tag == 258) {
        // One copy of the bit depth per sample, whatever the entry held.
        uint16_t n = dir_.samples_per_pixel;
        std::unique_ptr<uint16_t[]> bits(new (std::nothrow) uint16_t[n]);
        if (!bits) return fail(OCodecNoMemory, 2 * n);
        std::fill(bits.get(), bits.get() + n, dir_.bits_per_sample);
        put16(image + 2, OTiffShort);
        put32(image + 4, n);
        // Two 16-bit depths fill the 4-byte field exactly; RGBA's four take an 8-byte block.
        if (n <= 2) {
            std::memcpy(field, bits.get(), 2 * size_t(n));
            return true;
        }
        put32(field, *value_offset);
        return write_block(value_offset, bits.get(), 2u * n);
    }
    bool strip_array = main && (e.tag == 273 || e.tag == 279 || e.tag == 324 || e.tag == 325);
    if (strip_array) {
        bool offsets = e.tag == 273 || e.tag == 324;
        (offsets ? offsets_index_ : counts_index_) = index;
        // A single strip's value belongs in the field itself, which stays 0 until finish_directory
        // fills it. With more strips, the block written below reserves the space that is
        // overwritten later.
        if (total_strips_ <= 1) return true;
        uint32_t at = *value_offset;
        (offsets ? offsets_block_ : counts_block_) = at;
        put32(field, at);
        return write_block(value_offset, e.data.get(), total_strips_ * 4);
    }
    // The field stays 0 here; write_sub_directory puts in the offset once it knows where the
    // sub-directory goes.
    if (e.tag == kExifTag || e.tag == kGpsTag || e.tag == kPrivateTag) {
        put16(image + 2, OTiffLong);
        put32(image + 4, 1);
        return true;
    }
    int size = tiff_type_size(e.type);
    if (size == 0) return fail(OCodecInvalid);
    if (e.type == OTiffRational || e.type == OTiffSRational) {
        if (e.rational_pairs) {
            put32(field, *value_offset);
            return e.data && write_block(value_offset, e.data.get(), e.count * 8);
        }
        if (e.count > kMaxRationals || (e.count >= 2 && !e.data)) return fail(OCodecInvalid);
        uint32_t den = e.tag == 318 ? 10000 : e.tag == 529 ? 1000 : 0;
        OTiffRationalWords words[kMaxRationals];
        // A single float sits in the entry's own value bytes, two or more in its data.
        const uint8_t* floats = e.count >= 2 ? e.data.get() : e.value;
        for (uint32_t i = 0; i < e.count; ++i) {
            float x;
            std::memcpy(&x, floats + 4 * i, 4);
            words[i] = tiff_rational(x, den);
        }
        put32(field, *value_offset);
        return write_block(value_offset, words, e.count * 8);
    }
    if (tiff_values_fit(e.type, e.count)) {
        const uint8_t* from = e.data ? e.data.get() : e.value;
        std::memcpy(field, from, size_t(e.count) * size);
        return true;
    }
    // A value too large for the field has nowhere to come from without data.
    if (!e.data) return fail(OCodecInvalid);
    put32(field, *value_offset);
    return write_block(value_offset, e.data.get(), e.count * uint32_t(size));
}

// Lays out a directory at a given offset, with its value blocks directly after it: 10 entries at 8
// take 126 bytes, so values start at 134. The blocks are written at once, the directory after
// them.
bool OTiffWtr::write_table(OTiffEntryTable& table, uint32_t at, bool main) {
    // TIFF wants ascending tags, and the strip indexes recorded below are positions in this order.
    table.sort();
    int n = table.count();
    std::unique_ptr<uint8_t[]> images(new (std::nothrow) uint8_t[12 * size_t(n) + 6]);
    if (!images) return fail(OCodecNoMemory, 12 * n);
    uint32_t value_offset = at + 2 + 12 * uint32_t(n) + 4;
    for (int i = 0; i < n; ++i)
        if (!write_entry_image(table[i], images.get() + 2 + 12 * i, &value_offset, main, i))
            return false;
    put16(images.get(), uint16_t(n));
    std::memset(images.get() + 2 + 12 * n, 0, 4);
    // The main directory is only kept, since sub-directory offsets are still to be patched into
    // it.
    if (main) {
        main_values_end_ = value_offset;
        images_ = std::move(images);
        image_count_ = n;
        return true;
    }
    return write_at(at, images.get(), 12 * n + 6) || fail(OCodecWrite, 12 * n + 6);
}

bool OTiffWtr::write_sub_directory(uint16_t tag, OTiffEntryTable& table) {
    // If the main directory had no value blocks, the stream still ends before the space set aside
    // for it, so the end alone would not do.
    long end = procs.seek(0, 2);
    // Never inside the main directory, whose own bytes are written last.
    long from = end > long(main_values_end_) ? end : long(main_values_end_);
    if (end <= 0 || from > 0x7FFFFFFE) return fail(OCodecWrite);
    uint32_t at = even_after(from);
    for (int i = 0; i < image_count_; ++i) {
        uint8_t* image = images_.get() + 2 + 12 * i;
        uint16_t image_tag;
        std::memcpy(&image_tag, image, 2);
        if (image_tag == tag) put32(image + 8, at);
    }
    return write_table(table, at, false);
}

// Writes the page's directory ahead of its strips. With skip_setup the codec, row sizes and strip
// arrays are taken as they stand.
bool OTiffWtr::write_directory(bool skip_setup) {
    if (!opened_) return fail(OCodecInvalid);
    if (!skip_setup) {
        codec_ = make_tiff_codec(dir_.compression, dir_.predictor);
        if (!codec_) {
            // Puts a placeholder back, as the failed choice left codec_ null.
            codec_.reset(new (std::nothrow) OTiffNoCodec);
            return false;
        }
        // A scheme that cannot work with these tags has reported why; the status stays.
        if (!compute_row_sizes() || !codec_->setup(*this) || !setup_strips()) return false;
    }
    if (!place_directory()) return false;
    if (!write_table(*main_, dir_offset_, true)) return false;
    // Sub-directories come after write_table, which provides the images_ they patch and the
    // main_values_end_ they must stay beyond.
    if (main_->find(kExifTag) &&
        !(build_exif_table() && write_sub_directory(kExifTag, *exif_entries_)))
        return false;
    if (main_->find(kGpsTag) && !write_sub_directory(kGpsTag, *gps_)) return false;
    if (main_->find(kPrivateTag) && !write_sub_directory(kPrivateTag, *private_)) return false;
    int size = 12 * image_count_ + 6;
    if (!write_at(dir_offset_, images_.get(), size)) return fail(OCodecWrite, size);
    directory_open_ = true;
    return true;
}

// Completes the page begun by write_directory. Without an open directory and writing_setup_ it
// writes nothing, clears the open flag and returns false.
bool OTiffWtr::finish_directory() {
    if (!directory_open_ || !writing_setup_) {
        directory_open_ = false;
        return false;
    }
    // Must run while buffer_ is still held and before the strip arrays are written out.
    bool ok = end_strip();
    buffer_.reset();
    buffer_size_ = buffer_used_ = 0;
    // One strip goes into the entry's field, several over the block reserved earlier. setup_strips
    // allows at most 2^26 strips, so the size of 2^28 bytes fits an int.
    auto store_array = [&](int index, uint32_t block, const uint32_t* values) {
        if (index < 0) return true;
        if (total_strips_ == 1) {
            put32(images_.get() + 2 + 12 * index + 8, values[0]);
            return true;
        }
        return write_at(block, values, int(total_strips_ * 4)) || fail(OCodecWrite);
    };
    ok = ok && store_array(offsets_index_, offsets_block_, strip_offsets_.get()) &&
         store_array(counts_index_, counts_block_, strip_counts_.get());
    // Rewrites the entries only, leaving the count before them and the next-directory offset after
    // them untouched.
    int size = 12 * image_count_;
    ok = ok && (write_at(dir_offset_ + 2, images_.get() + 2, size) || fail(OCodecWrite, size));
    codec_.reset(new (std::nothrow) OTiffNoCodec);
    // Runs even after a failure, so the next page starts empty.
    reset_directory();
    current_strip_ = -1;
    current_row_ = 0;
    return ok;
}

// Finishes a directory that is still open but returns true whatever came of it; a caller that
// needs the result calls finish_directory first.
bool OTiffWtr::close() {
    if (directory_open_) finish_directory();
    codec_.reset(new (std::nothrow) OTiffNoCodec);
    buffer_.reset();
    buffer_size_ = buffer_used_ = 0;
    reset_directory();
    opened_ = false;
    return true;
}
