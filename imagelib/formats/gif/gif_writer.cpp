// Writing a dGifImage as a GIF stream, byte for byte from its fields and pages in list
// order. Nothing in the container is computed or corrected, except where writing it as it
// stands would give a file that no reader can take.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/io/output_data.h"
#include "core/io/stream_overloads.h"
#include "formats/gif/gif_image.h"
#include "formats/lzw/lzw_encoder.h"

namespace {

// A sub-block's length is a single byte and a zero length ends the chain, so 255 is the most one
// can carry.
constexpr int text_block_size = 255;

// Holds a reference to the image and a pointer to the output, so both must outlive it. Steps
// return dOk (zero) or a code that run() passes straight up, leaving the bytes already written in
// place. Meant for one run(), since current_ is not reset.
class StreamWriter {
  public:
    StreamWriter(const dGifImage& gif, OutputData* out) : gif_(gif), out_(out) {}

    int run();

  private:
    // A short write counts as a failure, just like a refused one.
    int put(const void* bytes, int n) { return out_->write(bytes, n) == n ? dOk : dErrWrite; }
    int put_byte(int value) {
        unsigned char b = uint8_t(value);
        return put(&b, 1);
    }
    // Low byte first: 300 (0x012C) goes out as 2C 01. Bits above the sixteenth are dropped.
    int put_le16(int32_t value) {
        unsigned char b[2] = {uint8_t(value), uint8_t(value >> 8)};
        return put(b, 2);
    }

    int screen();
    int color_table(const dColormap* map, int size);
    int page(const dGifPage& page);
    int graphic_control(const dGifGraphicControlExtension& gc);
    int frame(const dGifImageData& frame);
    int frame_data(const dGifImageData& frame);
    int plain_text(const dGifPlainTextExtension& text);
    int application(const dGifApplicationExtension& app);
    int text_blocks(const xString& text);

    // A zero answer asks to cancel. Without a callback the answer is 1, so the writing goes on.
    // frame() acts on the answer; run() ignores it.
    int report(int current) const {
        const dMonitorArg* monitor = gif_.monitor_arg();
        if (!monitor->callback) return 1;
        dMonitorCallData data;
        data.id = dGifWriteProgressId;
        data.total = total_;
        data.current = current;
        return monitor->callback(&data, monitor->user);
    }

