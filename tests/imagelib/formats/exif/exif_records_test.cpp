/*
 * Checks the records that hold a picture's Exif, TIFF and GPS data in memory. Entries made by hand
 * go through the value classes first, then through ExifDirInfo, which checks an entry against the
 * tag table and stores it in the member for its tag. The later tests copy whole records and then
 * change or free the source, to show that the copy owns its texts and arrays.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "formats/exif/exif_dir_info.h"
#include "formats/exif/exif_tag_table.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/tiff_info.h"

namespace {

// Values of up to four bytes travel packed in value; longer ones lie behind data, which stays the
// test's to keep alive and free.
_STiffDirEntryExt entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value = 0,
                        void* data = nullptr) {
    return {tag, type, count, value, data};
}

TEST(ExifValues, BytesHoldAtMostFour) {
    ExifBytes b;
    ASSERT_TRUE(b.Set("0220", 4));
    EXPECT_STREQ("0220", b.vals());
    // A refused length leaves the old four bytes in place, and an index past them reads as 0.
    EXPECT_FALSE(b.Set("12345", 5));
    EXPECT_STREQ("0220", b.vals());
    EXPECT_EQ(0, b.val(4));
    ExifBytes empty;
    // Setting from an empty value fails too and keeps what was there.
    EXPECT_FALSE(b.Set(empty));
    EXPECT_EQ(4, b.count());
}

TEST(ExifValues, DateTimeTakesTwentyCharacters) {
    ExifDateTime d;
    EXPECT_EQ(nullptr, d.datetime());
    ASSERT_TRUE(d.Set("2001:02:03 04:05:06 and more"));
    // Compared by length because the twentieth character is a space, so the stored text has no
    // closing zero.
    EXPECT_EQ(0, std::memcmp("2001:02:03 04:05:06 ", d.datetime(), 20));
    ASSERT_TRUE(d.Set("2001"));
    EXPECT_STREQ("2001", d.datetime());
    // Null clears the date as well as failing, unlike the refused length in ExifBytes.
    EXPECT_FALSE(d.Set(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(d.valid());
    char text[20] = "2010:10:10 10:10:10";
    auto ok = entry(0x9003, OTiffAscii, 20, 0, text);
    // The 19 characters need their closing zero counted, so an entry of 19 is refused.
    auto short_text = entry(0x9003, OTiffAscii, 19, 0, text);
    EXPECT_TRUE(ExifDateTime::check(&ok));
    EXPECT_FALSE(ExifDateTime::check(&short_text));
    EXPECT_FALSE(d.Set(&short_text));
    ASSERT_TRUE(d.Set(&ok));
    EXPECT_STREQ(text, d.datetime());
    EXPECT_TRUE(d.Set_current_time());
    EXPECT_EQ(19u, std::strlen(d.datetime()));
}

TEST(ExifValues, ArraysTakeInlineAndBlockValues) {
    ExifShortArray s;
    // The first value sits in the low half: 0x0009 is 9 and 0x0014 is 20.
    auto two = entry(0xA214, OTiffShort, 2, 0x00140009);
    ASSERT_TRUE(s.Set(&two));
    EXPECT_EQ(9, s.val(0));
    EXPECT_EQ(20, s.val(1));
    auto none = entry(0xA214, OTiffShort, 0);
    // A count of zero fails and also empties the array, so the two earlier values are gone.
    EXPECT_FALSE(s.Set(&none));
    EXPECT_EQ(0, s.count());
    // Three shorts take 6 bytes, too many for the four in value, so an entry without data cannot
    // supply them.
    auto missing = entry(0x8827, OTiffShort, 3);
    EXPECT_FALSE(s.Set(&missing));

    ExifAscii a;
    char text[6] = "hello";
    auto block = entry(0x8824, OTiffAscii, 6, 0, text);
    ASSERT_TRUE(a.Set(&block));
    EXPECT_STREQ("hello", reinterpret_cast<const char*>(a.vals()));
    ExifAscii copy = a;
    a.Reset();
    EXPECT_EQ(6, copy.count());

    uint32_t words[4] = {1, 2, 3, 4};
    ExifRationalArray r;
    // The count is in fractions, not words: two of them use all four words, as 1/2 and 3/4.
    ASSERT_TRUE(r.Set(words, 2));
    EXPECT_EQ(3u, r.val(1)->num());
    EXPECT_EQ(nullptr, r.val(2));
    EXPECT_FALSE(r.Set(words, 0));
}

TEST(ExifValues, FractionsAndTheirChecks) {
    ExifRational r;
    EXPECT_FALSE(r.valid());
    // An unset fraction reads as zero, so callers need valid() to tell it from a real 0.
    EXPECT_EQ(0.0f, r.get_float());
    r.Set(1, 4);
    EXPECT_FLOAT_EQ(0.25f, r.get_float());
    ExifApex a;
    a.Set(-1, 3);
    EXPECT_FLOAT_EQ(-1.0f / 3, a.get_float());
    uint32_t words[2] = {5, 10};
    auto rational = entry(0x829A, OTiffRational, 1, 0, words);
    // The same words pass or fail by type alone: the unsigned class takes only the unsigned type
    // here, the signed class the signed one.
    auto srational = entry(0x829A, OTiffSRational, 1, 0, words);
    EXPECT_TRUE(ExifRational::check(&rational));
    EXPECT_FALSE(ExifRational::check(&srational));
    EXPECT_TRUE(ExifApex::check(&srational));
    ASSERT_TRUE(r.Set(&rational));
    EXPECT_EQ(10u, r.den());
    // A fraction is 8 bytes and never fits in value, so without data there is nothing to read.
    auto no_data = entry(0x829A, OTiffRational, 1);
    EXPECT_FALSE(r.Set(&no_data));
}

TEST(ExifDirInfo, TheTagTableHas44SortedRows) {
    // A row with tag 0 ends the table. Neighbours may be equal because a tag can have one row for
    // each type it allows.
    const OTiffFieldInfo* row = exif_tag_table();
    int n = 0;
    for (; row[n].tag != 0; ++n) {
        if (n > 0) {
            EXPECT_LE(row[n - 1].tag, row[n].tag);
        }
    }
    EXPECT_EQ(44, n);
    // The dimension tags have a LONG row followed by a SHORT row.
    int first = 0;
    // This search has no end test and relies on the tag being in the table.
    while (row[first].tag != 0xA002)
        ++first;
    EXPECT_EQ(OTiffLong, row[first].type);
    EXPECT_EQ(OTiffShort, row[first + 1].type);
    EXPECT_EQ(0xA002u, row[first + 1].tag);
}

TEST(ExifDirInfo, StoresEntriesByTag) {
    ExifDirInfo info;
    // A SHORT dimension leaves whatever padding follows it in the field out of the value.
    auto x = entry(0xA002, OTiffShort, 1, 0xBEEF0280);
    ASSERT_TRUE(ExifDirInfo::check(&x));
    ASSERT_TRUE(info.Set_tag(&x));
    EXPECT_EQ(640u, info.PixelXDimension.val());
    // The bytes are taken from memory in order, so on a little-endian machine 0x30313230 is '0',
    // '2', '1', '0'.
    auto version = entry(0x9000, OTiffUndefined, 4, 0x30313230);
    ASSERT_TRUE(info.Set_tag(&version));
    EXPECT_STREQ("0210", info.ExifVersion.vals());
    auto unknown = entry(0xA005, OTiffLong, 1, 100);
    // This tag passes both calls, so an entry like it does not stop the reading of a directory.
    EXPECT_TRUE(ExifDirInfo::check(&unknown));
    EXPECT_TRUE(info.Set_tag(&unknown));
    auto wrong = entry(0x829A, OTiffSRational, 1);
    EXPECT_FALSE(ExifDirInfo::check(&wrong));
    auto long_version = entry(0x9000, OTiffUndefined, 5);
    EXPECT_FALSE(ExifDirInfo::check(&long_version));
}

TEST(ExifDirInfo, ALongCfaPatternKeepsItsFirstFourBytes) {
    ExifDirInfo info;
    uint8_t pattern[8] = {0, 2, 0, 2, 0, 1, 1, 2};
    auto cfa = entry(0xA302, OTiffUndefined, 8, 0, pattern);
    ASSERT_TRUE(ExifDirInfo::check(&cfa));
    // ExifBytes refuses more than four bytes, so the record has to cut the count before it stores
    // the pattern.
    ASSERT_TRUE(info.Set_tag(&cfa));
    ASSERT_EQ(4, info.CFAPattern.count());
    EXPECT_EQ(0, std::memcmp(pattern, info.CFAPattern.vals(), 4));
}

TEST(ExifDirInfo, DimensionsBelowOneAreRefused) {
    ExifDirInfo info;
    // The two sides are stored independently: the bad width stays unset and makes the answer
    // false, yet the height is kept.
    EXPECT_FALSE(info.Set_dimension(-5, 480));
    EXPECT_FALSE(info.PixelXDimension.valid());
    EXPECT_EQ(480u, info.PixelYDimension.val());
    EXPECT_TRUE(info.Set_dimension(640, 480));
    EXPECT_EQ(640u, info.PixelXDimension.val());
}

// Mixes values that describe the scene with ones tied to the old file, so Convert and Set can be
// told apart by what survives. The counts of the sound file and sub-second texts include the
// closing zero.
ExifDirInfo full_record() {
    ExifDirInfo s;
    s.ExifVersion.Set("0210", 4);
    s.CompressedBitsPerPixel.Set(2, 1);
    s.RelatedSoundFile.Set("SOUND001.WAV", 13);
    s.SubSecTime.Set("42", 3);
    s.SubSecTimeOriginal.Set("12", 3);
    s.PixelXDimension.Set(1600u);
    s.ComponentsConfiguration.Set("\4\5\6\0", 4);
    s.ExposureTime.Set(1, 60);
    s.UserComment.Set("hi", 2);
    s.SubjectLocation.Set(std::vector<uint16_t>{3, 4}.data(), 2);
    s.FileSource.Set("\3", 1);
    s.DateTimeDigitized.Set("2020:01:01 00:00:00");
    return s;
}

TEST(ExifDirInfo, ConvertKeepsTheSceneAndDropsTheOldFile) {
    ExifDirInfo s = full_record();
    ExifDirInfo c;
    // The width of 0 leaves that member unset, with the source's 1600 not carried over, and
    // Convert still succeeds.
    ASSERT_TRUE(c.Convert(&s, true, 0, 480));
    // Convert writes its own version in place of the source's 0210.
    EXPECT_STREQ("0200", c.ExifVersion.vals());
    EXPECT_STREQ("0100", c.FlashpixVersion.vals());
    EXPECT_EQ(0, std::memcmp("\1\2\3\0", c.ComponentsConfiguration.vals(), 4));
    EXPECT_FALSE(c.PixelXDimension.valid());
    EXPECT_EQ(480u, c.PixelYDimension.val());
    EXPECT_FALSE(c.CompressedBitsPerPixel.valid());
    EXPECT_EQ(0, c.RelatedSoundFile.count());
    EXPECT_EQ(0, c.SubSecTime.count());
    EXPECT_EQ(3, c.SubSecTimeOriginal.count());
    EXPECT_EQ(60u, c.ExposureTime.den());
    EXPECT_EQ(2, c.UserComment.count());
    EXPECT_EQ(4, c.SubjectLocation.val(1));
    EXPECT_EQ(3, c.FileSource.val(0));
    EXPECT_TRUE(c.DateTimeDigitized.valid());
    EXPECT_FALSE(c.Convert(nullptr, false, 0, 0));
}

TEST(ExifDirInfo, SetKeepsEverythingAndItsVersions) {
    ExifDirInfo s = full_record();
    ExifDirInfo c;
    ASSERT_TRUE(c.Set(&s));
    EXPECT_STREQ("0210", c.ExifVersion.vals());
    // The source never set this one, so Set fills it in.
    EXPECT_STREQ("0100", c.FlashpixVersion.vals());
    EXPECT_EQ(0, std::memcmp("\4\5\6\0", c.ComponentsConfiguration.vals(), 4));
    EXPECT_EQ(2u, c.CompressedBitsPerPixel.num());
    EXPECT_EQ(13, c.RelatedSoundFile.count());
    EXPECT_EQ(3, c.SubSecTime.count());
    EXPECT_EQ(1600u, c.PixelXDimension.val());
    // Null empties the record and counts as success here, while Convert answers false for it.
    EXPECT_TRUE(c.Set(nullptr));
    EXPECT_EQ(0, c.ExifVersion.count());
}

TEST(ExifDirInfo, CopiesOwnTheirArrays) {
    // On the heap so that the source can be destroyed before the copy is read.
    auto* a = new ExifDirInfo(full_record());
    a->interoperability = new ExifInteroperability;
    ExifDirInfo b;
    b = *a;
    delete a;
    EXPECT_EQ('h', b.UserComment.val(0));
    // The pointer is left out of the copy; otherwise it would still refer to the source's object.
    EXPECT_EQ(nullptr, b.interoperability);
}

TEST(TiffInfo, SaveCopiesTheTexts) {
    dTiffInfo source;
    source.set_text(&source.make, "Maker", 6);
    source.orientation = 6;
    source.x_resolution = 300;
    dTiffInfo copy;
    ASSERT_TRUE(copy.Save(&source));
    // Emptying the source first shows that the copy has characters of its own.
    source.Reset();
    EXPECT_STREQ("Maker", copy.make.text);
    EXPECT_EQ(6, copy.orientation);
    EXPECT_FALSE(copy.Save(nullptr));
    // A text whose length has no characters behind it is taken as empty.
    _STiffInfo plain{};
    plain.model = {5, nullptr};
    ASSERT_TRUE(copy.Save(&plain));
    EXPECT_EQ(0u, copy.model.length);
}

TEST(TiffInfo, FillDateTime) {
    char field[20];
    ASSERT_TRUE(fill_date_time(field, "1999:12:31 23:59:59"));
    EXPECT_STREQ("1999:12:31 23:59:59", field);
    ASSERT_TRUE(fill_date_time(field, "short"));
    EXPECT_STREQ("short", field);
    ASSERT_TRUE(fill_date_time(field));
    // The length is bounded by the field's 20 bytes; with no text given, a full date of 19
    // characters is filled in.
    EXPECT_EQ(19u, strnlen(field, 20));
}

// Fills every slot whatever count says, so a count above the limit can be tried with real blocks
// behind the valid slots. Each block holds three fractions and starts with its slot number, which
// shows later whether the order was kept. Release it with free_gps_source.
_SGpsInfo gps_source(uint32_t count) {
    _SGpsInfo g{};
    g.header = 0x02020000;
    g.count = count;
    for (uint32_t i = 0; i < _SGpsInfo::kMaxEntries; ++i) {
        g.entries[i] = {uint16_t(i), OTiffRational, 3, 0, std::calloc(3, 8)};
        static_cast<uint32_t*>(g.entries[i].data)[0] = i;
    }
    return g;
}

void free_gps_source(_SGpsInfo& g) {
    // Goes over all the slots, not just count of them, because gps_source allocates for all.
    for (auto& e : g.entries)
        std::free(e.data);
}

TEST(GpsInfo, SaveCopiesEveryEntryInOrder) {
    _SGpsInfo source = gps_source(16);
    dGpsInfo copy;
    ASSERT_TRUE(copy.Save(&source));
    EXPECT_EQ(16u, copy.count);
    EXPECT_EQ(source.header, copy.header);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(i, copy.entries[i].tag);
        EXPECT_NE(source.entries[i].data, copy.entries[i].data);
        EXPECT_EQ(i, static_cast<uint32_t*>(copy.entries[i].data)[0]);
    }
    dGpsInfo again = copy;
    EXPECT_EQ(16u, again.count);
    free_gps_source(source);
}

TEST(GpsInfo, SaveNeverCopiesPastTheLastEntry) {
    // One more than the record holds: Save reports failure but still keeps the first 30.
    _SGpsInfo source = gps_source(31);
    dGpsInfo copy;
    EXPECT_FALSE(copy.Save(&source));
    EXPECT_EQ(30u, copy.count);
    EXPECT_FALSE(copy.Save(nullptr));
    free_gps_source(source);
}

} // namespace
