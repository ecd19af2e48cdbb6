#include "core/model/base_image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/model/pixel_memory.h"

long long dBaseImage::row_bytes(long long width, int bit_count) {
    long long bytes = ((width * bit_count + 31) / 32) * 4;
    return bytes > INT_MAX ? -1 : bytes;
}

dBaseImage::~dBaseImage() {
    release_buffer();
}

dBaseImage::dBaseImage(const dBaseImage& other) : dStatusBase(), dMonitorBase(other) {
    copy_pixels_from(other);
}

dBaseImage& dBaseImage::operator=(const dBaseImage& other) {
    reset_error();
    if (this == &other) return *this;
    release_buffer();
    set_monitor_arg(other.monitor_arg());
    copy_pixels_from(other);
    return *this;
}

void dBaseImage::copy_pixels_from(const dBaseImage& other) {
    width_ = other.width_;
    height_ = other.height_;
    bit_count_ = other.bit_count_;
    line_size_ = other.line_size_;
    free_handler_ = nullptr;
    buffer_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    external_ = 0;
    if (!other.buffer_ || other.size_ <= 0) return;
    if (other.external_) {
        buffer_ = other.buffer_;
        size_ = other.size_;
        external_ = 1;
        return;
    }
    buffer_ = static_cast<unsigned char*>(dAllocatePixels(size_t(other.size_)));
    if (!buffer_) {
        set_error(dErrNoMemory);
        return;
    }
    std::memcpy(buffer_, other.buffer_, other.size_);
    size_ = capacity_ = other.size_;
}

void dBaseImage::release_buffer() {
    if (buffer_ && !external_) {
        if (free_handler_)
            free_handler_(buffer_);
        else
            std::free(buffer_);
    }
    buffer_ = nullptr;
    capacity_ = 0;
}

dPixelBlock dBaseImage::take_buffer() {
    if (!buffer_ || external_ || free_handler_) return {};
    dPixelBlock block(buffer_, size_t(size_));
    buffer_ = nullptr;
    size_ = capacity_ = 0;
    return block;
}

int dBaseImage::create(int32_t width, int32_t height, int bit_count, unsigned char* data,
                       int mode) {
    return create_buffer(width, height, bit_count, data, mode, false);
}

int dBaseImage::create_buffer(int32_t width, int32_t height, int bit_count, unsigned char* data,
                              int mode, bool spare) {
    reset_error();
    release_buffer();
    external_ = 0;
    width_ = width;
    height_ = height;
    bit_count_ = bit_count;
    // Sizes are computed in 64 bits: a buffer whose size does not fit an int cannot be
    // addressed by the kernels, so it is refused as memory that cannot be had.
    long long line = width > 0 && height > 0 && bit_count > 0 ? row_bytes(width, bit_count) : 0;
    long long total = line > 0 ? line * height : 0;
    if (line < 0 || total > INT_MAX) {
        line_size_ = size_ = 0;
        return set_error(dErrNoMemory);
    }
    line_size_ = int(line);
    size_ = int(total);
    if (size_ < 1) return set_error(dErrBadSize);

    if (mode == dCopyBuffer) {
        if (!allocate_own(spare)) return no_buffer(dErrNoMemory);
        if (data)
            std::memcpy(buffer_, data, size_);
        else
            clear_row_padding();
        return dOk;
    }
    if (!data) return no_buffer(dErrInvalidArg);
    switch (mode) {
    case dAdoptBuffer:
        buffer_ = data;
        capacity_ = size_;
        return dOk;
    case dReferenceBuffer:
        buffer_ = data;
        external_ = 1;
        return dOk;
    default:
        return no_buffer(dErrInvalidArg);
    }
}

int dBaseImage::reshape(int32_t width, int32_t height) {
    if (buffer_ && width == width_ && height == height_) {
        reset_error();
        return dOk;
    }
    const long long line =
        width > 0 && height > 0 && bit_count_ > 0 ? row_bytes(width, bit_count_) : 0;
    const long long total = line > 0 ? line * height : 0;
    if (buffer_ && !external_ && total > 0 && total <= capacity_ && 2 * total >= capacity_) {
        reset_error();
        width_ = width;
        height_ = height;
        line_size_ = int(line);
        size_ = int(total);
        clear_row_padding();
        return dOk;
    }
    return create_buffer(width, height, bit_count_, nullptr, dCopyBuffer, true);
}

bool dBaseImage::allocate_own(bool spare) {
    // With spare, a quarter more than the size, so that the next frames of a growing drag (a
    // rotation widens its frame a little each step) still fit: without it every frame
    // allocates and faults in a fresh buffer. The spare is dropped when memory is short.
    if (spare) {
        const long long wanted = std::min<long long>(INT_MAX, size_ + (long long)size_ / 4);
        buffer_ = static_cast<unsigned char*>(dAllocatePixels(size_t(wanted)));
        if (buffer_) {
            capacity_ = int(wanted);
            return true;
        }
    }
    buffer_ = static_cast<unsigned char*>(dAllocatePixels(size_t(size_)));
    capacity_ = buffer_ ? size_ : 0;
    return buffer_ != nullptr;
}

void dBaseImage::clear_row_padding() {
    // No operation writes past a row's last pixel: left alone, these bytes would carry
    // stray heap contents into every copy and stream of the image.
    const int used = row_pixel_bytes();
    if (used >= line_size_) return;
    for (int32_t y = 0; y < height_; ++y)
        std::memset(buffer_ + static_cast<intptr_t>(y) * line_size_ + used, 0,
                    size_t(line_size_ - used));
}

int dBaseImage::no_buffer(int code) {
    // Keep the size consistent with the missing buffer, so no kernel walks a null pointer.
    size_ = 0;
    return set_error(code);
}
