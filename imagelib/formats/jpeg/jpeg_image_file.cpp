/*
 * Reads, describes and writes JPEG pictures through the codec objects, turning their failures into
 * the library's error codes. A read fills info_ from the header, checks the claimed size and the
 * scans against the stream, sets the options and decodes into a new image, which the file adopts
 * only when decoding has succeeded. The static read_imageinfo makes the same checks but decodes
 * nothing. A write sends the held image out with the sampling, tables, comment and records kept in
 * info_. The overloads at the end wrap other sources and destinations round the stream versions.
 */
#include "formats/jpeg/jpeg_image_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/io/bytes_left.h"
#include "core/io/stream_overloads.h"
#include "core/model/image_info_readers.h"
#include "formats/jpeg/jpeg_codec.h"

// Ties the stream version of read_imageinfo to the JPEG file type. The cast picks that version
// among the overloads.
const dImageInfoReaderRegistration
    dJPGImageFile::info_reader_(dFileJPEG,
                                static_cast<dImageInfoReader>(&dJPGImageFile::read_imageinfo));

namespace {

// What the codec's progress hook needs to reach the file's monitor.
struct MonitorHook {
    // Const, so that write, a const method, can report progress through the same hook as read.
    const dJPGImageFile* file;
    int id;
};

// user must be the MonitorHook given to set_progress. False means that the user's callback
// cancelled.
bool monitor_hook(void* user, int total, int current) {
    auto* hook = static_cast<MonitorHook*>(user);
    return hook->file->Call_monitor(hook->id, total, current);
}

// Arithmetic coding spends less than a bit on a block of a flat picture: beyond this many
// pixels per byte of input its size claim is not believed.
constexpr long long kPixelsPerByte = 4096;
// Claims up to this size are believed whatever the stream's length.
constexpr long long kPixelsAlwaysAllowed = 1LL << 22;

// Whether the stream can hold the picture its header claims: a Huffman-coded one no fewer
// bytes than its blocks take at one bit each (reader.least_coded_bytes). A file that holds
// less is damaged or cut so short that next to nothing of it would show; it is refused
// before its picture takes any memory, whatever memory is free.
bool size_credible(const OJpegRdr& reader, long long width, long long height, long available) {
    // A negative available gives nothing to compare with, so the claim passes. So does one of up
    // to 4,194,304 pixels, for example 2048 x 2048.
    const long long pixels = width * height;
    if (available < 0 || pixels <= kPixelsAlwaysAllowed) return true;
    const long long least = reader.least_coded_bytes();
    // A grey Huffman-coded picture of 8192 x 8192 has 1,048,576 blocks and so needs 131,072 bytes
    // at one bit each. For arithmetic coding least is -1, and the same size needs 67,108,864 /
    // 4096 = 16,384 bytes.
    return least >= 0 ? least <= available : pixels / kPixelsPerByte <= available;
}

// Whether the scans of a multi-scan file ask for no more decoding than their budget
// (jpeg_scan_budget): dOk, dErrMalformed beyond it, dErrRead when the stream cannot go back
// to where the reader left it. The scans are walked from the file's start (`start`) before
// libjpeg sets aside any coefficient of the picture, so that such a file is damaged at once
// and whatever memory is free. A stream that cannot seek is not walked: the reader's own
// charge, scan by scan as it decodes, bounds it.
int check_scans(const OJpegRdr& reader, InputData* stream, long start) {
    if (!reader.multiple_scans()) return dOk;
    // The source reads in blocks, so the stream already stands beyond the header. This exact
    // position has to come back after the walk, or libjpeg would go on with bytes from the wrong
    // place.
    const long resume = stream->tell();
    if (start < 0 || resume < 0 || stream->seek(start, 0) < 0 || stream->tell() != start)
        return dOk;
    const bool within = jpeg_scans_within_budget(stream, reader.frame_blocks());
    if (stream->seek(resume, 0) < 0 || stream->tell() != resume) return dErrRead;
    return within ? dOk : dErrMalformed;
}

// The resolution of a JFIF header: dots per inch, per centimetre, or an aspect ratio.
void jfif_resolution(const OJpegRdr& reader, float* x, float* y) {
    int dx = 0, dy = 0, unit = 0;
    *x = *y = 72.0f;
    // Without a JFIF marker both stay at 72.
    if (!reader.get_density(&dx, &dy, &unit)) return;
    // An inch is 2.54 cm, so 100 dots per centimetre become 254 per inch. Any other unit is a
    // ratio: x stays 72 and y is scaled, so densities 1 and 2 give 72 and 144. A zero dx would
    // divide by zero and gives 72 instead.
    if (unit == 1) {
        *x = float(dx), *y = float(dy);
    } else if (unit == 2) {
        *x = float(dx * 2.54), *y = float(dy * 2.54);
    } else {
        *y = dx == 0 ? 72.0f : float(72.0 * dy / dx);
    }
}

// The data of one marker segment: 65,535 less the length field.
constexpr long kMaxSegmentData = 65533;

// The version tells whether an Exif directory was really read: read_exif_block also succeeds when
// there is none, and resets the record when the directory is damaged.
bool has_exif_version(const ExifDirInfo* exif) {
    return exif && exif->ExifVersion.count() > 0;
}

// The size limited by an Exif pixel dimension that is valid and smaller.
long exif_limited(long size, const ExifLong& dimension) {
    // A width of 4000 with a dimension of 3000 gives 3000; with 5000, 0 or no valid value it stays
    // 4000. The result is never larger than size.
    const long limit = dimension.valid() ? long(dimension.val()) : 0;
    return limit > 0 && limit < size ? limit : size;
}

using RowConverter = void (*)(uint32_t* out, const uint8_t* row, int width);

// The multiplication repeats the sample in the three colour bytes: 0x80 becomes 0xFF808080.
void grey_to_pixels(uint32_t* out, const uint8_t* row, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = 0xFF000000u | uint32_t(row[x]) * 0x010101u;
}

// Red goes into the high colour byte under an opaque alpha: samples 10, 20, 30 become 0xFF0A141E.
void rgb_to_pixels(uint32_t* out, const uint8_t* row, int width) {
    for (int x = 0; x < width; ++x, row += 3)
        out[x] = 0xFF000000u | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
}

// The samples are taken as inverted, 255 meaning no ink, so each colour is scaled by K: 200 with K
// 128 gives 200 x 128 / 255 = 100. No product exceeds 255 after the division, so nothing spills
// into the neighbouring byte.
void cmyk_to_pixels(uint32_t* out, const uint8_t* row, int width) {
    for (int x = 0; x < width; ++x, row += 4) {
        const uint32_t k = row[3];
        out[x] =
            0xFF000000u | (row[0] * k / 255) << 16 | (row[1] * k / 255) << 8 | row[2] * k / 255;
    }
}

// Merged rows are 32-bit pixels already. decode needs this copy only when the image is narrower
// than the decoded row.
void copy_pixels(uint32_t* out, const uint8_t* row, int width) {
    std::memcpy(out, row, size_t(width) * 4);
}

} // namespace

