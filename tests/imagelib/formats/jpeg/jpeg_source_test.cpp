// libjpeg's source over the library's streams: a count the stream answers is never taken
// beyond what libjpeg's buffer holds, and data that ends before the end marker still reads,
// with the early end reported and the rest of the picture grey.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/io/input_data.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "imagelib/formats/jpeg/jpeg_fixtures.h"

namespace {

// A stream that copies what it has but claims far more, as the memory stream once did for
// a position far beyond its end: libjpeg would take the claim as buffered bytes.
class BoastingInput : public InputData {
  public:
    using InputData::InputData;
    int read(void* buffer, int n) override { return InputData::read(buffer, n) + 3000000; }
};

struct SourceStreamReader : dJPGImageFile {
    using dJPGImageFile::read;
};

TEST(JpegSource, AStreamAnsweringMoreThanAskedIsAReadError) {
    const auto bytes = jpeg_test::encode(8, 8, jpeg_test::Encoding{}, {1, 2, 3});
    BoastingInput in(bytes.data(), int(bytes.size()));
    SourceStreamReader file;
    EXPECT_EQ(file.read(static_cast<InputData*>(&in)), 0);
    EXPECT_EQ(file.error(), dErrRead);
}

TEST(JpegSource, DataEndingBeforeTheEndMarkerReadsAndIsReported) {
    std::unique_ptr<dDirectImage> picture(jpeg_test::gradient_image(64, 64));
    dJPGImageInfo settings;
    settings.h_sample_factor = 2;
    settings.v_sample_factor = 1;
    dJPGImageFile writer;
    writer.set_imageinfo(settings);
    ASSERT_EQ(writer.set_image(picture.get(), false), 0);
    std::vector<uint8_t> whole(1 << 16);
    whole.resize(size_t(std::max(writer.write(whole.data(), int(whole.size())), 0L)));
    ASSERT_GT(whole.size(), 1000u);
    const auto first = [&](size_t count) {
        return std::vector<uint8_t>(whole.begin(), whole.begin() + long(count));
    };
    std::vector<uint8_t> trailer = whole;
    trailer.insert(trailer.end(), {'e', 'n', 'd'});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ended_early;
        bool grey_bottom; ///< the last rows were never reached by the data
    } cases[] = {
        {"whole", whole, false, false},
        {"bytes after the end marker", trailer, false, false},
        {"cut in the middle of its data", first(whole.size() * 3 / 4), true, true},
        {"cut just before the end marker", first(whole.size() - 2), true, false},
    };
    dJPGImageFile file; // one object for all: each read tells of its own data
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(file.read(c.bytes.data(), long(c.bytes.size())), 64 * 64);
        EXPECT_EQ(file.data_ended_early(), c.ended_early);
        const auto* image = static_cast<const dDirectImage*>(file.image());
        EXPECT_EQ((image->pixels(63)[63] & 0xFFFFFF) == 0x808080u, c.grey_bottom);
    }
}

} // namespace
