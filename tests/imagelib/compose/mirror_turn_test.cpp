/*
 * Exercises turns by 90 and 180 degrees and the two mirrors on small images, comparing whole pixel
 * lists or single known pixels. The operations come in two forms: one returns a new image, which
 * the tests hold in an owning pointer, or null on failure; the other fills a destination that must
 * already have the right size and returns a code. Both leave their code in the source image's
 * error, and progress and cancelling also go through the monitor set on the source.
 */
#include <gtest/gtest.h>

#include "compose/mirror_image.h"
#include "compose/quarter_turn.h"
#include "core/model/fixed_colormaps.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

// Pixel values that name their own position: 0x0100 * y + x.
uint32_t at(int x, int y) {
    // x fills the low byte and y the next, so at(2, 1) is 0xFF000102; x must stay below 256 or it
    // would run into y.
    return 0xFF000000u | uint32_t(y << 8 | x);
}

} // namespace

TEST(QuarterTurn, ThreeByTwoClockwiseReadsLeftColumnBottomUp) {
    auto src = make_direct(3, 2, at);
    DirectPtr out(dRotate90Image(src.get(), dRotate90Clockwise));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), 2);
    ASSERT_EQ(out->height(), 3);
    // Output pixel (x, y) comes from source (y, 1 - x), so each output row is one source column
    // read from the bottom up.
    EXPECT_EQ(pixels_of(*out),
              (std::vector<uint32_t>{at(0, 1), at(0, 0), at(1, 1), at(1, 0), at(2, 1), at(2, 0)}));
    DirectPtr back(dRotate90Image(out.get(), dRotate90CounterClockwise));
    EXPECT_EQ(pixels_of(*back), pixels_of(*src));
}

TEST(QuarterTurn, FourTurnsAndTwoMirrorsAreIdentities) {
    auto src = noise_direct(7, 4);
    DirectPtr a(dRotate90Image(src.get(), dRotate90Clockwise));
    // The new image is made before reset frees the old one, so a can be its own source. Sizes go
    // 4x7, 7x4, 4x7 and back to 7x4.
    for (int i = 0; i < 3; ++i)
        a.reset(dRotate90Image(a.get(), dRotate90Clockwise));
    EXPECT_EQ(pixels_of(*a), pixels_of(*src));

    DirectPtr h(dMirrorHImage(src.get())), hh(dMirrorHImage(h.get()));
    DirectPtr v(dMirrorVImage(src.get())), vv(dMirrorVImage(v.get()));
    // Without this, a mirror that merely copied would still pass the twice-is-identity check.
    EXPECT_NE(pixels_of(*h), pixels_of(*src));
    EXPECT_EQ(pixels_of(*hh), pixels_of(*src));
    EXPECT_NE(pixels_of(*v), pixels_of(*src));
    EXPECT_EQ(pixels_of(*vv), pixels_of(*src));

    // A half turn is both mirrors.
    DirectPtr hv(dMirrorVImage(h.get())), half(dRotate90Image(src.get(), dRotate180));
    EXPECT_EQ(pixels_of(*half), pixels_of(*hv));
}

TEST(QuarterTurn, OtherTypesCopyAndKeepTheSize) {
    auto src = noise_direct(5, 3);
    // A type that names no turn gives a plain copy at the source's size, not an error.
    for (int type : {0, 7, -1}) {
        DirectPtr out(dRotate90Image(src.get(), dRotate90Type(type)));
        EXPECT_EQ(pixels_of(*out), pixels_of(*src)) << type;
    }
    long w = 0, h = 0;
    dGetRotate90ImageSize(&w, &h, 5, 3, dRotate90Type(7));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    dGetRotate90ImageSize(&w, &h, 5, 3, dRotate90CounterClockwise);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 5);
}

TEST(QuarterTurn, SinglePixelIsUnchangedByEveryOperation) {
    auto one = make_direct(1, 1, [](int, int) { return 0x12345678u; });
    for (int type = 0; type <= 3; ++type) {
        DirectPtr out(dRotate90Image(one.get(), dRotate90Type(type)));
        EXPECT_EQ(out->pixels(0)[0], 0x12345678u);
    }
    DirectPtr h(dMirrorHImage(one.get())), v(dMirrorVImage(one.get()));
    EXPECT_EQ(h->pixels(0)[0], 0x12345678u);
    EXPECT_EQ(v->pixels(0)[0], 0x12345678u);
}

