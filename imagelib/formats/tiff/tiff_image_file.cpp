/*
 * Reads one page of a TIFF stream into a direct or pseudo image together with its descriptive,
 * Exif and GPS records, and writes a held image as a new page. The overloads for memory, handles,
 * descriptors, stdio files and paths wrap their source or target and end in read_page,
 * read_page_records or write_bound. Those run the steps common to page files and call the virtual
 * read_page_info, check_page and write_page for what a kind of file does itself. Errors are kept
 * in the file object, and a cancellation recorded by the monitor takes precedence over the codec's
 * own status. The static read_imageinfo needs no file object and answers its code directly.
 */
#include "formats/tiff/tiff_image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "core/io/outside_file.h"
#include "core/io/stream_overloads.h"
#include "core/model/colormap.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/image_info_readers.h"
#include "core/safe_save/safe_save.h"
#include "formats/codec/codec_bridges.h"
#include "formats/codec/codec_procs.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"

namespace {

// The registered signature carries no page number, so the first page describes the whole file.
int read_tiff_info(dImageInfo& info, InputData* stream) {
    return dTIFImageFile::read_imageinfo(info, stream, 0);
}

const dImageInfoReaderRegistration tiff_info_reader(dFileTIFF, &read_tiff_info);

// What a codec's progress hook reports to: the file and the operation's id.
struct MonitorHook {
    dTiffPageFile* file;
    int id;
    // A plain static function, because the codecs take a callback and an untyped pointer. The
    // pointer must be a live MonitorHook, and a false answer asks the codec to stop.
    static bool call(void* user, int total, int current) {
        auto* hook = static_cast<MonitorHook*>(user);
        return hook->file->Call_monitor(hook->id, total, current);
    }
};

// Copies the file at path, when there is one, to descriptor: false when a copy fails. A file
// that is there but cannot be opened (busy, not readable) fails too: the document would
// otherwise be replaced by its new page alone.
bool copy_existing(const char* path, int descriptor) {
    const int existing = dOpenOutsideFile(path, O_RDONLY);
    // No file at path is a success with nothing copied: the new document simply starts empty.
    if (existing < 0) return errno == ENOENT;
    char buffer[65536];
    ssize_t n;
    bool copied = true;
    // A short write counts as a failure and ends the loop. Otherwise it runs until read gives 0 at
    // the end of the file or -1 on an error; n is set before it is tested below because copied
    // starts true.
    while (copied && (n = ::read(existing, buffer, sizeof buffer)) > 0)
        copied = ::write(descriptor, buffer, size_t(n)) == n;
    ::close(existing);
    return copied && n >= 0;
}

// Carries over the main code only; callers that keep the subcode pass it to set_error separately.
int translated(const OCodecStatus& status) {
    return codec_status_to_error(status.code);
}

// The colormap of a pseudo page: the reader's colour table, each entry usable.
bool fill_colormap(dColormap& map, const OTiffColorTable& table) {
    // A size other than the one asked for means the map could not be made; decode_page reports
    // that as dErrNoMemory.
    if (map.set_size(table.count) != table.count) return false;
    for (int i = 0; i < table.count; ++i) {
        dColorPacket& c = map[i];
        c.r = table.entries[i][0];
        c.g = table.entries[i][1];
        c.b = table.entries[i][2];
        c.flag = 255;
        c.id = int16_t(i);
    }
    return true;
}

} // namespace

// Values without a case give dCompressionUnknown, such as 6 (the old-style JPEG) or 8 (Deflate).
// The answer only describes a page; reading and writing use the numeric TIFF value.
short dTiffCompressionKind(int compression) {
    switch (compression) {
    case 1:
        return dCompressionNone;
    case 2:
        return dCompressionCCITTRLE;
    case 3:
        return dCompressionCCITTG3;
    case 4:
        return dCompressionCCITTG4;
    case 5:
        return dCompressionLZW;
    case 7:
        return dCompressionJPEG;
    case 32773:
        return dCompressionPackBits;
    default:
        return dCompressionUnknown;
    }
}

// The last two flags turn grey_pages on and layered off, so a 256-level MinIsBlack page reads as
// greyscale and a path write starts from an empty file instead of a copy.
dTIFImageFile::dTIFImageFile()
    : dTiffPageFile({dTiffReadProgress, dTiffWriteProgress, true, false}) {}

