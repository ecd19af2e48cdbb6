/*
 * Tests the toolbar from its resource table up to its mouse handling. The parser test feeds raw
 * bytes; the others load bars by resource number and reach the buttons through their commands. In
 * the mouse test, presses and moves on a button become hold, drag and release messages to the main
 * window. ReportLog takes that window's place, so it is created before the mouse events are sent.
 */
#include "toolkit/toolbar/qar_tool_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolButton>

#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"
#include "support/busy_machine.h"
#include "toolkit/toolbar/toolbar_resource.h"

namespace {

/// Stands in for the main window and records the bar's reports.
struct ReportLog : platform::MessageTarget {
    // Message and command in order of arrival; the tests compare the whole list, so an extra
    // report fails too.
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    ReportLog() {
        // The message is captured by value because the handlers run long after this loop has
        // ended.
        for (uint32_t message : {WM_QAR_TOOLHOLD, WM_QAR_TOOLDRAG, WM_QAR_TOOLRELEASE})
            on_message(message, [this, message](platform::WPARAM command, platform::LPARAM) {
                reports.emplace_back(message, uint32_t(command));
                return 0;
            });
        // Comes last, so that a handler is in place for each of the three messages once reports
        // can arrive.
        platform::SetMainWindow(this);
    }
    // Without this the global main window would keep pointing at a destroyed object.
    ~ReportLog() override { platform::SetMainWindow(nullptr); }
};

// The tests use the result without a null check, so the command has to be one the bar holds.
QToolButton* button_of(CQarToolBar& bar, uint32_t command) {
    return qobject_cast<QToolButton*>(bar.widgetForAction(bar.GetAction(command)));
}

} // namespace

TEST(ToolBarResource, ParsesAndBoundsTheTable) {
    // Little-endian 16-bit words: 1, the picture size 16 x 16, the count 3, then the commands. The
    // bytes 0x00, 0xE1 read as 0xE100 = 57600, and 0xFA as 250.
    const uint8_t good[] = {1, 0, 16, 0, 16, 0, 3, 0, 0x00, 0xE1, 0, 0, 0xFA, 0};
    const auto resource = ParseToolBarResource(good);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->commands, (std::vector<uint32_t>{57600, 0, 250}));
    // Four commands need 8 bytes and only 2 follow, so the table is refused.
    const uint8_t short_count[] = {1, 0, 16, 0, 16, 0, 4, 0, 1, 0};
    const uint8_t no_image[] = {1, 0, 0, 0, 16, 0, 0, 0};
    EXPECT_FALSE(ParseToolBarResource(short_count));
    EXPECT_FALSE(ParseToolBarResource(no_image));
    EXPECT_FALSE(ParseToolBarResource(std::span<const uint8_t>()));
}

TEST(QarToolBar, LoadsButtonsWithPicturesAndSizes) {
    CQarToolBar bar("Standard");
    ASSERT_TRUE(bar.LoadToolBar(128));
    EXPECT_EQ(bar.GetCommands().size(), 22u);
    EXPECT_EQ(bar.iconSize(), QSize(16, 16));
    for (uint32_t command : bar.GetCommands()) {
        // A zero entry has no action or button to look at.
        if (!command) continue;
        ASSERT_NE(bar.GetAction(command), nullptr);
        EXPECT_FALSE(bar.GetAction(command)->icon().pixmap(16, 16).isNull()) << command;
        EXPECT_EQ(button_of(bar, command)->size(), QSize(23, 23));
    }
    CQarToolBar missing("Missing");
    EXPECT_FALSE(missing.LoadToolBar(9999));
    EXPECT_TRUE(missing.actions().isEmpty());
}

TEST(QarToolBar, ReportsHoldDragAndRelease) {
    ReportLog log;
    CQarToolBar bar("Image");
    ASSERT_TRUE(bar.LoadToolBar(250));
    bar.show();
    QToolButton* paint = button_of(bar, 33400);

    // Held still: one hold report when the hold time has passed (waited for, however late
    // a busy machine runs the timer), then a release with no dragged command.
    QTest::mousePress(paint, Qt::LeftButton, {}, QPoint(5, 5));
    // The command is known as soon as the button goes down, before the hold time has passed.
    EXPECT_EQ(bar.GetPressedCommand(), 33400u);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !log.reports.empty(); }, test_support::kBusyMachineWaitMs));
    QTest::mouseRelease(paint, Qt::LeftButton, {}, QPoint(5, 5));
    using Report = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(log.reports,
              (std::vector<Report>{{WM_QAR_TOOLHOLD, 33400}, {WM_QAR_TOOLRELEASE, 0}}));

    // Moved 6 pixels first: drags instead of a hold, and the release names the button.
    log.reports.clear();
    QTest::mousePress(paint, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(paint, QPoint(5, 10)); // 5 pixels: still a press
    // From x = 5 to x = 11 is 6 pixels, one more than the move before, and that starts the drag.
    QTest::mouseMove(paint, QPoint(11, 5));
    // Waits beyond the hold time: a timer still running after the drag began would add a hold
    // report to the list.
    QTest::qWait(CQarToolBar::kHoldMilliseconds + 200);
    QTest::mouseRelease(paint, Qt::LeftButton, {}, QPoint(11, 5));
    EXPECT_EQ(log.reports,
              (std::vector<Report>{{WM_QAR_TOOLDRAG, 33400}, {WM_QAR_TOOLRELEASE, 33400}}));
}

TEST(QarToolBar, ShowsACheckedCommandPressed) {
    CQarToolBar bar("Image");
    ASSERT_TRUE(bar.LoadToolBar(250));
    QAction* palette = bar.GetAction(33210);
    palette->setCheckable(true);
    palette->setChecked(true);
    // The state is set on the action and read from the button, which tests the link between the
    // two.
    EXPECT_TRUE(button_of(bar, 33210)->isChecked());
}
