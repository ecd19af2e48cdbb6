/*
 * Exercises the pixel holders of the document: plain, sized and alpha ones. The plain holder
 * makes, reuses, copies, shares or gives away a pixel buffer, and reads it with coordinates that
 * wrap around. A sized holder also keeps a wanted size, which may run ahead of the pixels until
 * Update rebuilds them, so many checks compare GetSize with CDImg::GetSize. The alpha holder adds
 * one alpha value that reaches the pixels only through FillAlpha or Update. Numbered pixels let a
 * check tell which pixel a value came from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composer/document/document_classes.h"
#include "composer/document/image_holders.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

namespace {

/// Numbers every pixel (x, y) as 0x00YYXX00 plus `base`.
void number_pixels(CDImg& holder, uint32_t base = 0) {
    // The qualified call gives the size of the pixels that exist; a sized holder's own GetSize
    // gives the wanted size.
    const dSize size = holder.CDImg::GetSize();
    for (int32_t y = 0; y < size.h; ++y)
        for (int32_t x = 0; x < size.w; ++x)
            *holder.PixelAt(x, y) = base + (y << 16 | x << 8);
}

bool same_size(dSize a, dSize b) {
    return a.w == b.w && a.h == b.h;
}

} // namespace

TEST(ImageHolders, CreateKeepsPixelsOfTheSameSize) {
    CDImg holder;
    EXPECT_TRUE(same_size(holder.GetSize(), dSize(0, 0)));
    EXPECT_EQ(holder.Create(0, 0), 1); // the sizes match
    EXPECT_FALSE(holder.has_pixels());
    // One zero side differs from the empty 0 x 0 holder, so it counts as a failure, unlike
    // Create(0, 0) above.
    EXPECT_EQ(holder.Create(0, 5), 0);
    EXPECT_FALSE(holder.has_pixels());
    EXPECT_EQ(holder.Update(), 0);

    ASSERT_EQ(holder.Create(3, 2), 1);
    number_pixels(holder, 7);
    // The address is kept because equal values alone would not show that the second Create left
    // the buffer in place.
    const unsigned char* pixels = holder.image()->buffer();
    EXPECT_EQ(holder.Create(3, 2), 1);
    EXPECT_EQ(holder.image()->buffer(), pixels);
    EXPECT_EQ(*holder.PixelAt(2, 1), 7u + (1 << 16 | 2 << 8));
    // A refused size also drops the pixels held before, so a failed Create does not leave the old
    // picture behind.
    EXPECT_EQ(holder.Create(-1, 4), 0);
    EXPECT_FALSE(holder.has_pixels());
}

TEST(ImageHolders, PixelAtWrapsAroundTheImage) {
    CDImg holder(4, 3);
    number_pixels(holder);
    EXPECT_EQ(holder.PixelAt(-1, 0), holder.PixelAt(3, 0));
    EXPECT_EQ(holder.PixelAt(4, 3), holder.PixelAt(0, 0));
    // These compare addresses, not values. In a 4 x 3 image, -9 + 12 gives column 3 and -4 + 6
    // gives row 2.
    EXPECT_EQ(holder.PixelAt(-9, -4), holder.PixelAt(3, 2));
    EXPECT_TRUE(holder.IsInside(3, 2));
    EXPECT_FALSE(holder.IsInside(4, 0));
    EXPECT_FALSE(holder.IsInside(0, -1));

    holder.Clear();
    EXPECT_EQ(*holder.PixelAt(1, 1), 0u);
    // Detaching passes ownership to the caller, who must destroy the image, and leaves the holder
    // empty with null from PixelAt.
    dDirectImage* detached = holder.DetachImage();
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->width(), 4);
    EXPECT_EQ(holder.PixelAt(0, 0), nullptr);
    EXPECT_TRUE(same_size(holder.GetSize(), dSize(0, 0)));
    dDestroyDirectImage(detached);
}

TEST(ImageHolders, CopiesAndAssignmentsCopyPixels) {
    CDImg source(3, 2);
    number_pixels(source, 1);
    CDImg copy(source);
    EXPECT_NE(copy.image()->buffer(), source.image()->buffer());
    EXPECT_EQ(*copy.PixelAt(2, 1), *source.PixelAt(2, 1));
    CDImg from_image(*source.image());
    EXPECT_EQ(*from_image.PixelAt(1, 1), *source.PixelAt(1, 1));

    // A sized copy holds the pixels but not the wanted size.
    CSizedDImg sized(3, 2);
    EXPECT_TRUE(same_size(CSizedDImg(sized).GetSize(), dSize(0, 0)));
    // Without pixels the copy reports -1 x -1 instead of the 0 x 0 above.
    const CSizedDImg without_pixels;
    EXPECT_TRUE(same_size(CSizedDImg(without_pixels).GetSize(), dSize(-1, -1)));

    CSizedDImg target;
    // Assign, unlike the copy constructor, takes the size of the source's pixels as the wanted
    // size, and marks the holder dirty.
    target.Assign(sized);
    EXPECT_TRUE(same_size(target.GetSize(), dSize(3, 2)));
    EXPECT_TRUE(same_size(target.CDImg::GetSize(), dSize(3, 2)));
    EXPECT_TRUE(target.IsDirty());
}

TEST(ImageHolders, WantedSizeAndDirtyFlag) {
    CSizedDImg holder(4, 4);
    EXPECT_TRUE(same_size(holder.GetSize(), dSize(4, 4)));
    EXPECT_FALSE(holder.IsDirty());
    holder.SetSize(-1, -1);
    holder.SetSize(4, 4);
    EXPECT_FALSE(holder.IsDirty());
    holder.SetSize(6, 2);
    EXPECT_TRUE(holder.IsDirty());
    EXPECT_TRUE(same_size(holder.CDImg::GetSize(), dSize(4, 4))); // pixels wait for Update
    // IsInside goes by the wanted 6 x 2, not by the 4 x 4 pixels: (5, 1) is inside although no
    // such pixel exists yet.
    EXPECT_TRUE(holder.IsInside(5, 1));
    EXPECT_FALSE(holder.IsInside(5, 2));
    EXPECT_EQ(holder.Update(), 1);
    EXPECT_FALSE(holder.IsDirty());
    EXPECT_TRUE(same_size(holder.CDImg::GetSize(), dSize(6, 2)));

    EXPECT_EQ(holder.Create(0, 3), 0);
    EXPECT_TRUE(same_size(holder.GetSize(), dSize(-1, -1)));

    CSizedDImg empty(0, 5);
    EXPECT_TRUE(same_size(empty.GetSize(), dSize(-1, -1)));
    EXPECT_FALSE(empty.has_pixels());
}

TEST(ImageHolders, SetImageSharesThePixels) {
    std::unique_ptr<dDirectImage, void (*)(dDirectImage*)> img(dCreateDirectImage(),
                                                               &dDestroyDirectImage);
    ASSERT_EQ(img->set_dimension(5, 3, nullptr), 0);
    {
        CSizedDImg holder;
        holder.SetImage(img.get());
        EXPECT_TRUE(same_size(holder.GetSize(), dSize(5, 3)));
        *holder.PixelAt(4, 2) = 0x11223344;
        EXPECT_EQ(img->pixels(2)[4], 0x11223344u);
        holder.SetImage(nullptr);
        EXPECT_FALSE(holder.has_pixels());
        // Shared once more so that the holder's destructor runs while it still refers to the
        // image.
        holder.SetImage(img.get());
    } // the holder never frees pixels it shares
    EXPECT_EQ(img->pixels(2)[4], 0x11223344u);
}

TEST(ImageHolders, CopyChannelTilesTheSource) {
    CDImg source(2, 2);
    const uint32_t colours[2][2] = {{0x000000A0, 0x000000A1}, {0x000000B0, 0x000000B1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            *source.PixelAt(x, y) = colours[y][x];
    CDImg target(5, 3);
    number_pixels(target, 0xFF000000);
    // Channel 0 is the lowest byte. Target pixel (4, 2) takes it from source pixel (0, 0), which
    // is 0xA0, and keeps its other three bytes.
    target.CopyChannel(source, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t p = *target.PixelAt(x, y);
            EXPECT_EQ(p & 0xFF, colours[y % 2][x % 2] & 0xFF) << x << "," << y;
            EXPECT_EQ(p & 0xFFFFFF00, 0xFF000000u + (y << 16 | x << 8));
        }
    target.CopyChannel(source, 4); // no such channel
    EXPECT_EQ(*target.PixelAt(1, 0) & 0xFF, 0xA1u);

    // A sized source that wants more than it has is read only where it has pixels.
    CSizedDImg wide(2, 2);
    // No Update follows, so the source wants 50 x 50 while its pixels remain 2 x 2.
    wide.SetSize(50, 50);
    target.CopyChannel(wide, 1);
}

TEST(ImageHolders, AlphaHolderWritesItsAlphaOnUpdate) {
    CComAlpha mask(3, 2, 0x40);
    EXPECT_EQ(*mask.AlphaAt(2, 1), 0x40);
    *mask.PixelAt(0, 0) = 0x12345678;
    // Only the top byte changes: 0xFF - 0x12 is 0xED, and the 0x40 elsewhere becomes 0xBF.
    mask.InvertAlpha();
    EXPECT_EQ(*mask.PixelAt(0, 0), 0xED345678u);
    EXPECT_EQ(*mask.AlphaAt(-1, -1), 0xBF);

    mask.SetAlpha(9);
    EXPECT_EQ(*mask.AlphaAt(1, 1), 0xBF); // waits for FillAlpha or Update
    mask.SetSize(4, 4);
    EXPECT_EQ(mask.Update(), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*mask.AlphaAt(x, y), 9);

    // Before the next Update the alpha loops wrap over the pixels that exist.
    mask.SetSize(9, 7);
    mask.SetAlpha(200);
    // The pixels are still 4 x 4 here; FillAlpha writes the new value without rebuilding them.
    mask.FillAlpha();
    EXPECT_EQ(*mask.AlphaAt(3, 3), 200);

    EXPECT_EQ(CComAlpha().GetAlpha(), 255);
    CComAlpha copy(mask);
    EXPECT_EQ(copy.GetAlpha(), 200);
    EXPECT_EQ(CComAlpha().AlphaAt(0, 0), nullptr);
}

TEST(ImageHolders, ArchiveFormHoldsTheWantedSizeAndAZeroAlphaWord) {
    CSizedDImg sized(6, 4);
    CComAlpha mask(2, 2, 0x80);
    platform::CArchive out;
    out.WriteObject(&sized);
    out.WriteObject(&mask);
    out.WriteObject(nullptr);
    const std::vector<uint8_t>& data = out.GetBuffer();
    // Class record, then 6 and 4; class record, then one zero word.
    const std::vector<uint8_t> sized_fields{6, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_TRUE(std::equal(sized_fields.begin(), sized_fields.end(), data.begin() + 16));
    // A class record is six bytes and the class name: 16 for CSizedDImg, 15 for CComAlpha. The
    // fields take 8 and 4 bytes, and the null object 2.
    ASSERT_EQ(data.size(), 16 + 8 + 15 + 4 + 2u);
    EXPECT_EQ(std::vector<uint8_t>(data.end() - 6, data.end() - 2),
              (std::vector<uint8_t>{0, 0, 0, 0}));

    platform::CArchive in(data, DocumentClasses());
    auto sized_back = in.ReadObjectOf<CSizedDImg>();
    auto mask_back = in.ReadObjectOf<CComAlpha>();
    EXPECT_EQ(in.ReadObject(nullptr), nullptr);
    EXPECT_TRUE(same_size(sized_back->GetSize(), dSize(6, 4)));
    EXPECT_FALSE(sized_back->has_pixels()); // pixels are rebuilt by the owner
    EXPECT_EQ(sized_back->Update(), 1);
    EXPECT_EQ(mask_back->GetRuntimeClass(), &CComAlpha::runtimeClass);
    // The mask was written with alpha 0x80, but its stored word is zero, so 0 comes back.
    EXPECT_EQ(mask_back->GetAlpha(), 0);
    EXPECT_TRUE(same_size(mask_back->GetSize(), dSize(0, 0)));

    // The top byte of the stored word is the alpha.
    const std::vector<uint8_t> word{0xFF, 0xFF, 0,   0,   9,   0, 'C', 'C', 'o', 'm',
                                    'A',  'l',  'p', 'h', 'a', 1, 2,   3,   0x7F};
    platform::CArchive in2(word, DocumentClasses());
    EXPECT_EQ(in2.ReadObjectOf<CComAlpha>()->GetAlpha(), 0x7F);
}