// exif_ and gps_ are already null from their member initializers here, which copy_from relies on,
// as it deletes what they point to before replacing it.
dTIFImageFile::dTIFImageFile(const dTIFImageFile& other) : dTiffPageFile(other) {
    copy_from(other);
}

dTIFImageFile& dTIFImageFile::operator=(const dTIFImageFile& other) {
    // Without this test, copying the Exif and GPS records onto themselves would free each source
    // before it is read.
    if (this == &other) return *this;
    dTiffPageFile::operator=(other);
    copy_from(other);
    return *this;
}

dTIFImageFile::~dTIFImageFile() {
    reset_records();
}

// Copies what this class adds to the base; the caller has already copied the base part. A failed
// copy shows only in the error status, since neither the constructor nor the assignment can answer
// it.
void dTIFImageFile::copy_from(const dTIFImageFile& other) {
    tiff_type_ = other.tiff_type_;
    extra_as_alpha_ = other.extra_as_alpha_;
    bool ok = tiff_.Save(&other.tiff_) && Set_exif(other.exif_);
    // set_gps_info answers false for null, so a source without a GPS record takes its own branch
    // and is not mistaken for a lack of memory.
    if (other.gps_)
        ok = set_gps_info(other.gps_) && ok;
    else
        set_gps_info(nullptr);
    if (!ok) set_error(dErrNoMemory);
}

// Frees the two owned records and nulls their pointers, so a second call does no harm.
void dTIFImageFile::reset_records() {
    delete exif_;
    exif_ = nullptr;
    delete gps_;
    gps_ = nullptr;
    tiff_.Reset();
}

int32_t dTIFImageFile::x_resolution() const {
    // Adding a half before truncation rounds a non-negative value to the nearest integer: 71.6
    // becomes 72.1 and gives 72, 72.4 becomes 72.9 and gives 72 too.
    return int32_t(tiff_.x_resolution + 0.5f);
}

int32_t dTIFImageFile::y_resolution() const {
    return int32_t(tiff_.y_resolution + 0.5f);
}

int dTIFImageFile::set_x_fresolution(float dpi) {
    tiff_.x_resolution = dpi;
    return 0;
}

int dTIFImageFile::set_y_fresolution(float dpi) {
    tiff_.y_resolution = dpi;
    return 0;
}

bool dTIFImageFile::set_tiff_info(const _STiffInfo* source) {
    return tiff_.Save(source);
}

// The old record is freed before source is read, so source must not be this file's own record.
bool dTIFImageFile::Set_exif(const ExifDirInfo* source) {
    delete exif_;
    exif_ = nullptr;
    if (!source) return true;
    exif_ = new (std::nothrow) ExifDirInfo;
    return exif_ && exif_->Set(source);
}

// As with Set_exif, source must not be the file's own record. Null clears the record yet answers
// false, so callers test the pointer first when they add up results.
bool dTIFImageFile::set_gps_info(const _SGpsInfo* source) {
    delete gps_;
    gps_ = nullptr;
    if (!source) return false;
    gps_ = new (std::nothrow) dGpsInfo;
    return gps_ && gps_->Save(source);
}

int dTIFImageFile::Set_error(int code, int detail, const char* message) {
    if (message) std::fprintf(stderr, "%s\n", message);
    set_error(code, detail);
    return code;
}

// Without a callback the work goes on. A callback answering zero leaves dErrCancelled in the file,
// and read_page and write_bound check error() before storing a code so that this one survives.
bool dTiffPageFile::Call_monitor(int id, int total, int current) {
    const dMonitorArg* monitor = monitor_arg();
    if (!monitor->callback) return true;
    dMonitorCallData data{id, total, current};
    if (monitor->callback(&data, monitor->user)) return true;
    set_error(dErrCancelled);
    return false;
}

// The common fields are filled for every kind of info. bit_count is 0 here, unlike in
// describe_page, and the compression is that of the last page read or the last one set.
int dTIFImageFile::get_imageinfo(dImageInfo& info) {
    const dImage* held = image();
    if (!held) return dErrFailure;
    info.file_type = dFileTIFF;
    info.screen_width = info.width = held->width();
    info.screen_height = info.height = held->height();
    info.x_offset = info.y_offset = 0;
    info.bit_count = 0;
    info.compression = dTiffCompressionKind(compression_);
    // type() tells the class of the info object, while file_type was just set above; only a match
    // makes the cast below valid.
    if (info.type() != dFileTIFF) return 0;
    auto& tiff = static_cast<dTIFImageInfo&>(info);
    tiff.page_count = page_count_;
    tiff.x_resolution = tiff_.x_resolution;
    tiff.y_resolution = tiff_.y_resolution;
    bool ok = tiff.set_tiff_info(&tiff_) && tiff.Set_exif(exif_);
    if (gps_)
        ok = tiff.set_gps_info(gps_) && ok;
    else
        tiff.reset_gps_info();
    return ok ? 0 : dErrNoMemory;
}

