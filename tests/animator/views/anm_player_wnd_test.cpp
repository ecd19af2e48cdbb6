/*
 * Runs an animation player on a hand-driven clock and checks which frame is current, when the next
 * tick is due and which pixels are on screen. A test fills the document, calls Load, then Start,
 * and moves the clock with Advance or Jump, so no real time passes. Row 0 of the document is the
 * attribute frame and image frames begin at row 1, which is why the first image has index 1.
 * Expected pixels come from fixed colours or from the document's own rendering.
 */
#include <gtest/gtest.h>

#include "animator/document/anm_doc.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_player_wnd.h"
#include "core/model/image.h"
#include "view_fixtures.h"

using namespace anm_view_test;

namespace {

class Player : public ::testing::Test {
  protected:
    Player() {
        auto owned = std::make_unique<FakeClock>();
        // The pointer is taken before the move below empties owned; from then on the player holds
        // the clock.
        clock = owned.get();
        player = std::make_unique<CAnmPlayerWnd>(nullptr, std::move(owned));
    }
    /// Sets the animation and shows its first frame.
    void Load() { ASSERT_TRUE(player->SetFrameList(&doc.GetFrames())); }
    ImageFrame* Image(int row) const { return static_cast<ImageFrame*>(doc.GetFrameAt(row)); }
    /// The player's screen equals the document's own rendering of the current frame.
    void ExpectScreenAsDocumentRenders() {
        const dDirectImage* shown = player->GetFrameImage();
        ASSERT_NE(shown, nullptr);
        std::unique_ptr<dDirectImage, ImageDeleter> expected(
            doc.RenderCanvasAt(player->GetCurrentFrame(), true));
        ASSERT_NE(expected, nullptr);
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x) {
                // Where no frame drew, the document keeps the background with alpha 0.
                ASSERT_EQ(Rgb(*shown, x, y), Rgb(*expected, x, y)) << x << "," << y;
            }
    }

    CAnmDoc doc;
    FakeClock* clock;
    // Declared after doc, so it is destroyed first, while the frame list that Load passed by
    // address still exists.
    std::unique_ptr<CAnmPlayerWnd> player;
};

TEST_F(Player, ShowsEachFrameForItsDelay) {
    MakeThreeFrames(doc);
    doc.GetAttributeFrame()->SetInfinite(false);
    Load();
    player->Start();
    EXPECT_EQ(player->GetCurrentIndex(), 1);
    // The delays make frames of 100, 200 and 50 ms, so the changes fall at 100, 300 and 350 ms; 99
    // and then 1 test both sides of the first.
    clock->Advance(99);
    EXPECT_EQ(player->GetCurrentIndex(), 1);
    clock->Advance(1);
    EXPECT_EQ(player->GetCurrentIndex(), 2);
    clock->Advance(199);
    EXPECT_EQ(player->GetCurrentIndex(), 2);
    clock->Advance(1);
    EXPECT_EQ(player->GetCurrentIndex(), 3);
    EXPECT_TRUE(player->IsPlaying());
    // Loop count 1: one pass, then the start frame again.
    clock->Advance(50);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetCurrentIndex(), 1);
    EXPECT_EQ(clock->deadline, -1);
}

TEST_F(Player, LateTicksDoNotShiftLaterFrames) {
    MakeThreeFrames(doc);
    Load();
    player->Start();
    clock->Jump(107); // the first tick comes 7 ms late
    EXPECT_EQ(player->GetCurrentIndex(), 2);
    // The second frame's 200 ms count from the due time 100, not from the actual 107, which gives
    // 300 instead of 307.
    EXPECT_EQ(clock->deadline, 300);
    // A tick later than the whole next interval is not made up: the next frame gets its
    // full time from now.
    clock->Jump(500);
    EXPECT_EQ(player->GetCurrentIndex(), 3);
    // Now is 107 + 500 = 607. Counting from the due time 300 would give 350, already past, so the
    // 50 ms start at 607.
    EXPECT_EQ(clock->deadline, 607 + 50);
}

TEST_F(Player, IntervalsFollowTheDelays) {
    // Pairs of delay and milliseconds: a delay unit is 10 ms, and 0 is raised to 10 ms so that the
    // frame still takes time.
    const std::pair<int, int> cases[] = {{0, 10}, {1, 10}, {100, 1000}, {7, 70}};
    for (const auto& [delay, interval] : cases) {
        ImageFrame frame;
        frame.SetDelay(delay);
        EXPECT_EQ(CAnmPlayerWnd::IntervalOf(frame), interval) << delay;
    }
}

TEST_F(Player, LoopCountThreeClearsTheScreenAtEachPass) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 10, 10, 1, 0, 0));
    frames.push_back(ColourFrame(nullptr, 10, 10, 2, 10, 0));
    for (auto& f : frames)
        f->SetDelay(1);
    MakeAnimation(doc, 20, 10, std::move(frames));
    doc.GetAttributeFrame()->SetInfinite(false);
    doc.GetAttributeFrame()->SetLoopCount(3);
    Load();
    player->Start();
    int passes = 1;
    // Two frames of 10 ms in three passes need six ticks, and the bound ends the loop even if
    // playback does not.
    for (int tick = 0; tick < 6 && player->IsPlaying(); ++tick) {
        clock->Advance(10);
        // The end of playback also returns to index 1; without the IsPlaying check that return
        // would count as a fourth pass.
        if (player->IsPlaying() && player->GetCurrentIndex() == 1) {
            ++passes;
            // The second frame of the pass before is gone: the pass started from an
            // empty screen.
            EXPECT_EQ(Rgb(*player->GetFrameImage(), 15, 5), 0xC8C8C8u);
        }
    }
    EXPECT_EQ(passes, 3);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(Player, InfiniteLoopPlaysUntilStopped) {
    MakeThreeFrames(doc);
    Load();
    player->Start();
    clock->Advance(10000);
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    // Stop leaves the pending tick armed; that tick then ends playback and arms no other.
    EXPECT_TRUE(clock->deadline >= 0);
    clock->Advance(1000);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(clock->deadline, -1);
}

