#pragma once
// The raster base of every image: status, monitor and a buffer of rows padded to 4 bytes.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/monitor.h"
#include "core/model/pixel_block.h"
#include "core/status/status.h"

QUOR_API_BEGIN

enum dImageType : int {
    dBaseImageType = 0,
    dImageBaseType = 1,
    dDirectImageType = 2,
    dPseudoImageType = 3,
    dBMPImageType = 5,
};

/// How create and set_image take a caller's buffer.
enum dBufferMode : int {
    dCopyBuffer = 0,      ///< copy the data into a new owned buffer (or allocate when null)
    dAdoptBuffer = 1,     ///< take the data as the image's own buffer
    dReferenceBuffer = 2, ///< use the data without owning it
};

/// The most pixels a true-colour image may have: the size of its 32-bit buffer must fit an
/// int, or the kernels cannot address it (create refuses a larger one as memory that cannot
/// be had).
inline constexpr long long dMaxDirectPixels = 0x7FFFFFFF / 4;

/// Frees a buffer that an image owns, in place of the library's allocator.
using dFreeHandler = void (*)(unsigned char* buffer);

class dBaseImage : public dStatusBase, public dMonitorBase {
  public:
    virtual ~dBaseImage();

    virtual int type() const { return dBaseImageType; }
    virtual int set_dimension(int32_t width, int32_t height, unsigned char* data) = 0;
    virtual int set_image(int32_t width, int32_t height, unsigned char* data, int mode) = 0;

    /// Gives the image a new size of its depth. Its own buffer is kept when the new rows fit
    /// in the bytes it was allocated with and fill at least half of them (the pixels are
    /// then what the buffer held, row padding cleared), and a buffer is kept as it is at the
    /// same size; else a new uncleared buffer is allocated, a quarter larger than the rows
    /// need so that the next, slightly larger frames fit too. For images rebuilt every frame.
    int reshape(int32_t width, int32_t height);

    unsigned char* buffer() const { return buffer_; }
    int size() const { return size_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int bit_count() const { return bit_count_; }
    int line_size() const { return line_size_; }
    int external() const { return external_; }
    dFreeHandler free_handler() const { return free_handler_; }
    void set_free_handler(dFreeHandler handler) { free_handler_ = handler; }
    /// Gives the image's own buffer (size() bytes) to the caller, the image left without
    /// pixels; empty for a buffer the image refers to or frees with a handler of its own.
    dPixelBlock take_buffer();

    /// Row y of the pixels (top row 0) as an array of T.
    template <class T> T* row(int32_t y) const {
        return reinterpret_cast<T*>(buffer_ + static_cast<intptr_t>(y) * line_size_);
    }

    /// Bytes per row of width pixels of bit_count bits, padded to 4 bytes; -1 when it does
    /// not fit an int.
    static long long row_bytes(long long width, int bit_count);
    /// The bytes at the start of each row that hold pixels; the rest of line_size is
    /// padding, zero in a buffer the image allocated itself.
    int row_pixel_bytes() const {
        return int((static_cast<long long>(width_) * bit_count_ + 7) / 8);
    }

  protected:
    dBaseImage() = default;
    dBaseImage(const dBaseImage& other);
    dBaseImage& operator=(const dBaseImage& other);

    int create(int32_t width, int32_t height, int bit_count, unsigned char* data, int mode);

  private:
    void release_buffer();
    void clear_row_padding();
    int create_buffer(int32_t width, int32_t height, int bit_count, unsigned char* data, int mode,
                      bool spare);
    bool allocate_own(bool spare);
    int no_buffer(int code);
    void copy_pixels_from(const dBaseImage& other);

    unsigned char* buffer_ = nullptr;
    int size_ = 0;
    /// The bytes the image's own buffer was allocated with; 0 for a buffer it refers to.
    int capacity_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int bit_count_ = 0;
    int line_size_ = 0;
    int external_ = 0;
    dFreeHandler free_handler_ = nullptr;
};

QUOR_API_END
