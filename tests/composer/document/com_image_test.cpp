/*
 * Covers CComImage, a picture object that is painted or erased by stamping a brush along queued
 * points, and also composited, filled, trimmed, copied and archived. A stroke needs SetBrush and
 * AddStrokePoint before FlushStroke has anything to do, and every added point also queues a dirty
 * rectangle for PopDirtyRect. Points are in canvas coordinates, so the object's position matters
 * when the stamp is placed. The tests write to the source image through filled and read results
 * from the shown image through image_pixel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composer/document/com_image.h"
#include "composer/document/document_classes.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

namespace {

/// A picture object of w x h pixels of one value at (x, y).
std::unique_ptr<CComImage> filled(int32_t w, int32_t h, uint32_t value, int32_t x = 0,
                                  int32_t y = 0) {
    auto object = std::make_unique<CComImage>();
    object->MoveTo(x, y);
    EXPECT_TRUE(object->CreateImage(w, h));
    dDirectImage* image = object->GetImage(kSourceImage);
    for (int32_t j = 0; j < h; ++j)
        std::fill(image->pixels(j), image->pixels(j) + w, value);
    return object;
}

/// A new w x h image of one value.
dDirectImage* solid(int32_t w, int32_t h, uint32_t value) {
    // The composite test destroys the images it gets from here, while those passed to SetBrush are
    // left with the picture object.
    dDirectImage* image = dCreateDirectImage();
    EXPECT_EQ(image->set_dimension(w, h, nullptr), 0);
    for (int32_t j = 0; j < h; ++j)
        std::fill(image->pixels(j), image->pixels(j) + w, value);
    return image;
}

uint32_t image_pixel(const CComDib& object, int32_t x, int32_t y) {
    return object.GetImage(kShownImage)->pixels(y)[x];
}

} // namespace

TEST(ComImage, StrokeStampsTheBrushAroundEachPoint) {
    auto object = filled(16, 16, 0, 4, 4); // transparent black
    EXPECT_FALSE(object->FlushStroke());   // no brush
    object->SetBrush(solid(5, 5, 0xFFFF0000u), 0);
    EXPECT_FALSE(object->FlushStroke()); // no points
    EXPECT_EQ(image_pixel(*object, 6, 6), 0u);

    object->AddStrokePoint(dPoint(10, 10), RECT{8, 8, 13, 13});
    EXPECT_TRUE(object->FlushStroke());
    EXPECT_EQ(object->PendingStrokePoints(), 0u);
    // Canvas (10, 10) minus half the brush and the bounding top-left (4, 4).
    for (int32_t y = 3; y <= 9; ++y)
        for (int32_t x = 3; x <= 9; ++x) {
            // The stamp starts at 10 - 5 / 2 - 4 = 4 and covers 4 to 8 both ways; the loop goes
            // one pixel further on each side to catch stray writes.
            const bool inside = x >= 4 && x <= 8 && y >= 4 && y <= 8;
            EXPECT_EQ(image_pixel(*object, x, y), inside ? 0xFFFF0000u : 0u) << x << "," << y;
        }

    // A brush half outside the image is clipped, not refused.
    object->AddStrokePoint(dPoint(4, 4), RECT{2, 2, 7, 7});
    // EndStroke stamps the pending point before it lets go of the brush. The stamp starts at 4 - 2
    // - 4 = -2, so only columns and rows 0 to 2 fall inside the image.
    object->EndStroke();
    EXPECT_EQ(image_pixel(*object, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(image_pixel(*object, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(image_pixel(*object, 3, 0), 0u);
    EXPECT_EQ(object->GetBrush(), nullptr);
}

TEST(ComImage, ErasingRemovesCoverageAndKeepsColours) {
    auto object = filled(4, 4, 0xFF102030u);
    // The second argument selects erasing when 1 and painting when 0. A 1 x 1 brush has no half to
    // subtract, so each point hits exactly its own pixel.
    object->SetBrush(solid(1, 1, 0x80000000u), 1); // half alpha: halves the coverage
    object->AddStrokePoint(dPoint(1, 1), RECT{1, 1, 2, 2});
    object->AddStrokePoint(dPoint(2, 2), RECT{2, 2, 3, 3});
    ASSERT_TRUE(object->FlushStroke());
    EXPECT_EQ(image_pixel(*object, 1, 1) & 0xFFFFFFu, 0x102030u);
    // 255 less the brush alpha of 128 is 127, and the tolerance of 1 allows for either rounding.
    EXPECT_NEAR(int(image_pixel(*object, 1, 1) >> 24), 128, 1);
    EXPECT_NEAR(int(image_pixel(*object, 2, 2) >> 24), 128, 1);
    EXPECT_EQ(image_pixel(*object, 0, 0), 0xFF102030u);

    // Points dropped with the brush are never stamped.
    object->AddStrokePoint(dPoint(3, 3), RECT{3, 3, 4, 4});
    object->DropBrush();
    EXPECT_EQ(object->PendingStrokePoints(), 0u);
    EXPECT_EQ(image_pixel(*object, 3, 3), 0xFF102030u);
}

TEST(ComImage, DirtyRectanglesComeOutOldestFirst) {
    CComImage object;
    RECT r{};
    EXPECT_EQ(object.PopDirtyRect(r), -1);
    object.AddStrokePoint(dPoint(0, 0), RECT{1, 2, 3, 4});
    object.AddStrokePoint(dPoint(0, 0), RECT{5, 6, 7, 8});
    // The result is the number of rectangles still queued after this one, so 0 is a successful pop
    // of the last and -1 means there was none.
    EXPECT_EQ(object.PopDirtyRect(r), 1);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(object.PopDirtyRect(r), 0);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(object.PopDirtyRect(r), -1);
    object.AddStrokePoint(dPoint(0, 0), RECT{5, 6, 7, 8});
    object.ClearDirtyRects();
    EXPECT_EQ(object.PopDirtyRect(r), -1);
}

TEST(ComImage, CompositeOverNormalAndAsMask) {
    auto object = filled(2, 1, 0xFFFFFFFFu);
    dDirectImage* black = solid(2, 1, 0xFF000000u);
    // This rectangle must be thrown out by the composite; if it stayed, the pop below would return
    // 1 and give a left edge of 9.
    object->AddStrokePoint(dPoint(0, 0), RECT{9, 9, 10, 10});
    EXPECT_TRUE(object->CompositeOver(black, 128, RECT{0, 0, 2, 1}, false));
    // Black at opacity 128 leaves 255 - 128 = 127 of the white.
    EXPECT_NEAR(int(image_pixel(*object, 0, 0) & 0xFF), 127, 1);
    RECT r{};
    EXPECT_EQ(object->PopDirtyRect(r), 0); // the given rectangle is the only one left
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 2);

    auto masked = filled(2, 1, 0xFF336699u);
    dDirectImage* mask = solid(2, 1, 0x40FFFFFFu);
    // As a mask, the image contributes its alpha only: coverage goes from 255 to 0x40 and the
    // mask's white does not reach the colour bytes.
    EXPECT_TRUE(masked->CompositeOver(mask, 255, RECT{0, 0, 2, 1}, true));
    EXPECT_EQ(image_pixel(*masked, 1, 0) & 0xFFFFFFu, 0x336699u);
    EXPECT_NEAR(int(image_pixel(*masked, 1, 0) >> 24), 0x40, 1);
    // CompositeOver does not take its image over, so the test still has to destroy both.
    dDestroyDirectImage(black);
    dDestroyDirectImage(mask);
}

TEST(ComImage, FillBackground) {
    struct Case {
        uint32_t before;
        bool mode;
        uint32_t after;
    };
    // The second pixel of each image is opaque grey, so only the first one's kind varies.
    for (const Case& c : {Case{0xFF123456u, false, 0xFF123456u},   // opaque: untouched
                          Case{0x00123456u, false, 0xFFFFFFFFu},   // onto opaque white
                          Case{0x00123456u, true, 0x00FFFFFFu},    // onto transparent white
                          Case{0x80000000u, true, 0x80000000u}}) { // partial alpha kept
        auto object = filled(2, 1, 0xFF808080u);
        object->GetImage(kSourceImage)->pixels(0)[0] = c.before;
        // With mode false the colour goes beneath the picture and the pixel ends up opaque. With
        // mode true a fully transparent pixel takes the colour but keeps alpha 0, and one with
        // partial alpha is left alone.
        object->FillBackground(0xFFFFFFFFu, c.mode);
        EXPECT_EQ(image_pixel(*object, 0, 0), c.after) << std::hex << c.before << " " << c.mode;
        EXPECT_EQ(image_pixel(*object, 1, 0), 0xFF808080u);
    }
    // Half-transparent black flattened onto white gives mid grey.
    auto half = filled(1, 1, 0x80000000u);
    half->FillBackground(0xFFFFFFFFu, false);
    EXPECT_NEAR(int(image_pixel(*half, 0, 0) & 0xFF), 127, 1);
    EXPECT_EQ(image_pixel(*half, 0, 0) >> 24, 0xFFu);
}

TEST(ComImage, TrimToOpaque) {
    dPoint offset(-1, -1);
    auto corners = filled(3, 3, 0xFF000000u);
    corners->GetImage(kSourceImage)->pixels(1)[1] = 0; // a hole inside does not count
    // False means that nothing was cut: the opaque border already spans the full rectangle here,
    // and in the next case no pixel is opaque at all.
    EXPECT_FALSE(corners->TrimToOpaque(&offset));
    EXPECT_FALSE(filled(4, 4, 0x00FFFFFFu)->TrimToOpaque(&offset)); // nothing to keep

    auto one = filled(10, 6, 0, 20, 30);
    one->GetImage(kSourceImage)->pixels(3)[7] = 0xFF445566u;
    ASSERT_TRUE(one->TrimToOpaque(&offset));
    // The offset counts from the image's own corner, not the canvas, so it is (7, 3) although the
    // object stands at (20, 30).
    EXPECT_EQ(offset.x, 7);
    EXPECT_EQ(offset.y, 3);
    EXPECT_EQ(one->GetSize().w, 1);
    EXPECT_EQ(one->GetSize().h, 1);
    EXPECT_EQ(image_pixel(*one, 0, 0), 0xFF445566u);
    EXPECT_EQ(one->GetPosition().x, 20); // the caller moves it

    // Opaque pixels on different rows and columns span the kept rectangle.
    auto two = filled(8, 8, 0);
    two->GetImage(kSourceImage)->pixels(2)[5] = 0xFF000001u;
    two->GetImage(kSourceImage)->pixels(6)[1] = 0xFF000002u;
    ASSERT_TRUE(two->TrimToOpaque(nullptr));
    // The opaque pixels span columns 1 to 5 and rows 2 to 6, hence 5 x 5. Pixel (5, 2) moves to
    // (4, 0) and (1, 6) to (0, 4).
    EXPECT_EQ(two->GetSize().w, 5);
    EXPECT_EQ(two->GetSize().h, 5);
    EXPECT_EQ(image_pixel(*two, 4, 0), 0xFF000001u);
    EXPECT_EQ(image_pixel(*two, 0, 4), 0xFF000002u);
}

TEST(ComImage, CopyObjectAsImageKeepsPlaceAndAlpha) {
    auto source = filled(6, 4, 0, 10, 20);
    source->GetImage(kSourceImage)->pixels(2)[3] = 0xFFABCDEFu;
    source->SetAlpha(99);
    std::unique_ptr<CComImage> plain(CopyObjectAsImage(*source, false));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPosition().x, 10);
    EXPECT_EQ(plain->GetSize().w, 6);
    EXPECT_EQ(plain->GetAlpha(), 99);
    EXPECT_NE(plain->GetImage(kSourceImage), source->GetImage(kSourceImage));

    std::unique_ptr<CComImage> trimmed(CopyObjectAsImage(*source, true));
    ASSERT_NE(trimmed, nullptr);
    // The copy adds the trim offset to the position, 10 + 3 and 20 + 2, so the pixel keeps its
    // place on the canvas.
    EXPECT_EQ(trimmed->GetPosition().x, 13);
    EXPECT_EQ(trimmed->GetPosition().y, 22);
    EXPECT_EQ(image_pixel(*trimmed, 0, 0), 0xFFABCDEFu);

    CComImage empty;
    // Without an image there is nothing to copy and the result is null, which callers must check.
    EXPECT_EQ(CopyObjectAsImage(empty, false), nullptr);
}

TEST(ComImage, ArchiveAndCloneKeepTheClassButNotTheStroke) {
    auto object = filled(3, 2, 0xFF010203u, 5, 6);
    object->SetBrush(solid(1, 1, 0xFFFFFFFFu), 0);
    object->AddStrokePoint(dPoint(5, 6), RECT{5, 6, 6, 7});

    std::unique_ptr<CComDib> clone(object->Clone());
    ASSERT_NE(clone, nullptr);
    // Clone returns the base type, so the cast shows that the derived class survived.
    auto* image = dynamic_cast<CComImage*>(clone.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBrush(), nullptr);
    EXPECT_EQ(image->PendingStrokePoints(), 0u);

    platform::CArchive out;
    out.WriteObject(object.get());
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    // Asking for the base class still yields a CComImage, since the archive records the class of
    // the object written.
    auto back = in.ReadObjectOf<CComDib>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRuntimeClass(), &CComImage::runtimeClass);
    EXPECT_EQ(back->GetPosition().x, 5);
    EXPECT_EQ(image_pixel(*back, 2, 1), 0xFF010203u);
    EXPECT_EQ(static_cast<CComImage&>(*back).GetBrush(), nullptr);
}
