/*
 * Checks the GIF flavour of LZW in both directions. The encoder turns a raster with a stride into
 * length-prefixed sub-blocks closed by a zero byte, and the decoder is fed those blocks one at a
 * time or raw code bytes in one call. It answers 1 while it wants more data, 0 once the end code
 * is read and -1 for corrupt data; finish() then brings out what is still held. Round trips pair
 * the two, while CodePacker builds code streams by hand for cases such as undefined codes, cut-off
 * data and a full table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "formats/lzw/lzw_decoder.h"
#include "formats/lzw/lzw_encoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode(int m, const Bytes& pixels, int width, int rows, int stride) {
    int length = -1;
    unsigned char* out =
        dLzwEncode(m, pixels.data(), width, rows, stride, &length, nullptr, nullptr, nullptr);
    EXPECT_NE(out, nullptr);
    // A failed EXPECT does not leave the function, so this return keeps the null pointer out of
    // the copy below. The encoder's buffer belongs to the caller and is released with free.
    if (!out) return {};
    Bytes result(out, out + length);
    std::free(out);
    return result;
}

// Checks the sub-block framing and returns the data bytes of all blocks joined.
Bytes unframe(const Bytes& blocks) {
    Bytes data;
    size_t at = 0;
    while (at < blocks.size()) {
        size_t n = blocks[at++];
        if (n == 0) {
            EXPECT_EQ(at, blocks.size()) << "bytes after the terminator";
            return data;
        }
        EXPECT_LE(at + n, blocks.size());
        // Blocks are filled to 254 bytes, so a shorter one is accepted only when the next byte is
        // the terminator.
        if (at + n < blocks.size()) {
            EXPECT_TRUE(n == 254 || blocks[at + n] == 0) << "short block at " << at;
        }
        data.insert(data.end(), blocks.begin() + long(at), blocks.begin() + long(at + n));
        at += n;
    }
    ADD_FAILURE() << "no terminator";
    return data;
}

struct Decoded {
    // Starts as "wants more", so a stream with no blocks does not pass for a finished one.
    int last_answer = 1;
    Bytes bytes;
};

// Feeds the sub-blocks as a GIF reader does, then finishes and takes the output.
Decoded decode_blocks(int m, const Bytes& blocks, int capacity) {
    dLzwDecoder decoder(m, capacity);
    Decoded result;
    size_t at = 0;
    while (at < blocks.size() && blocks[at] != 0) {
        int n = blocks[at++];
        int answer = decoder.feed(blocks.data() + at, n);
        if (answer != 0 || result.last_answer != 0) result.last_answer = answer;
        if (answer < 0) break;
        at += size_t(n);
    }
    decoder.finish();
    // The count is read before take_output hands the buffer over; from then on it is the caller's
    // to free. The pointer may be null when nothing was decoded.
    int count = decoder.output_count();
    unsigned char* out = decoder.take_output();
    if (out) result.bytes.assign(out, out + count);
    std::free(out);
    return result;
}

// Packs codes least significant bit first at the widths a decoder expects.
class CodePacker {
  public:
    // With m = 2 the clear code is 4, the end code 5 and the first free entry 6, and codes start
    // at 3 bits.
    explicit CodePacker(int m) : m_(m) { reset(); }
    CodePacker& code(uint32_t c) {
        bits_ |= uint64_t(c) << count_;
        count_ += width_;
        while (count_ >= 8)
            flush_byte();
        // Each code but the first after a clear defines one table entry, because an entry needs a
        // previous string. The width grows as soon as the next entry no longer fits: with m = 2,
        // codes 0, 1, 7 after a clear move next_ from 6 to 8, so the following code takes 4 bits.
        // At 4096 entries both stop, which keeps the width at 12.
        if (!after_clear_ && next_ < 4096) {
            ++next_;
            if (next_ > (1u << width_) - 1 && next_ < 4096) ++width_;
        }
        after_clear_ = false;
        // The clear code itself is still written at the old width. The reset has to come after
        // after_clear_ is set to false, or the first code behind the clear would wrongly count as
        // an entry.
        if (c == (1u << m_)) reset();
        return *this;
    }
    Bytes bytes() {
        Bytes out = data_;
        // Fewer than eight bits are left here, and the upper bits of the last byte are zero. The
        // packer's state is not changed.
        if (count_ > 0) out.push_back(uint8_t(bits_));
        return out;
    }

  private:
    void reset() {
        width_ = m_ + 1;
        next_ = (1u << m_) + 2;
        after_clear_ = true;
    }
    void flush_byte() {
        data_.push_back(uint8_t(bits_));
        bits_ >>= 8;
        count_ -= 8;
    }
    int m_;
    int width_ = 0;
    uint32_t next_ = 0;
    bool after_clear_ = true;
    uint64_t bits_ = 0;
    int count_ = 0;
    Bytes data_;
};

Bytes decode_raw(int m, const Bytes& data, int* answer = nullptr) {
    dLzwDecoder decoder(m, 16);
    int a = decoder.decode(data.data(), int(data.size()));
    // Taken before finish(), so the answer tells about the data alone and not about what finish()
    // adds.
    if (answer) *answer = a;
    decoder.finish();
    Bytes out(decoder.output(), decoder.output() + decoder.output_count());
    return out;
}

Bytes photo_like(int width, int rows, int stride, unsigned seed) {
    std::mt19937 rng(seed);
    // Bytes between width and stride stay 0xEE, so an encoder that read the padding would give a
    // wrong round trip.
    Bytes pixels(size_t(rows) * size_t(stride), 0xEE);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * stride + x] =
                uint8_t((x / 7 + y / 5) * 3 + (rng() % 5 == 0 ? rng() % 9 : 0));
    return pixels;
}

} // namespace

TEST(LzwEncode, ExampleBytesAndEmptyRaster) {
    // Clear 4, pixel 0 and end 5 at 3 bits make 0x144, stored low byte first as 44 01. The leading
    // 02 is the block length; the minimum code size is not part of the output.
    EXPECT_EQ(encode(2, {0}, 1, 1, 1), (Bytes{0x02, 0x44, 0x01, 0x00}));
    // Clear 256 and end 257 at 9 bits: 18 bits in three bytes, then the terminator.
    EXPECT_EQ(encode(8, {}, 0, 0, 0), (Bytes{0x03, 0x00, 0x03, 0x02, 0x00}));
    EXPECT_EQ(encode(4, {1, 2, 3}, 0, 3, 1), (Bytes{0x02, 0x30, 0x02, 0x00}));
}

TEST(LzwEncode, RefusesBadArguments) {
    Bytes pixels(16, 1);
    int length = 0;
    // The refusals in turn: a stride below the width, code sizes 1 and 9 on either side of the
    // range, and a negative row count.
    EXPECT_EQ(dLzwEncode(8, pixels.data(), 4, 2, 3, &length, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(dLzwEncode(1, pixels.data(), 4, 2, 4, &length, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(dLzwEncode(9, pixels.data(), 4, 2, 4, &length, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(dLzwEncode(8, pixels.data(), 4, -1, 4, &length, nullptr, nullptr, nullptr), nullptr);
}

TEST(LzwEncode, CodeStreamOfExactlyOneFullBlock) {
    // Grow a raster until its code stream is exactly 254 bytes: one full block, then the
    // terminator right behind it.
    Bytes found;
    // Up to 256 pixels are all different, as 37 is odd, so each takes a code of its own. At 223
    // pixels, clear and end make it 225 codes of 9 bits: 2025 bits, or 254 bytes. Only that stream
    // length gives 256 bytes with framing, since a 255th byte would open a second block and make
    // 258.
    for (int n = 200; n < 400 && found.empty(); ++n) {
        Bytes pixels(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            pixels[size_t(i)] = uint8_t(i * 37);
        Bytes blocks = encode(8, pixels, n, 1, n);
        if (blocks.size() == 256) found = blocks;
    }
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], 0xFE);
    EXPECT_EQ(found[255], 0x00);
}

TEST(LzwEncode, RowCallbackSeesEveryRowAndCancels) {
    struct Calls {
        std::vector<int> done;
        int cancel_after = -1;
        static int callback(int rows, int done, void* v1, void* v2) {
            auto* self = static_cast<Calls*>(v1);
            EXPECT_EQ(rows, 3);
            EXPECT_EQ(v2, &self->done);
            self->done.push_back(done);
            // 0x100 has a zero low byte and so cancels, although the int is not zero.
            return done == self->cancel_after ? 0x100 : 1; // only the low byte counts
        }
    } calls;
    Bytes pixels = photo_like(5, 3, 8, 1);
    int length = 0;
    unsigned char* out =
        dLzwEncode(8, pixels.data(), 5, 3, 8, &length, &Calls::callback, &calls, &calls.done);
    ASSERT_NE(out, nullptr);
    std::free(out);
    EXPECT_EQ(calls.done, (std::vector<int>{1, 2, 3}));
    calls.done.clear();
    calls.cancel_after = 2;
    // Cancelling gives null in place of a partial stream, and no row after the second is reported.
    EXPECT_EQ(dLzwEncode(8, pixels.data(), 5, 3, 8, &length, &Calls::callback, &calls, &calls.done),
              nullptr);
    EXPECT_EQ(calls.done, (std::vector<int>{1, 2}));
}

TEST(LzwRoundTrip, RastersOfEveryShape) {
    struct Case {
        int m, width, rows, stride;
        enum { Random, Photo, Flat } content;
    };
    const Case cases[] = {
        {2, 1, 1, 1, Case::Flat},        {2, 7, 9, 8, Case::Random},
        {3, 33, 17, 36, Case::Random},   {4, 100, 3, 100, Case::Flat},
        {8, 1, 1, 4, Case::Random},      {8, 255, 255, 256, Case::Random},
        {8, 640, 480, 640, Case::Photo}, {8, 301, 199, 304, Case::Photo},
        {8, 4000, 10, 4000, Case::Flat}, {5, 1000, 100, 1001, Case::Random},
    };
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        Bytes pixels(size_t(c.rows) * size_t(c.stride), 0);
        if (c.content == Case::Photo) pixels = photo_like(c.width, c.rows, c.stride, 3);
        // Pixels must stay below 2^m, as higher values would collide with the clear and end codes.
        // Random content fills the padding too, so reading it would show up.
        for (auto& p : pixels) {
            if (c.content == Case::Random) p = uint8_t(rng() & ((1u << c.m) - 1));
            if (c.content == Case::Photo) p &= uint8_t((1u << c.m) - 1);
        }
        Bytes blocks = encode(c.m, pixels, c.width, c.rows, c.stride);
        // Called for its framing checks alone; the joined bytes are not needed.
        unframe(blocks);
        Decoded decoded = decode_blocks(c.m, blocks, c.width * c.rows);
        EXPECT_EQ(decoded.last_answer, 0) << c.width << "x" << c.rows;
        Bytes expected;
        // The decoder gives rows without padding, so the expected bytes leave out everything
        // between width and stride.
        for (int y = 0; y < c.rows; ++y)
            expected.insert(expected.end(), pixels.begin() + long(y) * c.stride,
                            pixels.begin() + long(y) * c.stride + c.width);
        EXPECT_EQ(decoded.bytes, expected) << c.m << " " << c.width << "x" << c.rows;
        // A first guess far too small only makes the output grow.
        EXPECT_EQ(decode_blocks(c.m, blocks, 1).bytes, expected);
    }
}

TEST(LzwDecoder, CodeBeingDefinedRepeatsItsFirstByte) {
    // clear, 0, 1, then 7: the code that reading 1 is about to define ("1" + its own first
    // byte), then end at the 4 bits the table has grown to.
    Bytes data = CodePacker(2).code(4).code(0).code(1).code(7).code(5).bytes();
    EXPECT_EQ(decode_raw(2, data), (Bytes{0, 1, 1, 1}));
}

TEST(LzwDecoder, FullTableKeepsDecodingAtTwelveBits) {
    CodePacker packer(8);
    packer.code(256);
    const int literals = 5000; // the table fills after 3838 codes
    // Only literal codes are sent and no second clear, so each code yields one byte. The codes
    // after the table is full must still be read at 12 bits and add no entry.
    for (int i = 0; i < literals; ++i)
        packer.code(uint32_t(i % 3));
    packer.code(257);
    Bytes expected;
    for (int i = 0; i < literals; ++i)
        expected.push_back(uint8_t(i % 3));
    int answer = 0;
    EXPECT_EQ(decode_raw(8, packer.bytes(), &answer), expected);
    EXPECT_EQ(answer, 0);
}

TEST(LzwDecoder, EndCodeStopsFeeding) {
    // clear, 1, 2, end at 3 bits: when the second byte is used up the end code is still
    // held, and finish takes it.
    Bytes data = CodePacker(2).code(4).code(1).code(2).code(5).bytes();
    ASSERT_EQ(data.size(), 2u);
    dLzwDecoder decoder(2, 0);
    EXPECT_EQ(decoder.feed(data.data(), 0), 1);
    EXPECT_EQ(decoder.feed(data.data(), 2), 1);
    decoder.finish();
    EXPECT_EQ(Bytes(decoder.output(), decoder.output() + decoder.output_count()), (Bytes{1, 2}));
    // With the end code read, further data is ignored and finish adds nothing.
    EXPECT_EQ(decoder.feed(data.data(), 2), 0);
    decoder.finish();
    EXPECT_EQ(decoder.output_count(), 2);

    Bytes framed = encode(8, {9}, 1, 1, 1);
    dLzwDecoder ended(8, 0);
    // The first byte is the block length, so the codes start at +1. This time the end code is read
    // within the first feed, and feeding the same bytes again must add nothing.
    EXPECT_EQ(ended.feed(framed.data() + 1, framed[0]), 0);
    EXPECT_EQ(ended.feed(framed.data() + 1, framed[0]), 0);
    ended.finish();
    ASSERT_EQ(ended.output_count(), 1);
    EXPECT_EQ(ended.output()[0], 9);
}

TEST(LzwDecoder, UndefinedCodeFailsOneCodeLater) {
    // 300 is far above the next code (258): it is refused when the code after it arrives,
    // in the same call or in the next feed.
    Bytes data = CodePacker(8).code(256).code(5).code(300).code(6).bytes();
    int answer = 0;
    Bytes out = decode_raw(8, data, &answer);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(out, (Bytes{5}));

    Bytes first = CodePacker(8).code(256).code(300).bytes();
    dLzwDecoder decoder(8, 0);
    // Two bytes hold the 9 bits of the clear code but only 7 of those of 300. The third byte
    // completes it, and the zeros behind it supply the later code that brings the refusal.
    EXPECT_EQ(decoder.decode(first.data(), 2), 1);
    Bytes rest = {first[2], 0x00, 0x00};
    EXPECT_EQ(decoder.decode(rest.data(), int(rest.size())), -1);
}

TEST(LzwDecoder, CutOffStreamKeepsEveryCodeAndThePendingString) {
    // 3 + 3 + 3 + 3 + 4 bits: two whole bytes, no end code.
    Bytes data = CodePacker(2).code(4).code(1).code(2).code(3).code(0).bytes();
    ASSERT_EQ(data.size(), 2u);
    int answer = 0;
    EXPECT_EQ(decode_raw(2, data, &answer), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(answer, 1);
}

TEST(LzwDecoder, MinimumCodeSizeAboveElevenIsCorruptData) {
    Bytes data(64, 0xFF);
    for (int m : {12, 13, 255, -1}) {
        dLzwDecoder decoder(m, 4088);
        EXPECT_EQ(decoder.feed(data.data(), int(data.size())), -1) << m;
        decoder.finish();
        EXPECT_EQ(decoder.output_count(), 0);
    }
    // 11 is the largest that fits the table: its literals need the whole 12 bits.
    Bytes eleven = CodePacker(11).code(2048).code(2047).code(2049).bytes();
    // Only the size is compared, because the literal 2047 does not fit in an output byte.
    EXPECT_EQ(decode_raw(11, eleven).size(), 1u);
}
