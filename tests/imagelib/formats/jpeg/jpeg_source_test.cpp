// libjpeg's source over the library's streams: a count the stream answers is never taken
// beyond what libjpeg's buffer holds.

#include <gtest/gtest.h>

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

} // namespace
