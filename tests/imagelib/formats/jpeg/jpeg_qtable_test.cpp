/*
 * Checks quantisation tables, the copying of image records and the scales behind quality shifts. A
 * table is set from a level between 0 and 100 or from raw entries, then read back through its
 * entries and its level. Levels run from fine to coarse: 0 fills the table with 1 and 100 fills it
 * with 255. The level read back is worked out from the table held, so it can differ from the level
 * that was set.
 */
#include <gtest/gtest.h>

#include "formats/jpeg/jpeg_codec.h"
#include "formats/jpeg/jpeg_image_info.h"
#include "formats/jpeg/jpeg_qtable.h"

namespace {

// The caller's five bounds must be in the order of the scales below: least, half, standard,
// double, greatest. The failing index is printed, which tells which of them is off.
template <class Table> void expect_levels(const int bounds[5]) {
    const float scales[5] = {0.0f, 0.5f, 1.0f, 2.0f, 255.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dExQTable::bare_q_level(Table::_std_qtable, scales[i]), bounds[i]) << i;
}

TEST(JpegQTable, LevelConstantsAreThoseOfTheStandardTables) {
    const int y[5] = {dYQTable::_min_bare_q_level, dYQTable::_hlf_bare_q_level,
                      dYQTable::_std_bare_q_level, dYQTable::_dbl_bare_q_level,
                      dYQTable::_max_bare_q_level};
    const int c[5] = {dCQTable::_min_bare_q_level, dCQTable::_hlf_bare_q_level,
                      dCQTable::_std_bare_q_level, dCQTable::_dbl_bare_q_level,
                      dCQTable::_max_bare_q_level};
    expect_levels<dYQTable>(y);
    expect_levels<dCQTable>(c);
    EXPECT_EQ(y[1], 336);
    EXPECT_EQ(c[3], 566);
}

TEST(JpegQTable, LevelsFiftyZeroAndHundred) {
    dYQTable y;
    dCQTable c;
    EXPECT_EQ(y.get_q_level(), 50);
    EXPECT_EQ(c.get_q_level(), 50);
    y.set_q_level(50);
    c.set_q_level(50);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(y.qtable()[i], dYQTable::_std_qtable[i]);
        EXPECT_EQ(c.qtable()[i], dCQTable::_std_qtable[i]);
    }
    y.set_q_level(0);
    c.set_q_level(100);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(y.qtable()[i], 1u);
        EXPECT_EQ(c.qtable()[i], 255u);
    }
    EXPECT_EQ(y.get_q_level(), 0);
    EXPECT_EQ(c.get_q_level(), 100);
}

TEST(JpegQTable, LevelSeventyFiveEndsOnTheLowerBound) {
    dYQTable y;
    y.set_q_level(75);
    dExQTable expected;
    // Level 75 has to give the standard table times 1.9 with its entries limited, and that table
    // reads back as 73, not 75.
    expected.set_qtable(dYQTable::_std_qtable, 1.9f, true);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(y.qtable()[i], expected.qtable()[i]);
    EXPECT_EQ(y.get_q_level(), 73);
    dYQTable y80;
    dCQTable c80;
    y80.set_q_level(80);
    c80.set_q_level(80);
    EXPECT_EQ(y80.get_q_level(), 80);
    EXPECT_EQ(c80.get_q_level(), 78);
}

TEST(JpegQTable, SetTableLimitsAndValidity) {
    uint32_t t[64] = {};
    t[1] = 300;
    dExQTable q;
    q.set_qtable(t, true);
    EXPECT_EQ(q.qtable()[0], 1u);
    EXPECT_EQ(q.qtable()[1], 255u);
    EXPECT_TRUE(q.valid());
    q.set_qtable(t, false);
    EXPECT_EQ(q.qtable()[1], 300u);
    // Emptied first, so that the validity gained above cannot carry over. The scaled overload
    // still limits 300 to 255, but unlike the unscaled one it is expected to leave the table not
    // valid.
    q.reset_qtable();
    q.set_qtable(t, 1.0f, true);
    EXPECT_FALSE(q.valid());
    EXPECT_EQ(q.qtable()[1], 255u);

    uint32_t twos[64];
    for (uint32_t& v : twos)
        v = 2;
    dYQTable y;
    y.set_qtable(twos, true);
    EXPECT_EQ(y.bare_q_level(), 80);
    EXPECT_EQ(y.get_q_level(), 6);
}

TEST(JpegImageInfo, CopiesOwnTheirCommentAndRecords) {
    dJPGImageInfo a;
    ASSERT_TRUE(a.set_comment("hello", 5));
    dTiffInfo tiff;
    tiff.set_text(&tiff.make, "maker", 5);
    ASSERT_TRUE(a.set_tiff_info(&tiff));
    ExifDirInfo exif;
    exif.PixelXDimension.Set(7);
    ASSERT_TRUE(a.Set_exif(&exif));
    dJPGImageInfo b;
    // Assignment and copy construction are separate paths, so both are used. Differing pointers
    // show that the text and the record were duplicated, not shared.
    b = a;
    dJPGImageInfo c(a);
    EXPECT_NE(b.comment.text, a.comment.text);
    EXPECT_NE(b.tiff_info, a.tiff_info);
    EXPECT_EQ(c.exif->PixelXDimension.val(), 7u);
    EXPECT_EQ(std::string(b.tiff_info->make.text, 5), "maker");
    a.reset_all();
    EXPECT_EQ(a.comment.length, 0);
    EXPECT_EQ(a.h_sample_factor, 2);
}

TEST(JpegQualityShift, ScalesByQuarterPowersOfTwo) {
    // The scale is 100 x 2^(-shift/4), rounded to the nearest whole number: shift 1 gives 84.09,
    // so 84, and shift -1 gives 118.92, so 119.
    const int shifts[] = {0, 4, 8, -1, -4, 1};
    const int scales[] = {100, 50, 25, 119, 200, 84};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(OJpegWtr::quality_shift_scale(shifts[i]), scales[i]) << shifts[i];
}

} // namespace