// Construction ---------------------------------------------------------------------------

dJPGImageFile::dJPGImageFile() {
    // Zero resolution and sampling stand until a read, set_imageinfo or a setter supplies values.
    info_.x_resolution = info_.y_resolution = 0.0f;
    info_.h_sample_factor = info_.v_sample_factor = 0;
    info_.y_qtable.reset_qtable();
    info_.c_qtable.reset_qtable();
}

dJPGImageFile::dJPGImageFile(const dJPGImageFile& other) : dImageFile(other) {
    copy_settings(other);
}

dJPGImageFile& dJPGImageFile::operator=(const dJPGImageFile& other) {
    if (this != &other) {
        dImageFile::operator=(other);
        copy_settings(other);
    }
    return *this;
}

dJPGImageFile::~dJPGImageFile() = default;

// Shared by the copy constructor and the assignment, after the base class has copied its part. A
// new member that has to survive a copy must be added here.
void dJPGImageFile::copy_settings(const dJPGImageFile& other) {
    info_ = other.info_;
    image_width_ = other.image_width_;
    image_height_ = other.image_height_;
    dec_scale_ = other.dec_scale_;
    quality_shift_ = other.quality_shift_;
    use_quality_shift_ = other.use_quality_shift_;
    data_ended_early_ = other.data_ended_early_;
}

// Hands back set_error's answer, so int methods can return it directly; the long and bool ones
// drop it with a comma and return 0 or false. Const because write and other const methods report
// errors too.
int dJPGImageFile::Set_error(int code, int detail, const char* message) const {
    if (message) std::fprintf(stderr, "%s\n", message);
    return set_error(code, detail);
}

// Settings --------------------------------------------------------------------------------

int32_t dJPGImageFile::x_resolution() const {
    // Adding a half rounds to the nearest whole number: 299.7 gives 300. write uses the rounded
    // values for the JFIF density.
    return int32_t(info_.x_resolution + 0.5f);
}
int32_t dJPGImageFile::y_resolution() const {
    return int32_t(info_.y_resolution + 0.5f);
}

int dJPGImageFile::set_image(const dImage* image, bool copy) {
    // write sends the rows to the codec as 32-bit pixels, so only direct-colour images are taken.
    if (!image || image->color_class() != dDirectImageClass) return Set_error(dErrNoImage, -1);
    return dImageFile::set_image(image, copy);
}