int dTIFImageFile::set_imageinfo(dImageInfo& info) {
    // Cleared before the type test, so taking an info of another format also turns Exif-style
    // writing off.
    tiff_type_ = 0;
    if (info.type() != dFileTIFF) return 0;
    const auto& tiff = static_cast<const dTIFImageInfo&>(info);
    bool ok = true;
    // A record missing from the info leaves the file's present one in place; it is not cleared.
    if (tiff.tiff_info()) ok = set_tiff_info(tiff.tiff_info());
    if (tiff.exif()) {
        ok = Set_exif(tiff.exif()) && ok;
        tiff_type_ = 1;
    }
    if (tiff.gps_info()) ok = set_gps_info(tiff.gps_info()) && ok;
    if (!ok) set_error(dErrNoMemory);
    return 0;
}

// Loads the records that a later write will put back. The reader is left open on the selected
// page, ready for decode_page.
bool dTIFImageFile::read_page_info(OTiffRdr& reader, InputData* stream, int page) {
    reader.bind(stream, input_data_read, input_data_seek);
    reader.extra_sample_as_alpha = extra_as_alpha_;
    if (!reader.open()) {
        set_error(translated(reader.status), reader.status.subcode);
        return false;
    }
    // Taken before the page is selected, so total_page() is right even when the page asked for
    // does not exist.
    page_count_ = reader.page_count();
    if (!reader.select_page(page)) {
        set_error(translated(reader.status), reader.status.subcode);
        return false;
    }
    tiff_type_ = 0;
    bool ok = tiff_.Save(&reader.tiff_info());
    // An offset of 0 means the page has no such directory. The record is then dropped, or the one
    // of a page read earlier would stay attached to this page.
    if (reader.exif_offset() > 0)
        ok = Set_exif(&reader.exif()) && ok;
    else
        Set_exif(nullptr);
    if (reader.gps_offset() > 0)
        ok = set_gps_info(&reader.gps()) && ok;
    else
        set_gps_info(nullptr);
    if (!ok) {
        set_error(dErrNoMemory);
        return false;
    }
    if (reader.has_exif()) tiff_type_ = 1;
    // Becomes the compression of the next plain write too, unless set_compression changes it in
    // between.
    compression_ = reader.compression();
    return true;
}

// On success the caller owns the new image; on failure image stays null and the partly built one
// is freed by its unique_ptr.
int dTIFImageFile::decode_page(OTiffRdr& reader, dImage** image, bool grey) {
    *image = nullptr;
    // Comes before the dimensions are narrowed to int and used to allocate pixels.
    if (!reader.check_size()) return translated(reader.status);
    const int w = int(reader.image_width()), h = int(reader.image_length());
    if (reader.color_samples() == 1) {
        std::unique_ptr<dPseudoImage> pseudo(new (std::nothrow) dPseudoImage);
        if (!pseudo || pseudo->set_dimension(w, h, nullptr) != 0) return dErrNoMemory;
        if (!reader.read_pseudo(pseudo->pixels(0), w, h)) return translated(reader.status);
        const OTiffColorTable& table = reader.color_table();
        int code;
        // All three conditions are needed: a page with 16 grey levels, or with white as its lowest
        // value, keeps the reader's own table as colormap.
        if (grey && reader.photometric() == 1 && table.count == 256) {
            // The 256 grey levels are the greyscale colormap, which marks the image grey.
            code = pseudo->set_colormap(dGreyscaleColormap());
        } else {
            dColormap map;
            if (!fill_colormap(map, table)) return dErrNoMemory;
            code = pseudo->set_colormap(map);
        }
        if (code != 0) return code;
        *image = pseudo.release();
        return 0;
    }
    // More than one colour sample: the pixels carry their colours themselves and no colormap is
    // made.
    std::unique_ptr<dDirectImage> direct(new (std::nothrow) dDirectImage);
    if (!direct || direct->set_dimension(w, h, nullptr) != 0) return dErrNoMemory;
    if (!reader.read_direct(direct->pixels(0), w, h)) return translated(reader.status);
    *image = direct.release();
    return 0;
}

