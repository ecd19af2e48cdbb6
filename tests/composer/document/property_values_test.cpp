/*
 * Checks how property values are turned into bytes and back, first on bare blobs and then through
 * a vPngProp that keeps them as private chunks under text keys. Integers are four bytes, most
 * significant first, and texts are their plain bytes. Readers answer std::nullopt for a missing
 * key or too few bytes, which keeps those cases apart from a stored zero or empty text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composer/document/property_values.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/png_prop.h"

namespace {

/// vBlob cannot be copied or moved, so the fixtures are handed out on the heap.
std::unique_ptr<vBlob> blob_ptr(std::initializer_list<uint8_t> bytes) {
    auto blob = std::make_unique<vBlob>();
    const std::vector<uint8_t> data(bytes);
    // An empty list skips the assignment, since an empty vector's data() may be null; the blob
    // stays as constructed.
    if (!data.empty()) blob->assign(data.data(), int(data.size()));
    return blob;
}

} // namespace

TEST(PropertyValues, DecodersReadBigEndianIntegersAndPlainTexts) {
    // 0x0190 is 256 + 144 = 400; reading the bytes in the opposite order would give a negative
    // number.
    EXPECT_EQ(BlobToInt32(*blob_ptr({0x00, 0x00, 0x01, 0x90})), 400);
    EXPECT_EQ(BlobToInt32(*blob_ptr({0xFF, 0xFF, 0xFF, 0xFF})), -1);
    EXPECT_EQ(BlobToInt32(*blob_ptr({0x80, 0, 0, 0, 0x55})), INT32_MIN); // first four bytes
    EXPECT_EQ(BlobToInt32(*blob_ptr({0x01, 0x02, 0x03})), std::nullopt); // short: refused
    EXPECT_EQ(BlobToInt32(*blob_ptr({})), std::nullopt);

    EXPECT_EQ(BlobToString(*blob_ptr({'l', 'o', 'g', 'o'})), "logo");
    EXPECT_EQ(BlobToString(*blob_ptr({})), "");
    // The explicit length of 3 keeps the NUL and the 'b' in the expected text, which a plain
    // literal would cut to "a".
    EXPECT_EQ(BlobToString(*blob_ptr({'a', 0, 'b'})), std::string("a\0b", 3));
}

TEST(PropertyValues, KeysRoundTripThroughThePrivateChunks) {
    vPngProp props;
    ASSERT_TRUE(WritePropertyInt32(props, "image alpha", 200));
    ASSERT_TRUE(WritePropertyInt32(props, "image position1 x", -7));
    ASSERT_TRUE(WritePropertyString(props, "texture pathname", "@/tmp/x.png"));
    ASSERT_TRUE(WritePropertyString(props, "empty", ""));
    // Written directly as two raw bytes, because WritePropertyInt32 cannot produce a value too
    // short to read.
    ASSERT_TRUE(props.add_private_chunk(kDocumentChunkType, "short", "\x01\x02", 2));

    EXPECT_EQ(ReadPropertyInt32(props, "image alpha"), 200);
    EXPECT_EQ(ReadPropertyInt32(props, "image position1 x"), -7);
    EXPECT_EQ(ReadPropertyString(props, "texture pathname"), "@/tmp/x.png");
    EXPECT_EQ(ReadPropertyString(props, "empty"), "");
    EXPECT_EQ(ReadPropertyInt32(props, "empty"), std::nullopt);
    EXPECT_EQ(ReadPropertyInt32(props, "short"), std::nullopt);
    EXPECT_EQ(ReadPropertyInt32(props, "missing"), std::nullopt);
    EXPECT_EQ(ReadPropertyString(props, "missing"), std::nullopt);

    // The payload is the key, a NUL and the value, most significant byte first.
    vBlob raw;
    ASSERT_TRUE(props.find_private_chunk(kDocumentChunkType, "image alpha", &raw));
    // The lookup hands back the value without its key and NUL: 200 fits in the last of four bytes.
    EXPECT_EQ(std::vector<uint8_t>(raw.data(), raw.data() + raw.size()),
              (std::vector<uint8_t>{0, 0, 0, 200}));
}