int dJPGImageFile::set_x_resolution(int32_t dpi) {
    // The density fields of a JFIF header are 16 bits wide.
    if (dpi < 0 || dpi > 65535) return Set_error(dErrInvalidArg, -1);
    info_.x_resolution = float(dpi);
    return dOk;
}

int dJPGImageFile::set_y_resolution(int32_t dpi) {
    if (dpi < 0 || dpi > 65535) return Set_error(dErrInvalidArg, -1);
    info_.y_resolution = float(dpi);
    return dOk;
}

int dJPGImageFile::set_x_fresolution(float dpi) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(dpi >= 0)) return Set_error(dErrInvalidArg, -1);
    info_.x_resolution = dpi;
    return dOk;
}

int dJPGImageFile::set_y_fresolution(float dpi) {
    if (!(dpi >= 0)) return Set_error(dErrInvalidArg, -1);
    info_.y_resolution = dpi;
    return dOk;
}

// A factor of 4 x 2 makes 8 + 2 = 10 blocks and passes; 3 x 3 makes 11 and is refused.
int dJPGImageFile::set_sample_factor(int h, int v) {
    // libjpeg takes at most 10 blocks per MCU: h x v luminance blocks and two chroma ones.
    if (h < 1 || h > 4 || v < 1 || v > 4 || h * v + 2 > 10) return Set_error(dErrInvalidArg, -1);
    info_.h_sample_factor = h;
    info_.v_sample_factor = v;
    return dOk;
}

// The later of this call and set_q_level decides: this one makes write use scaled standard tables,
// the other the tables in info_.
int dJPGImageFile::set_quality_shift(int n) {
    quality_shift_ = n;
    use_quality_shift_ = true;
    return dOk;
}

// Switches between the two table sources without changing either; a shift set before is kept for
// switching back.
int dJPGImageFile::set_use_quality_shift(bool use) {
    use_quality_shift_ = use;
    return dOk;
}

int dJPGImageFile::set_q_level(int level) {
    info_.set_q_level(level);
    use_quality_shift_ = false;
    return dOk;
}

int dJPGImageFile::set_progressive_mode(int on) {
    info_.progressive_mode = on != 0;
    return dOk;
}

// Takes effect at the next read: 8 is full size, 4 is half.
int dJPGImageFile::set_dec_scale(int eighths) {
    if (eighths < 1 || eighths > 8) return Set_error(dErrInvalidArg, -1);
    dec_scale_ = eighths;
    return dOk;
}

bool dJPGImageFile::Set_tiff_info(const _STiffInfo* tiff) {
    if (info_.set_tiff_info(tiff)) return true;
    Set_error(dErrNoMemory, 0);
    return false;
}

bool dJPGImageFile::Set_exif(const ExifDirInfo* exif) {
    if (info_.Set_exif(exif)) return true;
    Set_error(dErrNoMemory, 0);
    return false;
}

// A null record counts as success and leaves the held one as it is, because GPS data is optional
// beside the other two records.
bool dJPGImageFile::Set_gps_info(const _SGpsInfo* gps) {
    if (!gps || info_.set_gps_info(gps)) return true;
    Set_error(dErrNoMemory, 0);
    return false;
}

// Stops at the first failure; records set before it stay.
bool dJPGImageFile::Set_Exif(const _STiffInfo* tiff, const ExifDirInfo* exif,
                             const _SGpsInfo* gps) {
    return Set_tiff_info(tiff) && Set_exif(exif) && Set_gps_info(gps);
}

void dJPGImageFile::Reset_Exif() {
    info_.reset_tiff_info();
    info_.reset_exif_info();
    info_.reset_gps_info();
}

bool dJPGImageFile::Get_QTable(int which, unsigned short table[64]) const {
    if (which != 0 && which != 1) {
        Set_error(dErrInvalidArg, -1);
        return false;
    }
    const dExQTable& q = which == 0 ? static_cast<const dExQTable&>(info_.y_qtable)
                                    : static_cast<const dExQTable&>(info_.c_qtable);
    // A read sets the second table only for files of three or more components, so it may hold
    // nothing to give.
    if (!q.valid()) {
        Set_error(dErrFailure, -1);
        return false;
    }
    // JPEG quantisers have at most 16 bits, so a table taken from a file loses nothing here.
    for (int i = 0; i < 64; ++i)
        table[i] = static_cast<unsigned short>(q.qtable()[i]);
    return true;
}