int dTiffPageFile::read(InputData* stream, int page) {
    return read_page(stream, page, nullptr);
}

// The reader gets its index, if there is one, before read_page_info opens the stream. Records and
// page count are replaced before decoding, so a decoding failure leaves them describing the new
// page beside the old image.
int dTiffPageFile::read_page(InputData* stream, int page, dTiffPageIndex* index) {
    reset_error();
    OTiffRdr reader;
    reader.set_page_index(index);
    MonitorHook hook{this, page_kind_.read_progress};
    reader.progress.set(&hook, MonitorHook::call);
    if (!read_page_info(reader, stream, page)) return 0;
    dImage* decoded = nullptr;
    const int code = dTIFImageFile::decode_page(reader, &decoded, page_kind_.grey_pages);
    if (code != 0) {
        // A cancelling monitor has already left -3000.
        if (!error()) set_error(code, reader.status.subcode);
        return 0;
    }
    // The file owns the image from here on. The answer is the pixel count, 307200 for a 640 x 480
    // page, so 0 is free to mean failure.
    adopt_image(decoded);
    return decoded->width() * decoded->height();
}

bool dTiffPageFile::read_info(InputData* stream, int page) {
    return read_page_records(stream, page, nullptr);
}

// Replaces the records, page count and compression but not the held image, which may then belong
// to another page.
bool dTiffPageFile::read_page_records(InputData* stream, int page, dTiffPageIndex* index) {
    reset_error();
    OTiffRdr reader;
    reader.set_page_index(index);
    return read_page_info(reader, stream, page);
}

dTiffPageIndex* dTiffPageFile::index_for(int descriptor) {
    // A memory block, a handle or a stdio stream is not known again: only a descriptor's
    // file can be told to be the same.
    return pages_.follow(descriptor) ? &pages_ : nullptr;
}

// Uses no page index and no monitor. info is filled only after all three checks pass, so a failure
// leaves it untouched.
int dTIFImageFile::read_imageinfo(dImageInfo& info, InputData* stream, int page) {
    OTiffRdr reader;
    reader.bind(stream, input_data_read, input_data_seek);
    // A page its file cannot hold is damaged whatever its size: that is told before the
    // size is, so that one fault gives one cause.
    if (!reader.open() || !reader.select_page(page) || !reader.check_holds())
        return translated(reader.status);
    describe_page(reader, info, dFileTIFF);
    return 0;
}

void dTIFImageFile::describe_page(const OTiffRdr& reader, dImageInfo& info, int file_type) {
    info.file_type = file_type;
    info.screen_width = info.width = int(reader.image_width());
    info.screen_height = info.height = int(reader.image_length());
    info.x_offset = info.y_offset = 0;
    // Counts 8 bits per channel whatever the file's sample depth, and any number of extra samples
    // as one channel: RGB gives 24, RGB with two extras 8 * (3 + 1) = 32, grey alone 8.
    info.bit_count = short(8 * (reader.color_samples() + (reader.extra_samples() > 0 ? 1 : 0)));
    info.compression = dTiffCompressionKind(reader.compression());
    // The file's resolution tags are not consulted.
    info.x_resolution = info.y_resolution = 72.0f;
}

// The steps depend on their order: colours and layout make the entries, the directory is written
// from them, then the rows follow. The first failure ends the chain with the cause in the writer's
// status.
bool dTIFImageFile::write_image(OTiffWtr& writer, const dImage& image, int compression) {
    const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    if (image.color_class() == dPseudoImageClass) {
        const auto& pseudo = static_cast<const dPseudoImage&>(image);
        const dColormap* map = pseudo.colormap();
        dColorPacket colors[256];
        // At most 256 colours fit the local array; a larger map is cut off there, and an image
        // without a map passes none.
        const int n = map ? (map->size() < 256 ? map->size() : 256) : 0;
        for (int i = 0; i < n; ++i)
            colors[i] = (*map)[i];
        return writer.set_colormap(colors, n) && writer.set_palette_layout(w, h, compression, 64) &&
               writer.write_directory() &&
               writer.write_palette_rows(reinterpret_cast<const uint8_t*>(pseudo.pixels(0)), int(w),
                                         int(h));
    }
    const auto& direct = static_cast<const dDirectImage&>(image);
    return writer.set_rgba_layout(w, h, compression, 64) && writer.write_directory() &&
           writer.write_rgba_rows(reinterpret_cast<const uint8_t*>(direct.pixels(0)), int(w),
                                  int(h));
}

