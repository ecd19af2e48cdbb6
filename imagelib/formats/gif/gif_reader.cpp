// Reading a GIF stream into a dGifImage: the block loop, the extension blocks and the
// decoding of each frame's LZW data into its raster.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/io/input_data.h"
#include "core/io/stream_overloads.h"
#include "formats/gif/gif_image.h"
#include "formats/lzw/lzw_decoder.h"

namespace {

constexpr int trailer = 0x3B;
constexpr int extension_introducer = 0x21;
constexpr int image_separator = 0x2C;
constexpr int graphic_control_label = 0xF9;
constexpr int comment_label = 0xFE;
constexpr int plain_text_label = 0x01;
constexpr int application_label = 0xFF;

// A frame whose data ends early is completed with the background index, but only up to
// what its data can justify: at most this many times the decoded bytes plus a fixed
// allowance. A few bytes declaring a 65535 x 65535 frame must not make the reader allocate
// and fill four gigabytes.
constexpr int64_t fill_per_decoded_byte = 16;
constexpr int64_t fill_allowance = int64_t(1) << 20;

// The frames of one stream together hold no more pixels than its bytes could make: a 12-bit
// code stands for at most 4096 bytes, so LZW data expands at most this many times; beyond
// that only the fill allowance above. Checked before a frame is allocated; how many pixels
// the memory can hold is the caller's to ask before the read.
constexpr int64_t max_lzw_expansion = 4096 * 8 / 12 + 1;

uint16_t le16(const unsigned char* b) {
    return uint16_t(b[0] | (b[1] << 8));
}

bool read_exact(InputData* in, void* buffer, int n) {
    return in->read(buffer, n) == n;
}

bool read_byte(InputData* in, int& value) {
    unsigned char b;
    if (in->read(&b, 1) != 1) return false;
    value = b;
    return true;
}

// One sub-block: its length byte and data. False on a short read.
bool read_sub_block(InputData* in, unsigned char (&block)[255], int& length) {
    return read_byte(in, length) && read_exact(in, block, length);
}

// Skips sub-blocks up to and including the terminator; -2020 on a short read.
int skip_sub_blocks(InputData* in) {
    unsigned char block[255];
    for (;;) {
        int length;
        if (!read_sub_block(in, block, length)) return dErrRead;
        if (length == 0) return dOk;
    }
}

// The text of sub-blocks up to the terminator. Each block counts up to its first NUL.
// Gathered in a std::string and handed over once, so a long text costs linear time.
int read_text(InputData* in, xString& text) {
    std::string gathered(text, text.length());
    unsigned char block[255];
    for (;;) {
        int length;
        if (!read_sub_block(in, block, length)) {
            text = xString(gathered.c_str(), int(gathered.size()));
            return dErrRead;
        }
        if (length == 0) break;
        const void* nul = std::memchr(block, 0, size_t(length));
        size_t n = nul ? size_t(static_cast<const unsigned char*>(nul) - block) : size_t(length);
        gathered.append(reinterpret_cast<const char*>(block), n);
    }
    text = xString(gathered.c_str(), int(gathered.size()));
    return dOk;
}

// The colour table of size entries as a colormap: each entry {r, g, b}, usable, id = index.
int read_color_table(InputData* in, int size, dColormap*& map) {
    unsigned char rgb[3 * 256];
    if (!read_exact(in, rgb, 3 * size)) return dErrRead;
    map = new (std::nothrow) dColormap(size);
    if (!map) return dErrNoMemory;
    if (int code = map->error()) {
        delete map;
        map = nullptr;
        return code;
    }
    for (int i = 0; i < size; ++i)
        map->set_color(i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255);
    return dOk;
}

dGifGraphicControlExtension graphic_control_from(const unsigned char* b) {
    dGifGraphicControlExtension gc;
    gc.disposal_method = uint8_t((b[0] >> 2) & 7);
    gc.user_input_flag = uint8_t((b[0] >> 1) & 1);
    gc.transparent_color_flag = uint8_t(b[0] & 1);
    gc.delay_time = le16(b + 1);
    gc.transparent_color_index = b[3];
    return gc;
}

// The decoded bytes of a frame, owned until adopted by the raster.
struct Decoded {
    unsigned char* data = nullptr;
    int64_t count = 0;
    ~Decoded() { std::free(data); }
};

// Feeds the frame's sub-blocks to the decoder. Decoding stops at the end code or once the
// frame's area is covered (bytes beyond it are ignored anyway, and a few bytes of LZW data
// can stand for megabytes of output); the remaining blocks are read and discarded. A stream
// that ends inside a sub-block ends the data after the bytes it still held, which are
// decoded: a file cut inside its picture data keeps what came before the cut, and one cut
// before any of it ends early rather than holding bad data. The output starts at `capacity`
// bytes when `whole`, else at most at the decoder's first allocation.
int decode_frame_data(InputData* in, int minimum_code_size, int64_t area, int64_t capacity,
                      bool whole, Decoded& out) {
    const int first = int(std::min<int64_t>(capacity, INT32_MAX));
    dLzwDecoder decoder(minimum_code_size, first, whole ? first : dLzwInitialCapacityLimit);
    const int64_t wanted = area > 0 ? area : 1;
    bool decoding = true;
    bool ended = false;
    unsigned char block[255];
    for (;;) {
        int length;
        if (!read_byte(in, length)) {
            ended = true;
            break;
        }
        if (length == 0) break;
        const int got = std::max(in->read(block, length), 0);
        ended = got < length;
        if (decoding && got > 0) {
            const int answer = decoder.feed(block, got);
            if (answer < 0) return decoder.out_of_memory() ? dErrNoMemory : dErrCorrupt;
            if (answer == 0 || decoder.output_count() >= wanted) decoding = false;
        }
        if (ended) break;
    }
    decoder.finish();
    out.count = decoder.output_count();
    out.data = decoder.take_output();
    if (decoder.out_of_memory()) return dErrNoMemory;
    if (!out.data || out.count == 0) return ended ? dErrRead : dErrCorrupt;
    return dOk;
}

// Completes short data with the background index, within what the data justifies.
int complete_frame(Decoded& decoded, int64_t area, uint8_t background) {
    if (decoded.count >= area) return dOk;
    if (area - decoded.count > decoded.count * fill_per_decoded_byte + fill_allowance)
        return dErrCorrupt;
    auto* grown = static_cast<unsigned char*>(std::realloc(decoded.data, size_t(area)));
    if (!grown) return dErrNoMemory;
    std::memset(grown + decoded.count, background, size_t(area - decoded.count));
    decoded.data = grown;
    decoded.count = area;
    return dOk;
}

// Spreads the decoded rows (width bytes each) to the raster's spacing (line bytes, at least
// the width) in the decoder's own block, from the last row up: each row moves to a place at
// or after its own, and the rows above it have not moved yet. The picture is never held
// twice. False when the block cannot grow.
bool spread_rows(Decoded& decoded, int32_t width, int32_t height, int64_t line) {
    auto* rows = static_cast<unsigned char*>(std::realloc(decoded.data, size_t(line * height)));
    if (!rows) return false;
    decoded.data = rows;
    decoded.count = line * height;
    if (line == width) return true;
    for (int64_t y = height; y-- > 0;) {
        unsigned char* row = rows + y * line;
        std::memmove(row, rows + y * width, size_t(width));
        std::memset(row + width, 0, size_t(line - width));
    }
    return true;
}

// Lays the decoded rows (width bytes each) into the frame's padded raster: the decoder's
// block itself, but for an interlaced frame, whose rows are copied in their order.
int build_raster(dGifImageData& frame, Decoded& decoded) {
    const int32_t width = frame.image_descriptor.width;
    const int32_t height = frame.image_descriptor.height;
    if (!frame.image_descriptor.interlace_flag) {
        const int64_t line = dBaseImage::row_bytes(width, 8);
        // An empty frame is refused as the raster refuses it.
        if (line * height <= 0) return frame.set_dimension(width, height, nullptr);
        if (!spread_rows(decoded, width, height, line)) return dErrNoMemory;
        if (int code = frame.set_image(width, height, decoded.data, dAdoptBuffer)) return code;
        decoded.data = nullptr;
        return dOk;
    }
    if (int code = frame.set_dimension(width, height, nullptr)) return code;
    int32_t source_row = 0;
    static const int pass_start[4] = {0, 4, 2, 1};
    static const int pass_step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = pass_start[pass]; y < height; y += pass_step[pass])
            std::memcpy(frame.row<unsigned char>(y), decoded.data + int64_t(source_row++) * width,
                        size_t(width));
    return dOk;
}

