/*
 * Checks that CutOutRegion clears the alpha of a picture outside a QRegion, with a hard or a
 * feathered edge, and leaves the colours alone. Each picture starts with one colour and alpha 200,
 * so a cut shows up in the alpha byte alone. The cancel test also registers a main window target,
 * whose progress handler raises the cancel flag in mid-run.
 */
#include <gtest/gtest.h>

#include <QRegion>

#include <cstdint>
#include <memory>

#include "composer/document/com_image.h"
#include "composer/progress/report_progress.h"
#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"

namespace {

constexpr uint32_t kColour = 0x00336699;

/// A 16 x 12 picture of one colour, alpha 200.
std::unique_ptr<CComImage> MakePicture() {
    auto picture = std::make_unique<CComImage>();
    picture->CreateImage(16, 12);
    dDirectImage* image = picture->GetImage(kSourceImage);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            image->pixels(y)[x] = 0xC8000000u | kColour;
    return picture;
}

uint8_t AlphaAt(const CComImage& picture, int32_t x, int32_t y) {
    return uint8_t(picture.GetImage(kShownImage)->pixels(y)[x] >> 24);
}

bool ColoursKept(const CComImage& picture) {
    const dDirectImage* image = picture.GetImage(kShownImage);
    for (int32_t y = 0; y < image->height(); ++y)
        for (int32_t x = 0; x < image->width(); ++x)
            if ((image->pixels(y)[x] & 0xFFFFFF) != kColour) return false;
    return true;
}

TEST(CutOutRegion, WithoutFeatherCutsAHardEdge) {
    auto picture = MakePicture();
    // Two separate rectangles make sure the cut follows the region and not its bounding box: (3,
    // 3) is inside the box but must be cleared.
    const QRegion region = QRegion(4, 3, 6, 5).united(QRegion(0, 0, 2, 2));
    ASSERT_TRUE(picture->CutOutRegion(region, 0));
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(AlphaAt(*picture, x, y), region.contains(QPoint(x, y)) ? 200 : 0)
                << x << "," << y;
    EXPECT_TRUE(ColoursKept(*picture));
}

TEST(CutOutRegion, FeatherSoftensTheEdgeAndKeepsTheColours) {
    auto picture = MakePicture();
    ASSERT_TRUE(picture->CutOutRegion(QRegion(4, 3, 8, 6), 1));
    // Column 3 is the first one outside the left edge at 4, so the feather must leave it between 0
    // and 200.
    EXPECT_GT(AlphaAt(*picture, 3, 6), 0);
    EXPECT_LT(AlphaAt(*picture, 3, 6), 200);
    EXPECT_GT(AlphaAt(*picture, 4, 6), AlphaAt(*picture, 3, 6));
    EXPECT_TRUE(ColoursKept(*picture));
}

TEST(CutOutRegion, ACancelledFeatherLeavesTheHardCut) {
    platform::MessageTarget main;
    int done = 0;
    main.on_message(WM_COM_PROGRESS, [&](platform::WPARAM kind, platform::LPARAM) {
        // Raising the flag from a step message cancels the feather while it is running.
        if (kind == kProgressStep) ProgressCancelFlag = 1;
        if (kind == kProgressDone) ++done;
        return platform::LRESULT(0);
    });
    platform::SetMainWindow(&main);
    auto picture = MakePicture();
    const bool cut = picture->CutOutRegion(QRegion(4, 3, 8, 6), 3);
    // The target is a local object, so it is unregistered before an ASSERT can leave the test.
    platform::SetMainWindow(nullptr);
    ASSERT_TRUE(cut);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(AlphaAt(*picture, 3, 6), 0);
    EXPECT_EQ(AlphaAt(*picture, 4, 6), 200);
}

TEST(CutOutRegion, FailsOnlyWithoutAnImage) {
    CComImage empty;
    EXPECT_FALSE(empty.CutOutRegion(QRegion(0, 0, 4, 4), 2));
}

} // namespace
