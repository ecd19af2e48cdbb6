#include <gtest/gtest.h>

#include "platform/dialogs/about_box.h"
#include "platform/settings/application_title.h"

namespace {

TEST(AboutBox, IsWideEnoughForItsWholeTitle) {
    platform::SetApplicationTitle("Glyphon Designer");
    const auto box = MakeAboutBox(nullptr, "Composes.");
    EXPECT_EQ(box->windowTitle(), "About Glyphon Designer");
    EXPECT_TRUE(box->text().contains("Glyphon Designer 4.0"));
    EXPECT_TRUE(box->informativeText().startsWith("Composes."));
    box->adjustSize();
    const QFontMetrics metrics(box->font());
    // The title, and room for a title bar's icon and three buttons.
    EXPECT_GE(box->width(), metrics.horizontalAdvance(box->windowTitle()) + 120);
}

} // namespace
