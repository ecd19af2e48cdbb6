/*
 * Converts between one GIF frame of 8-bit indices and a palette image of 16-bit pixels. Reading
 * parses the stream into a temporary dGifImage, then move_first_image takes over the settings and
 * widens the raster in place, or falls back to the copying take_first_image. Writing builds a
 * one-page dGifImage from the stored settings and the image and lets it encode itself. Either way
 * the two stages share one progress range, which must be switched between them. The setters and
 * information records change the stored settings, not pixels, and the overloads for paths,
 * descriptors, handles and memory wrap the stream versions.
 */
#include "formats/gif/gif_image_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/io/stream_overloads.h"
#include "core/model/image_info_readers.h"
#include "core/model/operation_frame.h"

// Binds the GIF description reader into dImageFile::read_imageinfo's table.
struct dGifImageFileRegistration {
    static int reader(dImageInfo& info, InputData* in) {
        return dGifImageFile::read_imageinfo(info, in);
    }
};

namespace {

// Its constructor runs during static initialisation. No code refers to the object by name, so it
// takes effect only in a program that links this object file in.
const dImageInfoReaderRegistration gif_info_reader(dFileGIF, &dGifImageFileRegistration::reader);

// Each stage of a read or write reports into its half of one 512-unit range.
constexpr int stage_range = 256;

dSubRange stage_range_of(int id, const dMonitorArg* parent) {
    dSubRange range;
    range.id = id;
    range.range = stage_range;
    range.part_count = 2;
    range.total = 2 * stage_range;
    range.parent = parent;
    return range;
}

// The stage monitor holds a pointer to this range, so changing it here redirects later reports
// without a new monitor. The range has to outlive that monitor.
void enter_second_stage(dSubRange& range) {
    range.part = 1;
    range.offset = stage_range;
}

// bits_per_pixel as information records report it: 1 for a 2-colour global table read
// with the smallest code size GIF allows.
short reported_bits(int minimum_code_size, const dGifLogicalScreenDescriptor& screen) {
    // With a table of 4 colours a code size of 2 is reported as 2; only the 2-colour table turns
    // it into 1.
    if (minimum_code_size == 2 && screen.global_color_table_size == 2) return 1;
    return short(minimum_code_size);
}

dGifImageData* first_frame(const dGifImage& gif) {
    // The walk goes by get_next to stay linear. The frame comes back non-const even from a const
    // container, which move_first_image needs to take its buffer.
    for (dGifPage* page = gif.get_page(0); page; page = page->get_next())
        if (page->page_type() == dGifImagePage) return static_cast<dGifImageData*>(page);
    return nullptr;
}

// The palette picture's pixel of every index: opaque, but clear for the transparent one.
void gif_pixel_table(const dGifGraphicControlExtension& control, uint16_t (&pixel_of)[256]) {
    // The high byte tells opaque from clear and the low byte is the index: with transparent index
    // 5, index 4 becomes 0xFF04 and index 5 becomes 0x0005. All 256 entries are filled, so any
    // index byte can be looked up.
    for (int i = 0; i < 256; ++i)
        pixel_of[i] = uint16_t(0xFF00 | i);
    if (control.transparent_color_flag)
        pixel_of[control.transparent_color_index] = control.transparent_color_index;
}

// The free handler of a page whose buffer was handed over: nothing is left to free.
void leave_gif_buffer(unsigned char*) {}

// The block comes from realloc, so it has to go back through free and not delete.
struct FreeGifBlock {
    void operator()(unsigned char* block) const { std::free(block); }
};

} // namespace

// The code size a write uses. The stored value is a lower limit, raised when the colours need more
// bits and capped at 8; without an image or colormap the answer is 8, which fits any index byte.
uint8_t dGifImageFile::lzw_minimum_code_size() const {
    if (lzw_minimum_code_size_ >= 8) return 8;
    const dColormap* map = image() ? image()->colormap() : nullptr;
    if (!map) return 8;
    int n = map->size();
    // The transparent index is written as a pixel value and must fit the code size even when it
    // lies beyond the map. With 4 colours and transparent index 9, n becomes 10 and the result at
    // least 4 bits.
    if (control_.transparent_color_flag && control_.transparent_color_index + 1 > n)
        n = control_.transparent_color_index + 1;
    int bits = dGifColorTableBits(n);
    // GIF allows no code size below 2, even for two colours.
    if (bits < 2) bits = 2;
    return uint8_t(bits > lzw_minimum_code_size_ ? bits : lzw_minimum_code_size_);
}

