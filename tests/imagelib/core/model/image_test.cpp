/*
 * Checks the image classes from their pixel memory up to the operations on whole images. The first
 * tests cover buffers: alignment, row padding, refused sizes, ownership, reuse on reshape and
 * copying. The next ones run copying, promotion of palette images and alpha maps, including
 * clipping, progress, cancelling and equal results for every thread count. Operations return 0 or
 * a negative code and leave failures on the source image, and the forms that create an image
 * return null instead. Geometry, colour packing and the arithmetic switch close the set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/cpu_features.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/model/pixel_memory.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

using DirectPtr = dDirectImagePtr;

// Uses EXPECT because the fatal ASSERT macros need a function that returns void.
DirectPtr direct(int w, int h, uint32_t fill) {
    DirectPtr image(dCreateDirectImage());
    EXPECT_EQ(image->set_dimension(w, h, nullptr), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = fill;
    return image;
}

int freed_count = 0;
// Releases with std::free, so it may be given only to images whose buffer came from malloc.
void counting_free(unsigned char* p) {
    ++freed_count;
    std::free(p);
}

bool huge_page_aligned(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % dHugePageBytes == 0;
}

/// The flags the kernel keeps for the mapping that holds address p ("hg": huge pages
/// advised), or "" where /proc/self/smaps does not tell.
std::string mapping_flags(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping starts with a line such as "7f00-7f80 ..." in hex, end exclusive. The field
        // lines below it fail this parse and belong to the last range read, so the first VmFlags
        // line seen while inside is the right one.
        if (range >> std::hex >> start >> dash >> end && dash == '-')
            inside = start <= address && address < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

} // namespace

TEST(ImageModel, LargeBuffersStartOnHugePagesAndAskForThem) {
    // 4096 x 2048 RGBA is exactly the size from which buffers go on huge pages.
    static_assert(size_t(4096) * 2048 * 4 == dHugeBufferBytes);
    dDirectImage large;
    ASSERT_EQ(large.set_dimension(4096, 2048, nullptr), 0);
    EXPECT_TRUE(huge_page_aligned(large.buffer()));
    dDirectImage copy(large);
    ASSERT_NE(copy.buffer(), nullptr);
    EXPECT_TRUE(huge_page_aligned(copy.buffer()));
    // 4200 x 2100 x 4 is 35.28 million bytes, more than the 33.55 million held so far, so this
    // must allocate. The 37.84 million of the next reshape then fit into the spare.
    ASSERT_EQ(large.reshape(4200, 2100), 0); // a new buffer with spare rows
    EXPECT_TRUE(huge_page_aligned(large.buffer()));
    unsigned char* const reshaped = large.buffer();
    ASSERT_EQ(large.reshape(4300, 2200), 0); // within the spare: the same buffer
    EXPECT_EQ(large.buffer(), reshaped);
    // Every byte of the reshaped size is the image's own.
    std::memset(large.buffer(), 0x5A, size_t(large.size()));

    // The advice is a hint the kernel may lack; where it has transparent huge pages the
    // mapping of a large buffer carries it.
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no transparent huge pages";
    // Looked up last, because a skip ends the test and the checks above should run on every
    // system.
    const std::string flags = mapping_flags(copy.buffer());
    if (flags.empty()) GTEST_SKIP() << "no /proc/self/smaps";
    // The flags are short codes separated by blanks; the leading blank matches the start of a
    // code.
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

TEST(ImageModel, RowPaddingAndSizes) {
    dDirectImage d;
    ASSERT_EQ(d.set_dimension(3, 2, nullptr), 0);
    // Direct pixels take 4 bytes, so rows need no padding. Palette pixels take 2, and a row of 3
    // is rounded up from 6 to 8 bytes.
    EXPECT_EQ(d.line_size(), 12);
    EXPECT_EQ(d.size(), 24);
    dPseudoImage p;
    ASSERT_EQ(p.set_dimension(3, 2, nullptr), 0);
    EXPECT_EQ(p.line_size(), 8);
    EXPECT_EQ(p.size(), 16);
    EXPECT_EQ(d.type(), dDirectImageType);
    EXPECT_EQ(p.color_class(), dPseudoImageClass);
}

TEST(ImageModel, CreateFailures) {
    dDirectImage d;
    EXPECT_EQ(d.set_dimension(0, 10, nullptr), -1120);
    EXPECT_EQ(d.buffer(), nullptr);
    // The requested dimensions are kept even though no buffer was made, so a caller must look at
    // the buffer or the error, not at the height.
    EXPECT_EQ(d.width(), 0);
    EXPECT_EQ(d.height(), 10);
    EXPECT_EQ(d.error(), -1120);

    // Adopting needs a buffer to adopt, and 3 is not one of the accepted ownership modes; both
    // count as bad arguments.
    EXPECT_EQ(d.set_image(4, 4, nullptr, dAdoptBuffer), -1100);
    unsigned char data[64] = {};
    EXPECT_EQ(d.set_image(4, 4, data, 3), -1100);
    EXPECT_EQ(d.buffer(), nullptr);
    EXPECT_EQ(d.size(), 0);

    // Negative sizes and sizes past what an int can address are refused, never allocated.
    EXPECT_EQ(d.set_dimension(-4, -4, nullptr), -1120);
    // 100000 x 100000 x 4 is 40 billion bytes, far past the int limit of about 2.1 billion.
    EXPECT_EQ(d.set_dimension(100000, 100000, nullptr), -1000);
    EXPECT_EQ(d.buffer(), nullptr);
    EXPECT_EQ(d.set_dimension(2, 2, nullptr), 0);
    // A success clears the error left by the earlier failures.
    EXPECT_EQ(d.error(), 0);
}

TEST(ImageModel, BufferOwnership) {
    unsigned char data[16] = {1, 2, 3, 4};
    {
        dDirectImage referencing;
        // Passing a buffer to set_dimension makes the image refer to it without owning it, so the
        // buffer must outlive the image and, as the copy shows, its copies.
        ASSERT_EQ(referencing.set_dimension(2, 2, data), 0);
        EXPECT_EQ(referencing.buffer(), data);
        EXPECT_EQ(referencing.external(), 1);
        dDirectImage copy(referencing);
        EXPECT_EQ(copy.buffer(), data); // a referencing image's copy shares its pixels
    }
    EXPECT_EQ(data[0], 1); // nothing freed the caller's buffer

    freed_count = 0;
    {
        auto* owned = static_cast<unsigned char*>(std::malloc(16));
        dDirectImage adopting;
        adopting.set_free_handler(counting_free);
        ASSERT_EQ(adopting.set_image(2, 2, owned, dAdoptBuffer), 0);
        dDirectImage copy(adopting);
        EXPECT_NE(copy.buffer(), owned); // an owned buffer is duplicated
        // The duplicate has memory of its own, so it must not inherit the handler meant for the
        // adopted buffer. That is why the handler runs once for two images.
        EXPECT_EQ(copy.free_handler(), nullptr);
    }
    EXPECT_EQ(freed_count, 1);
}

TEST(ImageModel, ReshapeKeepsItsOwnBufferWhileTheSizeChangesLittle) {
    dDirectImage d;
    ASSERT_EQ(d.set_dimension(10, 10, nullptr), 0);
    unsigned char* const first = d.buffer();
    ASSERT_EQ(d.reshape(9, 11), 0); // 396 of 400 bytes
    EXPECT_EQ(d.buffer(), first);
    EXPECT_EQ(d.width(), 9);
    EXPECT_EQ(d.line_size(), 36);
    EXPECT_EQ(d.size(), 396);
    // The limit is the 400 bytes first allocated, not the 396 last used.
    ASSERT_EQ(d.reshape(10, 10), 0); // back up to what it was allocated with
    EXPECT_EQ(d.buffer(), first);
    ASSERT_EQ(d.reshape(3, 3), 0); // far smaller: a buffer of its own size
    EXPECT_EQ(d.size(), 36);
    // 20 x 20 x 4 = 1600 bytes are needed and 2000 allocated; size() reports the rows without the
    // spare.
    ASSERT_EQ(d.reshape(20, 20), 0); // larger: a new buffer, a quarter larger than its rows
    EXPECT_EQ(d.size(), 1600);
    unsigned char* const grown = d.buffer();
    ASSERT_EQ(d.reshape(22, 22), 0); // 1936 of 2000 bytes
    EXPECT_EQ(d.buffer(), grown);
    // An empty size fails and also gives up the buffer held before.
    EXPECT_EQ(d.reshape(0, 4), -1120);
    EXPECT_EQ(d.buffer(), nullptr);

    // Palette rows are padded: the padding of the reshaped rows is cleared.
    dPseudoImage p;
    ASSERT_EQ(p.set_dimension(4, 4, nullptr), 0);
    std::memset(p.buffer(), 0xEE, size_t(p.size()));
    ASSERT_EQ(p.reshape(3, 5), 0);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(p.pixels(y)[3], 0) << y;

    // A caller's buffer is used at its size and never grown into.
    unsigned char data[64] = {};
    dDirectImage referencing;
    ASSERT_EQ(referencing.set_dimension(4, 4, data), 0);
    ASSERT_EQ(referencing.reshape(4, 4), 0);
    EXPECT_EQ(referencing.buffer(), data);
    // 48 bytes would fit into the caller's 64, but a changed size still moves the image to a
    // buffer of its own.
    ASSERT_EQ(referencing.reshape(3, 4), 0);
    EXPECT_NE(referencing.buffer(), data);
    EXPECT_EQ(referencing.external(), 0);
}

TEST(ImageModel, CopyAndAssignmentKeepPixelsColormapAndMonitor) {
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    dPseudoImage src;
    ASSERT_EQ(src.set_dimension(2, 1, nullptr), 0);
    // A palette pixel has its alpha in the high byte and its index in the low one: alpha 0x80,
    // index 5.
    src.pixels(0)[0] = 0x8005;
    src.set_monitor_arg(&arg);
    dGreyscaleColormap grey;
    ASSERT_EQ(src.set_colormap(grey), 0);
    EXPECT_EQ(src.greyscale(), 1);
    // The image stores a plain copy of the colormap and remembers separately that the source was a
    // greyscale one.
    EXPECT_EQ(src.colormap()->type(), dPlainColormapType);

    dPseudoImage copy(src);
    EXPECT_EQ(copy.pixels(0)[0], 0x8005);
    EXPECT_EQ(copy.greyscale(), 1);
    ASSERT_NE(copy.colormap(), nullptr);
    EXPECT_EQ(copy.colormap()->type(), dPlainColormapType);
    EXPECT_EQ(copy.colormap()->size(), 256);
    EXPECT_EQ(copy.monitor_arg()->user, &rec);

    dPseudoImage assigned;
    assigned = src;
    EXPECT_EQ(assigned.pixels(0)[0], 0x8005);
    // Self-assignment must not release the pixels before copying them.
    assigned = assigned;
    EXPECT_EQ(assigned.pixels(0)[0], 0x8005);

    // The image's own colormap may be given back to it.
    ASSERT_EQ(src.set_colormap(*src.colormap()), 0);
    EXPECT_EQ(src.greyscale(), 0);
    EXPECT_EQ(src.colormap()->size(), 256);
}

TEST(CreateExports, EmptyCopyAndDestroy) {
    // A null source gives an empty image, and destroying null does nothing.
    DirectPtr empty(dCreateDirectImage(nullptr));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->buffer(), nullptr);
    auto src = direct(2, 2, 0xFF112233);
    DirectPtr copy(dCreateDirectImage(src.get()));
    EXPECT_EQ(copy->pixels(1)[1], 0xFF112233u);
    dDestroyDirectImage(nullptr);
    dDestroyPseudoImage(nullptr);
}

TEST(CopyImage, ChannelsMasksAndCodes) {
    auto dst = direct(4, 4, 0x11223344);
    auto src = direct(4, 4, 0xAABBCCDD);
    // An empty channel mask is refused, and the code is recorded on the source.
    EXPECT_EQ(dCopyImage(dst.get(), src.get(), 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dCopyImage(dst.get(), src.get(), dChannelBlue), 0);
    EXPECT_EQ(dst->pixels(3)[3], 0x112233DDu);
    EXPECT_EQ(dCopyImage(dst.get(), src.get(), dChannelAlpha | dChannelRed), 0);
    // Blue was copied by the call before; now alpha and red follow, so green 0x33 is all that
    // remains of the old pixel.
    EXPECT_EQ(dst->pixels(0)[0], 0xAABB33DDu);

    EXPECT_EQ(dCopyImage(nullptr, src.get(), 15), -1200);
    EXPECT_EQ(src->error(), -1200);
    // Clears the recorded code so that the next calls start fresh.
    src->reset_error();
    EXPECT_EQ(dCopyImage(dst.get(), nullptr, 15), -1200);
    EXPECT_EQ(dCopyImage(dst.get(), 4, 0, 2, 2, src.get(), 0, 0, 15), -1120); // clip leaves nothing
}

TEST(CopyImage, ClipsAgainstBothImages) {
    auto dst = direct(4, 4, 0);
    auto src = direct(3, 3, 0xFFFFFFFF);
    ASSERT_EQ(dCopyImage(dst.get(), dRectangle(-1, 2, 10, 10), src.get(), dPoint(0, 0), 15), 0);
    // Source column 0 falls left of the destination; source rows 0-1 land on rows 2-3.
    EXPECT_EQ(dst->pixels(2)[0], 0xFFFFFFFFu);
    EXPECT_EQ(dst->pixels(3)[1], 0xFFFFFFFFu);
    // The source is 3 wide and loses its first column at x = -1, so two columns are written and
    // column 2 stays untouched.
    EXPECT_EQ(dst->pixels(2)[2], 0u);
    EXPECT_EQ(dst->pixels(1)[0], 0u);

    dPseudoImage pd, ps;
    pd.set_dimension(2, 2, nullptr);
    ps.set_dimension(2, 2, nullptr);
    pd.pixels(0)[0] = 0x1122;
    ps.pixels(0)[0] = 0x3344;
    ASSERT_EQ(dCopyImage(&pd, &ps, dChannelIndexAlpha), 0);
    // Copying alpha alone replaces the high byte and keeps the index 0x22.
    EXPECT_EQ(pd.pixels(0)[0], 0x3322);
}

TEST(CopyImage, ProgressCountsSourceRowsAndCancels) {
    auto dst = direct(4, 50, 0);
    auto src = direct(4, 50, 1);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    ASSERT_EQ(dCopyImage(dst.get(), 0, 0, 4, 10, src.get(), 0, 0, 15), 0);
    // The total is the 50 rows of the source plus 1, although 10 rows are copied. The reports run
    // from 0 to 10 and then jump to 51 to mark the end.
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 51};
    EXPECT_EQ(rec.currents(), expected);
    EXPECT_EQ(rec.calls[0].id, 11001);
    EXPECT_EQ(rec.calls[0].total, 51);

    ProgressRecorder cancel;
    cancel.cancel_at = 1; // the first per-row report
    dMonitorArg carg = cancel.arg();
    auto fresh = direct(4, 50, 7);
    fresh->set_monitor_arg(&carg);
    auto target = direct(4, 50, 0);
    // The monitor is taken from the source, so it is the source that can cancel and that receives
    // the code.
    EXPECT_EQ(dCopyImage(target.get(), fresh.get(), 15), -3000);
    EXPECT_EQ(fresh->error(), -3000);
    EXPECT_EQ(target->pixels(0)[0], 7u); // the row done so far stays written
    EXPECT_EQ(target->pixels(1)[0], 0u);
}

TEST(PromoteImage, ColormapClampAndGreyFallback) {
    dPseudoImage src;
    src.set_dimension(2, 1, nullptr);
    src.pixels(0)[0] = 0x80C8; // index 200, alpha 128
    src.pixels(0)[1] = 0x8007;
    DirectPtr grey(dPromoteImage(&src));
    ASSERT_TRUE(grey);
    // Without a colormap the index serves as the grey value: 7 becomes 0x070707, under the pixel's
    // own alpha.
    EXPECT_EQ(grey->pixels(0)[1], 0x80070707u);

    dColormap map(16);
    map.set_color(15, 10, 20, 30, 255);
    src.set_colormap(map);
    DirectPtr coloured(dPromoteImage(&src));
    // Index 200 is past the end of the 16-entry map and is clamped to 15, whose colour (10, 20,
    // 30) is 0x0A141E. Alpha comes from the pixel, not from the map.
    EXPECT_EQ(coloured->pixels(0)[0], 0x800A141Eu);

    auto wrong = direct(3, 3, 0);
    // The destination form does not resize: 3 x 3 against 2 x 1 is refused.
    EXPECT_EQ(dPromoteImage(wrong.get(), &src), -1120);
}

TEST(PromoteImage, EveryThreadCountGivesTheSameBytes) {
    dPseudoImage src;
    src.set_dimension(301, 97, nullptr);
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 301; ++x)
            src.pixels(y)[x] = uint16_t((x * 7 + y) << 8 | ((x ^ y) & 0xFF));
    // The pixels use indices up to 255, so with 200 entries the clamped path is compared across
    // thread counts as well.
    dColormap map(200);
    for (int i = 0; i < 200; ++i)
        map.set_color(i, i, 255 - i, i * 3 & 0xFF, 255);
    src.set_colormap(map);
    expect_same_for_thread_counts([&] {
        DirectPtr out(dPromoteImage(&src));
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 97; ++y)
            pixels.insert(pixels.end(), out->pixels(y), out->pixels(y) + 301);
        return pixels;
    });
}

TEST(CreatingForm, EmptySourceAndCancelReturnNull) {
    dPseudoImage empty;
    empty.set_dimension(0, 5, nullptr);
    // Null is the one sign of failure here; the reason has to be read from the source.
    EXPECT_EQ(dPromoteImage(&empty), nullptr);
    EXPECT_EQ(empty.error(), -1120);
    EXPECT_EQ(dPromoteImage(static_cast<const dPseudoImage*>(nullptr)), nullptr);

    ProgressRecorder cancel;
    cancel.cancel_at = 1;
    dMonitorArg arg = cancel.arg();
    auto src = direct(3, 3, 0x80FFFFFF);
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dCreateAlphamapImage(src.get()), nullptr);
    EXPECT_EQ(src->error(), -3000);
}

TEST(AlphamapImage, AlphaInAllFourBytes) {
    auto src = direct(2, 2, 0x7F123456);
    DirectPtr map(dCreateAlphamapImage(src.get()));
    ASSERT_TRUE(map);
    // The source's alpha 0x7F fills every byte and its colour is dropped.
    EXPECT_EQ(map->pixels(1)[1], 0x7F7F7F7Fu);
}

TEST(Geometry, RectangleContainment) {
    dRectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.contain(dPoint(9, 9)));
    // The right and bottom edges are exclusive, so x = 10 lies outside a width of 10.
    EXPECT_FALSE(r.contain(dPoint(10, 0)));
    EXPECT_TRUE(r.contain(r));
    // The arguments are position and size: 5 + 5 ends exactly at the edge, while 5 + 6 = 11 sticks
    // out.
    EXPECT_TRUE(r.contain(dRectangle(5, 5, 5, 5)));
    EXPECT_FALSE(r.contain(dRectangle(5, 5, 6, 5)));
    dPoint p(-7, 9);
    p /= 2;
    // Integer division truncates towards zero: -7 / 2 is -3, where a shift would give -4.
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 4);
}

TEST(Geometry, ClipCompositeRect) {
    int w = 10, h = 10, dx = -2, dy = 3, sx = 1, sy = -1;
    // Horizontally, dx = -2 moves to 0 and sx to 3, leaving 8 of the 10 columns; the source has 8
    // - 3 = 5 left, so w is 5. Vertically, sy = -1 moves to 0 and dy to 4, leaving 6 - 4 = 2 rows
    // in the destination.
    ASSERT_EQ(dClipCompositeRect(w, h, dx, dy, 6, 6, sx, sy, 8, 8), 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(dy, 4);
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(h, 2);
    // Extreme values must not wrap around into a valid clip.
    int bw = 0x7FFFFFFF, bh = 1, bdx = 0, bdy = 0, bsx = 0x7FFFFFFF, bsy = 0;
    // Position plus width would wrap to -2 in 32 bits and could pass for a small right edge.
    EXPECT_EQ(dClipCompositeRect(bw, bh, bdx, bdy, 4, 4, bsx, bsy, 4, 4), -1120);
}

TEST(ColorValues, Packing) {
    ARGB c(0x80, 1, 2, 3);
    // Alpha is in the top byte, followed by red, green and blue; a default colour is opaque.
    EXPECT_EQ(c.get_xxxx(), 0x80010203u);
    c.set_xxxx(0x11223344);
    EXPECT_EQ(c.a, 0x11);
    EXPECT_EQ(c.b, 0x44);
    EXPECT_EQ(ARGB().a, 255);
}

TEST(CpuFeatures, ForcingTheArithmetic) {
    dForceMMX(0);
    EXPECT_EQ(dMMXEnabled(), 0);
    dForceMMX(1);
    EXPECT_EQ(dMMXEnabled(), 1);
    // -1 drops the forced choice and returns to what the processor reports, which also leaves
    // later tests unaffected.
    dForceMMX(-1);
    EXPECT_EQ(dMMXEnabled(), dQueryMMX());
}
