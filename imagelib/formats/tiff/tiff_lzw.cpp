/*
 * Compresses strips with LZW, writing codes into the writer's buffer. setup allocates the hash
 * table once, pre_encode empties it and resets the state for a strip, the two encode entry points
 * apply the predictor and hand the bytes to encode, and post_encode writes what is pending and
 * ends the strip. The unfinished string, the leftover bits and the code width live in state_
 * between calls, so strings run on across rows.
 */
#include "formats/tiff/tiff_lzw.h"

#include <cstdio>
#include <new>

#include "formats/tiff/tiff_codec_choice.h"
#include "formats/tiff/tiff_predictor_rows.h"
#include "formats/tiff/tiff_writer.h"

namespace {

constexpr int kFirstCode = 258;
// When next_code gets here the table is cleared, so assigned codes run from 258 to 4093 and fit in
// 12 bits.
constexpr int kFullTable = 4094;
constexpr long kCheckGap = 10000;

// The bit packer of one encode call, working in locals for speed.
struct CodeSink {
    uint8_t* op;
    uint64_t bits;
    int count;
    long out_count;

    // At most 7 bits wait on entry, so a 9- to 12-bit code completes one or two bytes: 7 + 12 = 19
    // bits writes two and keeps 3.
    void put(int code, int width) {
        bits = (bits << width) | uint64_t(code);
        count += width;
        *op++ = uint8_t(bits >> (count - 8));
        count -= 8;
        if (count >= 8) {
            *op++ = uint8_t(bits >> (count - 8));
            count -= 8;
        }
        out_count += width;
    }
};

} // namespace

// Null means either an unsupported compression or no memory.
std::unique_ptr<OTiffCodec> make_tiff_codec(int compression, int) {
    if (compression == 1) return std::unique_ptr<OTiffCodec>(new (std::nothrow) OTiffCopyCodec);
    if (compression != 5) return nullptr;
    auto* lzw = new (std::nothrow) OTiffLzwCodec;
    if (!lzw) std::fprintf(stderr, "TIFFInitLZW Error: No space for LZW state block\n");
    return std::unique_ptr<OTiffCodec>(lzw);
}

bool OTiffLzwCodec::setup(OTiffWtr& writer) {
    table_.reset(new (std::nothrow) Slot[kHashSize]);
    if (!table_) {
        std::fprintf(stderr, "LZWSetupEncode Error: No space for LZW hash table\n");
        return false;
    }
    return tiff_predictor_setup(&predictor_, writer.state(), writer.row_size());
}

bool OTiffLzwCodec::pre_encode(OTiffWtr&) {
    state_ = OTiffLzwState{};
    for (int i = 0; i < kHashSize; ++i)
        table_[i].key = -1;
    return true;
}

int OTiffLzwCodec::encode_row(OTiffWtr& writer, uint8_t* data, long size, int) {
    if (predictor_.predictor == 2) tiff_horizontal_difference(predictor_, data, size);
    return encode(writer, data, size);
}

int OTiffLzwCodec::encode_strip(OTiffWtr& writer, uint8_t* data, long size, int) {
    // Each row is differenced on its own, the last one possibly short: 700 bytes in rows of 300 go
    // as 300, 300 and 100. A zero row size would never advance the loop.
    if (predictor_.predictor == 2 && predictor_.row_size > 0)
        for (long at = 0; at < size; at += predictor_.row_size)
            tiff_horizontal_difference(predictor_, data + at,
                                       size - at < predictor_.row_size ? size - at
                                                                       : predictor_.row_size);
    return encode(writer, data, size);
}