    const dGifImage& gif_;
    OutputData* out_;
    int total_ = 0;
    // Raster bytes of the frames finished so far, in the same unit as total_.
    int current_ = 0;
};

int StreamWriter::run() {
    // Summed in 64 bits and then capped, because the monitor takes an int and many large frames
    // could exceed it. Pages other than images add nothing.
    int64_t total = 0;
    for (const dGifPage* p = gif_.get_page(0); p; p = p->get_next())
        if (auto* f = dynamic_cast<const dGifImageData*>(p)) total += f->size();
    total_ = total > INT32_MAX ? INT32_MAX : int(total);
    report(0);
    // The output may already stand past its beginning, so the result is the distance from here.
    const long start = out_->tell();

    if (int code = put(gif_.header.signature, 3)) return code;
    if (int code = put(gif_.header.version, 3)) return code;
    if (int code = screen()) return code;
    for (const dGifPage* p = gif_.get_page(0); p; p = p->get_next())
        if (int code = page(*p)) return code;
    if (int code = put_byte(0x3B)) return code;
    // Flushed before success is reported, so that a failure on buffered bytes gives dErrWrite and
    // not a byte count.
    if (out_->flush() != 0) return dErrWrite;
    report(total_);
    return int(out_->tell() - start);
}

int StreamWriter::screen() {
    const auto& s = gif_.logical_screen;
    unsigned char packed = uint8_t((s.color_resolution & 7) << 4);
    // The low three bits hold the table's bit count less one: with 8 bits they hold 7 and
    // color_table() writes 256 entries. With colour resolution 7 and no sort flag the byte is then
    // 0xF7.
    if (s.global_color_table_flag) {
        packed |= 0x80;
        if (s.sort_flag) packed |= 0x08;
        packed |= uint8_t(dGifColorTableBits(s.global_color_table_size) - 1);
    }
    if (int code = put_le16(s.logical_screen_width)) return code;
    if (int code = put_le16(s.logical_screen_height)) return code;
    unsigned char rest[3] = {packed, s.background_color_index, s.pixel_aspect_ratio};
    if (int code = put(rest, 3)) return code;
    if (!s.global_color_table_flag) return dOk;
    return color_table(gif_.colormap(), s.global_color_table_size);
}

// The table the packed byte declares: 2^b entries, the colormap's first ones and zeros
// after them. A size that is no power of two is written as the table its bits announce,
// so the file stays readable.
int StreamWriter::color_table(const dColormap* map, int size) {
    // The packed byte has already promised a table, so a missing colormap must end the writing.
    if (!map) return dErrNoImage;
    const int entries = 1 << dGifColorTableBits(size);
    unsigned char rgb[3 * 256] = {};
    // Stops at the shorter of the two. Five colours in a table of 3 bits give 15 colour bytes and
    // 9 zeros, 24 bytes in all.
    for (int i = 0; i < entries && i < map->size(); ++i) {
        rgb[3 * i] = (*map)[i].r;
        rgb[3 * i + 1] = (*map)[i].g;
        rgb[3 * i + 2] = (*map)[i].b;
    }
    return put(rgb, 3 * entries);
}

int StreamWriter::page(const dGifPage& p) {
    // The casts below are unchecked: page_type() has to agree with the object's real class.
    switch (p.page_type()) {
    case dGifImagePage:
        return frame(static_cast<const dGifImageData&>(p));
    case dGifPlainTextPage:
        return plain_text(static_cast<const dGifPlainTextExtension&>(p));
    case dGifApplicationPage:
        return application(static_cast<const dGifApplicationExtension&>(p));
    case dGifCommentPage: {
        const unsigned char head[2] = {0x21, 0xFE};
        if (int code = put(head, 2)) return code;
        return text_blocks(static_cast<const dGifCommentExtension&>(p).text);
    }
    // A page of another type is left out without an error.
    default:
        return dOk;
    }
}

int StreamWriter::graphic_control(const dGifGraphicControlExtension& gc) {
    // Bit 0 is transparency, bit 1 user input, bits 2 to 4 the disposal method. Disposal 2 with
    // transparency gives 0x09.
    const unsigned char packed =
        uint8_t((gc.transparent_color_flag ? 0x01 : 0) | (gc.user_input_flag ? 0x02 : 0) |
                ((gc.disposal_method & 7) << 2));
    const unsigned char block[8] = {0x21,
                                    0xF9,
                                    0x04,
                                    packed,
                                    uint8_t(gc.delay_time),
                                    uint8_t(gc.delay_time >> 8),
                                    gc.transparent_color_index,
                                    0x00};
    return put(block, 8);
}

int StreamWriter::frame(const dGifImageData& f) {
    if (f.has_graphic_control)
        if (int code = graphic_control(f.graphic_control)) return code;
    const auto& d = f.image_descriptor;
    // The sort flag is 0x20 here but 0x08 in the screen's packed byte; the size field works the
    // same way in both.
    unsigned char packed = d.interlace_flag ? 0x40 : 0;
    if (d.local_color_table_flag) {
        packed |= 0x80;
        if (d.sort_flag) packed |= 0x20;
        packed |= uint8_t(dGifColorTableBits(d.local_color_table_size) - 1);
    }
    if (int code = put_byte(0x2C)) return code;
    for (int32_t v : {d.left, d.top, d.width, d.height})
        if (int code = put_le16(v)) return code;
    if (int code = put_byte(packed)) return code;
    if (d.local_color_table_flag)
        if (int code = color_table(f.colormap(), d.local_color_table_size)) return code;
    if (int code = frame_data(f)) return code;
    current_ += f.size();
    // A cancel takes effect between frames: this one is complete, but the later pages and the
    // trailer are not written.
    if (!report(current_)) return dErrCancelled;
    return dOk;
}

// True when every pixel of the raster lies below 2^bits: other values cannot be coded.
bool pixels_fit(const dGifImageData& f, int32_t width, int32_t rows, int bits) {
    if (bits >= 8) return true;
    // With 2 bits the limit is 4, so the values 0 to 3 pass.
    const unsigned limit = 1u << bits;
    for (int32_t y = 0; y < rows; ++y) {
        const unsigned char* row = f.row<unsigned char>(y);
        for (int32_t x = 0; x < width; ++x)
            if (row[x] >= limit) return false;
    }
    return true;
}

// Encodes the whole frame before writing its code size, so a failed encoding adds no image data,
// though the descriptor is already out.
int StreamWriter::frame_data(const dGifImageData& f) {
    // The encoder reads the raster as it is; the descriptor's size is written as it stands.
    const bool has_raster = f.buffer() && f.size() > 0;
    // Without a raster both sizes are zero: the pixel check passes and the encoder gets an empty
    // image.
    const int32_t width = has_raster ? f.width() : 0;
    const int32_t rows = has_raster ? f.height() : 0;
    const int stride = has_raster ? f.line_size() : 0;
    const int bits = f.lzw_minimum_code_size;
    if (bits < 2 || bits > 8 || !pixels_fit(f, width, rows, bits)) return dErrWrite;

    const unsigned char* pixels = f.buffer();
    unsigned char* gathered = nullptr;
    // Interlaced rows are stored in four passes. For ten rows the order is 0 8, then 4, then 2 6,
    // then 1 3 5 7 9. The copy keeps the raster's stride, so the encoder call is the same for both
    // layouts.
    if (f.image_descriptor.interlace_flag && rows > 0) {
        gathered = static_cast<unsigned char*>(std::malloc(size_t(f.size())));
        if (!gathered) return dErrNoMemory;
        static const int pass_start[4] = {0, 4, 2, 1};
        static const int pass_step[4] = {8, 8, 4, 2};
        int32_t target = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t y = pass_start[pass]; y < rows; y += pass_step[pass])
                std::memcpy(gathered + int64_t(target++) * stride, f.row<unsigned char>(y),
                            size_t(width));
        pixels = gathered;
    }
    int length = 0;
    unsigned char* coded =
        dLzwEncode(bits, pixels, width, rows, stride, &length, nullptr, nullptr, nullptr);
    // Released before the result is tested, so both outcomes free it; it is null for a frame that
    // is not interlaced.
    std::free(gathered);
    if (!coded) return dErrWrite;
    int code = put_byte(bits);
    if (code == dOk) code = put(coded, length);
    std::free(coded);
    return code;
}

