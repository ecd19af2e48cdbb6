/*
 * Checks how an image pane places, pans and picks from its image, using grey images of chosen
 * sizes. The geometry test calls the fit calculation directly, while the others send mouse and key
 * events and read the pane's state afterwards. Linked panes are peers of each other, so a change
 * made in one must appear in both.
 */
#include "composer/dialogs/com_image_pane.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace {

/// Fills a pane with an opaque grey image of the given size.
void fill(CComImagePane& pane, int width, int height) {
    dDirectImage* image = dCreateDirectImage();
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(image->set_dimension(width, height, nullptr), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->pixels(y)[x] = 0xFF808080u;
    ASSERT_TRUE(pane.handle.set_image(image, 0, 0, 0, width, height));
    pane.ImageChanged();
}

} // namespace

TEST(ImagePane, FitsWithoutEnlargingAndCentres) {
    CComImagePane pane(kPaneFit | kPaneFitArea);
    pane.resize(102, 102);
    fill(pane, 1000, 10);
    QRect r = pane.InnerRect();
    // GetFitRect returns the scale and narrows r in place. The inner area is 100 x 100 from (1,
    // 1), so width 1000 gives 0.1 and a height of 1, centred at 1 + 99 / 2 = 50.
    EXPECT_FLOAT_EQ(pane.GetFitRect(r), 0.1f);
    EXPECT_EQ(r, QRect(1, 50, 100, 1));

    fill(pane, 20, 10);
    r = pane.InnerRect();
    EXPECT_FLOAT_EQ(pane.GetFitRect(r), 1.0f);
    EXPECT_EQ(r, QRect(41, 46, 20, 10));
}

TEST(ImagePane, LinkedPanesToggleAndPanTogether) {
    QWidget host;
    CComLinkedImagePane a(kPaneFit | kPaneFitArea, &host), b(kPaneFit | kPaneFitArea, &host);
    a.SetPeer(&b);
    b.SetPeer(&a);
    a.setGeometry(0, 0, 100, 100);
    b.setGeometry(100, 0, 100, 100);
    fill(a, 300, 300);
    fill(b, 300, 300);
    host.show();

    // A drag in fit mode does nothing.
    QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&a, QPoint(60, 70));
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(60, 70));
    EXPECT_EQ(a.PanOffset(), QPoint(0, 0));

    QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(a.Mode() & kPaneFit, 0);
    EXPECT_EQ(b.Mode() & kPaneFit, 0);

    QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&a, QPoint(40, 30));
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(30, 20));
    // The offset follows the release point, not the last move: (30, 20) minus the press at (50,
    // 50) is (-20, -30).
    EXPECT_EQ(a.PanOffset(), QPoint(-20, -30));
    EXPECT_EQ(b.PanOffset(), QPoint(-20, -30));
}

TEST(ImagePane, PickClampsToTheImageAndCancels) {
    CComImagePane pane(kPaneFit | kPaneFitArea);
    pane.resize(102, 102);
    fill(pane, 300, 300);
    pane.show();

    bool picked = false;
    QPoint pixel;
    auto record = [&](bool ok, QPoint at) {
        picked = ok;
        pixel = at;
    };
    // The last column and row of the fitted image map into the image.
    pane.PickPoint(record);
    EXPECT_TRUE(pane.IsPicking());
    QTest::mouseRelease(&pane, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(pane.IsPicking());
    EXPECT_TRUE(picked);
    EXPECT_EQ(pixel, QPoint(297, 297)); // 99 pixels in at a third of the size

    pane.PickPoint(record);
    // picked is still true from the first pick, so its change to false shows that Escape ran the
    // callback.
    QTest::keyClick(&pane, Qt::Key_Escape);
    EXPECT_FALSE(picked);

    pane.PickPoint(record);
    // The press alone cancels; no release is sent.
    QTest::mousePress(&pane, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_FALSE(picked);
    EXPECT_FALSE(pane.IsPicking());
}