// The reading of one stream; the state of the block loop lives here.
class StreamReader {
  public:
    StreamReader(dGifImage& gif, InputData* in, dGifPageSizes& sizes)
        : gif_(gif), in_(in), sizes_(sizes) {}

    int run();

  private:
    int header_and_screen();
    int block_loop();
    int extension();
    int graphic_control();
    int comment();
    int plain_text();
    int application();
    int image();
    int skip_image(const dGifImageDescriptor& descriptor);
    void count(const dGifImageDescriptor& descriptor);
    int claim(const dGifImageDescriptor& descriptor);
    int frame_data(dGifImageData& frame);

    template <class Page> Page* append() {
        auto* page = new (std::nothrow) Page;
        if (page) gif_.add_page(page);
        return page;
    }

    long consumed() { return in_->tell() - start_; }
    int report(long current) {
        const dMonitorArg* monitor = gif_.monitor_arg();
        if (!monitor->callback) return 1;
        dMonitorCallData data;
        data.id = dGifReadProgressId;
        data.total = int(total_);
        data.current = int(current);
        return monitor->callback(&data, monitor->user);
    }

    dGifImage& gif_;
    InputData* in_;
    dGifPageSizes& sizes_;
    long start_ = 0;
    long total_ = 0;
    bool stopped_ = false; ///< the trailer, or the stop of read option 4
    /// A graphic control waits across comment and application blocks (writers commonly put
    /// the loop block or a comment between it and its image) for the next image or
    /// plain-text block.
    bool has_pending_control_ = false;
    dGifGraphicControlExtension pending_control_;
    int64_t pixel_budget_ = 0; ///< what later frames may still hold
    bool measured_ = false;    ///< the stream's length is known, and so bounds the frames
};

