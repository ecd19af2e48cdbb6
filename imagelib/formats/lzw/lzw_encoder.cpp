#include "formats/lzw/lzw_encoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int table_size = 4096;
constexpr int block_data = 254;
// Room kept free after each closed sub-block: a whole sub-block with its length byte, the
// last bits and the terminator always fit.
constexpr int64_t spare_room = 258;

// The bit packer and sub-block writer of one encoding.
class CodeWriter {
  public:
    bool start(int64_t capacity) {
        out_ = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
        capacity_ = capacity;
        length_byte_ = 0;
        size_ = 1;
        return out_ != nullptr;
    }
    ~CodeWriter() { std::free(out_); }

    /// Appends code at width bits; false when the buffer could not grow.
    bool emit(uint32_t code, int width, int64_t unconsumed) {
        bits_ |= uint64_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            if (!put(uint8_t(bits_), unconsumed)) return false;
            bits_ >>= 8;
            count_ -= 8;
        }
        return true;
    }

    /// The last bits, the last length byte and the terminator; the block and its length.
    unsigned char* finish(int* out_length) {
        if (count_ > 0 && !put(uint8_t(bits_), 0)) return nullptr;
        int data = int(size_ - length_byte_ - 1);
        out_[length_byte_] = uint8_t(data);
        if (data > 0) out_[size_++] = 0;
        *out_length = int(size_);
        unsigned char* result = out_;
        out_ = nullptr;
        return result;
    }

  private:
    bool put(uint8_t byte, int64_t unconsumed) {
        out_[size_++] = byte;
        if (size_ - length_byte_ - 1 < block_data) return true;
        out_[length_byte_] = block_data;
        length_byte_ = size_++;
        if (capacity_ - size_ >= spare_room) return true;
        int64_t capacity = capacity_ + unconsumed / 2 + spare_room;
        auto* grown = static_cast<unsigned char*>(std::realloc(out_, size_t(capacity)));
        if (!grown) return false;
        out_ = grown;
        capacity_ = capacity;
        return true;
    }

    unsigned char* out_ = nullptr;
    int64_t capacity_ = 0;
    int64_t size_ = 0;
    int64_t length_byte_ = 0;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// The string table: the code of each string is found from its prefix's code and its last
// byte. An open-addressing hash of those pairs finds a child in about one probe, where a
// trie's sibling chains run long under the literals of photographic data; it holds the
// same strings, so the codes written are the same.
class StringTable {
  public:
    void clear() { std::memset(slots_, 0xFF, sizeof slots_); }

    /// The code of prefix + byte, or 0 when the table holds no such string (no string code
    /// is ever below clear + 2).
    uint32_t find(uint32_t prefix, uint8_t byte, uint32_t* slot) const {
        const uint32_t key = prefix << 8 | byte;
        uint32_t at = (key * 0x9E3779B1u) >> (32 - hash_bits);
        for (;; at = (at + 1) & (slot_count - 1)) {
            const uint32_t entry = slots_[at];
            if (entry == empty) break;
            if (entry >> 12 == key) return entry & 0xFFF;
        }
        *slot = at;
        return 0;
    }

    /// Adds the string at the empty slot that find reported for it.
    void add(uint32_t slot, uint32_t prefix, uint8_t byte, uint32_t code) {
        slots_[slot] = (prefix << 8 | byte) << 12 | code;
    }

  private:
    static constexpr int hash_bits = 14;
    static constexpr uint32_t slot_count = 1u << hash_bits; // a full table is a quarter used
    static constexpr uint32_t empty = 0xFFFFFFFFu;
    uint32_t slots_[slot_count];
};

} // namespace

unsigned char* dLzwEncode(int minimum_code_size, const unsigned char* pixels, int width, int rows,
                          int stride, int* out_length, dLzwRowCallback callback, void* value1,
                          void* value2) {
    if (stride < width || width < 0 || rows < 0 || !out_length) return nullptr;
    if (minimum_code_size < 2 || minimum_code_size > 8) return nullptr;
    const int64_t total = int64_t(rows) * stride;
    if (total > 0 && !pixels) return nullptr;
    const uint32_t clear = 1u << minimum_code_size;
    const uint32_t end = clear + 1;
    const int initial_width = minimum_code_size + 1;

    CodeWriter writer;
    if (!writer.start(total / 2 + spare_room)) return nullptr;
    int code_width = initial_width;
    if (!writer.emit(clear, code_width, total)) return nullptr;
    if (int64_t(rows) * width == 0) {
        if (!writer.emit(end, code_width, 0)) return nullptr;
        return writer.finish(out_length);
    }

    auto* table = static_cast<StringTable*>(std::malloc(sizeof(StringTable)));
    if (!table) return nullptr;
    uint32_t mask = 0;
    uint32_t next_code = 0;
    auto reset = [&] {
        code_width = initial_width;
        mask = (1u << code_width) - 1;
        table->clear();
        next_code = clear + 2;
    };
    reset();

    int row = 0;
    int column = 0;
    const unsigned char* row_start = pixels;
    bool ok = true;
    // Consumes one byte, skipping the row padding and reporting each finished row.
    auto consume = [&]() -> bool {
        if (++column < width) return true;
        column = 0;
        ++row;
        row_start += stride;
        return !callback || (callback(rows, row, value1, value2) & 0xFF) != 0;
    };
    auto unconsumed = [&] { return total - (int64_t(row) * stride + column); };

    while (ok && row < rows) {
        if (next_code > mask + 1) {
            ++code_width;
            mask = 2 * mask + 1;
        }
        if (next_code == table_size) {
            if (!writer.emit(clear, code_width, unconsumed())) {
                ok = false;
                break;
            }
            reset();
        }
        uint32_t prefix = row_start[column];
        if (!consume()) {
            ok = false;
            break;
        }
        for (;;) {
            if (row >= rows) {
                ok = writer.emit(prefix, code_width, 0) && writer.emit(end, code_width, 0);
                break;
            }
            const uint8_t byte = row_start[column];
            uint32_t slot = 0;
            if (uint32_t child = table->find(prefix, byte, &slot)) {
                prefix = child;
                if (!consume()) {
                    ok = false;
                    break;
                }
                continue;
            }
            table->add(slot, prefix, byte, next_code);
            ++next_code;
            ok = writer.emit(prefix, code_width, unconsumed());
            break;
        }
    }
    std::free(table);
    if (!ok) return nullptr;
    return writer.finish(out_length);
}