// Zero leaves the width for the next set_image to fill in from its image. Like the setters after
// it, this stores the value as given and resets the status; write passes it on later.
int dGifImageFile::set_logical_screen_width(int32_t width) {
    screen_.logical_screen_width = width;
    return reset_error();
}

int dGifImageFile::set_logical_screen_height(int32_t height) {
    screen_.logical_screen_height = height;
    return reset_error();
}

int dGifImageFile::set_color_resolution(uint8_t value) {
    screen_.color_resolution = value;
    return reset_error();
}

int dGifImageFile::set_background_color_index(uint8_t index) {
    screen_.background_color_index = index;
    return reset_error();
}

int dGifImageFile::set_aspect_ratio(uint8_t ratio) {
    screen_.pixel_aspect_ratio = ratio;
    return reset_error();
}

// A non-zero flag also changes how write treats pixels: those with a zero high byte are written as
// the transparent index.
int dGifImageFile::set_transparent(uint8_t flag) {
    control_.transparent_color_flag = flag;
    return reset_error();
}

int dGifImageFile::set_transparent_color_index(uint8_t index) {
    control_.transparent_color_index = index;
    return reset_error();
}

int dGifImageFile::set_interlace(uint8_t flag) {
    descriptor_.interlace_flag = flag;
    return reset_error();
}

// Only a lower limit: lzw_minimum_code_size() raises it when the colormap or the transparent index
// needs more bits.
int dGifImageFile::set_lzw_minimum_code_size(uint8_t bits) {
    lzw_minimum_code_size_ = bits;
    return reset_error();
}

int dGifImageFile::set_x(int x) {
    descriptor_.left = x;
    return reset_error();
}

int dGifImageFile::set_y(int y) {
    descriptor_.top = y;
    return reset_error();
}

int dGifImageFile::set_image(const dImage* image, bool copy) {
    reset_error();
    if (!image || image->color_class() != dPseudoImageClass) return set_error(dErrNoSource);
    if (int code = dImageFile::set_image(image, copy)) return code;
    // A screen size already set is kept, so a small frame can sit on a larger screen; only a zero
    // side takes the image's size. The descriptor follows the image every time.
    if (screen_.logical_screen_width == 0) screen_.logical_screen_width = image->width();
    if (screen_.logical_screen_height == 0) screen_.logical_screen_height = image->height();
    descriptor_.width = image->width();
    descriptor_.height = image->height();
    return dOk;
}

int dGifImageFile::get_imageinfo(dImageInfo& info) {
    if (!image()) return dErrFailure;
    info.file_type = dFileGIF;
    info.screen_width = screen_.logical_screen_width;
    info.screen_height = screen_.logical_screen_height;
    info.x_offset = descriptor_.left;
    info.y_offset = descriptor_.top;
    info.width = image()->width();
    info.height = image()->height();
    // Uses the code size as stored, while the GIF record below gets the one a write would use.
    info.bit_count = reported_bits(lzw_minimum_code_size_, screen_);
    info.compression = dCompressionLZW;
    // type() tells the class of the record itself, unlike the file_type field set above. The cast
    // is valid only for a record that really is a dGifImageInfo.
    if (info.type() == dFileGIF) {
        auto& gif = static_cast<dGifImageInfo&>(info);
        gif.color_resolution = screen_.color_resolution;
        gif.background_color_index = screen_.background_color_index;
        gif.aspect_ratio = screen_.pixel_aspect_ratio;
        gif.transparent = control_.transparent_color_flag;
        gif.transparent_color_index = control_.transparent_color_index;
        gif.interlace = descriptor_.interlace_flag;
        gif.lzw_minimum_code_size = lzw_minimum_code_size();
    }
    return dOk;
}

int dGifImageFile::set_imageinfo(dImageInfo& info) {
    if (!image()) return dErrFailure;
    // The record's width, height, bit count and compression are not taken over, since the image
    // already held decides them.
    screen_.logical_screen_width = info.screen_width;
    screen_.logical_screen_height = info.screen_height;
    descriptor_.left = info.x_offset;
    descriptor_.top = info.y_offset;
    if (info.type() == dFileGIF) {
        const auto& gif = static_cast<const dGifImageInfo&>(info);
        screen_.color_resolution = gif.color_resolution;
        screen_.background_color_index = gif.background_color_index;
        screen_.pixel_aspect_ratio = gif.aspect_ratio;
        control_.transparent_color_flag = gif.transparent;
        control_.transparent_color_index = gif.transparent_color_index;
        descriptor_.interlace_flag = gif.interlace;
        lzw_minimum_code_size_ = gif.lzw_minimum_code_size;
    }
    return dOk;
}

// Reading --------------------------------------------------------------------------------