int OTiffLzwCodec::encode(OTiffWtr& writer, const uint8_t* bp, long cc) {
    if (cc <= 0) return 1;
    OTiffLzwState& s = state_;
    Slot* table = table_.get();
    uint8_t* base = writer.buffer();
    // Up to here 5 bytes are free, enough for the two codes one pass of the loop can write.
    uint8_t* limit = base + writer.buffer_size() - 5;
    CodeSink sink{base + writer.buffer_used(), s.bit_buffer, s.bit_count, s.out_count};
    long in_count = s.in_count;
    int next_code = s.next_code, max_code = s.max_code, width = s.width;
    int ent;
    // The first call of a strip opens it with Clear and takes the first byte as the current
    // string; later calls resume the string left in old_code.
    if (s.old_code == kNone) {
        sink.put(kClear, width);
        ent = *bp++;
        --cc;
        ++in_count;
    } else {
        ent = s.old_code;
    }
    while (cc > 0) {
        int c = *bp++;
        --cc;
        ++in_count;
        // Prefix code and next byte together make a unique, non-negative key, which leaves -1 to
        // mark an empty slot.
        int32_t key = (int32_t(c) << 12) + ent;
        int h = (c << 5) ^ ent;
        if (h >= kHashSize) h -= kHashSize;
        Slot* slot = &table[h];
        if (slot->key == key) {
            ent = slot->code;
            continue;
        }
        if (slot->key >= 0) {
            // Stepping back by kHashSize - h amounts to moving on by the first h: from 100 the
            // probes go to 200, then 300. At most 3836 of the 9001 slots are filled, so the search
            // meets an empty one.
            int step = h == 0 ? 1 : kHashSize - h;
            bool found = false;
            do {
                h -= step;
                if (h < 0) h += kHashSize;
                slot = &table[h];
                if (slot->key == key) {
                    found = true;
                    break;
                }
            } while (slot->key >= 0);
            if (found) {
                ent = slot->code;
                continue;
            }
        }
        if (sink.op > limit) {
            writer.buffer_used() = sink.op - base;
            if (!writer.flush_buffer()) return -1;
            sink.op = base;
        }
        sink.put(ent, width);
        ent = c;
        // slot is the empty one where the search ended; it now holds the string just written plus
        // c.
        slot->code = uint16_t(next_code++);
        slot->key = key;
        bool reset = false;
        if (next_code == kFullTable) {
            reset = true;
        } else if (next_code > max_code) {
            ++width;
            max_code = (1 << width) - 1;
        } else if (in_count >= s.checkpoint) {
            s.checkpoint = in_count + kCheckGap;
            long ratio;
            if (in_count <= 0x7FFFFF) {
                // Input bytes per output bit, times 256: 10000 bytes in 40000 bits give 64. Larger
                // inputs divide the output instead, so that the shift stays within 31 bits.
                ratio = sink.out_count > 0 ? (in_count << 8) / sink.out_count : 0x7FFFFFFF;
            } else {
                long scaled = sink.out_count >> 8;
                ratio = scaled == 0 ? 0x7FFFFFFF : in_count / scaled;
            }
            if (ratio <= s.ratio)
                reset = true;
            else
                s.ratio = ratio;
        }
        if (reset) {
            for (int i = 0; i < kHashSize; ++i)
                table[i].key = -1;
            s.ratio = 0;
            in_count = 0;
            sink.out_count = 0;
            next_code = kFirstCode;
            // Clear still goes out at the old width; 9 bits apply from the code after it.
            sink.put(kClear, width);
            width = 9;
            max_code = 511;
        }
    }
    s.old_code = ent;
    s.in_count = in_count;
    s.out_count = sink.out_count;
    s.bit_buffer = sink.bits;
    s.bit_count = sink.count;
    s.next_code = next_code;
    s.max_code = max_code;
    s.width = width;
    writer.buffer_used() = sink.op - base;
    return 1;
}

bool OTiffLzwCodec::post_encode(OTiffWtr& writer) {
    OTiffLzwState& s = state_;
    uint8_t* base = writer.buffer();
    // The longest ending, 7 waiting bits, two 12-bit codes and a 9-bit one, is 40 bits and takes
    // exactly these 5 bytes.
    if (writer.buffer_used() > writer.buffer_size() - 5) {
        if (!writer.flush_buffer()) return false;
    }
    CodeSink sink{base + writer.buffer_used(), s.bit_buffer, s.bit_count, s.out_count};
    if (s.old_code != kNone) {
        sink.put(s.old_code, s.width);
        s.old_code = kNone;
        // A decoder adds a table entry for this last code too; End of Information must
        // come at the width that entry leads it to.
        if (s.next_code + 1 == kFullTable) {
            sink.put(kClear, s.width);
            s.width = 9;
        } else if (s.next_code + 1 > s.max_code) {
            ++s.width;
        }
    }
    sink.put(kEnd, s.width);
    // Pads the last byte with zero bits on the right: 3 waiting bits move up by 5.
    if (sink.count > 0) *sink.op++ = uint8_t(sink.bits << (8 - sink.count));
    s.bit_count = 0;
    writer.buffer_used() = sink.op - base;
    return true;
}
