#pragma once
// X bitmaps: the C-source monochrome format, `#define` lines for the size (and hot spot)
// followed by an initialised array of hex values, 8 or 16 bits each.

#include <cstdint>
#include <istream>
#include <string>

class kroIndex1bDib;

class wXbitmap {
  public:
    wXbitmap() = default;
    virtual ~wXbitmap();
    wXbitmap(const wXbitmap&) = delete;
    wXbitmap& operator=(const wXbitmap&) = delete;

    /// Reads the whole stream. False (and no bits held) when the array line comes before a
    /// positive size, when the size is more than the rest of the stream could fill, when
    /// memory runs out or when the values end with the input. A stream without an array
    /// parses (true) and holds no bits.
    bool parse(std::istream& in);

    /// Rows of packed pixels, leftmost pixel in the most significant bit, 1 = foreground;
    /// null until an array was read.
    const uint8_t* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int x_hot() const { return x_hot_; }
    int y_hot() const { return y_hot_; }
    int row_bytes() const { return row_bytes_; }
    /// Bytes held in bits().
    int64_t bits_size() const { return bits_size_; }

  private:
    void release();
    void define_value(const std::string& name, int value);
    /// 1 ignored, 0 bits read, -1 failed.
    int declare(const char* line, std::istream& in);
    bool read_values(std::istream& in, int value_bits);

    uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int x_hot_ = -1;
    int y_hot_ = -1;
    int row_bytes_ = 0;
    int64_t bits_size_ = 0;
};

/// A 1-bit palette DIB of the bitmap: entry 0 white, entry 1 black, both opaque; rows from
/// the top. Null without bits, with sizes that do not match them, or without memory.
kroIndex1bDib* NewXbitmapDib(const wXbitmap& bitmap);