int dGifImageFile::read(InputData* in) {
    reset_error();
    dSubRange range = stage_range_of(dGifReadProgressId, monitor_arg());
    const dMonitorArg stage_monitor(&dSubRangeMonitor, &range);

    auto gif = std::unique_ptr<dGifImage>(new (std::nothrow) dGifImage);
    if (!gif) return set_error(dErrNoMemory);
    // Added to the caller's options, because only the first frame can become this object's image.
    gif->set_read_ops(read_ops() | dGifReadFirstImageOnly);
    gif->set_monitor_arg(&stage_monitor);
    const int consumed = gif->read(in);
    if (gif->error()) return set_error(gif->error());

    // Must come after the parse and before the pixels are converted, or the second stage would
    // report into the first half again.
    enter_second_stage(range);
    if (int code = move_first_image(*gif, &stage_monitor)) return code;
    return consumed;
}

// Takes over the settings and finds the colours, the frame's local table before the global one.
// Without a frame nothing changes; on a later failure the new settings stay and the old image is
// gone. The map returned is borrowed from gif or its frame and is valid only as long as they are.
int dGifImageFile::take_settings(const dGifImage& gif, const dGifImageData* frame,
                                 const dColormap*& map) {
    if (!frame) return dErrCorrupt;
    header_ = gif.header;
    screen_ = gif.logical_screen;
    control_ = frame->graphic_control;
    descriptor_ = frame->image_descriptor;
    lzw_minimum_code_size_ = frame->lzw_minimum_code_size;

    // The old image is released before the new one is built, so the two are not held at once.
    release_image();
    if (!frame->buffer()) return dErrCorrupt;
    map = frame->colormap() ? frame->colormap() : gif.colormap();
    return map ? dOk : dErrNoColorTable;
}

// The copying way: the frame stays as it was and the pixels go to a new raster. When
// move_first_image falls back to it, take_settings runs a second time and takes the same values
// again.
int dGifImageFile::take_first_image(const dGifImage& gif, const dMonitorArg* monitor) {
    reset_error();
    const dGifImageData* frame = first_frame(gif);
    const dColormap* map = nullptr;
    if (int code = take_settings(gif, frame, map)) return set_error(code);
    auto image = std::unique_ptr<dPseudoImage>(new (std::nothrow) dPseudoImage);
    if (!image) return set_error(dErrNoMemory);
    if (int code = image->set_dimension(frame->width(), frame->height(), nullptr))
        return set_error(code);
    if (int code = image->set_colormap(*map)) return set_error(code);
    // The loop below writes the frame's width and height, so the image must have exactly that
    // size.
    if (image->width() != frame->width() || image->height() != frame->height())
        return set_error(dErrBadSize);

    uint16_t pixel_of[256];
    gif_pixel_table(control_, pixel_of);
    const int32_t width = frame->width();
    int code = dForEachRow(this, monitor, dGifReadProgressId, frame->height() + 1, 0,
                           frame->height(), [&](int32_t y) {
                               const unsigned char* indices = frame->row<unsigned char>(y);
                               uint16_t* pixels = image->pixels(y);
                               for (int32_t x = 0; x < width; ++x)
                                   pixels[x] = pixel_of[indices[x]];
                           });
    // A run that stops early returns before adopt_image, so a half-filled image is freed and never
    // becomes this object's.
    if (code) return code;
    adopt_image(image.release());
    return dOk;
}

