// A file whose header claims more picture than its bytes can fill is refused by its reader
// as damaged before anything is allocated for the picture, whatever memory is free; and
// the description of its header, which a caller asks before it decides whether the memory
// holds the picture, refuses it the same way.

#include <gtest/gtest.h>

#include <string>

#include "core/model/image_file.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "formats/png/png_image_file.h"
#include "formats/png/png_image_info.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/wox/wox_image_file.h"
#include "support/limited_child.h"
#include "support/oversized_claims.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kMegabyte = int64_t(1) << 20;

bool ends_with(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending;
}

/// The library's code for reading the file with the reader of its ending.
int read_code(const std::string& path) {
    if (ends_with(path, ".wxl")) {
        dWOXImageFile file;
        return file.read(path.c_str(), 0) > 0 ? dOk : file.error();
    }
    if (ends_with(path, ".tif")) {
        dTIFImageFile file;
        return file.read(path.c_str(), 0) > 0 ? dOk : file.error();
    }
    if (ends_with(path, ".jpg")) {
        dJPGImageFile file;
        return file.read(path.c_str()) > 0 ? dOk : file.error();
    }
    dPNGImageFile file;
    return file.read(path.c_str()) > 0 ? dOk : file.error();
}

bool damage_code(int code) {
    return code == dErrMalformed || code == dErrCorrupt;
}

} // namespace

TEST(OversizedClaims, AreDamagedWhateverMemoryIsLeftAndTakeNone) {
    TempDir dir;
    for (const oversized::Case& c : oversized::cases()) {
        const std::string path = dir.write(c.name, c.bytes);
        dPNGImageInfo png; // the largest of the records a header is described in
        const int described = dImageFile::read_headerinfo(png, path.c_str());
        EXPECT_TRUE(damage_code(described)) << c.name << ": " << described;
        for (const int64_t headroom : {256 * kMegabyte, 2048 * kMegabyte, int64_t(0)}) {
            if (headroom > 0 && !QUOR_INTERPOSE_LIBC) continue;
            const ChildReport report =
                in_limited_child(headroom, [&] { return std::to_string(read_code(path)); });
            ASSERT_TRUE(report.exited) << c.name << ", headroom " << headroom;
            EXPECT_EQ(report.answer, std::to_string(described))
                << c.name << ", headroom " << headroom;
            EXPECT_LT(report.grown_mb, 64) << c.name << ", headroom " << headroom;
        }
    }
}