// Needs a direct image and an Exif record, which check_page and write_page have made sure of. The
// 1 stands where write_image passes its compression, so compression_ has no effect on these pages.
bool dTIFImageFile::write_exif_page(OTiffWtr& writer, const dImage& image) {
    const auto& direct = static_cast<const dDirectImage&>(image);
    const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    // Convert does not report into the writer, so its failure is stored as OCodecNoMemory by hand;
    // the comma expression then yields false and ends the chain. The Exif tag is entered with 0
    // before the directory is written, so that its entry has a place there.
    return writer.set_tiff_info(&tiff_, true, false, 1) &&
           (writer.exif.Convert(exif_, false, 0, 0) ||
            (writer.status.set(OCodecNoMemory, 0), false)) &&
           writer.set_value(OTiffWtr::kExifTag, OTiffLong, 0) &&
           writer.set_ycbcr_layout(w, h, 1, 64, tiff_.ycbcr_subsampling) &&
           writer.write_directory() &&
           writer.write_ycbcr_strips(reinterpret_cast<const uint8_t*>(direct.pixels(0)), int(w),
                                     int(h));
}

// Must test for the same Exif mode as write_page, as the cast to a direct image there rests on
// this answer. A tiff_type_ of 1 without an Exif record counts as plain.
int dTIFImageFile::check_page(const dImage& image) const {
    // An Exif-style page holds YCbCr strips of a direct image.
    const bool exif_mode = tiff_type_ == 1 && exif_;
    return exif_mode && image.color_class() != dDirectImageClass ? dErrNoImage : 0;
}

bool dTIFImageFile::write_page(OTiffWtr& writer, const dImage& image) {
    if (tiff_type_ == 1 && exif_) return write_exif_page(writer, image);
    return writer.set_tiff_info(&tiff_, false, false, 0) &&
           write_image(writer, image, compression_);
}

int dTiffPageFile::write(InOutData* stream) {
    // The stream is given twice: to the binding for the writer's transfers, and to write_bound for
    // the final flush and size.
    return write_bound(
        [stream](OInOutProcs& procs) {
            procs.set(stream, in_out_data_read, in_out_data_write, in_out_data_seek);
        },
        stream);
}

// bind is called once, before the writer opens. A null stream means the procedures write to their
// own memory block, whose length is then the answer.
template <class Bind> int dTiffPageFile::write_bound(Bind&& bind, InOutData* stream) {
    reset_error();
    const dImage* held = image();
    if (!held || held->width() <= 0 || held->height() <= 0) {
        set_error(dErrNoImage);
        return 0;
    }
    // A page that this file cannot hold is refused before a byte is written.
    if (int code = check_page(*held)) {
        set_error(code);
        return 0;
    }
    OTiffWtr writer;
    bind(writer.procs);
    MonitorHook hook{this, page_kind_.write_progress};
    writer.progress.set(&hook, MonitorHook::call);
    writer.layered = page_kind_.layered;
    // close runs whether or not a step failed; the writer's status is still read afterwards.
    bool ok = writer.open() && write_page(writer, *held) && writer.finish_directory();
    writer.close();
    // A memory block knows its size; a stream is asked for its end.
    long end = stream ? -1 : writer.procs.memory.length;
    // If the flush or the seek fails, end stays -1, which turns a page written without complaint
    // into dErrWrite below.
    if (ok && stream && stream->flush() == 0 && stream->seek(0, 2) >= 0) end = stream->tell();
    if (!ok || end < 0) {
        if (!error()) set_error(ok ? dErrWrite : translated(writer.status), writer.status.subcode);
        return 0;
    }
    return int(end);
}

int dTiffPageFile::read(const unsigned char* data, int length, int page) {
    return dReadFrom(data, length, [&](InputData* in) { return read(in, page); });
}

int dTiffPageFile::read(HANDLE handle, int page) {
    return dReadFrom(handle, [&](InputData* in) { return read(in, page); });
}