// Reuses the frame's buffer for the wider pixels, so no second raster is needed. Once the buffer
// has been grown, the frame in gif has no usable raster, and gif is fit only for its tables and
// for deletion.
int dGifImageFile::move_first_image(dGifImage& gif, const dMonitorArg* monitor) {
    reset_error();
    dGifImageData* frame = first_frame(gif);
    const dColormap* map = nullptr;
    if (int code = take_settings(gif, frame, map)) return set_error(code);
    // realloc works only on a block that came from malloc and belongs to the frame. A buffer with
    // its own free handler, or one borrowed from outside, is copied instead.
    if (frame->free_handler() || frame->external()) return take_first_image(gif, monitor);
    const int32_t width = frame->width(), height = frame->height();
    const long long from_line = frame->line_size();
    const long long to_line = dBaseImage::row_bytes(width, 16);
    // The product is formed in long long, so the test itself cannot overflow an int. A frame of
    // 40000 by 30000 would need at least 2,400,000,000 bytes, more than INT_MAX, and takes the
    // copying way.
    if (to_line * height > INT_MAX) return take_first_image(gif, monitor);
    // Grown first: where the block cannot grow, the page still holds its indices.
    auto* grown = static_cast<unsigned char*>(
        std::realloc(frame->buffer(), size_t(to_line) * size_t(height)));
    if (!grown) return take_first_image(gif, monitor);
    // The block is this file's now: the page must not free it (its pointer may be stale).
    frame->set_free_handler(&leave_gif_buffer);
    // Owns the block through the returns below until the image takes it over.
    std::unique_ptr<unsigned char, FreeGifBlock> block(grown);

    // Bottom row first, last pixel first: pixel (x, y) goes to y x to_line + 2x, never
    // before its index at y x from_line + x (to_line >= from_line), so no index is
    // overwritten before it is read.
    uint16_t pixel_of[256];
    gif_pixel_table(control_, pixel_of);
    int code =
        dForEachRow(this, monitor, dGifReadProgressId, height + 1, 0, height, [&](int32_t i) {
            const int32_t y = height - 1 - i;
            const unsigned char* indices = grown + y * from_line;
            unsigned char* pixels = grown + y * to_line;
            // The direction matters within a row. With width 6, from_line 8 and to_line 12, pixel
            // 0 of row 1 covers bytes 12 and 13, where the indices of pixels 4 and 5 stood; both
            // have been read by then.
            for (int32_t x = width - 1; x >= 0; --x) {
                const uint16_t pixel = pixel_of[indices[x]];
                // Copied as bytes, because the same block is still being read as unsigned char and
                // this needs no uint16_t access to it.
                std::memcpy(pixels + 2 * x, &pixel, 2);
            }
        });
    if (code) return code;
    auto image = std::unique_ptr<dPseudoImage>(new (std::nothrow) dPseudoImage);
    if (!image) return set_error(dErrNoMemory);
    if (int code = image->set_image(width, height, grown, dAdoptBuffer)) return set_error(code);
    // The guard lets go only after set_image has succeeded; from here on the image frees the
    // block. On failure the guard frees it, so set_image must not keep the pointer then.
    block.release();
    // map still points into gif, whose colour tables are not affected by moving the raster.
    if (int code = image->set_colormap(*map)) return set_error(code);
    adopt_image(image.release());
    return dOk;
}

int dGifImageFile::read(const unsigned char* data, int length) {
    return dReadFrom(data, length, [this](InputData* in) { return read(in); });
}

int dGifImageFile::read(const char* path) {
    // Opened here and not by dReadFrom, so that a path that cannot be opened is reported as
    // dErrRead. The descriptor is closed whether or not the read succeeds.
    int descriptor = dOpenForReading(path);
    if (descriptor < 0) return set_error(dErrRead);
    int result = dReadFrom(descriptor, [this](InputData* in) { return read(in); });
    dCloseDescriptor(descriptor);
    return result;
}

int dGifImageFile::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dGifImageFile::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dGifImageFile::read(const dVFile* file) {
    if (!file) return set_error(dErrNoSource);
    return dReadFrom(file, [this](InputData* in) { return read(in); });
}

// Writing --------------------------------------------------------------------------------