TEST(QuarterTurn, CodesOfMissingAndMismatchedImages) {
    auto src = noise_direct(3, 2);
    auto same = noise_direct(3, 2);
    // The cast picks an overload, since a bare nullptr would fit both the direct and the palette
    // image versions.
    EXPECT_EQ(dRotate90Image(static_cast<dDirectImage*>(nullptr), nullptr, dRotate180), -1200);
    EXPECT_EQ(dRotate90Image(nullptr, src.get(), dRotate180), -1200);
    EXPECT_EQ(src->error(), -1200);
    // A 3x2 source turned clockwise needs a 2x3 destination, so a 3x2 one is refused, while the
    // half turn below accepts it and resets the source's error to 0.
    EXPECT_EQ(dRotate90Image(same.get(), src.get(), dRotate90Clockwise), -1120);
    EXPECT_EQ(src->error(), -1120);
    EXPECT_EQ(dRotate90Image(same.get(), src.get(), dRotate180), 0);
    EXPECT_EQ(src->error(), 0);

    auto narrow = noise_direct(2, 2);
    // The mirrors give -1110 for a missing image and for a wrong size alike, where the turns tell
    // -1200 from -1120.
    EXPECT_EQ(dMirrorHImage(static_cast<dDirectImage*>(nullptr), nullptr), -1110);
    EXPECT_EQ(dMirrorHImage(narrow.get(), src.get()), -1110);
    EXPECT_EQ(dMirrorVImage(nullptr, src.get()), -1110);
    EXPECT_EQ(src->error(), -1110);

    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dMirrorHImage(empty.get()), nullptr);
    EXPECT_EQ(empty->error(), -1110);
    EXPECT_EQ(dRotate90Image(empty.get(), dRotate90Clockwise), nullptr);
    EXPECT_EQ(empty->error(), -1120);
}

TEST(QuarterTurn, PaletteImagesMoveIndexAndAlphaAndCarryTheColormap) {
    // The high byte is x + 1 and the low byte 10 * y + x, so source (2, 1) holds 0x030C, and a
    // move that dropped either byte would show.
    auto src = make_pseudo(3, 2, [](int x, int y) { return (x + 1) << 8 | (10 * y + x); });
    src->set_colormap(dGreyscaleColormap());
    PseudoPtr turned(dRotate90Image(src.get(), dRotate90Clockwise));
    ASSERT_TRUE(turned);
    ASSERT_TRUE(turned->colormap());
    EXPECT_EQ(turned->colormap()->size(), src->colormap()->size());
    EXPECT_EQ(turned->pixels(0)[0], 0x010A); // source (0, 1)
    EXPECT_EQ(turned->pixels(2)[1], 0x0302); // source (2, 0)

    // In place, the destination keeps its own colormap (here none).
    auto dst = make_pseudo(2, 3, [](int, int) { return 0; });
    ASSERT_EQ(dRotate90Image(dst.get(), src.get(), dRotate90Clockwise), 0);
    EXPECT_EQ(dst->colormap(), nullptr);
    EXPECT_EQ(pixels_of(*dst), pixels_of(*turned));

    PseudoPtr mirrored(dMirrorHImage(src.get()));
    ASSERT_TRUE(mirrored->colormap());
    EXPECT_EQ(mirrored->pixels(1)[0], 0x030C);
    PseudoPtr flipped(dMirrorVImage(src.get()));
    EXPECT_EQ(flipped->pixels(0)[2], 0x030C);
}

TEST(QuarterTurn, ProgressTotalsAndCancel) {
    auto src = noise_direct(4, 3);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    auto dst = noise_direct(3, 4);
    ASSERT_EQ(dRotate90Image(dst.get(), src.get(), dRotate90Clockwise), 0);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls[0].id, dRotate90ProgressId);
    EXPECT_EQ(rec.calls[0].total, 3); // the source's height, not the destination's
    // The four destination rows carry the count to 4, past the total of 3, and the last call
    // reports the total again.
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4, 3}));

    ProgressRecorder mirror;
    arg = mirror.arg();
    src->set_monitor_arg(&arg);
    auto same = noise_direct(4, 3);
    ASSERT_EQ(dMirrorVImage(same.get(), src.get()), 0);
    EXPECT_EQ(mirror.calls[0].id, dMirrorVProgressId);
    EXPECT_EQ(mirror.currents(), (std::vector<int>{0, 1, 2, 3, 3}));

    ProgressRecorder cancel;
    cancel.cancel_at = 1;
    arg = cancel.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dMirrorHImage(same.get(), src.get()), -3000);
    EXPECT_EQ(src->error(), -3000);
    // Only the recorded calls are dropped; cancel_at stays 1, so the allocating form is cancelled
    // too and returns null, with the code left on the source.
    cancel.calls.clear();
    EXPECT_EQ(dMirrorHImage(src.get()), nullptr);
    EXPECT_EQ(src->error(), -3000);
}
