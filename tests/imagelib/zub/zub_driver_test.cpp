/*
 * Puts recording versions of libzub's two entry points in front of the library and tests the
 * effect driver through them. A test builds images, calls a dZUB function and then looks at both
 * the pixels and what record_call stored in the one shared recorder. With no answer set, the call
 * goes on to libzub and its real results are checked; with one set, the test decides the result
 * and the bytes written. The recorder outlives a single test, so the fixture clears it before and
 * after, and a test that changes from a set answer to the real library resets it midway.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/model/image_exports.h"
#include "support/progress_recorder.h"
#include "zub/zub.h"
#include "zub/zub_driver.h"
#include "zub/zub_filters.h"
#include "zub_recorder.h"

// Built at the first call and shared by the test files of the program. Callers get a reference, so
// reset() clears it for everyone, and a reference to an element of calls must not be used after a
// reset or a further recorded call.
ZubRecorder& zub_recorder() {
    static ZubRecorder recorder;
    return recorder;
}

// The loops take their bounds from the image rather than from w and h, and reach each row through
// pixels(y), so padding between rows does not matter.
dDirectImage make_image(int w, int h, uint32_t value) {
    dDirectImage image;
    image.set_dimension(w, h, nullptr);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.pixels(y)[x] = value;
    return image;
}

// The result carries no dimensions: a 3 x 2 and a 2 x 3 image of one colour compare equal, so
// sizes have to be checked separately where they matter.
std::vector<uint32_t> pixels_of(const dDirectImage& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.pixels(y), image.pixels(y) + image.width());
    return out;
}

namespace {

// Tells record_call whether planes has a second entry to read. The whole word before the first
// space is compared, so "Wipe 2 0.250000" matches Wipe while "Add_Noise 0.000000" does not match
// Add. A new two-source command must be added to the list, or its second plane is recorded as
// null.
bool takes_two_sources(const char* command) {
    const std::string_view word = std::string_view(command).substr(0, std::strcspn(command, " "));
    for (const char* two : {"Add", "And", "Max", "Min", "MUL", "Or", "Sub", "Xor", "Wipe"})
        if (word == two) return true;
    return false;
}

using Entry = int (*)(const char*, const unsigned char* const*, int, int, unsigned char*, int, int,
                      const ZUB_Progress*, int);

/// Records a call of either entry and answers it, or hands it to libzub's entry.
int record_call(const char* command, const unsigned char* const* planes, int src_width,
                int src_height, unsigned char* dst, int dst_width, int dst_height,
                const ZUB_Progress* progress, int order) {
    ZubRecorder& r = zub_recorder();
    ZubCall call{command, src_width, src_height, {}};
    // Null planes or a size of zero or less leave first_plane empty and both plane pointers null.
    // Without the size test a negative width would become a huge count in the unsigned product
    // below.
    if (planes && planes[0] && src_width > 0 && src_height > 0) {
        // Copies the bytes before the effect runs, so the record stays true when the destination
        // is written later or the driver's copy is gone. Rows are taken as packed, four bytes a
        // pixel: 3 x 2 gives 24 bytes.
        call.first_plane.assign(planes[0], planes[0] + std::size_t(src_width) * src_height * 4);
        call.planes[0] = planes[0];
        // A one-source command may come with an array of a single pointer, so the second entry is
        // read only for commands known to take two.
        if (takes_two_sources(command)) call.planes[1] = planes[1];
    }
    call.dst = dst;
    call.order = order;
    {
        // Callers' threads run effects at once (ZubSourceThreads).
        static std::mutex calls_lock;
        // Guards only the growth of calls and is released before the effect runs, so effects on
        // several threads still overlap. The answer is read outside it and must therefore be set
        // before such threads start.
        const std::lock_guard<std::mutex> hold(calls_lock);
        r.calls.push_back(call);
    }
    if (r.answer) {
        const std::size_t bytes = std::size_t(dst_width) * dst_height * 4;
        // The emptiness test keeps the modulo from dividing by zero and leaves dst untouched when
        // no bytes were given. Four answer bytes for a 3 x 2 destination are written six times
        // over its 24 bytes. Progress is not reported on this path.
        for (std::size_t k = 0; k < bytes && !r.answer_bytes.empty(); ++k)
            dst[k] = r.answer_bytes[k % r.answer_bytes.size()];
        return *r.answer;
    }
    // RTLD_NEXT searches the objects after this one, which skips the definitions below; a plain
    // lookup could find them and recurse. The lookup happens once, and initialising the static is
    // thread-safe.
    static const auto libzub = reinterpret_cast<Entry>(dlsym(RTLD_NEXT, "ZUB_EffectBySizeInOrder"));
    return libzub(command, planes, src_width, src_height, dst, dst_width, dst_height, progress,
                  order);
}

} // namespace

// This entry has no order argument, so its calls are recorded and passed on as ZUB_ORDER_ARGB. C
// linkage gives the plain symbol name that has to match libzub's.
extern "C" int ZUB_EffectBySize(const char* command, const unsigned char* const* planes,
                                int src_width, int src_height, unsigned char* dst, int dst_width,
                                int dst_height, const ZUB_Progress* progress) {
    return record_call(command, planes, src_width, src_height, dst, dst_width, dst_height, progress,
                       ZUB_ORDER_ARGB);
}

extern "C" int ZUB_EffectBySizeInOrder(const char* command, const unsigned char* const* planes,
                                       int src_width, int src_height, unsigned char* dst,
                                       int dst_width, int dst_height, const ZUB_Progress* progress,
                                       int order) {
    return record_call(command, planes, src_width, src_height, dst, dst_width, dst_height, progress,
                       order);
}

namespace {

// Clearing before a test drops calls recorded by other suites; clearing after it keeps a set
// answer from replacing libzub in the suites that follow.
class ZubDriver : public ::testing::Test {
  protected:
    void SetUp() override { zub_recorder().reset(); }
    void TearDown() override { zub_recorder().reset(); }
};

// 0xAARRGGBB = 0x80102030, held in memory as 30 20 10 80.
constexpr uint32_t kPixel = 0x80102030u;

// libzub reads the sources' own pixels and writes the destination's, in the library's byte
// order (B, G, R, A), nothing turned; the sources are only read.
TEST_F(ZubDriver, LibzubWorksOnTheImagesOwnPixelsInTheirOrder) {
    dDirectImage src = make_image(3, 2, kPixel), dst = make_image(3, 2, 0);
    // Zero fills the optional: it is an answer of success, not the absence of an answer, so libzub
    // is not called.
    zub_recorder().answer = 0;
    // These are the bytes of kPixel in B, G, R, A order. If the driver leaves them as they are,
    // they read back as 0x80102030, which the comparison of dst below relies on.
    zub_recorder().answer_bytes = {0x30, 0x20, 0x10, 0x80};
    ASSERT_EQ(dZUBRunEffect(&dst, &src, "Negate"), 0);
    ASSERT_EQ(zub_recorder().calls.size(), 1u);
    const ZubCall& call = zub_recorder().calls[0];
    EXPECT_EQ(call.command, "Negate");
    EXPECT_EQ(call.width, 3);
    EXPECT_EQ(call.height, 2);
    EXPECT_EQ(call.order, ZUB_ORDER_BGRA);
    // Equal addresses show that no copy was made; equal bytes alone would not.
    EXPECT_EQ(call.planes[0], src.buffer());
    EXPECT_EQ(call.dst, dst.buffer());
    EXPECT_EQ(pixels_of(dst), std::vector<uint32_t>(6, kPixel));
    EXPECT_EQ(pixels_of(src), std::vector<uint32_t>(6, kPixel)) << "the source is as it was";

    dDirectImage second = make_image(3, 2, 0xff405060u);
    // Drops the set answer too, so the two effects below run in libzub itself. The reference call
    // is not used past this point.
    zub_recorder().reset();
    ASSERT_EQ(dZUBRunEffect2(&dst, &src, &second, "Add"), 0);
    // Giving one image as both sources does not make it the destination, so both planes are still
    // that image's own buffer.
    ASSERT_EQ(dZUBRunEffect2(&dst, &second, &second, "Sub"), 0);
    ASSERT_EQ(zub_recorder().calls.size(), 2u);
    const ZubCall& two = zub_recorder().calls[0];
    EXPECT_EQ(two.order, ZUB_ORDER_BGRA);
    EXPECT_EQ(two.planes[0], src.buffer());
    EXPECT_EQ(two.planes[1], second.buffer());
    EXPECT_EQ(zub_recorder().calls[1].planes[0], second.buffer());
    EXPECT_EQ(zub_recorder().calls[1].planes[1], second.buffer());
}

// libzub's destination may not be a source: where it is one, libzub reads copies of the
// sources turned into its own byte order (A, R, G, B) and the destination is turned back
// after; one image given as both sources is turned once.
TEST_F(ZubDriver, ADestinationThatIsASourceCrossesInLibzubByteOrderBothWays) {
    dDirectImage src = make_image(3, 2, kPixel);
    zub_recorder().answer = 0;
    // kPixel again, now as A, R, G, B. Left unturned, these bytes would read back as 0x30201080,
    // so finding kPixel in src afterwards proves the turn back.
    zub_recorder().answer_bytes = {0x80, 0x10, 0x20, 0x30};
    ASSERT_EQ(dZUBRunEffect(&src, &src, "Negate"), 0);
    ASSERT_EQ(zub_recorder().calls.size(), 1u);
    const ZubCall& call = zub_recorder().calls[0];
    EXPECT_EQ(call.order, ZUB_ORDER_ARGB);
    EXPECT_NE(call.planes[0], src.buffer()) << "a copy, never the pixels being written";
    EXPECT_EQ(call.dst, src.buffer());
    for (std::size_t k = 0; k < call.first_plane.size(); k += 4)
        EXPECT_EQ(0, std::memcmp(&call.first_plane[k], "\x80\x10\x20\x30", 4)) << k;
    EXPECT_EQ(pixels_of(src), std::vector<uint32_t>(6, kPixel));

    // An image that only shares the destination's pixels counts as the destination.
    dDirectImage alias;
    // Two image objects with one buffer: comparing the objects' addresses alone would miss that
    // the source is being written.
    ASSERT_EQ(alias.set_image(3, 2, src.buffer(), dReferenceBuffer), 0);
    zub_recorder().reset();
    ASSERT_EQ(dZUBRunEffect(&src, &alias, "Negate"), 0);
    EXPECT_EQ(zub_recorder().calls.at(0).order, ZUB_ORDER_ARGB);

    dDirectImage second = make_image(3, 2, 0xff405060u), first = make_image(3, 2, kPixel);
    zub_recorder().reset();
    ASSERT_EQ(dZUBRunEffect2(&second, &first, &second, "Add"), 0);
    // The colours add up per channel: 10+40=50, 20+50=70 and 30+60=90 in hex. Alpha is not summed;
    // 80 and ff give 80.
    ASSERT_EQ(pixels_of(second)[0], 0x80507090u);
    ASSERT_EQ(dZUBRunEffect2(&second, &second, &second, "Sub"), 0);
    ASSERT_EQ(zub_recorder().calls.size(), 2u);
    const ZubCall& two = zub_recorder().calls[0];
    EXPECT_EQ(two.order, ZUB_ORDER_ARGB);
    EXPECT_NE(two.planes[0], first.buffer());
    EXPECT_NE(two.planes[1], second.buffer());
    EXPECT_NE(two.planes[0], two.planes[1]);
    // The recorded plane pointers are only compared, since the copies they point to may be gone by
    // now. Equal ones mean that a single copy served both sources.
    EXPECT_EQ(zub_recorder().calls[1].planes[0], zub_recorder().calls[1].planes[1]);
    // The second call has to see the result of the Add, 0x80507090, so its copy is made from the
    // pixels as they stand at that call.
    EXPECT_EQ(0, std::memcmp(zub_recorder().calls[1].first_plane.data(), "\x80\x50\x70\x90", 4));
    EXPECT_EQ(pixels_of(first), std::vector<uint32_t>(6, kPixel)) << "the other source as it was";
}

// An effect that reads each pixel's neighbours, run with the destination as its source,
// gives what it gives into another image: libzub reads a copy of the source, never the
// rows it is writing.
TEST_F(ZubDriver, InPlaceANeighbourhoodEffectReadsTheSourceAsItWas) {
    dDirectImage pattern = make_image(64, 48);
    // The remainders keep each colour within its byte and make neighbouring pixels differ, so a
    // median taken over rows already written would show.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            pattern.pixels(y)[x] = 0xff000000u | uint32_t((x * 37 + y * 91) % 251) << 16 |
                                   uint32_t((x * x + 3 * y) % 253) << 8 |
                                   uint32_t((x ^ y) * 7 % 256);
    dDirectImage apart = make_image(64, 48), in_place = make_image(64, 48);
    ASSERT_EQ(dZUBRunEffect(&apart, &pattern, "Median3x3"), 0);
    // Guards the comparison at the end: if the effect left the pattern unchanged, running it in
    // place could not go visibly wrong.
    ASSERT_NE(pixels_of(apart), pixels_of(pattern));
    for (int y = 0; y < 48; ++y)
        std::memcpy(in_place.pixels(y), pattern.pixels(y), 64 * 4);
    ASSERT_EQ(dZUBRunEffect(&in_place, &in_place, "Median3x3"), 0);
    EXPECT_EQ(pixels_of(in_place), pixels_of(apart));
}

// Runs the real library with the destination as the only source, the second, the first and then
// both, and compares each result with one written elsewhere or worked out by hand.
TEST_F(ZubDriver, TheDestinationMayBeASource) {
    dDirectImage a = make_image(4, 3, 0xff102030u);
    dDirectImage apart = make_image(4, 3, 0);
    // The separate result must come first, because the next call overwrites a.
    ASSERT_EQ(dZUBRunEffect(&apart, &a, "Negate"), 0);
    ASSERT_EQ(dZUBRunEffect(&a, &a, "Negate"), 0);
    EXPECT_EQ(pixels_of(a), pixels_of(apart));
    // Each colour is taken from ff: 10 gives ef, 20 gives df and 30 gives cf. Alpha stays ff.
    EXPECT_EQ(pixels_of(a)[0], 0xffefdfcfu);

    dDirectImage x = make_image(4, 3, 0xff102030u), y = make_image(4, 3, 0xff405060u);
    ASSERT_EQ(dZUBRunEffect2(&apart, &x, &y, "Add"), 0);
    ASSERT_EQ(dZUBRunEffect2(&y, &x, &y, "Add"), 0);
    EXPECT_EQ(pixels_of(y), pixels_of(apart));
    // y now holds the sum, so a fresh image with its old value is needed as the other source.
    dDirectImage z = make_image(4, 3, 0xff405060u);
    ASSERT_EQ(dZUBRunEffect2(&x, &x, &z, "Add"), 0);
    EXPECT_EQ(pixels_of(x), pixels_of(apart));
    EXPECT_EQ(pixels_of(x)[0], 0xff507090u);
    EXPECT_EQ(pixels_of(z)[0], 0xff405060u) << "the other source is as it was";
    ASSERT_EQ(dZUBRunEffect2(&z, &z, &z, "Add"), 0);
    EXPECT_EQ(pixels_of(z)[0], 0xff80a0c0u);
}

TEST_F(ZubDriver, MissingAndMismatchedImagesAreRefusedBeforeLibzub) {
    dDirectImage src = make_image(4, 3), other = make_image(4, 3), small = make_image(3, 3);
    dDirectImage empty;
    EXPECT_EQ(dZUBRunEffect(&src, nullptr, "Negate"), dErrNoSource);
    EXPECT_EQ(dZUBRunEffect(nullptr, &src, "Negate"), dErrNoSource);
    // With no destination, the source is still there to carry the error, so callers can find it by
    // either route.
    EXPECT_EQ(src.error(), dErrNoSource);
    EXPECT_EQ(dZUBRunEffect(&small, &src, "Negate"), dErrBadSize);
    EXPECT_EQ(src.error(), dErrBadSize);
    // An empty image never reaches libzub, in either role.
    EXPECT_EQ(dZUBRunEffect(&empty, &empty, "Negate"), dErrBadSize);
    EXPECT_EQ(empty.error(), dErrBadSize);

    // One row is one call: code is the expected return value, in_src1 and in_src2 the errors
    // expected in the sources. The value for a null source is a filler that the loop skips. The
    // first row shows that the remaining source receives the error when its partner is missing.
    struct Case {
        dDirectImage* dst;
        const dDirectImage* src1;
        const dDirectImage* src2;
        int code, in_src1, in_src2;
    } cases[] = {
        {&src, nullptr, &other, dErrNoSource, 0, dErrNoSource},
        {&src, &src, nullptr, dErrNoSource, dErrNoSource, 0},
        {nullptr, &src, &other, dErrNoSource, dErrNoSource, dErrNoSource},
        {&src, &src, &small, dErrBadSize, dErrBadSize, dErrBadSize},
        {&small, &src, &other, dErrBadSize, dErrBadSize, dErrBadSize},
        {&empty, &empty, &empty, dErrBadSize, dErrBadSize, dErrBadSize},
    };
    for (const Case& c : cases) {
        // An error stays in an image until it is reset or replaced, so without this a row could
        // pass on what an earlier one left.
        src.reset_error(), other.reset_error(), small.reset_error();
        EXPECT_EQ(dZUBRunEffect2(c.dst, c.src1, c.src2, "Add"), c.code);
        if (c.src1) {
            EXPECT_EQ(c.src1->error(), c.in_src1);
        }
        if (c.src2) {
            EXPECT_EQ(c.src2->error(), c.in_src2);
        }
    }

    EXPECT_EQ(dZUBCreateEffect(nullptr, "Negate"), nullptr);
    dDirectImage no_width;
    no_width.set_dimension(0, 5, nullptr);
    EXPECT_EQ(dZUBCreateEffect(&no_width, "Negate"), nullptr);
    EXPECT_EQ(no_width.error(), dErrBadSize);
    // The table left dErrBadSize in other, the very code expected next, so it has to be cleared
    // first.
    other.reset_error();
    EXPECT_EQ(dZUBCreateEffect2(&no_width, &other, "Add"), nullptr);
    EXPECT_EQ(other.error(), dErrBadSize);
    EXPECT_EQ(dZUBCreateEffect2(nullptr, &other, "Add"), nullptr);
    EXPECT_EQ(other.error(), dErrNoSource);
    // Covers the whole test, as nothing resets the recorder on the way: none of the refused calls
    // got as far as record_call.
    EXPECT_TRUE(zub_recorder().calls.empty());
}

// Any result but success from libzub is the library's -5000, in every source; the sources
// are as they were and the destination keeps what libzub left, unconverted.
TEST_F(ZubDriver, ALibzubFailureIsRecordedInEverySource) {
    dDirectImage a = make_image(2, 2, kPixel), b = make_image(2, 2, 0xff405060u),
                 dst = make_image(2, 2);
    zub_recorder().answer = 7;
    zub_recorder().answer_bytes = {1, 2, 3, 4};
    EXPECT_EQ(dZUBRunEffect(&dst, &a, "Negate"), dErrEffectLibrary);
    EXPECT_EQ(a.error(), dErrEffectLibrary);
    // The bytes 1, 2, 3, 4 read as one little-endian pixel give 0x04030201, just as the answer
    // wrote them.
    EXPECT_EQ(pixels_of(dst), std::vector<uint32_t>(4, 0x04030201u));
    // The library's own cancel code counts as a plain failure here, because no monitor asked for a
    // stop.
    zub_recorder().answer = ZUB_ERROR_CANCELLED;
    EXPECT_EQ(dZUBRunEffect(&dst, &a, "Negate"), dErrEffectLibrary) << "no stop was asked";
    zub_recorder().answer = 7;
    a.reset_error();
    EXPECT_EQ(dZUBRunEffect2(&dst, &a, &b, "Add"), dErrEffectLibrary);
    EXPECT_EQ(a.error(), dErrEffectLibrary);
    EXPECT_EQ(b.error(), dErrEffectLibrary);
    EXPECT_EQ(dZUBCreateEffect(&a, "Negate"), nullptr);
    EXPECT_EQ(dZUBCreateEffect2(&a, &b, "Add"), nullptr);
    EXPECT_EQ(b.error(), dErrEffectLibrary);
    zub_recorder().answer = -1;
    // The destination is also the first source, so this call takes the copying path. It comes last
    // because it may change a, whose first pixel is checked for each recorded call below.
    EXPECT_EQ(dZUBRunEffect2(&a, &a, &b, "Add"), dErrEffectLibrary);
    EXPECT_EQ(pixels_of(b), std::vector<uint32_t>(4, 0xff405060u));
    // Four calls into a given destination and two that create one; each reached libzub's entry
    // once, with no retry after a failure.
    EXPECT_EQ(zub_recorder().calls.size(), 6u);
    for (const ZubCall& call : zub_recorder().calls)
        EXPECT_EQ(0, std::memcmp(
                         call.first_plane.data(),
                         call.order == ZUB_ORDER_BGRA ? "\x30\x20\x10\x80" : "\x80\x10\x20\x30", 4))
            << call.command;
}

// No answer is set, so a command that reaches record_call is judged by libzub itself. The creating
// form can only return null and leaves its reason in the source, while the other form returns the
// code directly.
TEST_F(ZubDriver, ABadCommandFailsAsTheLibrarysFailure) {
    dDirectImage a = make_image(2, 2);
    dDirectImage* made = dZUBCreateEffect(&a, "Negate 1");
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(a.error(), dErrEffectLibrary);
    dDirectImage dst = make_image(2, 2);
    EXPECT_EQ(dZUBBlurFilterImage(&dst, &a, 0.1f, 0.1f, 9, 1), dErrEffectLibrary);
}

TEST_F(ZubDriver, ProgressIsOffsetAndACancelIsReportedAsSuch) {
    dDirectImage a = make_image(4, 3), b = make_image(4, 3), dst = make_image(4, 3);
    ProgressRecorder log;
    const dMonitorArg monitor = log.arg();
    a.set_monitor_arg(&monitor);
    ASSERT_EQ(dZUBRunEffect(&dst, &a, "Negate"), 0);
    ASSERT_FALSE(log.calls.empty());
    for (const dMonitorCallData& c : log.calls)
        EXPECT_EQ(c.id, 20026); // libzub's id of "Negate" is 26
    EXPECT_EQ(log.calls.back().current, log.calls.back().total);

    // The position counts from zero: 1 stops at the second report, which is why two calls are
    // logged below.
    log.cancel_at = 1;
    log.calls.clear();
    EXPECT_EQ(dZUBRunEffect(&dst, &a, "Negate"), dErrCancelled);
    EXPECT_EQ(a.error(), dErrCancelled);
    EXPECT_EQ(log.calls.size(), 2u) << "libzub stops at the cancel";
    log.calls.clear();
    // Only a has a monitor, yet the cancel is recorded in b as well, since an error goes to both
    // sources.
    EXPECT_EQ(dZUBRunEffect2(&dst, &a, &b, "Add"), dErrCancelled);
    EXPECT_EQ(b.error(), dErrCancelled);
    log.calls.clear();
    EXPECT_EQ(dZUBBlurFilterImage(&a, 0.2f, 0.2f, 2, 1), nullptr);
    EXPECT_EQ(a.error(), dErrCancelled);
}

// An answer of 1 means go on and 0 means stop. A null monitor and a default one both go on, and
// the id is raised by 20000 on the way, so 5 arrives as 20005.
TEST_F(ZubDriver, ProgressAdapterPassesTheAnswerOn) {
    const dMonitorCallData data{5, 10, 3};
    EXPECT_EQ(dZUBProgressAdapter(&data, nullptr), 1);
    const dMonitorArg silent;
    EXPECT_EQ(dZUBProgressAdapter(&data, &silent), 1);
    ProgressRecorder log;
    log.cancel_at = 0;
    const dMonitorArg monitor = log.arg();
    EXPECT_EQ(dZUBProgressAdapter(&data, &monitor), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].id, 20005);
    EXPECT_EQ(log.calls[0].total, 10);
    EXPECT_EQ(log.calls[0].current, 3);
}

// The grey edges read each pixel's luma, the byte a monochrome copy would hold: the edge
// command alone runs, with no copy of the picture, and gives the edges of the copy.
TEST_F(ZubDriver, GreyEdgesAreTheEdgesOfTheMonochromeCopy) {
    dDirectImage pattern = make_image(23, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            pattern.pixels(y)[x] =
                uint32_t((x * 11 + y * 5) % 256) << 24 | (uint32_t(x * 37 + y * 11) & 0xFFu) << 16 |
                (uint32_t(x * 5 + y * 53) & 0xFFu) << 8 | (uint32_t((x ^ y) * 29) & 0xFFu);
    dDirectImage grey = make_image(23, 17), edges = make_image(23, 17),
                 expected = make_image(23, 17);
    ASSERT_EQ(dZUBMonochromeImage(&grey, &pattern), 0);
    // Three operations by eight directions make 24 pairs. Both calls pass 0 as the last argument,
    // so the only difference between them is whether the picture was made grey beforehand.
    for (int op = 0; op <= 2; ++op)
        for (int direction = 0; direction <= 7; ++direction) {
            ASSERT_EQ(dZUBEdgeImage(&edges, &pattern, op, direction, 0), 0);
            ASSERT_EQ(dZUBEdgeImage(&expected, &grey, op, direction, 0), 0);
            EXPECT_EQ(pixels_of(edges), pixels_of(expected)) << op << " " << direction;
        }

    dDirectImage src = make_image(5, 4, 0xff336699u), dst = make_image(5, 4);
    ProgressRecorder log;
    const dMonitorArg monitor = log.arg();
    src.set_monitor_arg(&monitor);
    // The loops above recorded dozens of calls; clearing them lets the count of one prove that no
    // separate monochrome command runs.
    zub_recorder().reset();
    ASSERT_EQ(dZUBEdgeImage(&dst, &src, 0, 1, 0), 0);
    ASSERT_EQ(zub_recorder().calls.size(), 1u);
    EXPECT_EQ(zub_recorder().calls[0].command, "Edge 0 1 0");
    ASSERT_FALSE(log.calls.empty());
    for (const dMonitorCallData& c : log.calls)
        EXPECT_EQ(c.id, 20017) << "the edge command (id 17) reports";
    EXPECT_EQ(src.monitor_arg()->user, &log) << "the source keeps its monitor";

    zub_recorder().reset();
    dDirectImage* made = dZUBEdgeImage(&src, 0, 1, 1);
    ASSERT_NE(made, nullptr);
    dDestroyDirectImage(made);
    ASSERT_EQ(zub_recorder().calls.size(), 1u);
    EXPECT_EQ(zub_recorder().calls[0].command, "Edge 0 1 1");

    // With a null source the last argument decides the code: 0 gives dErrFailure, while 1 gives
    // dErrNoSource as in the other effects.
    EXPECT_EQ(dZUBEdgeImage(&dst, nullptr, 0, 1, 0), dErrFailure);
    EXPECT_EQ(dZUBEdgeImage(nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(dZUBEdgeImage(&dst, nullptr, 0, 1, 1), dErrNoSource);
}

TEST_F(ZubDriver, AFailedGreyEdgeStepShowsInTheSource) {
    dDirectImage src = make_image(5, 4), small = make_image(2, 2);
    EXPECT_EQ(dZUBEdgeImage(&small, &src, 0, 1, 0), dErrBadSize);
    EXPECT_EQ(src.error(), dErrBadSize);
    // Clears dErrBadSize so that the next check sees only the error of the call with operation 7,
    // which lies outside the 0 to 2 used above.
    src.reset_error();
    EXPECT_EQ(dZUBEdgeImage(&src, 7, 1, 0), nullptr);
    EXPECT_EQ(src.error(), dErrEffectLibrary);
    dDirectImage empty;
    EXPECT_EQ(dZUBEdgeImage(&empty, 0, 1, 0), nullptr);
    EXPECT_NE(empty.error(), 0);
}

} // namespace
