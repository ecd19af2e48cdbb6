// JPEG and TIFF files carry the same descriptive and Exif records: the property objects of
// either format take them from the other's information records and objects.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "formats/jpeg/jpeg_image_info.h"
#include "formats/tiff/tiff_image_info.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/properties/tiff_prop.h"

namespace {

// The Info sources go through init_from_info, the Prop sources through copy_from.
enum class Source { JpegInfo, TiffInfo, JpegProp, TiffProp };

// Borrowed pointers to a pair of records, owned by the object they were read from; null stands for
// a record that is absent.
struct Records {
    const dTiffInfo* tiff;
    const ExifDirInfo* exif;
    /// The maker text of the TIFF record, taken while the record lives.
    const char* make_text = nullptr;
};

// The kind decides the cast, and whatever is not a JPEG object is taken for a TIFF one, so only
// these two kinds may be passed. The result points into prop and lasts no longer than it.
Records records_of(const vImageProp& prop) {
    if (prop.kind() == vPropJpeg) {
        const auto& jpeg = static_cast<const vJpegProp&>(prop);
        return {jpeg.tiff_info(), jpeg.exif()};
    }
    const auto& tiff = static_cast<const vTiffProp&>(prop);
    return {tiff.tiff_info(), tiff.exif()};
}

/// Source records: a TIFF record whose maker is "camera" and an Exif record of version
/// "0220", each only when asked for.
struct SourceRecords {
    // The length passed for the maker leaves out the terminating zero, so the text read back later
    // is exactly the 6 characters of "camera".
    SourceRecords() {
        static const char make[] = "camera";
        tiff.set_text(&tiff.make, make, uint32_t(std::strlen(make)));
        exif.ExifVersion.Set("0220", 4);
    }
    // Null when the record is not wanted, which the property setters are given as "no record".
    const _STiffInfo* tiff_if(bool with) const { return with ? &tiff : nullptr; }
    const ExifDirInfo* exif_if(bool with) const { return with ? &exif : nullptr; }