// True means go on. Without a callback the work always goes on; an answer of 0 from the callback
// cancels it and is recorded as dErrCancelled.
bool dJPGImageFile::Call_monitor(int id, long total, long current) const {
    const dMonitorArg* monitor = monitor_arg();
    if (!monitor->callback) return true;
    const dMonitorCallData data{id, int(total), int(current)};
    if (monitor->callback(&data, monitor->user) != 0) return true;
    Set_error(dErrCancelled, 0);
    return false;
}

// Size and bit count come from the held image, the rest from info_. Without an image the -1 is
// returned but not recorded as an error.
int dJPGImageFile::get_imageinfo(dImageInfo& target) {
    const dImage* held = image();
    if (!held) return -1;
    target.file_type = dFileJPEG;
    target.screen_width = target.width = held->width();
    target.screen_height = target.height = held->height();
    target.x_offset = info_.x_offset;
    target.y_offset = info_.y_offset;
    target.bit_count = short(held->greyscale() ? 8 : 24);
    target.compression = dCompressionJPEG;
    target.x_resolution = info_.x_resolution;
    target.y_resolution = info_.y_resolution;
    // The caller may pass another kind of info object. It gets the common fields only, since the
    // cast below is valid just for the JPEG kind.
    if (target.type() != dFileJPEG) return dOk;
    auto& jpg = static_cast<dJPGImageInfo&>(target);
    jpg.num_components = info_.num_components;
    // Running out of memory from here on leaves target partly filled.
    if (info_.comment.length > 0 && !jpg.set_comment(info_.comment.text, info_.comment.length))
        return dErrNoMemory;
    jpg.h_sample_factor = info_.h_sample_factor;
    jpg.v_sample_factor = info_.v_sample_factor;
    jpg.y_qtable.set_qtable(info_.y_qtable.qtable(), true);
    jpg.c_qtable.set_qtable(info_.c_qtable.qtable(), true);
    jpg.progressive_mode = info_.progressive_mode;
    // The TIFF and Exif records are passed on as a pair, and GPS data only together with them.
    if (info_.tiff_info && info_.exif) {
        if (!jpg.set_tiff_info(info_.tiff_info) || !jpg.Set_exif(info_.exif)) return dErrNoMemory;
        if (info_.gps_info && !jpg.set_gps_info(info_.gps_info)) return dErrNoMemory;
    }
    return dOk;
}

// Takes over the settings for a later write. The size stored here does not steer that write, which
// goes by the held image.
int dJPGImageFile::set_imageinfo(dImageInfo& source) {
    info_.file_type = dFileJPEG;
    info_.screen_width = source.screen_width;
    info_.screen_height = source.screen_height;
    info_.x_offset = source.x_offset;
    info_.y_offset = source.y_offset;
    info_.width = source.width;
    info_.height = source.height;
    info_.bit_count = 24;
    info_.compression = dCompressionJPEG;
    info_.x_resolution = source.x_resolution;
    info_.y_resolution = source.y_resolution;
    if (source.type() != dFileJPEG) return dOk;
    const auto& jpg = static_cast<const dJPGImageInfo&>(source);
    if (!info_.set_comment(jpg.comment.text, jpg.comment.length)) Set_error(dErrNoMemory, 0);
    info_.h_sample_factor = jpg.h_sample_factor;
    info_.v_sample_factor = jpg.v_sample_factor;
    info_.y_qtable.set_qtable(jpg.y_qtable.qtable(), true);
    info_.c_qtable.set_qtable(jpg.c_qtable.qtable(), true);
    info_.progressive_mode = jpg.progressive_mode;
    if (jpg.tiff_info && jpg.exif) {
        Set_tiff_info(jpg.tiff_info);
        Set_exif(jpg.exif);
        if (jpg.gps_info) Set_gps_info(jpg.gps_info);
    }
    return dOk;
}

// Reading ---------------------------------------------------------------------------------