int StreamWriter::plain_text(const dGifPlainTextExtension& t) {
    if (t.has_graphic_control)
        if (int code = graphic_control(t.graphic_control)) return code;
    // 0x0C announces the 12 bytes that follow: four 16-bit grid values and four single bytes.
    const unsigned char head[3] = {0x21, 0x01, 0x0C};
    if (int code = put(head, 3)) return code;
    for (int v : {t.text_grid_left, t.text_grid_top, t.text_grid_width, t.text_grid_height})
        if (int code = put_le16(v)) return code;
    const unsigned char cells[4] = {t.character_cell_width, t.character_cell_height,
                                    t.text_foreground_color_index, t.text_background_color_index};
    if (int code = put(cells, 4)) return code;
    return text_blocks(t.text);
}

int StreamWriter::application(const dGifApplicationExtension& a) {
    // 0x0B announces 11 bytes: the 8 of the identifier and the 3 of the authentication code.
    const unsigned char head[3] = {0x21, 0xFF, 0x0B};
    if (int code = put(head, 3)) return code;
    if (int code = put(a.application_identifier, 8)) return code;
    if (int code = put(a.authentication_code, 3)) return code;
    // The comparison is bounded by the field's size, as the identifier needs no terminating zero.
    // Other identifiers get no data block, just the terminator.
    if (std::strncmp(a.application_identifier, "NETSCAPE", sizeof a.application_identifier) == 0) {
        // A sub-block of three bytes: the id 1 and the loop count, low byte first. A count of 5
        // gives 03 01 05 00.
        const unsigned char loop[4] = {0x03, 0x01, uint8_t(a.loop_count),
                                       uint8_t(a.loop_count >> 8)};
        if (int code = put(loop, 4)) return code;
    }
    return put_byte(0);
}

// Cuts the text into sub-blocks: 600 bytes go out as 255, 255 and 90, then the zero. An empty text
// is the zero alone.
int StreamWriter::text_blocks(const xString& text) {
    const char* bytes = text;
    unsigned int left = text.length();
    while (left > 0) {
        const int n = left > text_block_size ? text_block_size : int(left);
        if (int code = put_byte(n)) return code;
        if (int code = put(bytes, n)) return code;
        bytes += n;
        left -= unsigned(n);
    }
    return put_byte(0);
}

} // namespace

// Returns the number of bytes written or a negative code, which is also kept as the image's error.
// The overloads below reach this one through dWriteTo.
int dGifImage::write(OutputData* out) const {
    reset_error();
    StreamWriter writer(*this, out);
    int result = writer.run();
    if (result < 0) set_error(result);
    return result;
}

int dGifImage::write(unsigned char* data, int length) const {
    return dWriteTo(data, length, [this](OutputData* out) { return write(out); });
}

int dGifImage::write(const char* path) const {
    return dWriteTo(
        path, [this](OutputData* out) { return write(out); }, this);
}

int dGifImage::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dGifImage::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}
