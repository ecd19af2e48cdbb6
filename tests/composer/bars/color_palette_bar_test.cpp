/*
 * Drives the composer's colour palette bar through its grid, eyedropper and "other colours"
 * command, then reads back the two current colours. The bar keeps its state in the settings, so
 * each test declares a SettingsSandbox before the bar and thereby destroys it after the bar. A
 * sampler and a chooser set by the tests take the place of the real screen and the colour dialog.
 */
#include "composer/bars/com_color_palette_bar.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "composer/widgets/com_color_button.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

TEST(ColorPaletteBar, StartsBlackOnWhiteClosedAndKeepsItsState) {
    SettingsSandbox sandbox;
    {
        // The inner scope destroys this bar before the next one is built, so the second can know
        // the state only from the settings.
        CComColorPaletteBar bar;
        EXPECT_EQ(bar.GetForegroundColor(), RGB(0, 0, 0));
        EXPECT_EQ(bar.GetBackgroundColor(), RGB(255, 255, 255));
        EXPECT_FALSE(bar.IsOpen());
        EXPECT_TRUE(bar.GetColorView()->isHidden());
        bar.SetForegroundColor(RGB(255, 0, 0));
        // Every component padded to three characters.
        EXPECT_EQ(bar.GetForegroundButton()->toolTip(), "Foreground Color  R:255 G:  0 B:  0");
        bar.OnTogglePalette();
        EXPECT_FALSE(bar.GetColorView()->isHidden());
    }
    CComColorPaletteBar again;
    EXPECT_EQ(again.GetForegroundColor(), RGB(255, 0, 0));
    EXPECT_TRUE(again.IsOpen());
}

TEST(ColorPaletteBar, GridClicksSetTheForegroundOrWithAltTheBackground) {
    SettingsSandbox sandbox;
    CComColorPaletteBar bar;
    bar.OnTogglePalette();
    bar.show();
    CComColorView* view = bar.GetColorView();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->Cells()[30].rect.center());
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, view->Cells()[5].rect.center());
    // Expected colours are read from the clicked cells, so the test does not depend on how the
    // grid orders its colours.
    EXPECT_EQ(bar.GetForegroundColor(), view->Cells()[30].color);
    EXPECT_EQ(bar.GetBackgroundColor(), view->Cells()[5].color);
}

TEST(ColorPaletteBar, EyedropperFollowsTheDragAndCancelRestoresBothColours) {
    SettingsSandbox sandbox;
    CComColorPaletteBar bar;
    bar.show();
    // The "screen" is red left of x 100 and blue right of it.
    bar.SetEyedropperSampler([](const QPoint& global) -> std::optional<COLORREF> {
        return global.x() < 100 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    });
    QToolButton* grabber = bar.GetEyedropperButton();
    // Mouse events take widget coordinates but the sampler gets global ones, so screen x is mapped
    // back through the button: 50 samples red and 150 blue.
    const auto at = [grabber](int x) { return grabber->mapFromGlobal(QPoint(x, 10)); };

    // Alt at the press picks the background for the whole drag; release ends it.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(bar.IsEyedropperActive());
        QTest::mousePress(grabber, Qt::LeftButton, Qt::AltModifier, at(50));
        EXPECT_EQ(bar.GetBackgroundColor(), RGB(255, 0, 0));
        QTest::mouseMove(grabber, at(150));
        QTest::mouseRelease(grabber, Qt::LeftButton, Qt::NoModifier, at(150));
    });
    // This call returns only when the drag is over, so the mouse actions have to be queued on a
    // timer beforehand.
    bar.OnEyedropper();
    EXPECT_FALSE(bar.IsEyedropperActive());
    EXPECT_EQ(bar.GetBackgroundColor(), RGB(0, 0, 255));
    EXPECT_EQ(bar.GetForegroundColor(), RGB(0, 0, 0));
    // These texts follow the background just picked, blue (0, 0, 255); the foreground is still
    // black.
    EXPECT_EQ(bar.GetValueText(0), "  0");
    EXPECT_EQ(bar.GetValueText(2), "255");

    // The right button during a drag brings back the colours from before.
    QTimer::singleShot(0, [&] {
        QTest::mousePress(grabber, Qt::LeftButton, Qt::NoModifier, at(50));
        EXPECT_EQ(bar.GetForegroundColor(), RGB(255, 0, 0));
        QTest::mousePress(grabber, Qt::RightButton, Qt::NoModifier, at(50));
    });
    bar.OnEyedropper();
    EXPECT_EQ(bar.GetForegroundColor(), RGB(0, 0, 0));
    // The blue left by the first drag is what the cancelled drag started from, so it stays.
    EXPECT_EQ(bar.GetBackgroundColor(), RGB(0, 0, 255));
}

TEST(ColorPaletteBar, OtherColorsAddsTheChosenColourToTheGrid) {
    SettingsSandbox sandbox;
    CComColorPaletteBar bar;
    // Starts as something other than black, so the check below fails if the chooser is not called.
    COLORREF offered = 1;
    CComColorButton::SetChooser([&](COLORREF current, QWidget*) -> std::optional<COLORREF> {
        offered = current;
        return RGB(10, 20, 30);
    });
    bar.OnOtherColors();
    // The chooser is shared by the whole class and holds a reference to the local `offered`, so it
    // must be removed before the test ends.
    CComColorButton::SetChooser(nullptr);
    EXPECT_EQ(offered, RGB(0, 0, 0)); // nothing selected: black
    COLORREF selected = 0;
    ASSERT_TRUE(bar.GetColorView()->GetSelectedColor(selected));
    EXPECT_EQ(selected, RGB(10, 20, 30));
}