bool dJPGImageFile::_read_info(OJpegRdr* reader, InputData* stream, _SJpegInfo* header) {
    Reset();
    // The order matters, and the short circuit keeps a later step from running on a reader that
    // has failed; after a failure only its status may be read.
    if (!reader->create() || !reader->set_source(stream) || !reader->read_header()) {
        Set_error(codec_status_to_error(reader->status().code), 0);
        return false;
    }
    reader->get_header(header);
    if (reader->comment_length() > 0 &&
        !info_.set_comment(reader->comment(), reader->comment_length())) {
        Set_error(dErrNoMemory, 0);
        return false;
    }
    // Zero means no Exif limit, and then the header's size is used below.
    long limit_x = 0, limit_y = 0;
    if (has_exif_version(reader->exif())) {
        if (!info_.set_tiff_info(reader->tiff_info()) || !info_.Set_exif(reader->exif())) {
            Set_error(dErrNoMemory, 0);
            return false;
        }
        // With an Exif record the resolution comes from its TIFF tags, and the JFIF density is not
        // consulted.
        info_.x_resolution = reader->tiff_info()->x_resolution;
        info_.y_resolution = reader->tiff_info()->y_resolution;
        limit_x = exif_limited(header->image_width, reader->exif()->PixelXDimension);
        limit_y = exif_limited(header->image_height, reader->exif()->PixelYDimension);
    } else {
        jfif_resolution(*reader, &info_.x_resolution, &info_.y_resolution);
    }
    info_.h_sample_factor = reader->max_h_sample();
    info_.v_sample_factor = reader->max_v_sample();
    info_.progressive_mode = header->progressive != 0;
    info_.num_components = header->num_components;
    uint32_t table[64];
    // The second component is asked for only when there are three or more, so a grey file does not
    // fail for want of it.
    if (!reader->get_quant_table(0, table) ||
        (header->num_components >= 3 && !reader->get_quant_table(1, table))) {
        Set_error(codec_status_to_error(reader->status().code), 0);
        return false;
    }
    // Both checks above share one buffer, which may now hold the second component's table, so the
    // first one is fetched again before it is stored.
    reader->get_quant_table(0, table);
    info_.y_qtable.set_qtable(table, true);
    if (header->num_components >= 3 && reader->get_quant_table(1, table))
        info_.c_qtable.set_qtable(table, true);
    // A coded width of 1600 with an Exif width of 1598 gives 1598, and read then leaves out the
    // last two columns. These sizes are before scaling.
    image_width_ = limit_x > 0 ? limit_x : header->image_width;
    image_height_ = limit_y > 0 ? limit_y : header->image_height;
    return true;
}

bool dJPGImageFile::read_info(InputData* stream) {
    OJpegRdr reader;
    _SJpegInfo header{};
    return _read_info(&reader, stream, &header);
}

// Answers the number of pixels, or 0 with the error set. The image may be smaller than the
// reader's output but never larger, which read checks before the call.
long dJPGImageFile::decode(OJpegRdr& reader, dDirectImage* image) {
    const int width = image->width();
    const int height = image->height();
    // The default also serves YCbCr files, because read asks for RGB output. The choice below has
    // to agree with the output colour space set there, or rows would be taken apart with the wrong
    // number of samples.
    RowConverter convert = rgb_to_pixels;
    int components = 3;
    // Tested first because merged rows have their own layout, four bytes a pixel, whatever the
    // file's colour space.
    if (reader.merged()) {
        convert = copy_pixels, components = 4;
    } else if (reader.get_colour_space() == 1) {
        convert = grey_to_pixels, components = 1;
    } else if (reader.get_colour_space() == 4 || reader.get_colour_space() == 5) {
        convert = cmyk_to_pixels, components = 4;
    }
    // Sized by the decoded width and not the image's: read_row delivers full rows even when an
    // Exif limit makes the image narrower. An RGB row of 1600 pixels takes 4,800 bytes.
    const long row_bytes = long(reader.output_width()) * components;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(row_bytes)]);
    if (!row) return Set_error(dErrNoMemory, int(row_bytes)), 0;
    if (!reader.start()) return Set_error(codec_status_to_error(reader.status().code), 0), 0;
    // Pixels from our kernels go straight into rows as wide as the decoded ones.
    const bool in_place = reader.merged() && width == reader.output_width();
    for (int y = 0; y < height; ++y) {
        // Decoding straight into this row is allowed only at equal widths; a wider decoded row
        // would run past its end.
        uint32_t* pixels = image->pixels(y);
        if (!reader.read_row(in_place ? reinterpret_cast<uint8_t*>(pixels) : row.get()))
            return Set_error(codec_status_to_error(reader.status().code), 0), 0;
        if (!in_place) convert(pixels, row.get(), width);
    }
    // Rows past an Exif size limit stay unread; libjpeg refuses to finish then.
    if (height == reader.output_height()) reader.finish();
    return long(width) * height;
}

