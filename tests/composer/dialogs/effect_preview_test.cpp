/*
 * Checks two small dialog controls: a preview that lays an image over white and fits it into its
 * area, and a static item that reports focus changes to its page. The first is judged by pixels
 * grabbed from the widget, the second by the messages the page records.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>

#include <vector>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/dialogs/com_focus_static.h"
#include "composer/res/com_messages.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/messages/message_bus.h"

namespace {

dDirectImage* filled(int32_t width, int32_t height, uint32_t pixel) {
    dDirectImage* image = dCreateDirectImage();
    image->set_dimension(width, height, nullptr);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->pixels(y)[x] = pixel;
    return image;
}

TEST(EffectPreview, ShowsTheImageOnWhiteCentredAndNeverEnlarged) {
    CComEffectPreview preview;
    preview.resize(40, 30);
    dDirectImage* half_red = filled(10, 10, 0x80FF0000u); // half-transparent red
    preview.SetImage(half_red);
    EXPECT_EQ(half_red->pixels(0)[0] >> 24, 0xFFu); // the caller's image is opaque now
    const QImage shown = preview.grab().toImage();
    const QRgb centre = shown.pixel(20, 15);
    EXPECT_EQ(qRed(centre), 255);
    // Alpha 0x80 is 128 of 255, which leaves 255 - 128 = 127 of the white in green; the tolerance
    // of 1 allows for rounding.
    EXPECT_NEAR(qGreen(centre), 127, 1);  // red laid half over white
    EXPECT_NE(shown.pixel(2, 2), centre); // outside the 10 x 10 image: the background

    preview.SetImage(nullptr); // keeps the old one
    EXPECT_EQ(preview.GetImage(), half_red);

    // A larger image is reduced to the control, keeping its proportions.
    preview.SetImage(filled(80, 20, 0xFF0000FFu));
    const QImage reduced = preview.grab().toImage();
    EXPECT_EQ(qBlue(reduced.pixel(1, 15)), 255);
    EXPECT_NE(qBlue(reduced.pixel(20, 2)), 255); // above the 40 x 10 band
}

class FocusPage : public QWidget, public platform::MessageTarget {
  public:
    platform::LRESULT WindowProc(uint32_t message, platform::WPARAM w, platform::LPARAM) override {
        if (message == WM_COM_ITEMFOCUS) told.push_back(int(w));
        return 0;
    }
    std::vector<int> told;
};

TEST(FocusStatic, TellsItsPageWhenItGainsAndLosesTheFocus) {
    FocusPage page;
    auto* item = new CComFocusStatic(&page);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent delivers synchronously, so no window needs the real focus. The page receives 1 for
    // gaining it and 0 for losing it.
    QApplication::sendEvent(item, &in);
    QApplication::sendEvent(item, &out);
    EXPECT_EQ(page.told, (std::vector<int>{1, 0}));
}

} // namespace