TEST_F(Player, StartingAtTheLastFrameEndsThePassAtTheFirstTick) {
    MakeThreeFrames(doc);
    doc.GetAttributeFrame()->SetInfinite(false);
    Load();
    player->ShowLastFrame();
    player->Start();
    clock->Advance(50);
    EXPECT_FALSE(player->IsPlaying());
    // Playback ends on the frame it was started from, here row 3.
    EXPECT_EQ(player->GetCurrentIndex(), 3);
    // With loops left it restarts from the first image frame.
    doc.GetAttributeFrame()->SetInfinite(true);
    player->Start();
    clock->Advance(50);
    EXPECT_EQ(player->GetCurrentIndex(), 1);
}

TEST_F(Player, CompositesDisposalAndTransparencyAsTheDocumentDoes) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 30, 20, 1, 0, 0));
    frames.push_back(ColourFrame(nullptr, 20, 20, 2, 10, 5));
    frames.push_back(ColourFrame(nullptr, 20, 20, 3, 20, 10));
    frames.push_back(ColourFrame(nullptr, 40, 10, 2, 0, 25));
    frames.push_back(ColourFrame(nullptr, 12, 12, 3, 5, 5));
    // A frame's disposal takes effect when the next frame comes. The frames overlap, so a wrongly
    // applied value would leave different pixels behind.
    const int disposals[] = {1, 3, 2, 0, 1};
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i]->SetDisposal(disposals[i]);
        frames[i]->SetDelay(1);
    }
    // Transparent borders on two frames, so the screen below shows through.
    frames[1]->SetTransparentIndex(0);
    frames[1]->SetTransparent(true);
    frames[4]->SetTransparentIndex(0);
    frames[4]->SetTransparent(true);
    MakeAnimation(doc, 40, 35, std::move(frames));
    Load();
    player->Start();
    ExpectScreenAsDocumentRenders();
    for (int i = 0; i < 4; ++i) {
        clock->Advance(10);
        SCOPED_TRACE(player->GetCurrentIndex());
        ExpectScreenAsDocumentRenders();
    }
    // The same screens come out of the idle rebuild.
    player->Stop();
    // Lets the pending tick complete the stop, so the calls below run on an idle player.
    clock->Advance(10);
    for (int row = 1; row <= 5; ++row) {
        player->ShowFrameAt(row);
        SCOPED_TRACE(row);
        ExpectScreenAsDocumentRenders();
    }
}

TEST_F(Player, DisposalThreeBringsBackTheScreenBeforeTheFrame) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 20, 20, 1, 0, 0));
    frames.push_back(ColourFrame(nullptr, 10, 10, 2, 0, 0));
    // Far from pixel (5,5), so the change seen there can come only from the second frame's
    // disposal.
    frames.push_back(ColourFrame(nullptr, 4, 4, 3, 30, 30));
    frames[1]->SetDisposal(3);
    frames[2]->SetDisposal(1);
    MakeAnimation(doc, 40, 40, std::move(frames));
    Load();
    player->Start();
    clock->Advance(10);
    EXPECT_EQ(Rgb(*player->GetFrameImage(), 5, 5), 0x28C83Cu); // green on top
    clock->Advance(10);
    EXPECT_EQ(Rgb(*player->GetFrameImage(), 5, 5), 0xE62828u); // red again
}

TEST_F(Player, EraseWithoutUsableBackgroundIndexGivesBlack) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 10, 10, 1, 0, 0));
    frames.push_back(ColourFrame(nullptr, 2, 2, 3, 15, 15));
    frames[0]->SetDisposal(2);
    MakeAnimation(doc, 20, 20, std::move(frames));
    // Without a global palette the background index names no colour, so the area erased by
    // disposal 2 turns black.
    doc.GetAttributeFrame()->SetGlobalPalette(false);
    Load();
    player->Start();
    clock->Advance(10);
    EXPECT_EQ(Rgb(*player->GetFrameImage(), 5, 5), 0u);
}

TEST_F(Player, NavigatesAmongImageFramesOnly) {
    MakeThreeFrames(doc);
    Load();
    EXPECT_EQ(player->GetCurrentImageIndex(), 0);
    // Stepping back from the first image succeeds but stays there; it does not wrap to the last.
    EXPECT_TRUE(player->ShowPreviousFrame());
    EXPECT_EQ(player->GetCurrentImageIndex(), 0);
    player->ShowNextFrame();
    EXPECT_EQ(player->GetCurrentImageIndex(), 1);
    player->ShowLastFrame();
    EXPECT_EQ(player->GetCurrentIndex(), 3);
    EXPECT_TRUE(player->ShowFrameAt(0)); // the attribute frame shows the first image
    EXPECT_EQ(player->GetCurrentIndex(), 1);
    // A row past the end is refused and also clears the current frame, hence -1.
    EXPECT_FALSE(player->ShowFrameAt(9));
    EXPECT_EQ(player->GetCurrentIndex(), -1);
    EXPECT_TRUE(player->ShowImageFrame(2));
    EXPECT_EQ(player->GetCurrentIndex(), 3);
    EXPECT_FALSE(player->ShowImageFrame(3));
}

TEST_F(Player, RefusesAListWithoutAttributeFrame) {
    const std::vector<AnmFrame*> none;
    EXPECT_FALSE(player->SetFrameList(&none));
    player->Start(); // nothing current: nothing happens
    EXPECT_FALSE(player->IsPlaying());
}

} // namespace
