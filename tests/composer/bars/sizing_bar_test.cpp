/*
 * Checks how dockable bars keep their size while a real QMainWindow docks, floats, squeezes and
 * restores them. The frame has to be shown before sizes mean anything, and its layout may settle
 * only after events have run, so the gallery test waits for widths instead of reading them once.
 * The last test uses a gallery bar without a frame and lays it out by hand.
 */
#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_sizing_bar.h"
#include "composer/gallery/gallery_tab.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

TEST(SizingBar, KeepsOneSizePerDockStateWithinItsLimits) {
    QMainWindow frame;
    frame.setCentralWidget(new QWidget);
    // The dock takes over the bar and the frame owns the dock, so destroying the frame at the end
    // frees both.
    auto* bar = new CComSizingBar(260, 300);
    auto* dock = new QDockWidget("Gallery", &frame);
    dock->setWidget(bar);
    frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
    frame.resize(900, 700);
    frame.show();
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_FALSE(bar->IsHorzDocked());
    EXPECT_EQ(bar->sizeHint(), QSize(260, 300));

    // A new width from the frame's splitter is kept for the docked state only.
    bar->resize(320, bar->height());
    EXPECT_EQ(bar->GetVertDockSize().width(), 320);
    EXPECT_EQ(bar->GetFloatSize(), QSize(260, 300));

    frame.addDockWidget(Qt::BottomDockWidgetArea, dock);
    EXPECT_TRUE(bar->IsHorzDocked());
    EXPECT_EQ(bar->sizeHint().height(), bar->GetHorzDockSize().height());

    bar->ToggleDocking();
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_EQ(bar->minimumSizeHint(), QSize(32, 32));
    EXPECT_EQ(bar->maximumSize(), QSize(1280, 1024));
    // Both sides break the limits: 5000 is cut to 1280 and 10 is raised to 32.
    bar->resize(5000, 10);
    EXPECT_EQ(bar->size(), QSize(1280, 32));
}

TEST(GalleryBar, ASqueezingFrameNeverLeavesItCollapsed) {
    // The frame shrunk to its least and made large again: the gallery comes back at the
    // width the user gave it, also from a layout stored while it was squeezed.
    QByteArray squeezed_state;
    // The first session squeezes the frame and stores its layout; the second starts a new frame
    // from that stored layout.
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        QMainWindow frame;
        frame.setCentralWidget(new QWidget);
        auto* bar = new CComGalleryBar;
        auto* dock = new QDockWidget("Gallery", &frame);
        // saveState and restoreState recognise a dock by its object name, so it must be the same
        // in both sessions.
        dock->setObjectName("Gallery");
        dock->setWidget(bar);
        frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
        if (session == 1) frame.restoreState(squeezed_state);
        frame.resize(900, 700);
        frame.show();
        if (session == 0) {
            frame.resizeDocks({dock}, {300}, Qt::Horizontal);
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() == 300; },
                                        test_support::kBusyMachineWaitMs))
                << bar->width();
            // The user drags the frame's edge: it shrinks and grows a step at a time.
            const QSize least = frame.minimumSizeHint();
            // Each step covers a share of the distance still left, and the tenth covers all of it.
            // From 900 to 500 the first steps give 860 and 788, and the last lands exactly on 500.
            const auto drag_to = [&](int width) {
                for (int step = 1; step <= 10; ++step) {
                    frame.resize(frame.width() + (width - frame.width()) * step / 10, 700);
                    QApplication::processEvents();
                }
            };
            drag_to(least.width());
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() < 100; },
                                        test_support::kBusyMachineWaitMs))
                << bar->width();
            // Saved while the bar is under 100 pixels wide, which is the state the second session
            // must recover from.
            squeezed_state = frame.saveState();
            drag_to(900);
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() == 300; },
                                        test_support::kBusyMachineWaitMs))
                << bar->width();
            EXPECT_EQ(bar->GetVertDockSize().width(), 300);
        } else {
            // Only a lower bound of 150 is checked here, not the 300 of the first session.
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() >= 150; },
                                        test_support::kBusyMachineWaitMs))
                << bar->width();
        }
    }
}

TEST(GalleryBar, TheTabsFillTheBarInsideItsMarginsAndHideWhenNarrow) {
    CComGalleryBar bar;
    EXPECT_EQ(bar.windowTitle(), "Template Gallery (Logo)");
    EXPECT_EQ(bar.GetTab()->count(), 5);
    bar.resize(260, 300);
    // Qt holds back resize events for a widget that was never shown, so the layout is run
    // explicitly. A margin of 4 on each side leaves 260 - 8 = 252 by 300 - 8 = 292.
    bar.RecalcLayout();
    EXPECT_EQ(bar.GetTab()->geometry(), QRect(4, 4, 252, 292));
    EXPECT_FALSE(bar.GetTab()->isHidden());
    bar.resize(49, 300);
    bar.RecalcLayout();
    EXPECT_TRUE(bar.GetTab()->isHidden());
}
