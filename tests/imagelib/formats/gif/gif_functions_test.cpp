/*
 * Checks the conversions between GIF frames and in-memory images, and the functions that create,
 * copy and destroy GIF parts. frame_in and map_of build a small frame and colour tables whose
 * entries reveal their index, so expected pixels can be worked out by hand. dGifTransformImage
 * looks colours up for a direct image and keeps the indices for a pseudo image; dTransformGifImage
 * goes back, from pseudo images only. Both return 0 or a negative code, and conversion failures
 * are also kept in the frame's status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/gif/gif_functions.h"
#include "support/progress_recorder.h"

namespace {

// Red is base + i, green 2i and blue 3i, so a pixel shows both its index and which table it came
// from.
dColormap map_of(int n, int base) {
    dColormap map(n);
    for (int i = 0; i < n; ++i)
        map.set_color(i, base + i, 2 * i, 3 * i, 255);
    return map;
}

// A 3 x 2 frame with the indices 0..5 and a transparent index 1.
dGifImageData* frame_in(dGifImage& gif) {
    auto* frame = new dGifImageData;
    frame->set_dimension(3, 2, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            frame->row<unsigned char>(y)[x] = uint8_t(y * 3 + x);
    frame->graphic_control.transparent_color_flag = 1;
    frame->graphic_control.transparent_color_index = 1;
    // Being a page of gif is what lets the frame fall back on gif's colour table. The tests never
    // delete the returned frame and use it only while gif lives.
    gif.add_page(frame);
    return frame;
}

} // namespace

TEST(GifTransform, FrameIntoDirectImageChecksEveryIndex) {
    dGifImage gif;
    gif.set_colormap(map_of(8, 100));
    dGifImageData* frame = frame_in(gif);
    frame->set_colormap(map_of(4, 50)); // the local table wins; 4 and 5 lie beyond it
    dDirectImage out;
    out.set_dimension(3, 2, nullptr);
    ASSERT_EQ(dGifTransformImage(&out, frame), 0);
    // Local entry 0 is red 50 = 0x32; index 3 below gives 53, 6, 9 = 0x350609. With the global
    // table red would start at 100.
    EXPECT_EQ(out.pixels(0)[0], 0xFF320000u);
    EXPECT_EQ(out.pixels(0)[1], 0x00330203u); // transparent index: alpha 0
    EXPECT_EQ(out.pixels(1)[0], 0xFF350609u);
    EXPECT_EQ(out.pixels(1)[1], 0xFF000000u); // index 4: beyond the local table
    EXPECT_EQ(out.pixels(1)[2], 0xFF000000u);

    dGifImage global;
    global.set_colormap(map_of(8, 100));
    dGifImageData* plain = frame_in(global);
    ASSERT_EQ(dGifTransformImage(&out, plain), 0);
    // With no local table, index 5 is found in the global one: 105, 10, 15 = 0x690A0F.
    EXPECT_EQ(out.pixels(1)[2], 0xFF690A0Fu);
}

TEST(GifTransform, FrameIntoPseudoImageKeepsIndices) {
    dGifImage gif;
    dGifImageData* frame = frame_in(gif);
    dPseudoImage out;
    out.set_dimension(3, 2, nullptr);
    ProgressRecorder recorder;
    dMonitorArg arg = recorder.arg();
    frame->set_monitor_arg(&arg);
    ASSERT_EQ(dGifTransformImage(&out, frame), 0);
    // The high byte is alpha and the low byte the index, so transparent index 1 becomes 0x0001 and
    // index 5 becomes 0xFF05.
    EXPECT_EQ(out.pixels(0)[0], 0xFF00);
    EXPECT_EQ(out.pixels(0)[1], 0x0001);
    EXPECT_EQ(out.pixels(1)[2], 0xFF05);
    // Neither the frame nor gif has a colour table; that is no error here, as indices are copied
    // without looking colours up.
    EXPECT_EQ(out.colormap(), nullptr);
    // Two rows give four reports, 0 to 3, against a total of 3.
    EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(recorder.calls[0].id, 16003);
    EXPECT_EQ(recorder.calls[0].total, 3);
}

TEST(GifTransform, FailuresGoIntoTheFrameStatus) {
    dGifImage gif;
    dGifImageData* frame = frame_in(gif);
    dDirectImage small;
    small.set_dimension(2, 2, nullptr);
    dDirectImage fits;
    fits.set_dimension(3, 2, nullptr);
    EXPECT_EQ(dGifTransformImage(nullptr, frame), -1200);
    // The frame has no colour table either, but the size is checked first, so the mismatch is what
    // gets reported.
    EXPECT_EQ(dGifTransformImage(&small, frame), -1120);
    EXPECT_EQ(frame->error(), -1120);
    EXPECT_EQ(dGifTransformImage(&fits, frame), -1200); // no colormap anywhere
    // The later failure replaces the -1120 kept before.
    EXPECT_EQ(frame->error(), -1200);

    dGifImageData empty;
    dDirectImage none;
    // The sizes agree, both being empty, yet an empty frame is a failure with a code of its own.
    EXPECT_EQ(dGifTransformImage(&none, &empty), -2130);
}

TEST(GifTransform, PseudoImageIntoFrame) {
    dGifImage gif;
    dGifImageData* frame = frame_in(gif);
    frame->lzw_minimum_code_size = 3;
    dPseudoImage source;
    source.set_dimension(3, 2, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.pixels(y)[x] = uint16_t(0xFF00 | (7 - y * 3 - x));
    // The frame gets its own transparent index 1 here, not the 4 in the low byte; the other pixels
    // keep their index, 7 down to 2.
    source.pixels(0)[2] = 0x0004; // alpha 0: the transparent index
    ASSERT_EQ(dTransformGifImage(frame, &source), 0);
    const unsigned char* row0 = frame->row<unsigned char>(0);
    const unsigned char* row1 = frame->row<unsigned char>(1);
    EXPECT_EQ(row0[0], 7);
    EXPECT_EQ(row0[1], 6);
    EXPECT_EQ(row0[2], 1);
    EXPECT_EQ(row1[2], 2);
    // The largest index, 7, still fits in 3 bits.
    EXPECT_EQ(frame->lzw_minimum_code_size, 3);

    dDirectImage direct;
    direct.set_dimension(3, 2, nullptr);
    // A direct image has no indices to copy, so its class is refused even though the size fits.
    EXPECT_EQ(dTransformGifImage(frame, &direct), -1110);
    dPseudoImage wrong;
    wrong.set_dimension(2, 2, nullptr);
    EXPECT_EQ(dTransformGifImage(frame, &wrong), -1120);
    // The mismatch is recorded in the source image as well as in the frame.
    EXPECT_EQ(wrong.error(), -1120);
    EXPECT_EQ(frame->error(), -1120);
}

TEST(GifFunctions, CreatingCopiesAndDestroying) {
    dGifCommentExtension comment;
    comment.text = "words";
    dGifCommentExtension* copy = dCreateGifCommentExtension(&comment);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->text, "words");
    dDestroyGifCommentExtension(copy);

    // Without a template the extension starts out blank.
    dGifApplicationExtension* app = dCreateGifApplicationExtension(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->application_identifier[0], 0);
    dDestroyGifPage(app);

    dGifImageData frame;
    frame.set_dimension(5, 1, nullptr);
    frame.set_colormap(map_of(3, 0));
    frame.has_graphic_control = 1;
    frame.graphic_control.delay_time = 9;
    dGifImageData* frame_copy = dCreateGifImageData(&frame);
    ASSERT_NE(frame_copy, nullptr);
    EXPECT_EQ(frame_copy->width(), 5);
    // The copy has its own pixels and colour table, so each frame can be destroyed without harming
    // the other.
    EXPECT_NE(frame_copy->buffer(), frame.buffer());
    EXPECT_NE(frame_copy->colormap(), frame.colormap());
    EXPECT_EQ(frame_copy->graphic_control.delay_time, 9);
    dDestroyGifImageData(frame_copy);

    // Null is accepted by these destroy functions and does nothing.
    dDestroyGifImage(nullptr);
    dDestroyGifPage(nullptr);
    dDestroyGifImageFile(nullptr);
    dGifImage* gif = dCreateGifImage();
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->loop_count, -1);
    EXPECT_STREQ(gif->header.version, "89a");
    dDestroyGifImage(gif);
}
