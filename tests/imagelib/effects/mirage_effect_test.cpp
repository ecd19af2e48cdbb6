/*
 * Checks the mirage effect, which mixes displaced copies of an image, called ghosts here, into the
 * image itself. One test reads the displacements back from a single opaque pixel; another feeds
 * known displacements to a separate per-pixel formula and compares the results exactly. One form
 * of dMirageImage returns a new image, or null on failure, and the other fills a given destination
 * and returns a code. The remaining tests cover refused arguments, cancelling and different thread
 * counts.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "effects/mirage_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

// The destination pixel by its definition, for a given list of displacements.
uint32_t reference_pixel(const dDirectImage& src, int x, int y, const std::vector<dPoint>& table,
                         unsigned k) {
    const uint32_t s = src.pixels(y)[x];
    std::vector<uint32_t> ghosts;
    // A ghost at (x, y) comes from the pixel one displacement back. Places outside the image and
    // pixels with zero alpha are skipped, and the ghosts that remain share the whole weight k.
    for (const dPoint& d : table) {
        int gx = x - d.x, gy = y - d.y;
        if (gx >= 0 && gy >= 0 && gx < src.width() && gy < src.height() &&
            (src.pixels(gy)[gx] >> 24))
            ghosts.push_back(src.pixels(gy)[gx]);
    }
    const unsigned n = unsigned(ghosts.size());
    // Without ghosts the pixel is kept bit for bit, even the colour bits of a transparent one.
    if (n == 0) return s;
    uint32_t out = (s >> 24) ? (s & 0xFF000000u) : k << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned v = 0;
        if (s >> 24) {
            v = ((s >> shift) & 0xFF) * (255 - k);
            // Each share is truncated before it is added: two ghosts of value 1 at k = 255 give
            // 127 + 127 = 254, where a single division at the end would give 255.
            for (uint32_t g : ghosts)
                v += ((g >> shift) & 0xFF) * k / n;
            // Adding 255 keeps full white: (255 * 255 + 255) >> 8 = 255. At k = 0 each value comes
            // back unchanged.
            v = (v + 255) >> 8;
        } else {
            for (uint32_t g : ghosts)
                v += (g >> shift) & 0xFF;
            v /= n;
        }
        out |= v << shift;
    }
    return out;
}

// The displacements a mirage uses, read back from the ghosts of one opaque pixel in a
// transparent field: each lands at the pixel's place plus its displacement.
std::set<std::pair<int, int>> ghost_places(const dPoint& p1, const dPoint& p2, dMirageType type,
                                           int count) {
    // With the pixel at 20 of 0..40, displacements of up to 20 either way stay visible.
    auto field =
        make_direct(41, 41, [](int x, int y) { return x == 20 && y == 20 ? 0xFF808080u : 0u; });
    // Level 100 gives k = 25500 / 200 = 127, so a ghost on the transparent field is exactly
    // 0x7F808080, while the centre stays 0xFF808080 and is not collected.
    DirectPtr out(dMirageImage(field.get(), p1, p2, type, count, 100));
    std::set<std::pair<int, int>> places;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (out->pixels(y)[x] == 0x7F808080u) places.insert({x - 20, y - 20});
    return places;
}

using Places = std::set<std::pair<int, int>>;

} // namespace

TEST(MirageImage, DisplacementsStepAlongTheLineAndAroundTheCircle) {
    EXPECT_EQ(ghost_places(dPoint(0, 0), dPoint(3, 1), dMirageLine, 4),
              (Places{{3, 1}, {-3, -1}, {6, 2}, {-6, -2}}));
    EXPECT_EQ(ghost_places(dPoint(0, 0), dPoint(10, 0), dMirageCircle, 4),
              (Places{{10, 0}, {0, 10}, {-10, 0}, {0, -10}}));
    // Steep and vertical lines step along y.
    EXPECT_EQ(ghost_places(dPoint(1, 0), dPoint(2, 5), dMirageLine, 2), (Places{{2, 5}, {0, -5}}));
    // The step is (0, 3), applied forwards, backwards, then twice forwards from y = 1: 4, -2 and
    // 7.
    EXPECT_EQ(ghost_places(dPoint(2, 1), dPoint(2, 4), dMirageLine, 3),
              (Places{{2, 4}, {2, -2}, {2, 7}}));
}

TEST(MirageImage, MixesGhostsByTheirWeight) {
    // Displacements (5, 0): every pixel with an opaque pixel five columns to its left.
    const std::vector<dPoint> one = {dPoint(5, 0)};
    const std::vector<dPoint> line = {dPoint(3, 1), dPoint(-3, -1), dPoint(6, 2), dPoint(-6, -2)};
    struct Case {
        dPoint p1, p2;
        int count;
        const std::vector<dPoint>* table;
    };
    const Case cases[] = {{dPoint(0, 0), dPoint(5, 0), 1, &one},
                          {dPoint(0, 0), dPoint(3, 1), 4, &line}};
    for (auto [w, h] : {std::pair{1, 1}, {13, 1}, {1, 9}, {14, 8}})
        for (const auto& c : cases)
            for (int level : {0, 100, 1000, 30000}) {
                // Noise with about a quarter of the pixels transparent.
                auto src = noise_direct(w, h, 23);
                // Only alpha is cleared, so the leftover colour bits show whether a transparent
                // pixel without ghosts is really copied.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if ((src->pixels(y)[x] >> 24) < 0x40) src->pixels(y)[x] &= 0xFFFFFF;
                DirectPtr out(dMirageImage(src.get(), c.p1, c.p2, dMirageLine, c.count, level));
                ASSERT_TRUE(out);
                // The four levels give k = 255, 127, 23 and 0.
                const unsigned k = unsigned(25500 / (level + 100));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(out->pixels(y)[x], reference_pixel(*src, x, y, *c.table, k))
                            << w << "x" << h << " count " << c.count << " level " << level << " at "
                            << x << "," << y;
            }
}

TEST(MirageImage, CodesLeaveTheDestinationUntouchedAndCancelKeepsRows) {
    // One thread: the rows after the cancelled one stay as they were.
    ThreadCountScope one_thread(1);
    auto src = noise_direct(6, 4);
    auto dst = make_direct(6, 4, [](int, int) { return 0u; });
    auto other = noise_direct(4, 6);
    const dPoint a(0, 0), b(2, 1);
    EXPECT_EQ(dMirageImage(dst.get(), nullptr, a, b, dMirageLine, 1, 0), -1110);
    EXPECT_EQ(dMirageImage(nullptr, src.get(), a, b, dMirageLine, 1, 0), -1110);
    EXPECT_EQ(src->error(), -1110);
    // 4 x 6 holds as many pixels as 6 x 4, so comparing pixel counts would not catch this.
    EXPECT_EQ(dMirageImage(other.get(), src.get(), a, b, dMirageLine, 1, 0), -1110);
    EXPECT_EQ(dMirageImage(dst.get(), src.get(), a, b, dMirageLine, 0, 0), -1100);
    EXPECT_EQ(dMirageImage(dst.get(), src.get(), a, b, dMirageLine, 1, -1), -1100);
    // Equal points leave the circle with a radius of zero.
    EXPECT_EQ(dMirageImage(dst.get(), src.get(), b, b, dMirageCircle, 3, 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    for (uint32_t p : pixels_of(*dst))
        EXPECT_EQ(p, 0u);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dMirageImage(empty.get(), a, b, dMirageLine, 1, 0), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    // Made before the monitor is attached, so the cancel cannot reach it.
    DirectPtr whole(dMirageImage(src.get(), a, b, dMirageCircle, 5, 10));
    ProgressRecorder progress;
    progress.cancel_at = 2;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dMirageImage(dst.get(), src.get(), a, b, dMirageCircle, 5, 10), -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(progress.calls[0].id, dMirageProgressId);
    EXPECT_EQ(progress.calls[0].total, 5);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(dst->pixels(1)[x], whole->pixels(1)[x]);
        EXPECT_EQ(dst->pixels(2)[x], 0u);
    }
}

TEST(MirageImage, ThreadCountsGiveTheSameBytes) {
    auto src = noise_direct(41, 33, 8);
    for (int y = 0; y < 33; ++y)
        src->pixels(y)[(7 * y) % 41] &= 0x00FFFFFF;
    expect_same_for_thread_counts([&] {
        DirectPtr line(dMirageImage(src.get(), {3, 2}, {20, 11}, dMirageLine, 4, 30));
        DirectPtr circle(dMirageImage(src.get(), {20, 16}, {26, 19}, dMirageCircle, 5, 0));
        // Both results are joined so that one comparison covers the line and the circle.
        auto bytes = pixels_of(*line);
        const auto more = pixels_of(*circle);
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    });
}