int dGifImageFile::write(OutputData* out) const {
    reset_error();
    const dImage* source = image();
    if (!source) return set_error(dErrNoImage);
    const auto* pseudo = dynamic_cast<const dPseudoImage*>(source);
    if (!pseudo) return set_error(dErrNoSource);
    // The global table comes from the image's colormap; an image without one has no
    // colours to write.
    if (!source->colormap()) return set_error(dErrNoColorTable);
    dSubRange range = stage_range_of(dGifWriteProgressId, monitor_arg());
    const dMonitorArg stage_monitor(&dSubRangeMonitor, &range);

    auto gif = std::unique_ptr<dGifImage>(new (std::nothrow) dGifImage);
    auto* frame = new (std::nothrow) dGifImageData;
    // Until add_page nobody owns the frame, so it is deleted by hand if either allocation failed;
    // deleting null does nothing. After add_page the container frees it on every return.
    if (!gif || !frame) {
        delete frame;
        return set_error(dErrNoMemory);
    }
    gif->add_page(frame);
    if (int code = frame->set_dimension(source->width(), source->height(), nullptr))
        return set_error(code);
    gif->header = header_;
    gif->logical_screen = screen_;
    // Has to follow the assignment of logical_screen: it sets the global table flag and size
    // there, which screen_ would otherwise overwrite with older values.
    if (int code = gif->set_colormap(*source->colormap())) return set_error(code);

    const auto& gc = control_;
    // An image whose control fields are all zero gets no graphic control block. A transparent
    // index alone, even with its flag off, is enough to have one written.
    frame->has_graphic_control = gc.disposal_method || gc.user_input_flag ||
                                 gc.transparent_color_flag || gc.delay_time ||
                                 gc.transparent_color_index;
    frame->graphic_control = gc;
    frame->image_descriptor = descriptor_;
    // The stored descriptor may describe another size, so the source's own size replaces it.
    frame->image_descriptor.width = source->width();
    frame->image_descriptor.height = source->height();
    // The colours go into the global table, even when the image was read from a frame with a local
    // one.
    frame->image_descriptor.local_color_table_flag = 0;
    frame->lzw_minimum_code_size = lzw_minimum_code_size();

    const bool keyed = gc.transparent_color_flag != 0;
    const int32_t width = source->width();
    int code = dForEachRow(this, &stage_monitor, dGifWriteProgressId, source->height() + 1, 0,
                           source->height(), [&](int32_t y) {
                               const uint16_t* pixels = pseudo->pixels(y);
                               unsigned char* indices = frame->row<unsigned char>(y);
                               for (int32_t x = 0; x < width; ++x) {
                                   // Undoes gif_pixel_table: with the flag set, 0x0005 becomes the
                                   // transparent index and 0xFF05 becomes 5. Without the flag the
                                   // high byte is ignored and the low byte is written.
                                   const bool clear = keyed && (pixels[x] >> 8) == 0;
                                   indices[x] =
                                       clear ? gc.transparent_color_index : uint8_t(pixels[x]);
                               }
                           });
    if (code) return code;

    // The rows are converted; the encoder's own progress now fills the second half.
    enter_second_stage(range);
    gif->set_monitor_arg(&stage_monitor);
    const int written = gif->write(out);
    if (gif->error()) return set_error(gif->error());
    return written;
}

int dGifImageFile::write(unsigned char* data, int length) const {
    return dWriteTo(data, length, [this](OutputData* out) { return write(out); });
}

// dErrOpen and dErrWrite both come out as dErrWrite and are put in the status; other results pass
// unchanged.
int dGifImageFile::write(const char* path) const {
    int result = dWriteTo(path, [this](OutputData* out) { return write(out); });
    // The temporary file beside the target could not be created: the target cannot be
    // written.
    if (result == dErrOpen || result == dErrWrite) return set_error(dErrWrite);
    return result;
}

int dGifImageFile::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dGifImageFile::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}

int dGifImageFile::write(dVFile* file) const {
    if (!file) return set_error(dErrNoSource);
    return dWriteTo(file, [this](OutputData* out) { return write(out); });
}

// Description ----------------------------------------------------------------------------

int dGifImageFile::read_imageinfo(dImageInfo& info, InputData* in) {
    dGifImage gif;
    // Neither colour tables nor image data are needed for a description, so the read is limited to
    // the first image's descriptor.
    gif.set_read_ops(dGifReadDescriptorsOnly | dGifReadFirstImageOnly);
    if (gif.read(in) < 0) return gif.error();
    const dGifImageData* frame = first_frame(gif);
    if (!frame) return dErrCorrupt;
    // The table to step over takes three bytes per entry: 24 bytes for 8 entries.
    const auto& d = frame->image_descriptor;
    // The read stops right after the descriptor; the minimum code size follows the local
    // colour table.
    if (d.local_color_table_flag && in->seek(3L * d.local_color_table_size, 1) < 0) return dErrRead;
    unsigned char minimum_code_size;
    if (in->read(&minimum_code_size, 1) != 1) return dErrRead;

    // info is filled only after the last read that can fail, so a failed call leaves it unchanged.
    info.file_type = dFileGIF;
    info.screen_width = gif.logical_screen.logical_screen_width;
    info.screen_height = gif.logical_screen.logical_screen_height;
    info.x_offset = d.left;
    info.y_offset = d.top;
    info.width = d.width;
    info.height = d.height;
    info.compression = dCompressionLZW;
    info.bit_count = reported_bits(minimum_code_size, gif.logical_screen);
    return dOk;
}

int dGifImageFile::read_imageinfo(dImageInfo& info, const unsigned char* data, int length) {
    return dReadFrom(data, length, [&](InputData* in) { return read_imageinfo(info, in); });
}

// Unlike read(path), this leaves the opening to dReadFrom and returns its code as it is.
int dGifImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    return dReadFrom(path, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dGifImageFile::read_imageinfo(dImageInfo& info, int descriptor) {
    return dReadFrom(descriptor, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dGifImageFile::read_imageinfo(dImageInfo& info, HANDLE handle) {
    return dReadFrom(handle, [&](InputData* in) { return read_imageinfo(info, in); });
}