    dTiffInfo tiff;
    ExifDirInfo exif;
};

/// Hands the target the source at 200 dpi with the records asked for; the result of the
/// target's init_from_info or copy_from. The source's records are returned in seen (only
/// their addresses: the source is gone on return).
bool take(vImageProp& target, Source source, bool with_tiff, bool with_exif, Records& seen) {
    // These records and the info or property object built from them end with this function. The
    // target must therefore hold copies by the time it returns, or the caller's later look at its
    // records would read freed memory.
    const SourceRecords r;
    switch (source) {
    case Source::JpegInfo: {
        dJPGImageInfo info;
        info.x_resolution = 200.0f;
        if (with_tiff) info.set_tiff_info(&r.tiff);
        if (with_exif) info.Set_exif(&r.exif);
        // Taken from the info object rather than from r, because the info's own records are what
        // the target is handed and must not share.
        seen = {info.tiff_info, info.exif, info.tiff_info ? info.tiff_info->make.text : nullptr};
        return target.init_from_info(&info);
    }
    case Source::TiffInfo: {
        dTIFImageInfo info;
        info.x_resolution = 200.0f;
        if (with_tiff) info.set_tiff_info(&r.tiff);
        if (with_exif) info.Set_exif(&r.exif);
        seen = {info.tiff_info(), info.exif(),
                info.tiff_info() ? info.tiff_info()->make.text : nullptr};
        return target.init_from_info(&info);
    }
    case Source::JpegProp:
    case Source::TiffProp: {
        // Declared outside the branches so that the source object is still alive when its
        // addresses are noted and copy_from runs.
        std::unique_ptr<vImageProp> prop;
        if (source == Source::JpegProp) {
            auto jpeg = std::make_unique<vJpegProp>();
            jpeg->set_tiff_info(r.tiff_if(with_tiff));
            jpeg->set_exif(r.exif_if(with_exif));
            prop = std::move(jpeg);
        } else {
            auto tiff = std::make_unique<vTiffProp>();
            tiff->set_tiff_info(r.tiff_if(with_tiff));
            tiff->set_exif(r.exif_if(with_exif));
            prop = std::move(tiff);
        }
        prop->x_resolution = 200.0f;
        seen = records_of(*prop);
        seen.make_text = seen.tiff ? seen.tiff->make.text : nullptr;
        return target.copy_from(prop.get());
    }
    }
    // Reached only for a value outside the enumeration, since each case above returns.
    return false;
}

// One transfer: the with_ fields say which records the source carries, the takes_ fields which
// ones the target must have afterwards. For example, JpegFromTiffObjectWithoutExif offers a TIFF
// record alone and expects the JPEG object to end up with neither.
struct Case {
    const char* name;
    int target_kind;
    Source source;
    bool with_tiff, with_exif;
    bool takes_tiff, takes_exif;
};

// A JPEG object takes the records only as a pair; a TIFF object takes each it is given.
const Case kCases[] = {
    {"JpegFromTiffObject", vPropJpeg, Source::TiffProp, true, true, true, true},
    {"JpegFromTiffObjectWithoutExif", vPropJpeg, Source::TiffProp, true, false, false, false},
    {"JpegFromTiffObjectWithoutTiff", vPropJpeg, Source::TiffProp, false, true, false, false},
    {"JpegFromJpegObject", vPropJpeg, Source::JpegProp, true, true, true, true},
    {"JpegFromJpegRecord", vPropJpeg, Source::JpegInfo, true, true, true, true},
    {"JpegIgnoresTiffRecord", vPropJpeg, Source::TiffInfo, true, true, false, false},
    {"TiffFromJpegRecord", vPropTiff, Source::JpegInfo, true, true, true, true},
    {"TiffFromJpegRecordWithoutTiff", vPropTiff, Source::JpegInfo, false, true, false, true},
    {"TiffFromJpegObject", vPropTiff, Source::JpegProp, true, true, true, true},
    {"TiffFromJpegObjectWithoutExif", vPropTiff, Source::JpegProp, true, false, true, false},
    {"TiffFromTiffRecord", vPropTiff, Source::TiffInfo, true, true, true, true},
    {"TiffFromTiffObject", vPropTiff, Source::TiffProp, false, true, false, true},
};

// GoogleTest finds this by the argument's type and prints the name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ExifRecordsBetweenFormats : public testing::TestWithParam<Case> {};

TEST_P(ExifRecordsBetweenFormats, RecordsAreCopiedNeverShared) {
    const Case& c = GetParam();
    std::unique_ptr<vImageProp> target;
    if (c.target_kind == vPropJpeg)
        target = std::make_unique<vJpegProp>();
    else
        target = std::make_unique<vTiffProp>();

    Records source{};
    // The transfer succeeds and brings the resolution in each case, even where no record is taken:
    // leaving records out is not a failure.
    ASSERT_TRUE(take(*target, c.source, c.with_tiff, c.with_exif, source));
    EXPECT_FLOAT_EQ(target->x_resolution, 200.0f);
    const Records got = records_of(*target);
    // Compared as present or absent first, and fatally, so the blocks below look only at records
    // that were expected.
    ASSERT_EQ(got.tiff != nullptr, c.takes_tiff);
    ASSERT_EQ(got.exif != nullptr, c.takes_exif);
    if (got.tiff) {
        EXPECT_NE(got.tiff, source.tiff);
        ASSERT_NE(got.tiff->make.text, nullptr);
        // The source text is gone by now, so only its address is compared. The copy was made while
        // the source still lived, so the two addresses can be equal only if the text was shared.
        EXPECT_NE(got.tiff->make.text, source.make_text);
        EXPECT_EQ(std::string(got.tiff->make.text, got.tiff->make.length), "camera");
    }
    if (got.exif) {
        EXPECT_NE(got.exif, source.exif);
        // Built from an explicit length of 4, so no terminating zero is relied on after the
        // version.
        EXPECT_EQ(std::string(got.exif->ExifVersion.vals(), 4), "0220");
    }
}

INSTANTIATE_TEST_SUITE_P(Props, ExifRecordsBetweenFormats, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // The name becomes part of the test's name, so each entry of kCases
                             // needs a unique one made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// Starts from a JPEG object with settings and records of its own, to show what a copy from a TIFF
// object must leave alone: the sampling, the quality level, the progressive flag and, when the
// source has none, the records.
TEST(ExifRecordsBetweenFormats, TiffObjectGivesAJpegObjectOnlyItsRecords) {
    vJpegProp jpeg;
    jpeg.set_sampling(4, 2);
    jpeg.set_quality(90);
    jpeg.progressive = true;
    const SourceRecords r;
    ASSERT_TRUE(jpeg.set_tiff_info(&r.tiff));
    ASSERT_TRUE(jpeg.set_exif(&r.exif));

    vTiffProp tiff; // no records: the JPEG object keeps its own
    ASSERT_TRUE(jpeg.copy_from(&tiff));
    EXPECT_EQ(jpeg.h_sampling, 4);
    EXPECT_EQ(jpeg.v_sampling, 2);
    // The level that a quality of 90 was turned into by set_quality; the copy has not reset it.
    EXPECT_EQ(jpeg.y_level, 10);
    EXPECT_TRUE(jpeg.progressive);
    ASSERT_NE(jpeg.tiff_info(), nullptr);
    EXPECT_NE(jpeg.exif(), nullptr);
}

TEST(ExifRecordsBetweenFormats, AnObjectCanTakeItsOwnRecords) {
    const SourceRecords r;
    vJpegProp jpeg;
    ASSERT_TRUE(jpeg.set_tiff_info(&r.tiff));
    ASSERT_TRUE(jpeg.set_exif(&r.exif));
    // The argument is the record the object already owns. A setter that freed the old record
    // before copying the new one would read freed memory here, and the same holds for copy_from
    // with the object itself.
    ASSERT_TRUE(jpeg.set_tiff_info(jpeg.tiff_info()));
    ASSERT_TRUE(jpeg.copy_from(&jpeg));
    ASSERT_NE(jpeg.tiff_info(), nullptr);
    EXPECT_EQ(std::string(jpeg.tiff_info()->make.text, jpeg.tiff_info()->make.length), "camera");
    ASSERT_NE(jpeg.exif(), nullptr);
    EXPECT_EQ(jpeg.exif()->ExifVersion.count(), 4);

    vTiffProp tiff;
    ASSERT_TRUE(tiff.copy_from(&jpeg));
    // The records came from the JPEG object one line earlier, so this repeats the self-copy for a
    // TIFF object that really has something to lose.
    ASSERT_TRUE(tiff.copy_from(&tiff));
    ASSERT_NE(tiff.tiff_info(), nullptr);
    EXPECT_EQ(std::string(tiff.tiff_info()->make.text, tiff.tiff_info()->make.length), "camera");
}

} // namespace