int StreamReader::run() {
    start_ = in_->tell();
    in_->seek(0, 2);
    long end = in_->tell();
    total_ = end > start_ ? end - start_ : 0;
    in_->seek(start_, 0);
    // A stream whose length cannot be measured is bounded by what a picture may have.
    // A length no file has (a folder's, reported as the largest offset) would overflow the
    // product: the budget then is what a picture may have.
    measured_ = total_ > 0 && total_ < (INT64_MAX - fill_allowance) / max_lzw_expansion;
    pixel_budget_ =
        measured_ ? int64_t(total_) * max_lzw_expansion + fill_allowance : dMaxDirectPixels;
    report(0);
    if (int code = header_and_screen()) return code;
    report(consumed());
    if (int code = block_loop()) return code;
    report(total_);
    return int(consumed());
}

int StreamReader::header_and_screen() {
    unsigned char header[6];
    if (!read_exact(in_, header, 6)) return dErrRead;
    if (std::memcmp(header, "GIF", 3) != 0) return dErrBadPage;
    std::memcpy(gif_.header.signature, header, 3);
    gif_.header.signature[3] = 0;
    std::memcpy(gif_.header.version, header + 3, 3);
    gif_.header.version[3] = 0;

    unsigned char s[7];
    if (!read_exact(in_, s, 7)) return dErrRead;
    auto& screen = gif_.logical_screen;
    screen.logical_screen_width = le16(s);
    screen.logical_screen_height = le16(s + 2);
    screen.global_color_table_flag = uint8_t(s[4] >> 7);
    screen.color_resolution = uint8_t((s[4] >> 4) & 7);
    screen.sort_flag = uint8_t((s[4] >> 3) & 1);
    screen.global_color_table_size = 2 << (s[4] & 7);
    screen.background_color_index = s[5];
    screen.pixel_aspect_ratio = s[6];
    if (!screen.global_color_table_flag) return dOk;

    dColormap* map = nullptr;
    if (int code = read_color_table(in_, screen.global_color_table_size, map)) return code;
    int code = gif_.set_colormap(*map);
    delete map;
    return code;
}

