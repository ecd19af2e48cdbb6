/*
 * Checks copying, quarter turns, packing to one bit and vertical flips of palette DIBs. Sources
 * are generated so that a pixel's index follows from its position, and expect_turned then compares
 * source and result index by index through turned(). Because the comparison goes through index_at,
 * it works across 8-bit and 1-bit DIBs alike. The factories return raw pointers that the tests
 * take over in a unique_ptr.
 */
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/display/index_dib_copies.h"

namespace {

// RGBQUAD is laid out blue, green, red, reserved, so the last entry has red 7. Its three channels
// differ, which would expose a swapped order.
const RGBQUAD kTable[4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}, {9, 8, 7, 255}};

/// A w × h 8-bit DIB whose pixel (x, y) holds x + 10 y.
std::unique_ptr<kroIndex8bDib> numbered(int w, int h) {
    // The indices run past the four table entries on purpose of position, not colour: only the raw
    // index is compared, and pictures must stay small enough for x + 10 y to fit a byte.
    auto dib = std::make_unique<kroIndex8bDib>();
    EXPECT_TRUE(dib->create(w, h, 4, kTable));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *dib->pixel_address(x, y) = uint8_t(x + 10 * y);
    return dib;
}

/// A w × h 1-bit DIB with pixel (x, y) set where (x + y) % 3 == 0.
std::unique_ptr<kroIndex1bDib> pattern(int w, int h, uint8_t alpha1) {
    const RGBQUAD table[2] = {{0, 0, 0, 255}, {255, 255, 255, alpha1}};
    auto dib = std::make_unique<kroIndex1bDib>();
    EXPECT_TRUE(dib->create(w, h, 2, table));
    // The leftmost pixel is the highest bit: x = 9 goes to byte 1 with mask 0x40. OR only sets
    // bits, so the pattern relies on a new DIB starting out clear.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 3 == 0) dib->pixel_address(0, y)[x / 8] |= uint8_t(0x80 >> (x % 8));
    return dib;
}

// A top-down DIB reports a negative height, so the sign is dropped before counting rows.
int rows(const kroDib& dib) {
    return dib.height() < 0 ? -dib.height() : dib.height();
}

/// Where pixel (x, y) of a w × h picture lands after a clockwise turn.
std::pair<int, int> turned(int x, int y, int w, int h, int angle) {
    // For a 5 × 3 picture, pixel (0, 0) lands at (2, 0), (4, 2) and (0, 4) for 90, 180 and 270
    // degrees.
    switch (angle) {
    case 90:
        return {h - 1 - y, x};
    case 180:
        return {w - 1 - x, h - 1 - y};
    case 270:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

void expect_turned(const kroIndexDib& source, const kroIndexDib& result, int angle) {
    const int w = source.width(), h = rows(source);
    const bool swap = angle == 90 || angle == 270;
    ASSERT_EQ(result.width(), swap ? h : w);
    ASSERT_EQ(rows(result), swap ? w : h);
    ASSERT_EQ(result.colour_count(), source.colour_count());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto [tx, ty] = turned(x, y, w, h, angle);
            EXPECT_EQ(result.index_at(tx, ty), source.index_at(x, y))
                << "angle " << angle << " pixel " << x << "," << y;
        }
}

TEST(IndexDibCopies, TurnsClockwiseByQuarterTurnsAndRefusesOtherAngles) {
    const auto source = numbered(5, 3);
    for (int angle : {0, 90, 180, 270}) {
        std::unique_ptr<kroIndexDib> result(RotateIndexDib(*source, angle));
        ASSERT_TRUE(result) << angle;
        EXPECT_EQ(result->bit_count(), 8);
        expect_turned(*source, *result, angle);
        EXPECT_EQ(result->colour_table()[3].rgbRed, 7);
    }
    // Angles are not reduced to an equivalent turn: 360 is refused although 0 is accepted.
    for (int angle : {45, -90, 360})
        EXPECT_EQ(std::unique_ptr<kroIndexDib>(RotateIndexDib(*source, angle)), nullptr);
}

TEST(IndexDibCopies, AnOpaqueOneBitDibStaysOneBitThroughCopyAndTurn) {
    // Eleven pixels leave five unused bits in the second byte, and after a quarter turn a row has
    // four pixels, so neither direction works on whole bytes.
    const auto source = pattern(11, 4, 255);
    std::unique_ptr<kroIndexDib> copy(CloneIndexDib(*source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bit_count(), 1);
    expect_turned(*source, *copy, 0);
    for (int angle : {90, 180, 270}) {
        std::unique_ptr<kroIndexDib> result(RotateIndexDib(*source, angle));
        ASSERT_TRUE(result) << angle;
        EXPECT_EQ(result->bit_count(), 1);
        expect_turned(*source, *result, angle);
    }
}

TEST(IndexDibCopies, AOneBitDibWithATransparentEntryIsCopiedAsEightBits) {
    const auto source = pattern(11, 4, 0);
    std::unique_ptr<kroIndexDib> copy(CloneIndexDib(*source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bit_count(), 8);
    expect_turned(*source, *copy, 0);
    EXPECT_EQ(copy->colour_table()[1].rgbReserved, 0);
}

TEST(IndexDibCopies, PackingKeepsTheLowestBitAndClearsThePartialByte) {
    auto source = numbered(10, 2); // indices 0..9 and 10..19
    std::unique_ptr<kroIndex1bDib> packed(CreateIndex1bDibFrom(*source));
    ASSERT_TRUE(packed);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(packed->index_at(x, y), (x + 10 * y) & 1);
    // Bits past the tenth pixel of a row stay clear.
    EXPECT_EQ(packed->pixel_address(0, 0)[1] & 0x3F, 0);
}

TEST(IndexDibCopies, FlipVerticalSwapsRowsAndKeepsTheMiddleOne) {
    auto dib = numbered(3, 5);
    const auto before = numbered(3, 5);
    ASSERT_TRUE(dib->flip_vertical());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dib->index_at(x, y), before->index_at(x, 4 - y));
    // Nine pixels spill one bit into a second byte, so a flip that moved just the first byte would
    // fail at x = 8.
    auto bits = pattern(9, 2, 255);
    ASSERT_TRUE(bits->flip_vertical());
    const auto original = pattern(9, 2, 255);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(bits->index_at(x, 0), original->index_at(x, 1));
}

} // namespace