long dJPGImageFile::read(InputData* stream) {
    // Cleared before anything can fail, so the flag never speaks of an earlier read.
    data_ended_early_ = false;
    // Position and length are taken before the reader buffers anything: check_scans starts its
    // walk at start, and available has to count the header's bytes as well.
    const long start = stream->tell();
    const long available = dBytesLeft(stream);
    OJpegRdr reader;
    _SJpegInfo header{};
    if (!_read_info(&reader, stream, &header)) return 0;
    // Judged by the header's full size and not the Exif limit, since the coded data has to
    // describe the whole frame.
    if (!size_credible(reader, header.image_width, header.image_height, available))
        return Set_error(dErrCorrupt, 0), 0;
    if (const int scans = check_scans(reader, stream, start); scans != dOk)
        return Set_error(scans, 0), 0;
    // The codec keeps a pointer to this hook, so it has to live until decode has returned.
    MonitorHook hook{this, dJPGReadProgressId};
    reader.set_progress(&hook, monitor_hook);

    _SJpegOptions options;
    const int colour = reader.get_colour_space();
    // Grey stays grey, CMYK (4) and YCCK (5) both come out as CMYK, and the rest, an unknown space
    // included, is asked for as RGB.
    options.out_color_space = colour == 1 ? 1 : (colour == 4 || colour == 5) ? 4 : 2;
    // The scale in eighths becomes a fraction: 4 gives 4/8, half the size.
    options.scale_num_x = options.scale_num_y = dec_scale_;
    options.scale_denom_x = options.scale_denom_y = 8;
    // Fancy upsampling off: 2 x 1 and 2 x 2 files go through our own kernels.
    options.upsampling = 0;
    // libjpeg's whole-image buffers (progressive files) are a few bytes per sample.
    reader.set_memory_limit(long(std::min<long long>(
        LONG_MAX / 2, 16LL * header.image_width * header.image_height + (64L << 20))));
    // The limit just set is 16 x 12,000,000 + 67,108,864 = 259,108,864 bytes for a picture of 4000
    // x 3000; the cap at LONG_MAX / 2 keeps it in range where long has 32 bits. This call has to
    // come before the output size is used below.
    if (!reader.set_options(options))
        return Set_error(codec_status_to_error(reader.status().code), 0), 0;

    // Rounds up, as libjpeg does for scaled output: 1001 pixels at 4 eighths give (4004 + 7) / 8 =
    // 501. Rounding down would lose the last column or row.
    const long long width = (image_width_ * dec_scale_ + 7) / 8;
    const long long height = (image_height_ * dec_scale_ + 7) / 8;
    std::unique_ptr<dDirectImage> image(new (std::nothrow) dDirectImage);
    if (!image) return Set_error(dErrNoMemory, 64), 0;
    // decode relies on these bounds: a larger image would ask for rows that do not exist and read
    // past the end of the row buffer.
    if (width < 1 || height < 1 || width > reader.output_width() ||
        height > reader.output_height() ||
        image->set_dimension(int32_t(width), int32_t(height), nullptr) != 0)
        return Set_error(dErrNoMemory, 0), 0;
    const long pixels = decode(reader, image.get());
    if (pixels == 0) return 0;
    // The pixels are 32-bit even for a grey file, so its being grey has to be noted separately.
    mark_greyscale(image.get(), colour == 1);
    // The file takes ownership here. On each earlier return the unique_ptr frees the unfinished
    // image.
    adopt_image(image.release());
    // Data that ends early does not fail the read; the picture is kept and this flag tells that
    // part of it was filled in.
    data_ended_early_ = reader.data_ended_early();
    return pixels;
}

// Static, so it works without a file object: errors are returned and not recorded. The stream is
// left wherever the reader's last block ended.
int dJPGImageFile::read_imageinfo(dImageInfo& info, InputData* stream) {
    const long start = stream->tell();
    const long available = dBytesLeft(stream);
    OJpegRdr reader;
    if (!reader.create() || !reader.set_source(stream) || !reader.read_header())
        return codec_status_to_error(reader.status().code);
    _SJpegInfo header{};
    reader.get_header(&header);
    // The read's check of the size against the stream comes first, as in the read: a claim
    // the data cannot make is damage, whatever the size.
    if (!size_credible(reader, header.image_width, header.image_height, available))
        return dErrCorrupt;
    // So are scans that ask for more decoding than any picture needs.
    if (const int scans = check_scans(reader, stream, start); scans != dOk) return scans;
    // The same Exif limits and resolution rules as in _read_info, so that the description agrees
    // with a read at full scale.
    long width = header.image_width, height = header.image_height;
    float x = 72.0f, y = 72.0f;
    if (has_exif_version(reader.exif())) {
        width = exif_limited(width, reader.exif()->PixelXDimension);
        height = exif_limited(height, reader.exif()->PixelYDimension);
        x = reader.tiff_info()->x_resolution;
        y = reader.tiff_info()->y_resolution;
    } else {
        jfif_resolution(reader, &x, &y);
    }
    info.file_type = dFileJPEG;
    info.screen_width = info.width = int(width);
    info.screen_height = info.height = int(height);
    info.x_offset = info.y_offset = 0;
    // Counts the file's own components: 8 for grey, 24 for three, 32 for CMYK. get_imageinfo,
    // describing the decoded image, gives 8 or 24.
    info.bit_count = short(8 * header.num_components);
    info.compression = dCompressionJPEG;
    info.x_resolution = x;
    info.y_resolution = y;
    // The common fields are enough for other info types. A JPEG one also gets the component count
    // and the progressive flag; the comment, tables and Exif records are not passed on this way.
    if (info.type() != dFileJPEG) return dOk;
    auto& jpeg = static_cast<dJPGImageInfo&>(info);
    jpeg.num_components = header.num_components;
    jpeg.progressive_mode = header.progressive != 0;
    return dOk;
}