int StreamReader::block_loop() {
    while (!stopped_) {
        int introducer;
        if (!read_byte(in_, introducer)) return dErrRead;
        int code = dOk;
        if (introducer == trailer)
            stopped_ = true;
        else if (introducer == extension_introducer)
            code = extension();
        else if (introducer == image_separator)
            code = image();
        if (code) return code;
        if (!stopped_ && !report(consumed())) return dErrCancelled;
    }
    return dOk;
}

int StreamReader::extension() {
    int label;
    if (!read_byte(in_, label)) return dErrRead;
    // Counting the pages keeps no page of any kind.
    if (gif_.read_ops() & dGifReadPageSizesOnly) return skip_sub_blocks(in_);
    switch (label) {
    case graphic_control_label:
        return graphic_control();
    case comment_label:
        return comment();
    case plain_text_label:
        return plain_text();
    case application_label:
        return application();
    default:
        // An extension this reader does not know is skipped whole, so its data is never
        // taken for block introducers.
        return skip_sub_blocks(in_);
    }
}

int StreamReader::graphic_control() {
    unsigned char block[255];
    int length;
    if (!read_sub_block(in_, block, length) || length != 4) return dErrRead;
    pending_control_ = graphic_control_from(block);
    has_pending_control_ = true;
    return skip_sub_blocks(in_);
}

int StreamReader::comment() {
    auto* page = append<dGifCommentExtension>();
    if (!page) return dErrNoMemory;
    return read_text(in_, page->text);
}

int StreamReader::plain_text() {
    auto* page = append<dGifPlainTextExtension>();
    if (!page) return dErrNoMemory;
    unsigned char b[255];
    int length;
    if (!read_sub_block(in_, b, length) || length != 12) return dErrRead;
    page->text_grid_left = le16(b);
    page->text_grid_top = le16(b + 2);
    page->text_grid_width = le16(b + 4);
    page->text_grid_height = le16(b + 6);
    page->character_cell_width = b[8];
    page->character_cell_height = b[9];
    page->text_foreground_color_index = b[10];
    page->text_background_color_index = b[11];
    if (has_pending_control_) {
        page->has_graphic_control = 1;
        page->graphic_control = pending_control_;
        has_pending_control_ = false;
    }
    return read_text(in_, page->text);
}

int StreamReader::application() {
    auto* page = append<dGifApplicationExtension>();
    if (!page) return dErrNoMemory;
    unsigned char b[255];
    int length;
    if (!read_sub_block(in_, b, length)) return dErrRead;
    if (length == 0) return dOk;
    std::memcpy(page->application_identifier, b, size_t(length < 8 ? length : 8));
    if (length > 8)
        std::memcpy(page->authentication_code, b + 8, size_t(length < 11 ? length - 8 : 3));

    if (!read_sub_block(in_, b, length)) return dErrRead;
    if (length == 0) return dOk;
    if (std::strcmp(page->application_identifier, "NETSCAPE") == 0 && length == 3 && b[0] == 1) {
        page->loop_count = le16(b + 1);
        if (gif_.loop_count == -1) gif_.loop_count = page->loop_count;
    }
    return skip_sub_blocks(in_);
}

// The descriptor's 9 bytes.
dGifImageDescriptor descriptor_from(const unsigned char* d) {
    dGifImageDescriptor descriptor;
    descriptor.left = le16(d);
    descriptor.top = le16(d + 2);
    descriptor.width = le16(d + 4);
    descriptor.height = le16(d + 6);
    descriptor.local_color_table_flag = uint8_t(d[8] >> 7);
    descriptor.interlace_flag = uint8_t((d[8] >> 6) & 1);
    descriptor.sort_flag = uint8_t((d[8] >> 5) & 1);
    descriptor.local_color_table_size = 2 << (d[8] & 7);
    return descriptor;
}

void StreamReader::count(const dGifImageDescriptor& descriptor) {
    const int64_t pixels = int64_t(descriptor.width) * descriptor.height;
    if (sizes_.images == 0 || pixels > int64_t(sizes_.largest_width) * sizes_.largest_height) {
        sizes_.largest_width = descriptor.width;
        sizes_.largest_height = descriptor.height;
    }
    ++sizes_.images;
    sizes_.pixels += pixels;
}

