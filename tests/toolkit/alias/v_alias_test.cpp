/*
 * Runs small GIF pictures through the alias library, both by its function table Ulm() and by
 * vAlias, the class that wraps one of its images. GifBytes builds the bytes, GifFile puts them on
 * disk, load() has the library read them into a new vAlias, and the tests then query, convert,
 * draw or empty the result. Taking the rows out leaves the alias invalid, so anything else wanted
 * from it has to be fetched first. Expected colours come from grey(), and expected indices often
 * from a ramp, (y * width + x) % modulus.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/drawing/device_context.h"
#include "support/gif_bytes.h"
#include "support/limited_child.h"
#include "support/temp_dir.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/alias/ulm_interface.h"
#include "toolkit/alias/v_alias.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/display/transparency_kind.h"

namespace fs = std::filesystem;

namespace {

// Grey table entry i of gif_bytes.h: (10i, 10i + 1, 10i + 2).
uint32_t grey(int i) {
    // Alpha is 255, so the value compares directly with an opaque true-colour pixel: grey(2) is
    // 0xFF141516, from 20, 21 and 22.
    return 0xFF000000u | uint32_t(10 * i) << 16 | uint32_t(10 * i + 1) << 8 | uint32_t(10 * i + 2);
}

/// Writes a GIF file for one test and removes it afterwards.
class GifFile {
  public:
    explicit GifFile(const Bytes& bytes) : path_(scratch_.write("alias.gif", bytes)) {}
    const char* path() const { return path_.c_str(); }

  private:
    // Declared before path_, because members are initialised in this order and path_ is made by a
    // call on scratch_.
    TempDir scratch_;
    std::string path_;
};

/// Two frames on a 4 x 3 screen; the first is 3 x 2 at (1, 1), indices 0 1 2 / 3 0 1, with
/// index 0 transparent.
Bytes two_frames() {
    GifBytes g;
    // The first frame is smaller than the screen and set off from its corner, so a test can tell
    // frame size and position from screen size and origin.
    g.start(4, 3, 2).control(0, true, 10, 0).image(3, 2, {0, 1, 2, 3, 0, 1}, 1, 1);
    // The second frame fills the screen and has no transparent index, so its values cannot be
    // mistaken for those of the first.
    g.control(0, false, 10, 0).image(4, 3, ramp(4, 3, 4)).end();
    return g.b;
}

// Releases in two steps: destroy() has to run while the object still exists, then the object
// itself is deleted. unique_ptr does not call a deleter for null, so no check is needed.
struct AliasDeleter {
    void operator()(vAlias* a) const {
        a->destroy();
        delete a;
    }
};
using AliasPtr = std::unique_ptr<vAlias, AliasDeleter>;

// Hands back an alias whether or not the file was read; callers check alias_valid or pass result
// to get the library's code. The monitor, if given, is asked during the load and can stop it.
AliasPtr load(const char* path, eIMonitor* monitor = nullptr, int* result = nullptr) {
    AliasPtr alias(vAlias::create());
    int r = Ulm().alias_load(alias->alias(), path, monitor);
    if (result) *result = r;
    return alias;
}

} // namespace

TEST(UlmInterface, EveryOrdinalIsBound) {
    EXPECT_TRUE(Ulm().bound);
}

TEST(VAlias, HoldsTheFirstFrameAndCountsTheRest) {
    GifFile file(two_frames());
    AliasPtr alias = load(file.path());
    const eImageAlias* a = alias->alias();
    ASSERT_TRUE(Ulm().alias_valid(a));
    int size[2], at[2];
    // The size is that of the frame, 3 x 2, not of the 4 x 3 screen; the frame's place on the
    // screen is reported separately.
    EXPECT_EQ(Ulm().alias_size(a, size)[0], 3);
    EXPECT_EQ(size[1], 2);
    Ulm().alias_position(a, at);
    EXPECT_EQ(at[0], 1);
    EXPECT_EQ(at[1], 1);
    EXPECT_EQ(Ulm().alias_kind(a), 6);
    EXPECT_EQ(Ulm().alias_transparency(a), 2);
    EXPECT_EQ(Ulm().alias_transparent_index(a), 0);
    EXPECT_TRUE(Ulm().alias_animated(a));
    EXPECT_EQ(Ulm().alias_index_at(a, 2, 0), 2);
    // Columns run from 0 to 2, so x = 3 is the first one outside and answers -1 instead of an
    // index.
    EXPECT_EQ(Ulm().alias_index_at(a, 3, 0), -1);

    // Making entry 3 transparent also makes entry 0 opaque again: at the end its flag is 255 and
    // that of entry 3 is 0. Giving entry 3 a new colour afterwards does not bring its opacity
    // back.
    EXPECT_TRUE(Ulm().alias_set_transparent(alias->alias(), 3));
    EXPECT_EQ(Ulm().alias_transparent_index(a), 3);
    EXPECT_TRUE(Ulm().alias_set_color(alias->alias(), 3, 0x123456));
    // The colormap has 4 entries, so index 4 is the first that is refused.
    EXPECT_FALSE(Ulm().alias_set_color(alias->alias(), 4, 0));
    std::unique_ptr<dPseudoImage> pseudo(alias->to_pseudo());
    ASSERT_NE(pseudo, nullptr);
    EXPECT_EQ((*pseudo->colormap())[3].r, 0x12);
    EXPECT_EQ((*pseudo->colormap())[3].flag, 0);
    EXPECT_EQ((*pseudo->colormap())[0].flag, 255);
}

// The alias's rows taken over as a palette DIB make the DIB a toolkit image builds of its
// palette image: rows padded to 4 bytes and turned bottom first, pixels of a transparent
// entry or past the colormap given the transparent entry unless the image is opaque.
TEST(VAlias, TakesItsRowsAsThePaletteDibOfItsPaletteImage) {
    struct Case {
        int width, height;
        bool keyed;  // index 2 transparent
        int modulus; // indices up to modulus - 1; 4 colormap entries
    } cases[] = {
        {4, 3, false, 4}, {5, 3, true, 4}, {7, 4, true, 8}, {6, 1, false, 8}, {3, 5, true, 4}};
    for (const Case& c : cases)
        for (const int mode : {vTransparencyOpaque, vTransparencyUnknown}) {
            GifBytes g;
            g.start(c.width, c.height, 2);
            if (c.keyed) g.control(0, true, 0, 2);
            // The image data is written with 3 bits in mind: indices up to 7 need them, though a
            // table of 4 entries would need only 2.
            g.descriptor(0, 0, c.width, c.height)
                .data(ramp(c.width, c.height, c.modulus), c.width, c.height, 3);
            GifFile file(g.end().b);
            AliasPtr alias = load(file.path());
            ASSERT_TRUE(Ulm().alias_valid(alias->alias()));
            // The expected DIB is built first, since take_index_dib empties the alias and
            // to_pseudo would then have nothing to convert.
            const std::unique_ptr<dPseudoImage> pseudo(alias->to_pseudo());
            const std::unique_ptr<kroIndex8bDib> want(CreateIndexDib(pseudo.get(), mode, true));
            ASSERT_NE(want, nullptr);

            const std::unique_ptr<kroIndex8bDib> got(alias->take_index_dib(mode));
            const std::string at = std::to_string(c.width) + " x " + std::to_string(c.height) +
                                   " mode " + std::to_string(mode);
            ASSERT_NE(got, nullptr) << at;
            EXPECT_FALSE(Ulm().alias_valid(alias->alias())) << at;
            ASSERT_EQ(got->width(), want->width()) << at;
            ASSERT_EQ(got->height(), want->height()) << at;
            ASSERT_EQ(got->colour_count(), want->colour_count()) << at;
            EXPECT_EQ(std::memcmp(got->colour_table(), want->colour_table(),
                                  sizeof(RGBQUAD) * size_t(want->colour_count())),
                      0)
                << at;
            // Whole strides are compared, so the padding must match too: at width 5 the stride is
            // 8, and the 3 spare bytes of each row count.
            EXPECT_EQ(std::memcmp(got->bits(), want->bits(),
                                  size_t(want->stride()) * size_t(want->height())),
                      0)
                << at;
        }
}

// The rows handed over lie the asked distance apart, the bytes between them zero, whether
// that is the raster's own spacing (rows padded to 4 bytes), more or less.
TEST(VAlias, HandsItsRowsOverAtTheSpacingAsked) {
    constexpr int kWidth = 5, kHeight = 3;
    // Width 5 padded to 4 bytes gives 8; 13 leaves 8 spare bytes a row, and 5 sets the rows end to
    // end.
    for (const int row_bytes : {8, 13, 5}) {
        GifBytes g;
        g.start(kWidth, kHeight, 2).image(kWidth, kHeight, ramp(kWidth, kHeight, 4));
        GifFile file(g.end().b);
        AliasPtr alias = load(file.path());
        dPixelBlock rows;
        ASSERT_EQ(Ulm().alias_take_rows(alias->alias(), &rows, row_bytes), 0) << row_bytes;
        EXPECT_FALSE(Ulm().alias_valid(alias->alias()));
        ASSERT_EQ(rows.size(), size_t(row_bytes) * kHeight) << row_bytes;
        // With 8 bytes a row, byte 10 is x = 2 of row 1 and holds (5 + 2) % 4 = 3, while bytes 13
        // to 15 are padding and hold 0.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < row_bytes; ++x)
                EXPECT_EQ(rows.data()[y * row_bytes + x], x < kWidth ? (y * kWidth + x) % 4 : 0)
                    << row_bytes << " at " << x << ", " << y;
    }
    GifFile file(two_frames());
    AliasPtr alias = load(file.path());
    dPixelBlock rows;
    // A refused request takes nothing: the alias stays valid and keeps its rows.
    EXPECT_EQ(Ulm().alias_take_rows(alias->alias(), &rows, 2), -5); // narrower than the image
    EXPECT_TRUE(Ulm().alias_valid(alias->alias()));
}

// A copy holds rows of its own: the source's handed over, the copy's are still there.
TEST(VAlias, ACopyHoldsRowsOfItsOwn) {
    GifFile file(two_frames());
    AliasPtr source = load(file.path());
    AliasPtr copy(vAlias::create());
    ASSERT_EQ(Ulm().alias_copy(copy->alias(), source->alias()), 0);
    dPixelBlock rows;
    // The source gives up its rows before the copy is read, so a copy that merely pointed at them
    // would fail the checks below.
    ASSERT_EQ(Ulm().alias_take_rows(source->alias(), &rows, 4), 0);
    const eImageAlias* a = copy->alias();
    int size[2], at[2];
    EXPECT_EQ(Ulm().alias_size(a, size)[0], 3);
    EXPECT_EQ(Ulm().alias_position(a, at)[1], 1);
    EXPECT_EQ(Ulm().alias_transparent_index(a), 0);
    EXPECT_EQ(Ulm().alias_index_at(a, 2, 0), 2);
    EXPECT_EQ(Ulm().alias_index_at(a, 0, 1), 3);
}

// A big GIF is held once: the reader's raster becomes the alias's rows, and the reader grows
// it to the picture's size and no further, where a copy beside it or a last step of half
// the size again would need more than the room below.
TEST(VAlias, ABigGifLoadsIntoItsOwnRaster) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "a sanitizer's address space cannot be limited";
    // One width is a multiple of 4 and the other is not, so both padded and unpadded rows are
    // covered.
    for (const int width : {4000, 4001}) {
        constexpr int kHeight = 3000;
        GifBytes g;
        g.start(width, kHeight, 2).image(width, kHeight, ramp(width, kHeight, 4));
        // At 4000 x 3000 the raster takes 12,000,000 bytes and the limit is 15,000,000: a second
        // raster would bring it to 24,000,000, and growth by half to 18,000,000.
        GifFile file(g.end().b);
        // The picture's bytes and a quarter: room for its raster, not for a second one.
        const ChildReport report = in_limited_child(int64_t(width) * kHeight * 5 / 4, [&] {
            // Starts at 1 so that the 0 in the answer can come only from the load. The child hands
            // its findings back as text.
            int loaded = 1;
            AliasPtr alias = load(file.path(), nullptr, &loaded);
            const eImageAlias* a = alias->alias();
            return std::to_string(loaded) + " " + std::to_string(Ulm().alias_index_at(a, 1, 0)) +
                   " " + std::to_string(Ulm().alias_index_at(a, width - 1, kHeight - 1));
        });
        ASSERT_TRUE(report.exited);
        // The last pixel has the ramp's last index: 11,999,999 % 4 = 3 for width 4000, and
        // 12,002,999 % 4 = 3 for width 4001.
        const int64_t last = int64_t(width) * kHeight - 1;
        EXPECT_EQ(report.answer, "0 1 " + std::to_string(last % 4)) << width;
    }
}

TEST(VAlias, KeepsTheTransparencyOfAControlBeforeTheLoopBlock) {
    GifBytes g;
    // The loop block stands between the control and the image it belongs to. If the control were
    // forgotten there, pixel 0 would come out as grey(0), 0xFF000102, instead of 0.
    g.start(2, 1, 2).control(0, true, 10, 0).netscape(0).image(2, 1, {0, 1});
    g.control(0, false, 10, 0).image(2, 1, {1, 1}).end();
    GifFile file(g.b);
    AliasPtr alias = load(file.path());
    ASSERT_TRUE(Ulm().alias_valid(alias->alias()));
    EXPECT_EQ(Ulm().alias_transparent_index(alias->alias()), 0);
    std::unique_ptr<dDirectImage> direct(alias->to_direct());
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->pixels(0)[0], 0u);
    EXPECT_EQ(direct->pixels(0)[1], grey(1));
}

TEST(VAlias, ConvertsToPaletteAndTrueColourImages) {
    GifFile file(two_frames());
    AliasPtr alias = load(file.path());
    std::unique_ptr<dPseudoImage> pseudo(alias->to_pseudo());
    ASSERT_NE(pseudo, nullptr);
    ASSERT_EQ(pseudo->width(), 3);
    ASSERT_EQ(pseudo->height(), 2);
    EXPECT_EQ(pseudo->colormap()->size(), 4);
    EXPECT_EQ(pseudo->pixels(0)[0], 0x0000); // the transparent entry: alpha 0
    // A palette pixel carries alpha in its high byte and the index in its low byte, so 0xFF01 is
    // opaque index 1.
    EXPECT_EQ(pseudo->pixels(0)[1], 0xFF01);
    EXPECT_EQ(pseudo->pixels(1)[0], 0xFF03);
    EXPECT_EQ((*pseudo->colormap())[2].g, 21);
    EXPECT_EQ((*pseudo->colormap())[2].id, 2);

    std::unique_ptr<dDirectImage> direct(alias->to_direct());
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct->width(), 3);
    // A transparent pixel becomes 0 as a whole; the colour of its entry is not kept under alpha 0.
    EXPECT_EQ(direct->pixels(0)[0], 0u);
    EXPECT_EQ(direct->pixels(0)[2], grey(2));
    EXPECT_EQ(direct->pixels(1)[0], grey(3));
}

TEST(VAlias, FailedLoadsLeaveAnInvalidAlias) {
    int result = 0;
    AliasPtr missing = load("/nonexistent/none.gif", nullptr, &result);
    EXPECT_LT(result, 0);
    EXPECT_FALSE(Ulm().alias_valid(missing->alias()));
    EXPECT_EQ(missing->to_direct(), nullptr);
    EXPECT_EQ(missing->to_pseudo(), nullptr);
    auto target = make_direct(4, 4, 0xFF00FF00);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    // The alias object exists even though nothing was loaded, so drawing it is a legal call that
    // reports -5.
    EXPECT_EQ(missing->draw_fit(&dc, {0, 0, 4, 4}, 0, {}, false, false), -5);

    struct Cancel : eIMonitor {
        int calls = 0;
        // Counts the call, then returns 0, which tells the load to stop; the load answers -3000
        // and leaves no valid image behind.
        int progress(int, int, int, int) override { return ++calls, 0; }
    } cancel;
    GifFile file(two_frames());
    AliasPtr cancelled = load(file.path(), &cancel, &result);
    EXPECT_EQ(result, -3000);
    EXPECT_GT(cancel.calls, 0);
    EXPECT_FALSE(Ulm().alias_valid(cancelled->alias()));
}

TEST(VAlias, DrawsScaledOverTheBackground) {
    GifFile file(two_frames());
    AliasPtr alias = load(file.path());
    const uint32_t background = 0xFF00FF00;
    struct Case {
        int fit;
        vRect dest;
        int scale; // pixels per image pixel
    } cases[] = {
        {1, {2, 1, 10, 10}, 1}, {0, {2, 1, 2, 1}, 1}, {2, {2, 1, 6, 5}, 2}, {3, {2, 1, 6, 4}, 2}};
    for (const Case& c : cases) {
        auto target = make_direct(12, 12, background);
        platform::DeviceContext dc(platform::SurfaceOf(target.get()));
        ASSERT_EQ(alias->draw_fit(&dc, c.dest, c.fit, {}, false, false), 0) << c.fit;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const int ix = (x - c.dest.x) / c.scale, iy = (y - c.dest.y) / c.scale;
                // Division rounds towards zero, so with dest.x = 2 and scale 2, x = 1 gives ix =
                // 0. The comparisons with dest are what keep such pixels outside.
                bool inside = x >= c.dest.x && y >= c.dest.y && x < c.dest.x + c.dest.w &&
                              y < c.dest.y + c.dest.h && ix < 3 && iy < 2;
                const int index[2][3] = {{0, 1, 2}, {3, 0, 1}};
                // Index 0 is transparent and leaves the background. For fit 2, pixel (4, 3) maps
                // to ix = 1, iy = 1, which is index 0, while (6, 1) maps to index 2 and shows
                // grey(2).
                uint32_t want = inside && index[iy][ix] ? grey(index[iy][ix]) : background;
                ASSERT_EQ(target->pixels(y)[x], want) << "fit " << c.fit << " at " << x << "," << y;
            }
    }

    // A destination the scaled image does not reach draws nothing.
    auto target = make_direct(12, 12, background);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    alias->draw_scaled(&dc, {0, 0, 5, 5}, {20, 20}, 1.0f, 1.0f, false);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(target->pixels(y)[x], background);
}

TEST(VAlias, TallImagesAreDrawnInBands) {
    Bytes indices = ramp(2, 150, 4);
    GifBytes g;
    g.start(2, 150, 2).image(2, 150, indices).end();
    GifFile file(g.b);
    AliasPtr alias = load(file.path());
    // The target starts at 0, a value grey() cannot give as its alpha is 255, so a row that no
    // band drew would be noticed.
    auto target = make_direct(2, 150, 0);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    ASSERT_EQ(alias->draw_fit(&dc, {0, 0, 2, 150}, 0, {}, true, false), 0);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 2; ++x)
            ASSERT_EQ(target->pixels(y)[x], grey(indices[size_t(y * 2 + x)]));
}

TEST(VRect, IntersectAndMove) {
    // The common part is (5, 6) with size 5 x 4.
    EXPECT_EQ(vRect(0, 0, 10, 10).intersect({5, 6, 10, 10}).size().x, 5);
    // The rectangles touch at x = 2 but share no area, and the result is then zero throughout
    // instead of an empty rectangle at x = 2.
    vRect none = vRect(0, 0, 2, 2).intersect({2, 0, 3, 3});
    EXPECT_EQ(none.x + none.y + none.w + none.h, 0);
    vRect moved = vRect(4, 5, 1, 1) - vPoint(1, 2);
    EXPECT_EQ(moved.x, 3);
    EXPECT_EQ(moved.y, 3);
}