// Writing ---------------------------------------------------------------------------------

long dJPGImageFile::write(OutputData* stream) const {
    OJpegWtr writer;
    const auto* image = static_cast<const dDirectImage*>(this->image());
    // The cast above is confirmed by the colour class before any row is used. A null first row
    // means that there are no pixels to write.
    if (!image || image->color_class() != dDirectImageClass || !image->pixels(0))
        return Set_error(dErrNoImage, 0), 0;
    const int width = image->width(), height = image->height();
    MonitorHook hook{this, dJPGWriteProgressId};
    bool ok = writer.create();
    // After the first failure the short circuit skips the remaining steps, and the status keeps
    // the reason. The colour space comes before size, sampling and tables because setting it loads
    // libjpeg's defaults, which would overwrite them.
    ok = ok &&
         (writer.set_progress(&hook, monitor_hook),
          writer.set_colour_space(OJpegWtr::kPixelInput)) &&
         writer.set_size(width, height) &&
         writer.set_sampling(info_.h_sample_factor, info_.v_sample_factor);
    if (ok && use_quality_shift_) {
        // The scale is 100 x 2^(-n/4) percent, so a shift of 4 halves the standard quantisers and
        // -4 doubles them.
        ok = writer.set_quality_shift(quality_shift_);
    } else if (ok) {
        // A scale of 100 percent uses the tables as they stand: the first for luminance, the
        // second for chroma.
        ok = writer.add_quant_table(0, info_.y_qtable.qtable(), 100, true) &&
             writer.add_quant_table(1, info_.c_qtable.qtable(), 100, true);
    }
    // Has to follow the colour space, since libjpeg builds its scan script from the components.
    if (ok && info_.progressive_mode) ok = writer.simple_progression();
    // The Exif segment replaces the JFIF header, so a density is set only when there are no such
    // records. Unit 1 means dots per inch.
    if (ok && info_.tiff_info && info_.exif)
        ok = writer.set_exif(info_.tiff_info, info_.exif, info_.gps_info);
    else if (ok)
        writer.set_density(x_resolution(), y_resolution(), 1);
    // start sends the first header bytes, so the destination has to be set before it. libjpeg
    // takes extra markers only between start and the first row, which fixes the place of the
    // comment.
    ok = ok && writer.set_destination(stream) && writer.start() && write_comment(writer);
    if (!ok) return Set_error(codec_status_to_error(writer.status().code), 0), 0;

    // libjpeg takes the image's B, G, R, A rows as they stand, ignoring the alpha byte.
    for (int y = 0; y < height; ++y) {
        if (!writer.write_row(reinterpret_cast<const uint8_t*>(image->pixels(y))))
            return Set_error(codec_status_to_error(writer.status().code), 0), 0;
    }
    // finish sends out what the codec still buffers, so the stream is flushed after it. If the
    // codec reports no failure, the flush failed, and the status has no code for that; hence
    // dErrWrite.
    if (!writer.finish() || stream->flush() != 0)
        return Set_error(writer.status().failed() ? codec_status_to_error(writer.status().code)
                                                  : dErrWrite,
                         0),
               0;
    // The answer is the stream's position, which equals the bytes written only if the stream stood
    // at 0 before.
    return stream->tell();
}

// The comment goes into a COM segment after the header segments, without the terminating
// zero that reading adds, and cut to what one segment holds.
bool dJPGImageFile::write_comment(OJpegWtr& writer) const {
    long length = info_.comment.length;
    const char* text = info_.comment.text;
    // "abc" from a read has length 4 with its zero, and three bytes go out. Writing the zero too
    // would lengthen the comment with each cycle of reading and writing.
    if (length > 0 && text[length - 1] == 0) --length;
    // No comment, or one of just a terminator, is a success without a segment.
    if (length <= 0) return true;
    if (length > kMaxSegmentData) length = kMaxSegmentData;
    return writer.write_marker(JPEG_COM, nullptr, 0, reinterpret_cast<const uint8_t*>(text),
                               length);
}

// Overloads -------------------------------------------------------------------------------

// The stream operations answer long values and 0 for failure; the overload helpers carry
// an int, so each overload keeps the operation's answer itself.

