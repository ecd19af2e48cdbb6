/*
 * Checks the transition preview window by feeding it timer ticks and comparing the frame it
 * reports and the picture it shows with a generated wipe. The fixture generates five frames, gives
 * the window a separate home frame and only then creates it. Most tests load a play list, start it
 * and call OnTimer by hand, so that a tick is one known step; one test leaves the ticking to the
 * real timer. The end of a pass reaches the parent as a message, which PassCounter counts.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "animator/res/anm_messages.h"
#include "animator/transition_dialog/anm_transition_preview_wnd.h"
#include "animator/transitions/generate_transition.h"
#include "animator/transitions/transition_fixtures.h"
#include "platform/messages/message_bus.h"
#include "platform/messages/window_timers.h"
#include "support/busy_machine.h"

using namespace anm_test;

namespace {

/// The window's parent, counting the passes it is told of.
class PassCounter : public QWidget, public platform::MessageTarget {
  public:
    PassCounter() {
        on_message(WM_ANM_TRANSITIONPASS, [this](platform::WPARAM, platform::LPARAM) {
            ++passes;
            return platform::LRESULT(0);
        });
    }
    int passes = 0;
};

/// A piece of `image` at (left, top), w x h, with the disposal.
std::unique_ptr<ImageFrame> Piece(AttributeFrame& attribute, int left, int top, int w, int h,
                                  uint32_t (*colour)(int, int), int disposal) {
    // The colours are computed from the piece's own corner, not the screen's: a piece placed at
    // (4, 2) shows EndColour(0, 0) at screen pixel (4, 2).
    dDirectImagePtr image = MakeImage(w, h, colour);
    ReducedImage reduced = ReduceTransitionImage(attribute, *image, 2);
    return MakePaletteFrame(attribute, *reduced.image, reduced.transparentIndex,
                            reduced.hasTransparency, TransitionPlace{left, top, w, h, disposal},
                            TransitionOptions{});
}

// The alpha byte is masked off, so only red, green and blue are compared.
uint32_t Pixel(const dDirectImage* image, int x, int y) {
    return image->pixels(y)[x] & 0xFFFFFF;
}

/// A wipe from left to right over an 8 x 6 screen, shown unscaled in a window whose
/// parent hears of the end of a pass.
class PreviewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        TransitionRequest request;
        request.attribute = &attribute;
        request.start = start.get();
        request.end = end.get();
        request.kind = 20;
        request.frames = 5;
        ASSERT_TRUE(GenerateTransition(list, request, nullptr));
        // Shows the same picture as list.front() but is a different object, so comparing pointers
        // tells "gone home" from "on the first frame".
        home = MakeTransitionFrame(attribute, start.get(), TransitionOptions{});
        // Must come before Create, which fails while the window has no attribute frame.
        ASSERT_TRUE(wnd.SetFrame(&attribute, home.get()));
        ASSERT_TRUE(wnd.Create(QSize(8, 6)));
    }

    AttributeFrame attribute = MakeScreen(8, 6);
    dDirectImagePtr start = MakeImage(8, 6, StartColour);
    dDirectImagePtr end = MakeImage(8, 6, EndColour);
    TransitionFrames list;
    std::unique_ptr<ImageFrame> home;
    PassCounter parent;
    // Declared last so that it is destroyed first: it goes while the list and home frames still
    // exist, and before its parent, which would otherwise try to delete a child that is not on the
    // heap.
    CAnmTransitionPreviewWnd wnd{&parent};
};

} // namespace

// The scale never exceeds 1 in these cases, and the display is centred with fractions dropped. For
// 400 x 300 in 150 x 160 the scale is 150 / 400 = 0.375, the height 112.5 becomes 112 and the top
// is (160 - 112) / 2 = 24. For 200 x 10 in 100 x 50 it is 50 / 200 = 0.25.
TEST(PreviewLayout, FitsOrScalesAndCentres) {
    struct Case {
        QSize screen, client;
        double scale;
        QRect display;
    };
    const Case cases[] = {
        {{40, 30}, {120, 130}, 1.0, {40, 50, 40, 30}},
        {{400, 300}, {150, 160}, 0.375, {0, 24, 150, 112}},
        {{100, 100}, {100, 100}, 1.0, {0, 0, 100, 100}},
        // Too wide only: the shorter side of the client bounds both directions.
        {{200, 10}, {100, 50}, 0.25, {25, 24, 50, 2}},
    };
    for (const Case& c : cases) {
        const PreviewLayout layout = LayoutPreview(c.screen, c.client);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.screen.width();
        EXPECT_EQ(layout.display, c.display) << c.screen.width();
    }
}

TEST_F(PreviewWindow, PlaysTheGeneratedFramesOnceAndGoesHome) {
    EXPECT_EQ(wnd.GetCurrentFrame(), home.get());
    wnd.SetPlayList(list, false);
    EXPECT_EQ(wnd.GetCurrentFrame(), list.front().get());
    EXPECT_EQ(MaxDifference(*wnd.GetDisplayImage(), *ScreenAt(list, attribute, 0)), 0);
    wnd.Start();
    ASSERT_TRUE(wnd.IsPlaying());
    // Frame delays count hundredths of a second and the timer milliseconds, hence the factor of
    // 10.
    EXPECT_EQ(wnd.GetTimerInterval(), list[0]->GetDelay() * 10);
    for (size_t step = 1; step < list.size(); ++step) {
        wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
        ASSERT_EQ(wnd.GetCurrentFrame(), list[step].get());
        EXPECT_EQ(wnd.GetTimerInterval(), list[step]->GetDelay() * 10);
        EXPECT_EQ(MaxDifference(*wnd.GetDisplayImage(), *ScreenAt(list, attribute, step)), 0)
            << step;
    }
    // Four ticks have reached the last of the five frames, but the pass is not over: that frame
    // still has its own delay to run, and the fifth tick ends it.
    EXPECT_EQ(parent.passes, 0);
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    EXPECT_FALSE(wnd.IsPlaying());
    EXPECT_EQ(parent.passes, 1);
    // An interval of -1 means that no timer is set.
    EXPECT_EQ(wnd.GetTimerInterval(), -1);
    EXPECT_EQ(wnd.GetCurrentFrame(), home.get());
    EXPECT_EQ(MaxDifference(*wnd.GetDisplayImage(), *start), 0);
}

TEST_F(PreviewWindow, StopKeepsTheReachedFrameAndStartResumesThere) {
    wnd.SetPlayList(list, false);
    wnd.Start();
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    wnd.Stop();
    EXPECT_FALSE(wnd.IsPlaying());
    EXPECT_GE(wnd.GetTimerInterval(), 0); // killed only at the next tick
    // This tick only removes the timer. The frame stays at list[2], where the first two ticks left
    // it, and no pass is reported because the list was not played to its end.
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    EXPECT_EQ(wnd.GetTimerInterval(), -1);
    EXPECT_EQ(wnd.GetCurrentFrame(), list[2].get());
    EXPECT_EQ(parent.passes, 0);
    wnd.Start();
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    EXPECT_EQ(wnd.GetCurrentFrame(), list[3].get());
}

TEST_F(PreviewWindow, ReversedEmptyAndClearedLists) {
    wnd.SetPlayList(list, true);
    EXPECT_TRUE(wnd.IsReversed());
    EXPECT_EQ(wnd.GetCurrentFrame(), list.back().get());
    ASSERT_EQ(wnd.GetPlayList().size(), list.size());
    // The play list is held in playing order, so reversing it puts the first generated frame last.
    EXPECT_EQ(wnd.GetPlayList().back(), list.front().get());

    wnd.ClearPlayList();
    EXPECT_EQ(wnd.GetCurrentFrame(), home.get());
    // With nothing to play, Start neither enters the playing state nor sets a timer.
    wnd.Start();
    EXPECT_FALSE(wnd.IsPlaying());
    EXPECT_EQ(wnd.GetTimerInterval(), -1);

    // Creation needs the attribute frame.
    CAnmTransitionPreviewWnd bare;
    EXPECT_FALSE(bare.Create(QSize(10, 10)));
    EXPECT_FALSE(bare.SetFrame(&attribute, nullptr));
}

// A frame's disposal takes effect when the next frame is shown. The second tick therefore puts the
// start picture back at (1, 1), and the third turns the 2 x 2 piece at (4, 2) into the green
// background. Pixel (6, 2) lies just right of that piece and must keep its start colour. The last
// piece covers only (0, 0), so it hides none of the pixels checked.
TEST_F(PreviewWindow, DisposalRestoresOrClearsThePreviousFrame) {
    const uint32_t green = 0x00FF00;
    TransitionFrames pieces;
    pieces.push_back(MakeTransitionFrame(attribute, start.get(), TransitionOptions{}));
    pieces.push_back(Piece(attribute, 1, 1, 2, 2, EndColour, 3)); // restore what was under it
    pieces.push_back(Piece(attribute, 4, 2, 2, 2, EndColour, 2)); // restore the background
    pieces.push_back(Piece(attribute, 0, 0, 1, 1, EndColour, 1));
    wnd.SetPlayList(pieces, false);
    wnd.Start();
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    EXPECT_EQ(Pixel(wnd.GetDisplayImage(), 1, 1), EndColour(0, 0) & 0xFFFFFF);
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    EXPECT_EQ(Pixel(wnd.GetDisplayImage(), 1, 1), StartColour(1, 1) & 0xFFFFFF);
    EXPECT_EQ(Pixel(wnd.GetDisplayImage(), 4, 2), EndColour(0, 0) & 0xFFFFFF);
    wnd.OnTimer(CAnmTransitionPreviewWnd::kPlayTimer);
    EXPECT_EQ(Pixel(wnd.GetDisplayImage(), 4, 2), green);
    EXPECT_EQ(Pixel(wnd.GetDisplayImage(), 5, 3), green);
    EXPECT_EQ(Pixel(wnd.GetDisplayImage(), 6, 2), StartColour(6, 2) & 0xFFFFFF);
}

TEST_F(PreviewWindow, ZeroDelaysRunAsFastAsTheTimerTicks) {
    for (auto& frame : list)
        frame->SetDelay(0);
    wnd.SetPlayList(list, false);
    wnd.Start();
    // A delay of 0 asks for 0 ms, which the platform raises to its shortest interval.
    EXPECT_EQ(wnd.GetTimerInterval(), platform::WindowTimers::kMinimumInterval);
    // Runs the event loop until the real timer has delivered the ticks of the whole pass; the long
    // limit is for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(parent.passes, 1, test_support::kBusyMachineWaitMs);
    EXPECT_EQ(wnd.GetCurrentFrame(), home.get());
}

TEST_F(PreviewWindow, PaintsThePictureCentredOnTheWorkspace) {
    CAnmTransitionPreviewWnd big(&parent);
    big.resize(20, 20);
    ASSERT_TRUE(big.SetFrame(&attribute, home.get()));
    ASSERT_TRUE(big.Create(big.size()));
    // The 8 x 6 screen fits unscaled, so the margins are (20 - 8) / 2 = 6 and (20 - 6) / 2 = 7.
    // Its last pixel is then (6 + 7, 7 + 5) = (13, 12), checked below against StartColour(7, 5).
    EXPECT_EQ(big.GetDisplayRect(), QRect(6, 7, 8, 6));
    const QImage shot = big.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), big.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(shot.pixel(6, 7) & 0xFFFFFF, StartColour(0, 0) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(13, 12) & 0xFFFFFF, StartColour(7, 5) & 0xFFFFFF);
}
