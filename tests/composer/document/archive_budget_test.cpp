// What one archive load may build at its objects' placements follows the bytes it holds: a
// few hundred bytes cannot ask for more than one picture at the largest placement.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "composer/document/com_button.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/document_classes.h"
#include "platform/documents/archive.h"

namespace {

/// A stored 1 x 1 button whose quad (corners inclusive) is then stretched in the bytes to
/// side x side, so that nothing of that size is built while writing.
std::vector<uint8_t> stretched_button(int32_t side) {
    CComButton button;
    CComTexColor texture;
    texture.SetColor1(0x00336699u);
    button.CopyTexture(texture);
    EXPECT_TRUE(button.CreateImage(1, 1));
    platform::CArchive out;
    out.WriteObject(&button);
    std::vector<uint8_t> bytes = out.GetBuffer();
    // The object ends with its quad (eight int32, corners clockwise from the top left) and
    // its alpha.
    const size_t quad = bytes.size() - 36;
    const int32_t corners[8] = {0, 0, side - 1, 0, side - 1, side - 1, 0, side - 1};
    std::memcpy(bytes.data() + quad, corners, sizeof corners);
    return bytes;
}

TEST(ArchiveBudget, AFewHundredBytesBuildNoMoreThanOneLargestPicture) {
    // 6000 x 6000 is within one placement's limit, but a button builds three images of its
    // placement: 108 million pixels, 432 MB, from about a hundred bytes.
    const std::vector<uint8_t> bytes = stretched_button(6000);
    ASSERT_LT(bytes.size(), 300u);
    platform::CArchive in(bytes, DocumentClasses());
    EXPECT_THROW(in.ReadObjectOf<CComDib>(), platform::CArchiveException);

    // A picture of 4096 x 4096 takes 64 MB as stored: its bytes pay for showing it at twice
    // its size with a display image each (and up to the document file's budget).
    EXPECT_GE(ArchivePlacementBudget(size_t(4096) * 4096 * 4), int64_t(8192) * 8192 * 2);
    EXPECT_EQ(ArchivePlacementBudget(size_t(1) << 31), kMaxTotalPlacementPixels);
}

TEST(DocumentBudget, IsTwoLargestPlacementsAndFourPixelsEachByteUpToTheCap) {
    const int64_t fixed = 2 * kMaxPlacementPixels;
    const struct {
        int64_t bytes;
        int64_t budget;
    } cases[] = {
        {-1, fixed},
        {0, fixed},
        {1000, fixed + 4000},
        {int64_t(1) << 24, fixed + (int64_t(1) << 26)},
        {(int64_t(1) << 25) - 1, kMaxTotalPlacementPixels - 4},
        {int64_t(1) << 25, kMaxTotalPlacementPixels},
        {int64_t(1) << 40, kMaxTotalPlacementPixels},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentPlacementBudget(c.bytes), c.budget) << c.bytes << " bytes";
}

TEST(ArchiveBudget, ButtonsOfOrdinarySizeStillLoad) {
    const std::vector<uint8_t> bytes = stretched_button(1000);
    platform::CArchive in(bytes, DocumentClasses());
    std::unique_ptr<CComDib> button = in.ReadObjectOf<CComDib>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetSize().w, 1000);
}

} // namespace
