/*
 * Checks the transition generators by rebuilding the screen a viewer would see at a given step and
 * comparing it with a picture worked out independently. The fixture holds the attribute frame, the
 * start and end pictures and the frame list that the generators fill; ScreenAt composites that
 * list up to the step. Expected pictures come from direct formulas, from the wipe cells or from
 * running the same effect, and where mixing makes new colours they pass through the same palette
 * reduction first. The last tests cover the checks and delays of GenerateTransition and the
 * handling of transparency.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animator/transitions/generate_transition.h"
#include "animator/transitions/transition_fixtures.h"
#include "animator/transitions/transition_generators.h"
#include "animator/transitions/wipe_cells.h"
#include "compose/j_composite_image.h"
#include "core/model/crt_random.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/tone_effects.h"

using namespace anm_test;

namespace {

class Transitions : public ::testing::Test {
  protected:
    void SetUp() override { use(8, 6); }

    // Replaces the screen and both pictures together, since the generators and ScreenAt rely on
    // their sizes agreeing. It leaves the list alone, so it has to be called before frames are
    // generated.
    void use(int w, int h) {
        attribute = MakeScreen(w, h);
        start = MakeImage(w, h, StartColour);
        end = MakeImage(w, h, EndColour);
    }

    dDirectImagePtr screen(size_t step) const { return ScreenAt(list, attribute, step); }

    // The screen at `step` equals `expected` colour for colour.
    void expect_screen(size_t step, const dDirectImage& expected, int tolerance = 0) const {
        dDirectImagePtr shown = screen(step);
        EXPECT_LE(MaxDifference(*shown, expected), tolerance) << "step " << step;
    }

    // The picture the generator would make of `image`: the same reduction, so a frame made
    // from the same pixels compares exactly.
    dDirectImagePtr reduced(const dDirectImage& image) {
        // Wraps the image in a list of one frame and composites it, which gives the reduced
        // colours back as a direct image. Without this, a blend or blur with many colours would
        // differ from the shown frame by the palette rounding alone.
        TransitionFrames one;
        one.push_back(MakeTransitionFrame(attribute, &image, {}));
        return ScreenAt(one, attribute, 0);
    }

    AttributeFrame attribute;
    dDirectImagePtr start, end;
    TransitionFrames list;
    std::vector<int> progress;
    // Keeps the reported steps in order, so a test can check both how many there were and their
    // values.
    TransitionProgress record = [this](int k) { progress.push_back(k); };
};

// Compositing and copying write into their target, so the expected picture is built on a copy and
// the fixture's start picture stays as it was for later comparisons.
dDirectImagePtr copy_of(const dDirectImage& image) {
    return dDirectImagePtr(dCreateDirectImage(&image));
}

// The start picture with the end picture laid over it at `opacity`.
dDirectImagePtr blended(const dDirectImage& start, const dDirectImage& end, int opacity) {
    dDirectImagePtr image = copy_of(start);
    dJCompositeImage(image.get(), nullptr, 0, 0, image->width(), image->height(), &end, nullptr, 0,
                     0, uint8_t(opacity), dJNormal, dJCopyOnTransparent);
    return image;
}

} // namespace

TEST_F(Transitions, BlendRaisesTheEndPictureOpacity) {
    ASSERT_TRUE(MakeBlendTransition(list, attribute, 3, *start, *end, {}, false, false, record));
    ASSERT_EQ(list.size(), 3u);
    expect_screen(0, *start);
    expect_screen(1, *reduced(*blended(*start, *end, 64)));
    expect_screen(2, *end);
    for (const auto& frame : list)
        EXPECT_EQ(frame->GetDisposal(), 2);
    // Only the mixed frame between the two plain pictures reports progress.
    EXPECT_EQ(progress, (std::vector<int>{1}));

    list.clear();
    ASSERT_TRUE(MakeBlendTransition(list, attribute, 20, *start, *end, {}, false, false, nullptr));
    ASSERT_EQ(list.size(), 20u);
    expect_screen(1, *reduced(*blended(*start, *end, 13)));
    expect_screen(10, *reduced(*blended(*start, *end, 122)));
    // Frame 18 is the last but one and still only at 219 of 255, so the end picture does not creep
    // in fully before the final frame.
    expect_screen(18, *reduced(*blended(*start, *end, 219)));
}

TEST_F(Transitions, BlendToTransparentEndClearsWhereTheEndIsClear) {
    // The right half of the end picture is transparent.
    end = MakeImage(8, 6, [](int x, int y) { return x < 4 ? EndColour(x, y) : 0u; });
    ASSERT_TRUE(MakeBlendTransition(list, attribute, 6, *start, *end, {}, false, true, nullptr));
    ASSERT_EQ(list.size(), 6u);
    // Past the half, the frames are transparent exactly where the end picture is.
    dPseudoImagePtr late(list[4]->GetPicture().loader().copy_palette_image());
    ASSERT_TRUE(late);
    EXPECT_TRUE(list[4]->IsTransparent());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(late->pixels(y)[x] & 0xFF,
                      x < 4 ? late->pixels(y)[x] & 0xFF : list[4]->GetTransparentIndex());
    EXPECT_TRUE(list.back()->IsTransparent());
}

TEST_F(Transitions, EveryWipeRevealsTheEndCellsInOrder) {
    use(10, 10);
    for (int kind : {17, 18, 19, 20, 21, 22, 33, 34, 65, 66}) {
        list.clear();
        const int frames = 9;
        // Random kinds draw their cell order from the shared generator. Seeding it alike before
        // the transition and before WipeCells makes both draw the same order; without the second
        // seeding the expected cells would differ.
        dSrand(5);
        ASSERT_TRUE(
            MakeWipeTransition(list, attribute, *start, *end, kind, frames, {}, false, nullptr))
            << kind;
        ASSERT_EQ(int(list.size()), frames);
        dSrand(5);
        // The first frame shows the start picture, so 9 frames need only 8 cells, and frame i
        // reveals cells[i - 1].
        const std::vector<WipeCell> cells = WipeCells(kind, 10, 10, frames - 1);
        for (size_t step : {size_t(0), size_t(4), size_t(frames - 1)}) {
            dDirectImagePtr expected = copy_of(*start);
            // Step 0 copies no cell and must equal the start picture; step 4 has cells 0 to 3 laid
            // over it. The right and bottom edges are exclusive, so the width is simply right -
            // left.
            for (size_t i = 0; i < step; ++i) {
                const WipeCell& p = cells[i];
                dCopyImage(expected.get(), p.left, p.top, p.right - p.left, p.bottom - p.top,
                           end.get(), p.left, p.top, 15);
            }
            expect_screen(step, *expected);
        }
        // Disposal 1 leaves a frame in place. That lets each later frame carry just its own cell,
        // as the position and width below show, while the earlier cells stay visible.
        EXPECT_EQ(list[0]->GetDisposal(), 1);
        EXPECT_EQ(list[1]->GetDisposal(), 1);
        EXPECT_EQ(list[1]->GetLeft(), cells[0].left);
        EXPECT_EQ(list[1]->GetWidth(), cells[0].right - cells[0].left);
    }
}

// Four frames leave three strips for ten rows. The spare row goes to the first strip, which gives
// heights 4, 3 and 3 and tops 0, 4 and 7.
TEST_F(Transitions, StripWipeOnTenRowsTakesFourThreeThree) {
    use(8, 10);
    ASSERT_TRUE(MakeWipeTransition(list, attribute, *start, *end, 17, 4, {}, false, record));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1]->GetHeight(), 4);
    EXPECT_EQ(list[2]->GetTop(), 4);
    EXPECT_EQ(list[3]->GetHeight(), 3);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
}

// Laying a transparent cell over the screen cannot erase what is below it. The frames therefore
// cover the whole 8 x 6 screen and have disposal 2, which clears each one before the next is
// drawn.
TEST_F(Transitions, WipeToTransparentEndMakesWholeScreens) {
    end = MakeImage(8, 6, [](int x, int y) { return y < 3 ? EndColour(x, y) : 0u; });
    ASSERT_TRUE(MakeWipeTransition(list, attribute, *start, *end, 34, 7, {}, true, nullptr));
    ASSERT_EQ(list.size(), 7u);
    for (const auto& frame : list) {
        EXPECT_EQ(frame->GetDisposal(), 2);
        EXPECT_EQ(frame->GetWidth(), 8);
        EXPECT_EQ(frame->GetHeight(), 6);
    }
    EXPECT_TRUE(list.back()->IsTransparent());
}

TEST_F(Transitions, ScrollTopToBottomMovesTheContentDown) {
    ASSERT_TRUE(MakeScrollTransition(list, attribute, *start, *end, 129, 3, {}, nullptr));
    ASSERT_EQ(list.size(), 3u);
    expect_screen(0, *start);
    // Halfway through, the content has moved down 3 of the 6 rows: start rows 0 to 2 now fill rows
    // 3 to 5, and end rows 3 to 5 have entered at the top.
    dDirectImagePtr middle = MakeImage(
        8, 6, [](int x, int y) { return y < 3 ? EndColour(x, y + 3) : StartColour(x, y - 3); });
    expect_screen(1, *middle);
    expect_screen(2, *end);

    list.clear();
    ASSERT_TRUE(MakeScrollTransition(list, attribute, *start, *end, 131, 3, {}, nullptr));
    // Kind 131 moves to the left: start columns 4 to 7 fill the left half, and end columns 0 to 3
    // follow from the right.
    middle = MakeImage(
        8, 6, [](int x, int y) { return x < 4 ? StartColour(x + 4, y) : EndColour(x - 4, y); });
    expect_screen(0, *start);
    expect_screen(1, *middle);
    expect_screen(2, *end);
}

TEST_F(Transitions, RotationTurnsInQuarterTurnsAndEndsWhereItBegan) {
    // A square screen lets a quarter turn map pixels onto pixels, so the turned pictures can be
    // compared exactly.
    use(6, 6);
    ASSERT_TRUE(MakeRotateTransition(list, attribute, *start, 515, 5, {}, record));
    ASSERT_EQ(list.size(), 5u);
    expect_screen(0, *start);
    // Pixel (x, y) shows start pixel (y, 5 - x). The start's top left corner therefore appears at
    // (5, 0), which is a clockwise quarter turn.
    const dDirectImagePtr quarter =
        MakeImage(6, 6, [](int x, int y) { return StartColour(y, 5 - x); });
    const dDirectImagePtr half =
        MakeImage(6, 6, [](int x, int y) { return StartColour(5 - x, 5 - y); });
    expect_screen(1, *quarter);
    expect_screen(2, *half);
    expect_screen(4, *start);
    EXPECT_EQ(progress.back(), 5);

    list.clear();
    ASSERT_TRUE(MakeRotateTransition(list, attribute, *start, 516, 5, {}, nullptr));
    // Kind 516 turns the other way, so its third quarter turn looks like one clockwise turn.
    expect_screen(3, *quarter);
}

// The first frame is the untouched picture and the last has the full strength; with 20 frames,
// frame 10 has a strength of 50. The blur object is reused, so its strength must be set before
// each apply, and each result is owned by a temporary pointer.
TEST_F(Transitions, EffectRampsRunFromTheStartToFullStrength) {
    ASSERT_TRUE(MakeEffectTransition(list, attribute, *start, 257, 20, {}, nullptr));
    ASSERT_EQ(list.size(), 20u);
    kroEffectBlur blur;
    blur.type = 2;
    expect_screen(0, *start);
    blur.strength = 50;
    expect_screen(10, *reduced(*dDirectImagePtr(blur.apply(start.get()))));
    blur.strength = 100;
    expect_screen(19, *reduced(*dDirectImagePtr(blur.apply(start.get()))));

    // With two frames the one effect frame has the full-strength values.
    list.clear();
    ASSERT_TRUE(MakeEffectTransition(list, attribute, *start, 260, 2, {}, nullptr));
    kroEffectMosaic mosaic;
    mosaic.size = 50;
    expect_screen(1, *reduced(*dDirectImagePtr(mosaic.apply(start.get()))));
}

TEST_F(Transitions, EveryEffectKindMakesItsFramesAndEndPicture) {
    for (int kind : {257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 513, 514}) {
        list.clear();
        ASSERT_TRUE(MakeEffectTransition(list, attribute, *start, kind, 4, {}, nullptr)) << kind;
        EXPECT_EQ(list.size(), 4u);
        EXPECT_TRUE(MakeEndEffectFrame(attribute, *start, kind, {})) << kind;
    }
    // These kinds go through the cross-fade generator, but MakeEndEffectFrame serves them as well
    // as the kinds above.
    for (int kind : {267, 268, 269, 270}) {
        list.clear();
        ASSERT_TRUE(MakeEffectBlendTransition(list, attribute, *start, kind, 4, {}, nullptr));
        EXPECT_EQ(list.size(), 4u);
        EXPECT_TRUE(MakeEndEffectFrame(attribute, *start, kind, {})) << kind;
    }
    EXPECT_FALSE(MakeEndEffectFrame(attribute, *start, 17, {}));
    list.clear();
    // A wipe kind is refused before any frame is added, so the caller's list stays empty.
    EXPECT_FALSE(MakeEffectTransition(list, attribute, *start, 22, 4, {}, nullptr));
    EXPECT_TRUE(list.empty());
}

TEST_F(Transitions, WindReplaysItsSeededDraws) {
    // The wind reseeds from the clock for its streaks: a second that turns between the
    // transition and the replay below would change them.
    struct FixedClockSeed {
        FixedClockSeed() { dFixTimeSeed(7); }
        // Runs on leaving the test, also when an ASSERT returns early, so the fixed seed does not
        // carry over into other tests.
        ~FixedClockSeed() { dFixTimeSeed(-1); }
    } fixed_clock_seed;
    ASSERT_TRUE(MakeEffectTransition(list, attribute, *start, 514, 3, {}, nullptr));
    TransitionFrames again;
    // Puts the shared generator into a different state on purpose. The second run can only match
    // the first if the transition sets its own seed.
    dSrand(1);
    ASSERT_TRUE(MakeEffectTransition(again, attribute, *start, 514, 3, {}, nullptr));
    for (size_t step = 0; step < 3; ++step)
        EXPECT_EQ(MaxDifference(*screen(step), *ScreenAt(again, attribute, step)), 0);

    dSrand(19660106);
    // Has to be the first draw after seeding, as in the transition; another draw in between would
    // shift the value. A draw of 130, for example, gives strength 30 and density 70.
    const int r1 = dRand() % 100;
    kroEffectWind wind;
    wind.direction = 0;
    wind.strength = r1;
    wind.density = 100 - r1;
    expect_screen(1, *reduced(*dDirectImagePtr(wind.apply(start.get()))));
    // The final frame uses fixed values instead of drawn ones.
    wind.strength = wind.density = 50;
    expect_screen(2, *reduced(*dDirectImagePtr(wind.apply(start.get()))));
}

TEST_F(Transitions, CrossFadeBlendsToTheEffectResult) {
    ASSERT_TRUE(MakeEffectBlendTransition(list, attribute, *start, 267, 3, {}, nullptr));
    ASSERT_EQ(list.size(), 3u);
    kroEffectGrayscale grey;
    dDirectImagePtr result(grey.apply(start.get()));
    expect_screen(0, *start);
    // The middle frame mixes in the effect result at the same opacity of 64 that a three-frame
    // blend uses for its end picture.
    expect_screen(1, *reduced(*blended(*start, *result, 64)));
    expect_screen(2, *reduced(*result));
}

TEST_F(Transitions, GenerateChecksRunsAndTimesTheFrames) {
    std::vector<std::string> messages;
    const TransitionMessage show = [&](const std::string& text) { messages.push_back(text); };
    TransitionRequest request;
    request.attribute = &attribute;
    request.start = start.get();
    request.kind = 1;
    request.frames = 7;
    // This blend needs an end picture and the request has none yet, so it fails with the general
    // message.
    EXPECT_FALSE(GenerateTransition(list, request, show));
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to create the transition."}));

    messages.clear();
    request.end = end.get();
    request.frames = 2;
    EXPECT_FALSE(GenerateTransition(list, request, show));
    EXPECT_EQ(messages, (std::vector<std::string>{"Number of frames must exceed 3."}));

    messages.clear();
    request.frames = 7;
    ASSERT_TRUE(GenerateTransition(list, request, show));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(list.size(), 7u);
    // The delays are in hundredths of a second: five of 14 and two of 15 make 100, one second in
    // all.
    const int delays[] = {14, 14, 15, 14, 14, 15, 14};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(list[i]->GetDelay(), delays[i]);
    EXPECT_TRUE(list[0]->HasLocalPalette());

    request.kind = 99;
    EXPECT_FALSE(GenerateTransition(list, request, show));
    // An unknown kind fails without a message, so a caller has to look at the return value.
    EXPECT_TRUE(messages.empty());
}

TEST_F(Transitions, TransparentPixelsAndTheBackgroundPicture) {
    EXPECT_FALSE(HasTransparentPixels(start.get()));
    EXPECT_FALSE(HasTransparentPixels(nullptr));
    dDirectImagePtr background = MakeBackgroundImage(attribute);
    ASSERT_TRUE(background);
    // The background picture has the green of palette entry 1 with an alpha of 0, which is why it
    // counts as transparent although it has a colour.
    EXPECT_EQ(background->pixels(5)[7], 0x0000FF00u);
    EXPECT_TRUE(HasTransparentPixels(background.get()));

    // No picture: a frame of the background index, transparent all over.
    auto blank = MakeTransitionFrame(attribute, nullptr, {});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->GetWidth(), 8);
    EXPECT_EQ(blank->GetDisposal(), 1);
}