// Takes a frame's pixels from what the stream can still make, before any of them is
// decoded: more than the stream's bytes can make is damaged data; then a frame larger than
// any picture may be cannot have a raster.
int StreamReader::claim(const dGifImageDescriptor& descriptor) {
    const int64_t area = int64_t(descriptor.width) * descriptor.height;
    if (area > pixel_budget_) return dErrCorrupt;
    if (area > dMaxDirectPixels) return dErrNoMemory;
    pixel_budget_ -= area;
    return dOk;
}

// Skips the local colour table and the image data after a descriptor.
int StreamReader::skip_image(const dGifImageDescriptor& descriptor) {
    if (descriptor.local_color_table_flag &&
        in_->seek(3L * descriptor.local_color_table_size, 1) < 0)
        return dErrRead;
    int minimum_code_size;
    if (!read_byte(in_, minimum_code_size)) return dErrRead;
    return skip_sub_blocks(in_);
}

int StreamReader::image() {
    const int32_t options = gif_.read_ops();
    unsigned char d[9];
    if (options & dGifReadPageSizesOnly) {
        if (!read_exact(in_, d, 9)) return dErrRead;
        const dGifImageDescriptor descriptor = descriptor_from(d);
        count(descriptor);
        if (int code = claim(descriptor)) return code;
        if (options & dGifReadFirstImageOnly) {
            stopped_ = true;
            return dOk;
        }
        return skip_image(descriptor);
    }
    auto* frame = append<dGifImageData>();
    if (!frame) return dErrNoMemory;
    if (!read_exact(in_, d, 9)) return dErrRead;
    auto& descriptor = frame->image_descriptor;
    descriptor = descriptor_from(d);
    count(descriptor);

    if (options & dGifReadDescriptorsOnly) {
        if (options & dGifReadFirstImageOnly) {
            stopped_ = true;
            return dOk;
        }
        if (int code = skip_image(descriptor)) return code;
    } else {
        if (descriptor.local_color_table_flag) {
            dColormap* map = nullptr;
            if (int code = read_color_table(in_, descriptor.local_color_table_size, map))
                return code;
            frame->set_colormap(*map);
            delete map;
        } else if (!gif_.colormap()) {
            return dErrFailure;
        }
        if (int code = frame_data(*frame)) return code;
    }
    if (has_pending_control_) {
        frame->has_graphic_control = 1;
        frame->graphic_control = pending_control_;
        has_pending_control_ = false;
    }
    if (options & dGifReadFirstImageOnly) stopped_ = true;
    return dOk;
}

int StreamReader::frame_data(dGifImageData& frame) {
    int minimum_code_size;
    if (!read_byte(in_, minimum_code_size)) return dErrRead;
    frame.lzw_minimum_code_size = uint8_t(minimum_code_size);
    if (int code = claim(frame.image_descriptor)) return code;
    const int32_t width = frame.image_descriptor.width, height = frame.image_descriptor.height;
    const int64_t area = int64_t(width) * height;
    // The decoded bytes become the raster: room for its padded rows and for the string that
    // crosses the frame's end (4096 bytes at most), so that sound data grows no block on the
    // way, which would hold the old block beside the new one. The frame's pixels have been
    // claimed from what a measured stream's bytes can make: its block is then taken whole.
    const int64_t capacity = area == 0 ? 4088 : dBaseImage::row_bytes(width, 8) * height + 4096;
    Decoded decoded;
    if (int code = decode_frame_data(in_, minimum_code_size, area, capacity, measured_, decoded))
        return code;
    if (int code = complete_frame(decoded, area, gif_.logical_screen.background_color_index))
        return code;
    return build_raster(frame, decoded);
}

} // namespace

int dGifImage::read(InputData* in) {
    reset_error();
    page_sizes_ = {};
    StreamReader reader(*this, in, page_sizes_);
    int result = reader.run();
    if (result < 0) set_error(result);
    return result;
}

int dGifImage::read(const unsigned char* data, int length) {
    return dReadFrom(data, length, [this](InputData* in) { return read(in); });
}

int dGifImage::read(const char* path) {
    return dReadFrom(
        path, [this](InputData* in) { return read(in); }, this);
}

int dGifImage::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dGifImage::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}
