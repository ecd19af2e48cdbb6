/*
 * Tests how property objects fill themselves and how PNG private chunks are stored and found. An
 * object is filled either from an image info record through init_from_info or from another
 * property object through copy_from. On both routes the resolution crosses between kinds, while
 * fields such as os2 move only between matching kinds. The chunk tests build payloads as key, NUL
 * and value, and expect find_private_chunk to hand back the bytes after the NUL.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/bmp/bmp_image_file.h"
#include "formats/gif/gif_image_file.h"
#include "formats/png/png_image_info.h"
#include "toolkit/properties/png_prop.h"

namespace {

// Builds the string from pointer and size, so NUL bytes inside a blob survive and comparisons
// cover its full length.
std::string blob_text(const vBlob& blob) {
    return std::string(reinterpret_cast<const char*>(blob.data()), size_t(blob.size()));
}

/// A private chunk of the type with raw data bytes.
void add_raw(dPNGPrivateChunk& list, const char* type, const std::string& data) {
    // The size comes from the string and not from a terminator, so data can hold the NUL between
    // key and value or lack it.
    list.add_pchunk(type, data.data(), int(data.size()));
}

} // namespace

TEST(ImageProp, BlobsCopyAndRefuseNothing) {
    vBlob blob;
    EXPECT_FALSE(blob.assign(nullptr, 3));
    ASSERT_TRUE(blob.assign("abc", 3));
    // A zero length is refused even with a valid pointer, so assign cannot be used to empty a
    // blob.
    EXPECT_FALSE(blob.assign("x", 0));
    EXPECT_EQ(blob_text(blob), "abc"); // a refused assignment keeps the bytes

    vImageProp a, b;
    ASSERT_TRUE(a.set_blob("comment", 7));
    a.x_resolution = 300.0f;
    // Set on the source alone: the 0 read from b below shows that copy_from leaves the file size
    // out.
    a.set_file_size(1234);
    EXPECT_FALSE(b.copy_from(nullptr));
    ASSERT_TRUE(b.copy_from(&a));
    EXPECT_EQ(b.x_resolution, 300.0f);
    EXPECT_EQ(blob_text(*b.blob()), "comment");
    EXPECT_EQ(b.file_size(), 0);

    vImageProp no_blob;
    ASSERT_TRUE(b.copy_from(&no_blob)); // keeps its own blob
    EXPECT_EQ(blob_text(*b.blob()), "comment");
}

TEST(ImageProp, KindsTakeOnlyTheirOwnFields) {
    dBMPImageInfo bmp;
    bmp.os2 = 1;
    bmp.x_resolution = 96.0f;
    vBmpProp from_bmp;
    EXPECT_FALSE(from_bmp.init_from_info(nullptr));
    ASSERT_TRUE(from_bmp.init_from_info(&bmp));
    EXPECT_TRUE(from_bmp.os2);
    EXPECT_EQ(from_bmp.x_resolution, 96.0f);

    dPNGImageInfo png;
    png.x_resolution = 150.0f;
    vBmpProp from_png;
    // A PNG record given to a BMP object still succeeds; it supplies the resolution and leaves os2
    // false.
    ASSERT_TRUE(from_png.init_from_info(&png));
    EXPECT_FALSE(from_png.os2);
    EXPECT_EQ(from_png.x_resolution, 150.0f);

    // Another kind gives only the resolution and the blob.
    from_bmp.set_blob("b", 1);
    vPngProp png_prop;
    // Set before the copy, so that a copy_from which cleared the texts would be noticed.
    png_prop.set_text("Software", "kept");
    ASSERT_TRUE(png_prop.copy_from(&from_bmp));
    EXPECT_EQ(png_prop.x_resolution, 96.0f);
    EXPECT_EQ(blob_text(*png_prop.blob()), "b");
    EXPECT_STREQ(png_prop.get_text("Software"), "kept");
    EXPECT_EQ(png_prop.kind(), 4);
    EXPECT_EQ(vWmfProp().kind(), 8);
}

TEST(ImageProp, GifPropertiesComeFromGifRecordsAndObjects) {
    dGifImageInfo info;
    info.interlace = 1;
    // The field defaults to true in vGifProp, so the record says 0; with 1 an ignored record would
    // go unnoticed.
    info.transparent = 0;
    vGifProp gif;
    EXPECT_TRUE(gif.transparent); // the default
    ASSERT_TRUE(gif.init_from_info(&info));
    EXPECT_TRUE(gif.interlace);
    EXPECT_FALSE(gif.transparent);
    gif.animated = true;
    gif.set_blob("c", 1);
    gif.y_resolution = 10.0f;

    vGifProp copy;
    ASSERT_TRUE(copy.copy_from(&gif));
    EXPECT_TRUE(copy.interlace);
    EXPECT_FALSE(copy.transparent);
    EXPECT_FALSE(copy.animated); // the loader's business

    vBmpProp other_kind;
    // Set beforehand to show that copying from a GIF object does not reset it to false.
    other_kind.os2 = true;
    ASSERT_TRUE(other_kind.copy_from(&gif));
    EXPECT_TRUE(other_kind.os2);
    EXPECT_EQ(other_kind.y_resolution, 10.0f);
    EXPECT_EQ(blob_text(*other_kind.blob()), "c");
}

TEST(PngProp, TakesTextsAndPrivateChunksFromTheFile) {
    dPNGImageInfo info;
    info.interlace_type = 1;
    dPNGText entry;
    entry.key = "Software", entry.text = "Composer";
    info.text.add_value(&entry);
    // The length 12 is 9 key bytes, the NUL and 2 value bytes. Without it the string would end at
    // the NUL and lose the value.
    add_raw(info.pchunks, "glDA", std::string("logo text\0Hi", 12));

    vPngProp prop;
    ASSERT_TRUE(prop.init_from_info(&info));
    EXPECT_TRUE(prop.interlace);
    EXPECT_STREQ(prop.get_text("Software"), "Composer");
    EXPECT_EQ(prop.get_text("software"), nullptr);
    vBlob value;
    ASSERT_TRUE(prop.find_private_chunk("glDA", "logo text", &value));
    EXPECT_EQ(blob_text(value), "Hi");

    // A copy made from another object owns its own lists.
    vPngProp copy;
    ASSERT_TRUE(copy.copy_from(&prop));
    // The record's chunks go before the copy is queried, so a list still shared with the record
    // would fail the lookup.
    info.pchunks.delete_all();
    EXPECT_TRUE(copy.interlace);
    // A null output asks only whether the chunk is there.
    EXPECT_TRUE(copy.find_private_chunk("glDA", "logo text", nullptr));
    EXPECT_STREQ(copy.get_text("Software"), "Composer");

    // From an object without a private-chunk list: an empty list; without a text list:
    // the texts stay.
    vPngProp bare;
    ASSERT_TRUE(copy.copy_from(&bare));
    EXPECT_FALSE(copy.find_private_chunk("glDA", "logo text", nullptr));
    EXPECT_EQ(copy.private_chunks()->num_pchunk(), 0);
    EXPECT_STREQ(copy.get_text("Software"), "Composer");
    // The source is a PNG object too, so its false replaces the true copied earlier.
    EXPECT_FALSE(copy.interlace);
}

TEST(PngProp, PrivateChunkPayloadsAndLookup) {
    vPngProp prop;
    // 0x012C is 1 * 256 + 44 = 300.
    const uint8_t three_hundred[4] = {0x00, 0x00, 0x01, 0x2C}; // integers: most significant first
    ASSERT_TRUE(prop.add_private_chunk("glDA", "image position1 x", three_hundred, 4));
    // A null value goes with length 0; the two calls below show a negative length and a null with
    // a positive length refused.
    ASSERT_TRUE(prop.add_private_chunk("glDA", "empty", nullptr, 0));
    EXPECT_FALSE(prop.add_private_chunk("glDA", "bad", "x", -1));
    EXPECT_FALSE(prop.add_private_chunk("glDA", "bad", nullptr, 2));

    const dPNGpChunk* first = prop.private_chunks()->pchunk(0);
    ASSERT_NE(first, nullptr);
    // 17 key characters, their NUL and 4 value bytes make the 22 bytes compared on the next line.
    EXPECT_EQ(first->length, 17 + 1 + 4);
    EXPECT_EQ(std::memcmp(first->data, "image position1 x\0\x00\x00\x01\x2C", 22), 0);

    vBlob value;
    ASSERT_TRUE(prop.find_private_chunk("glDA", "image position1 x", &value));
    // The value starts with NUL, so the expected string needs its length spelled out.
    EXPECT_EQ(blob_text(value), std::string("\x00\x00\x01\x2C", 4));
    EXPECT_FALSE(prop.find_private_chunk("glDB", "image position1 x", &value));
    EXPECT_TRUE(prop.find_private_chunk("glDA", "empty", &value)); // found, value untouched
    EXPECT_EQ(value.size(), 4);
}

TEST(PngProp, KeysMatchExactlyAndTheFirstChunkWins) {
    dPNGImageInfo info;
    // Placed first because its key begins with the one looked up: a comparison of only the first
    // nine characters would return "no".
    add_raw(info.pchunks, "glDA", std::string("logo texts\0no", 13));
    add_raw(info.pchunks, "glDA", "logo text"); // the key without its NUL
    add_raw(info.pchunks, "glDA", std::string("logo text\0first", 15));
    add_raw(info.pchunks, "glDA", std::string("logo text\0second", 16));
    vPngProp prop;
    ASSERT_TRUE(prop.init_from_info(&info));
    vBlob value;
    ASSERT_TRUE(prop.find_private_chunk("glDA", "logo text", &value));
    EXPECT_EQ(blob_text(value), "first");
    EXPECT_FALSE(prop.find_private_chunk("glDA", "Logo text", &value));
    // The start of a stored key is not a match: after "logo" comes a space and not the NUL.
    EXPECT_FALSE(prop.find_private_chunk("glDA", "logo", &value));
}
