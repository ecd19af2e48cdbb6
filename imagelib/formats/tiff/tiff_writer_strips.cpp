/*
 * Cuts image rows into strips, passes them through the codec and appends the bytes to the stream.
 * The row writers bring pixels into the directory's sample order and call write_scanline, which
 * begins a strip when a row falls into a new one; write_encoded_strip handles a whole strip in one
 * call. Beginning a strip first ends the one before it. flush_buffer places the buffered bytes and
 * keeps the strip's offset and byte count up to date. The strip arrays and the buffer size must
 * exist before the first row.
 */
#include "formats/tiff/tiff_writer.h"

#include <cstring>
#include <new>

namespace {

// Very small strips still get a buffer of this size, so that they don't cause many tiny writes.
constexpr long kMinBuffer = 4096;

// Swaps the nibbles, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and
// finally 0x80.
uint8_t reversed_bits(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

} // namespace

bool OTiffWtr::compute_row_sizes() {
    // With separate planes a row holds one sample per pixel, so the other samples don't count
    // towards its size.
    uint64_t samples = dir_.planar_configuration == 1 ? dir_.samples_per_pixel : 1;
    // The cast makes the product 64 bits wide, and adding 7 rounds up to whole bytes: 10 pixels of
    // 1 bit give 17 / 8 = 2 bytes.
    uint64_t scanline = (uint64_t(dir_.bits_per_sample) * dir_.image_width * samples + 7) / 8;
    uint64_t block = scanline;
    uint64_t row = scanline;
    if (dir_.tiled) {
        row = (uint64_t(dir_.bits_per_sample) * dir_.tile_width * samples + 7) / 8;
        block = row * dir_.tile_length;
    }
    // The limit of 1 GiB keeps the sizes within a 32-bit long and the int that procs.write takes.
    if (block > (1u << 30)) return fail(OCodecRange);
    scanline_size_ = long(scanline);
    row_size_ = long(row);
    buffer_size_ = block > uint64_t(kMinBuffer) ? long(block) : kMinBuffer;
    return true;
}

bool OTiffWtr::setup_writing() {
    // Each strip or row write calls this, so the buffer is allocated once and then kept.
    if (writing_setup_) return true;
    if (!directory_open_ || !strip_offsets_ || buffer_size_ <= 0) return fail(OCodecInvalid);
    // Slack after the buffer's end for the few bytes of codes that close a strip.
    buffer_.reset(new (std::nothrow) uint8_t[buffer_size_ + 8]);
    if (!buffer_) return fail(OCodecNoMemory, int32_t(buffer_size_));
    buffer_used_ = 0;
    writing_setup_ = true;
    return true;
}

bool OTiffWtr::flush_buffer() {
    // An empty buffer is no error, so ending a strip twice does nothing the second time.
    if (buffer_used_ <= 0 || current_strip_ < 0) return true;
    uint8_t* data = buffer_.get();
    // The bits are reversed in place, which is possible because the buffer is emptied after the
    // write.
    if (dir_.fill_order == 2)
        for (long i = 0; i < buffer_used_; ++i)
            data[i] = reversed_bits(data[i]);
    uint32_t& offset = strip_offsets_[current_strip_];
    uint32_t& count = strip_counts_[current_strip_];
    long at;
    // Offset 0 marks a strip without data, as the file header occupies that position. The first
    // flush therefore goes to the end of the stream.
    if (offset == 0) {
        at = procs.seek(0, 2);
        if (at <= 0 || at + buffer_used_ > long(UINT32_MAX)) return fail(OCodecWrite);
        offset = uint32_t(at);
    } else {
        // Later flushes continue where the strip stopped: offset 1000 and count 4096 give 5096. A
        // strip must be contiguous, so nothing else may be appended between its flushes.
        at = long(offset) + count;
        if (at + buffer_used_ > long(UINT32_MAX) || procs.seek(at, 0) != at)
            return fail(OCodecWrite);
    }
    int written = procs.write(data, int(buffer_used_));
    if (written != buffer_used_) return fail(OCodecWrite, int32_t(buffer_used_));
    count += uint32_t(written);
    buffer_used_ = 0;
    return true;
}

bool OTiffWtr::end_strip() {
    if (current_strip_ < 0) return true;
    if (post_encode_pending_) {
        // Cleared before the call, so a failed post_encode isn't run again when the directory is
        // finished or closed.
        post_encode_pending_ = false;
        if (!codec_->post_encode(*this)) return false;
    }
    return flush_buffer();
}

bool OTiffWtr::begin_strip(uint32_t strip) {
    // This must come before current_strip_ changes, because the codec's closing bytes still belong
    // to the previous strip.
    if (!end_strip()) return false;
    current_strip_ = strip;
    // Strip numbers run on through separate planes, so the remainder gives the position within a
    // plane: with 4 strips per plane of 16 rows, strip 6 starts at row 2 * 16 = 32.
    current_row_ =
        (strip % strips_per_image_) * (dir_.tiled ? dir_.tile_length : dir_.rows_per_strip);
    if (!codec_->pre_encode(*this)) return false;
    post_encode_pending_ = true;
    return true;
}

bool OTiffWtr::write_scanline(uint8_t* buffer, uint32_t row, int sample) {
    if (dir_.tiled || !setup_writing()) return fail(OCodecInvalid);
    bool separate = dir_.planar_configuration == 2;
    if (!buffer || row >= dir_.image_length || sample < 0 ||
        (separate && sample >= dir_.samples_per_pixel))
        return fail(OCodecInvalid);
    // With 16 rows per strip and 4 strips per plane, row 20 of sample 1 lies in strip 20 / 16 + 4
    // = 5.
    uint64_t strip =
        row / dir_.rows_per_strip + (separate ? uint64_t(sample) * strips_per_image_ : 0);
    if (strip >= total_strips_) return fail(OCodecInvalid);
    if (int64_t(strip) != current_strip_ && !begin_strip(uint32_t(strip)))
        return fail(OCodecInvalid);
    // A new strip expects its own first row, so entering it in the middle, skipping a row or
    // repeating one is refused.
    if (row != current_row_) return fail(OCodecInvalid);
    if (codec_->encode_row(*this, buffer, scanline_size_, sample) <= 0) return false;
    ++current_row_;
    return true;
}

bool OTiffWtr::write_encoded_strip(uint32_t strip, uint8_t* data, long size) {
    if (!setup_writing()) return fail(OCodecInvalid);
    if (strip >= total_strips_ || !data || size < 0) return fail(OCodecInvalid);
    if (!begin_strip(strip)) return fail(OCodecInvalid);
    if (size > 0 && codec_->encode_strip(*this, data, size, 0) <= 0) return false;
    // The strip is ended at once, so its offset and count are final on return.
    return end_strip();
}

bool OTiffWtr::rows_match(const void* pixels, int width, int height, int samples) const {
    // The encoder reads a whole scanline of the directory from the row buffer.
    return pixels && width > 0 && height > 0 && uint32_t(width) == dir_.image_width &&
           uint32_t(height) <= dir_.image_length && dir_.samples_per_pixel == samples &&
           dir_.bits_per_sample == 8 && dir_.planar_configuration == 1;
}

bool OTiffWtr::write_rgba_rows(const uint8_t* pixels, int width, int height) {
    if (!rows_match(pixels, width, height, 4)) return fail(OCodecInvalid);
    // The copy is needed for the swapped order and also because a predictor changes the row in
    // place, while the caller's pixels are const.
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(width) * 4]);
    if (!row) return fail(OCodecNoMemory, width * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = pixels + size_t(y) * width * 4;
        uint8_t* to = row.get();
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
        if (!write_scanline(row.get(), uint32_t(y), 0)) return false;
        if (!progress.notify(height, y)) return fail(OCodecCancelled);
    }
    return true;
}

bool OTiffWtr::write_palette_rows(const uint8_t* pixels, int width, int height) {
    if (!rows_match(pixels, width, height, 2)) return fail(OCodecInvalid);
    // Rounds the source row up to 4 bytes: width 3 has 6 bytes of pixels and a stride of 8. The
    // padding isn't written.
    size_t stride = (size_t(width) * 2 + 3) & ~size_t(3);
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(width) * 2]);
    if (!row) return fail(OCodecNoMemory, width * 2);
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.get(), pixels + size_t(y) * stride, size_t(width) * 2);
        if (!write_scanline(row.get(), uint32_t(y), 0)) return false;
        if (!progress.notify(height, y)) return fail(OCodecCancelled);
    }
    return true;
}
