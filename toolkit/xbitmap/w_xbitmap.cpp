#include "toolkit/xbitmap/w_xbitmap.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/display/kro_dib.h"

namespace {

constexpr int kLineLength = 254;
constexpr int kShortToken = 15;
constexpr int kNameToken = 254;
// Without a length to measure (a stream that cannot seek) the array is held to this size.
constexpr int64_t kUnmeasuredLimit = int64_t(1) << 26;

/// Reads one line of at most kLineLength characters without its line feed; the rest of a
/// longer line is read as the next line. False at the end of the input.
bool read_line(std::istream& in, std::string& line) {
    line.clear();
    for (;;) {
        int c = in.get();
        if (c == std::char_traits<char>::eof()) return !line.empty();
        if (c == '\n') return true;
        line.push_back(char(c));
        if (int(line.size()) == kLineLength) return true;
    }
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

/// Walks the tokens of one line the way a formatted read does: white space between them, a
/// token cut after `width` characters (the rest starts the next one).
class Tokens {
  public:
    explicit Tokens(const char* line) : at_(line) {}

    bool next(std::string& token, int width) {
        while (*at_ && is_blank(*at_))
            ++at_;
        token.clear();
        while (*at_ && !is_blank(*at_) && int(token.size()) < width)
            token.push_back(*at_++);
        return !token.empty();
    }

    /// A decimal int with an optional sign; the digits stop at the first other character.
    bool next_int(int& value) {
        while (*at_ && is_blank(*at_))
            ++at_;
        bool negative = *at_ == '-';
        if (*at_ == '-' || *at_ == '+') ++at_;
        if (*at_ < '0' || *at_ > '9') return false;
        int64_t v = 0;
        for (; *at_ >= '0' && *at_ <= '9'; ++at_) {
            v = v * 10 + (*at_ - '0');
            if (v > int64_t(INT_MAX) + 1) return false;
        }
        if (negative) v = -v;
        if (v > INT_MAX || v < INT_MIN) return false;
        value = int(v);
        return true;
    }

  private:
    const char* at_;
};

/// The part of a name after its last underscore, or the whole name.
std::string suffix_of(const std::string& name, size_t* at = nullptr) {
    size_t underscore = name.rfind('_');
    size_t start = underscore == std::string::npos ? 0 : underscore + 1;
    if (at) *at = start;
    return name.substr(start);
}

bool ends_with(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

uint8_t reverse_bits(uint32_t value) {
    uint8_t v = uint8_t(value);
    v = uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
    return uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Characters left between the stream's position and its end; -1 when it cannot say.
int64_t remaining_chars(std::istream& in) {
    std::streampos here = in.tellg();
    if (here == std::streampos(-1)) return -1;
    in.seekg(0, std::ios::end);
    std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || !in) {
        in.clear();
        in.seekg(here);
        return -1;
    }
    return int64_t(end - here);
}

} // namespace

wXbitmap::~wXbitmap() {
    release();
}

void wXbitmap::release() {
    std::free(bits_);
    bits_ = nullptr;
    bits_size_ = 0;
}

bool wXbitmap::parse(std::istream& in) {
    release();
    width_ = height_ = row_bytes_ = 0;
    x_hot_ = y_hot_ = -1;
    std::string line;
    while (read_line(in, line)) {
        Tokens tokens(line.c_str());
        std::string word, name;
        int value = 0;
        if (tokens.next(word, kShortToken) && word == "#define" && tokens.next(name, kNameToken) &&
            tokens.next_int(value)) {
            define_value(name, value);
            continue;
        }
        if (declare(line.c_str(), in) < 0) {
            release();
            return false;
        }
    }
    return true;
}

void wXbitmap::define_value(const std::string& name, int value) {
    size_t at = 0;
    std::string suffix = suffix_of(name, &at);
    if (suffix == "width") {
        width_ = value;
    } else if (suffix == "height") {
        height_ = value;
    } else if (suffix == "hot" && at >= 2) {
        if (ends_with(name, "x_hot")) x_hot_ = value;
        if (ends_with(name, "y_hot")) y_hot_ = value;
    }
}

int wXbitmap::declare(const char* line, std::istream& in) {
    Tokens tokens(line);
    std::string word, name;
    if (!tokens.next(word, kShortToken) || word != "static") return 1;
    if (!tokens.next(word, kShortToken)) return 1;
    int value_bits = 0;
    if (word == "short") {
        value_bits = 16;
    } else if (word == "char") {
        value_bits = 8;
    } else if (word == "unsigned") {
        if (!tokens.next(word, kShortToken) || word != "char") return 1;
        value_bits = 8;
    } else {
        return 1;
    }
    if (!tokens.next(name, kNameToken) || !tokens.next(word, kShortToken) || word != "=" ||
        !tokens.next(word, kShortToken) || word != "{")
        return 1;
    if (suffix_of(name) != "bits[]") return 1;
    if (width_ <= 0 || height_ <= 0) return -1;

    int64_t row_bytes = (int64_t(width_) + 7) / 8;
    if (value_bits == 16 && width_ % 16 >= 1 && width_ % 16 <= 8) ++row_bytes;
    int64_t size = row_bytes * height_;
    // Every value takes at least one digit and one separator, and gives at most two bytes,
    // so the rest of the input bounds what the array can fill.
    int64_t remaining = remaining_chars(in);
    int64_t limit = remaining < 0 ? kUnmeasuredLimit : remaining;
    if (size > limit || size > INT_MAX) return -1;

    release();
    bits_ = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!bits_) return -1;
    bits_size_ = size;
    row_bytes_ = int(row_bytes);
    return read_values(in, value_bits) ? 0 : -1;
}

bool wXbitmap::read_values(std::istream& in, int value_bits) {
    const int bytes_per_value = value_bits / 8;
    int last = 0;
    for (int64_t filled = 0; filled < bits_size_; filled += bytes_per_value) {
        uint32_t value = 0;
        int digits = 0;
        for (;;) {
            last = in.get();
            if (last == std::char_traits<char>::eof()) return false;
            int digit = hex_digit(last);
            if (digit >= 0) {
                value = value * 16 + uint32_t(digit);
                ++digits;
            } else if (digits > 0 && (last == '\t' || last == '\n' || last == ' ' || last == ',' ||
                                      last == '}')) {
                break;
            }
        }
        if (bytes_per_value == 2) {
            bits_[filled] = reverse_bits(value >> 8);
            bits_[filled + 1] = reverse_bits(value);
        } else {
            bits_[filled] = reverse_bits(value);
        }
    }
    // Reading goes on with the next line, unless the last value already ended one.
    while (last != '\n' && last != std::char_traits<char>::eof())
        last = in.get();
    in.clear();
    return true;
}

kroIndex1bDib* NewXbitmapDib(const wXbitmap& bitmap) {
    const int width = bitmap.width(), height = bitmap.height(), row_bytes = bitmap.row_bytes();
    // Sizes defined again after the array no longer describe it.
    if (!bitmap.bits() || width <= 0 || height <= 0 || (int64_t(width) + 7) / 8 > row_bytes ||
        int64_t(row_bytes) * height > bitmap.bits_size())
        return nullptr;
    const RGBQUAD table[2] = {{255, 255, 255, 255}, {0, 0, 0, 255}};
    kroIndex1bDib* dib = NewIndex1bDib(width, height, 2, table);
    if (!dib) return nullptr;
    if (dib->stride() < row_bytes) {
        delete dib;
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(dib->pixel_address(0, y), bitmap.bits() + int64_t(y) * row_bytes,
                    size_t(row_bytes));
    return dib;
}
