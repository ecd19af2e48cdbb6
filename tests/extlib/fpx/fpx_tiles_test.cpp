// Tiles of the FlashPix toolkit in every stored form: uncompressed whole or cut to the
// subimage, single colour, JPEG with its own tables or the shared ones, three and four
// channels, PhotoYCC colour.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fpx/fpx_jpeg.h"
#include "fpx/fpx_tiles.h"

namespace {

using fpx::Bytes;

/// A 64 x 64 tile in the toolkit's order (alpha first when there is one): smooth colour.
Bytes smooth_tile(int channels) {
    Bytes tile(fpx::kTilePixels * size_t(channels));
    for (size_t p = 0; p < fpx::kTilePixels; ++p)
        for (int c = 0; c < channels; ++c)
            tile[p * size_t(channels) + size_t(c)] =
                uint8_t(channels == 4 && c == 0 ? 255 : 60 + c * 40 + int(p % 64));
    return tile;
}

int worst_difference(const Bytes& a, const Bytes& b) {
    int worst = a.size() == b.size() ? 0 : 255;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

fpx::ChannelLayout layout_of(int channels) {
    FpxColorSpace space;
    space.count = channels;
    return fpx::layout_for(space, channels == 2 || channels == 4);
}

} // namespace

TEST(FpxTiles, EveryStoredFormReadsBack) {
    struct Case {
        int channels;
        int compression;
        int tolerance;
    } cases[] = {{3, FPX_NONE, 0},
                 {1, FPX_NONE, 0},
                 {3, FPX_JPEG_BY_QUALITY, 6},
                 {4, FPX_JPEG_BY_QUALITY, 6},
                 {1, FPX_JPEG_BY_QUALITY, 4}};
    fpx::JpegTables tables;
    for (const Case& c : cases) {
        const fpx::ChannelLayout layout = layout_of(c.channels);
        const Bytes tile = smooth_tile(c.channels);
        Bytes data, table, back;
        fpx::TileEntry entry;
        ASSERT_TRUE(fpx::encode_tile(layout, c.compression, 90, tile, {}, data, entry));
        ASSERT_TRUE(fpx::jpeg_tables(fpx::jpeg_setup(layout, 90), table));
        tables[1] = {table.data(), table.size()};
        ASSERT_TRUE(fpx::decode_tile(layout, entry, {}, data, tables, back)) << c.channels;
        EXPECT_LE(worst_difference(tile, back), c.tolerance) << c.channels << " " << c.compression;
        // Without its shared table a JPEG tile is refused.
        if (c.compression != FPX_NONE) {
            EXPECT_FALSE(fpx::decode_tile(layout, entry, {}, data, {}, back));
        }
    }
}

TEST(FpxTiles, JpegTilesWithTheirOwnTablesRead) {
    const fpx::ChannelLayout layout = layout_of(3);
    const Bytes tile = smooth_tile(3);
    Bytes data, back;
    ASSERT_TRUE(fpx::jpeg_encode(fpx::jpeg_setup(layout, 90), tile.data(), 64, 64, false, data));
    fpx::TileEntry entry;
    entry.size = uint32_t(data.size());
    entry.compression = fpx::kTileJpeg;
    entry.subtype = 1u << 16; // converted to YCbCr, no shared table
    ASSERT_TRUE(fpx::decode_tile(layout, entry, {}, data, {}, back));
    EXPECT_LE(worst_difference(tile, back), 6);
}

TEST(FpxTiles, EdgeTilesReadCutOrWhole) {
    const fpx::ChannelLayout layout = layout_of(3);
    const Bytes tile = smooth_tile(3);
    const fpx::TileSize edge{20, 5};
    Bytes cut, back;
    fpx::TileEntry entry;
    ASSERT_TRUE(fpx::encode_tile(layout, FPX_NONE, 0, tile, edge, cut, entry));
    EXPECT_EQ(entry.size, 20u * 5 * 3);
    ASSERT_TRUE(fpx::decode_tile(layout, entry, edge, cut, {}, back));
    for (uint32_t y = 0; y < edge.height; ++y)
        for (uint32_t x = 0; x < edge.width * 3; ++x)
            ASSERT_EQ(back[y * 64 * 3 + x], tile[y * 64 * 3 + x]) << x << "," << y;
    // The whole tile stored for an edge reads as well; any other size is refused.
    fpx::TileEntry whole{0, uint32_t(tile.size()), fpx::kTileRaw, 0};
    EXPECT_TRUE(fpx::decode_tile(layout, whole, edge, tile, {}, back));
    whole.size -= 3;
    EXPECT_FALSE(fpx::decode_tile(layout, whole, edge, tile, {}, back));
}

TEST(FpxTiles, SingleColourAndPremultipliedOpacity) {
    // Colour and opacity, single colour: the colour comes back out of its premultiplication.
    const fpx::ChannelLayout layout = layout_of(4);
    Bytes tile(fpx::kTilePixels * 4);
    for (size_t p = 0; p < fpx::kTilePixels; ++p) {
        tile[p * 4] = 128;
        tile[p * 4 + 1] = 200, tile[p * 4 + 2] = 100, tile[p * 4 + 3] = 0;
    }
    Bytes data, back;
    fpx::TileEntry entry;
    ASSERT_TRUE(fpx::encode_tile(layout, FPX_SINGLE_COLOR, 0, tile, {}, data, entry));
    EXPECT_EQ(entry.compression, fpx::kTileSingleColour);
    EXPECT_TRUE(data.empty());
    // Stored as red, green, blue, opacity, premultiplied: 100, 50, 0, 128.
    EXPECT_EQ(entry.subtype, 128u << 24 | 0u << 16 | 50u << 8 | 100u);
    ASSERT_TRUE(fpx::decode_tile(layout, entry, {}, data, {}, back));
    EXPECT_LE(worst_difference(tile, back), 1);
}

TEST(FpxTiles, PhotoYccColourIsDeliveredAsRgb) {
    // Subimage colour: one subimage of three PhotoYCC channels.
    const uint32_t blob[] = {1, 3, 0x20000, 0x20001, 0x20002};
    fpx::ChannelLayout layout;
    ASSERT_TRUE(
        fpx::parse_subimage_colour(reinterpret_cast<const uint8_t*>(blob), sizeof blob, layout));
    EXPECT_TRUE(layout.photo_ycc);
    fpx::TileEntry grey{0, 0, fpx::kTileSingleColour, 137u << 16 | 156u << 8 | 100u};
    Bytes back;
    ASSERT_TRUE(fpx::decode_tile(layout, grey, {}, {}, {}, back));
    // Neutral PhotoYCC (chroma 156, 137) is grey: luma 100 x 1.3584.
    EXPECT_EQ(back[0], 136);
    EXPECT_EQ(back[1], 136);
    EXPECT_EQ(back[2], 136);

    const uint32_t odd[][5] = {{1, 3, 0x30000, 0x30002, 0x30001},  // channels out of order
                               {1, 2, 0x37FFE, 0x30000, 0},        // opacity first
                               {1, 9, 0x30000, 0x30001, 0x30002}}; // too many channels
    for (const auto& colour : odd)
        EXPECT_FALSE(fpx::parse_subimage_colour(reinterpret_cast<const uint8_t*>(colour),
                                                sizeof colour, layout));
}