long dJPGImageFile::read(const unsigned char* data, long length) {
    // The helper takes an int, so a greater length would be cut by the cast; it is refused
    // instead.
    if (length < 0 || length > INT_MAX) return Set_error(dErrInvalidArg, 0), 0;
    long result = 0;
    // The comma gives the helper 0 whatever the read did, while result keeps the pixel count. If
    // the helper never gets to call the lambda, result stays 0, which means failure.
    dReadFrom(data, int(length), [&](InputData* in) { return result = read(in), 0; });
    return result;
}

long dJPGImageFile::read(const char* path) {
    long result = 0;
    dReadFrom(
        path, [&](InputData* in) { return result = read(in), 0; }, this);
    return result;
}

long dJPGImageFile::read(int descriptor) {
    long result = 0;
    dReadFrom(descriptor, [&](InputData* in) { return result = read(in), 0; });
    return result;
}

long dJPGImageFile::read(FILE* file) {
    if (!file) return Set_error(dErrNoSource, 0), 0;
    long result = 0;
    dReadFrom(file, [&](InputData* in) { return result = read(in), 0; });
    return result;
}

long dJPGImageFile::read(HANDLE handle) {
    long result = 0;
    dReadFrom(handle, [&](InputData* in) { return result = read(in), 0; });
    return result;
}

long dJPGImageFile::read(dVFile* file) {
    if (!file) return Set_error(dErrNoSource, 0), 0;
    long result = 0;
    dReadFrom(static_cast<const dVFile*>(file),
              [&](InputData* in) { return result = read(in), 0; });
    return result;
}

bool dJPGImageFile::read_info(const unsigned char* data, int length) {
    // Here the helper's code carries the answer itself: 0 is success, and any other code, whether
    // from the lambda or the helper, gives false.
    return dReadFrom(data, length, [this](InputData* in) { return read_info(in) ? 0 : -1; }) == 0;
}

bool dJPGImageFile::read_info(const char* path) {
    return dReadFrom(
               path, [this](InputData* in) { return read_info(in) ? 0 : -1; }, this) == 0;
}

bool dJPGImageFile::read_info(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read_info(in) ? 0 : -1; }) == 0;
}

bool dJPGImageFile::read_info(FILE* file) {
    if (!file) return Set_error(dErrNoSource, 0), false;
    return dReadFrom(file, [this](InputData* in) { return read_info(in) ? 0 : -1; }) == 0;
}

bool dJPGImageFile::read_info(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read_info(in) ? 0 : -1; }) == 0;
}

long dJPGImageFile::write(unsigned char* data, int capacity) const {
    long result = 0;
    // As in the reads, the helper gets 0 and result keeps the length that write answered.
    dWriteTo(data, capacity, [&](OutputData* out) { return result = write(out), 0; });
    return result;
}

long dJPGImageFile::write(const char* path) const {
    long result = 0;
    const int code = dWriteTo(
        path,
        [&](OutputData* out) {
            result = write(out);
            // Unlike the other write overloads, this one tells the helper when the write failed.
            return result > 0 ? 0 : -1;
        },
        this);
    // A negative code after a good write means that the helper itself failed, so the length is
    // withheld and 0 returned.
    return code < 0 && result > 0 ? 0 : result;
}

long dJPGImageFile::write(int descriptor) const {
    long result = 0;
    dWriteTo(descriptor, [&](OutputData* out) { return result = write(out), 0; });
    return result;
}

long dJPGImageFile::write(FILE* file) const {
    if (!file) return Set_error(dErrNoSource, 0), 0;
    long result = 0;
    dWriteTo(file, [&](OutputData* out) { return result = write(out), 0; });
    return result;
}

long dJPGImageFile::write(HANDLE handle) const {
    long result = 0;
    dWriteTo(handle, [&](OutputData* out) { return result = write(out), 0; });
    return result;
}

long dJPGImageFile::write(dVFile* file) const {
    if (!file) return Set_error(dErrNoSource, 0), 0;
    long result = 0;
    dWriteTo(file, [&](OutputData* out) { return result = write(out), 0; });
    return result;
}

int dJPGImageFile::read_imageinfo(dImageInfo& info, const unsigned char* data, int length) {
    // The stream version already answers an int code, so it passes through the helper without a
    // separate result; the same holds for the overloads below.
    return dReadFrom(data, length, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dJPGImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    return dReadFrom(path, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dJPGImageFile::read_imageinfo(dImageInfo& info, int descriptor) {
    return dReadFrom(descriptor, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dJPGImageFile::read_imageinfo(dImageInfo& info, FILE* file) {
    return dReadFrom(file, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dJPGImageFile::read_imageinfo(dImageInfo& info, HANDLE handle) {
    return dReadFrom(handle, [&info](InputData* in) { return read_imageinfo(info, in); });
}