int dTiffPageFile::read(int descriptor, int page) {
    // Only the descriptor forms look up an index, and the path forms reach it by going through
    // them; the other sources pass null and walk the directories anew.
    dTiffPageIndex* index = index_for(descriptor);
    return dReadFrom(descriptor, [&](InputData* in) { return read_page(in, page, index); });
}

int dTiffPageFile::read(FILE* file, int page) {
    return dReadFrom(file, [&](InputData* in) { return read(in, page); });
}

int dTiffPageFile::read(const char* path, int page) {
    int result = dReadFromDescriptorOf(
        path, [&](int descriptor) { return read(descriptor, page); }, this);
    // A negative code from opening the path becomes 0, the one failure value of the read family.
    return result < 0 ? 0 : result;
}

bool dTiffPageFile::read_info(const unsigned char* data, int length, int page) {
    // The bool travels as 1 or 0 through a helper that answers int; comparing with 0 turns its
    // negative codes into false as well.
    return dReadFrom(data, length, [&](InputData* in) { return read_info(in, page) ? 1 : 0; }) > 0;
}

bool dTiffPageFile::read_info(HANDLE handle, int page) {
    return dReadFrom(handle, [&](InputData* in) { return read_info(in, page) ? 1 : 0; }) > 0;
}

bool dTiffPageFile::read_info(int descriptor, int page) {
    dTiffPageIndex* index = index_for(descriptor);
    return dReadFrom(descriptor,
                     [&](InputData* in) { return read_page_records(in, page, index) ? 1 : 0; }) > 0;
}

bool dTiffPageFile::read_info(FILE* file, int page) {
    return dReadFrom(file, [&](InputData* in) { return read_info(in, page) ? 1 : 0; }) > 0;
}

bool dTiffPageFile::read_info(const char* path, int page) {
    return dReadFromDescriptorOf(
               path, [&](int descriptor) { return read_info(descriptor, page) ? 1 : 0; }, this) > 0;
}

// Unlike the read forms, these hand the negative code back unchanged, as there is no file object
// to hold it.
int dTIFImageFile::read_imageinfo(dImageInfo& info, const unsigned char* data, int length,
                                  int page) {
    return dReadFrom(data, length, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dTIFImageFile::read_imageinfo(dImageInfo& info, HANDLE handle, int page) {
    return dReadFrom(handle, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dTIFImageFile::read_imageinfo(dImageInfo& info, int descriptor, int page) {
    return dReadFrom(descriptor, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dTIFImageFile::read_imageinfo(dImageInfo& info, FILE* file, int page) {
    return dReadFrom(file, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dTIFImageFile::read_imageinfo(dImageInfo& info, const char* path, int page) {
    return dReadFrom(path, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

// The target is opened for update, because appending a page means reading the existing TIFF as
// well as writing to it.
int dTiffPageFile::write(HANDLE handle) {
    return dUpdateTo(handle, [&](InOutData* out) { return write(out); });
}

int dTiffPageFile::write(unsigned char* block, int capacity, int length, void* user,
                         dGrowCallback grow, int step) {
    // The writer places value blocks beyond the end before filling the gap: the procedures'
    // own memory block grows on such seeks.
    return write_bound(
        [&](OInOutProcs& procs) { procs.set_memory(block, capacity, length, user, grow, step); },
        nullptr);
}

int dTiffPageFile::write(int descriptor) {
    return dUpdateTo(descriptor, [&](InOutData* out) { return write(out); });
}

int dTiffPageFile::write(FILE* file) {
    return dUpdateTo(file, [&](InOutData* out) { return write(out); });
}

int dTiffPageFile::write(const char* path) {
    // The page goes into a new file, which replaces the old one only once the page is
    // complete. A layered document grows by a page a write: its new file starts as a copy
    // of the old one, so a failed append leaves the document as it was.
    dSafeSave save(path);
    if (save.descriptor() < 0) return set_error(dErrOpen), 0;
    // Only a layered file carries its old pages over; a plain TIFF saved by path ends up with just
    // the new page.
    if (page_kind_.layered && !copy_existing(path, save.descriptor()))
        return set_error(dErrWrite), 0;
    int result;
    {
        // The inner block ends the stream's life before commit puts the new file in place.
        FdInOutData out(save.descriptor());
        result = write(&out);
    }
    // A result of 0 skips the commit and keeps the error that write has already stored.
    if (result > 0 && save.commit() != 0) return set_error(dErrWrite), 0;
    return result;
}
