// The loader opens a metafile as a picture of its frame's size, from a file and from bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/metafile_writer.h"
#include "support/temp_dir.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_image_handle.h"

TEST(MetafileLoader, ReadsMetafilesAsPictures) {
    using namespace metafile_writer;
    TempDir dir;
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {10, 10});
    // A metafile stores corners in reverse order (bottom, right, top, left), so this fills the
    // left half of the 10 x 10 window.
    wmf_red_fill(wmf).record(kWmfRectangle, {10, 5, 0, 0});
    const std::vector<uint8_t> bytes = wmf.finish_placeable(1440, 720, 1440);
    const std::string path = dir.write("art.wmf", bytes);
    vImageHandle handle;
    ASSERT_TRUE(handle.load_file(path.c_str()));
    EXPECT_EQ(handle.file_kind(), vFileMetafile);
    // 1440 x 720 units at 1440 to the inch are 1 x 0.5 inch, or 96 x 48 pixels at 96 dpi; the size
    // expected is one pixel less each way.
    EXPECT_EQ(handle.width(), 95);
    EXPECT_EQ(handle.height(), 47);
    EXPECT_EQ(handle.loader().transparency_kind(), 2);
    vImageHandle memory;
    EXPECT_TRUE(memory.load_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    // The start of a standard header with nothing after it is refused.
    EXPECT_FALSE(memory.load_memory("\x01\x00\x09\x00", 4));
}
