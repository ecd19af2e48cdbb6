/*
 * Feeds hand-built byte streams to dGifImage::read and checks the pages, rasters, counts and error
 * codes that come out. GifBytes appends the blocks in stream order, and read_into returns the
 * number of bytes used or a negative code. Frames are then fetched by page number, in which
 * comments, application blocks and plain texts count but graphic controls do not. Further tests
 * cover how far a read goes under its options, which frame sizes are refused, damaged streams, and
 * progress with cancelling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/input_data.h"
#include "formats/gif/gif_image.h"
#include "support/gif_bytes.h"
#include "support/progress_recorder.h"

namespace {

int read_into(dGifImage& gif, const Bytes& bytes) {
    return gif.read(bytes.data(), int(bytes.size()));
}

dGifImageData* frame_at(const dGifImage& gif, int n) {
    // Gives null both when there is no page n and when that page is of another kind, so a wrong
    // page number does not end in a bad cast.
    return dynamic_cast<dGifImageData*>(gif.get_page(n));
}

// The raster's first width bytes of each row.
Bytes indices_of(const dGifImageData& frame) {
    Bytes out;
    for (int y = 0; y < frame.height(); ++y) {
        const unsigned char* row = frame.row<unsigned char>(y);
        // Takes width bytes and leaves out the padding, so a 3-pixel row adds 3 bytes although its
        // line size is 4.
        out.insert(out.end(), row, row + frame.width());
    }
    return out;
}

} // namespace

TEST(GifReader, ScreenTableAndFrame) {
    GifBytes g;
    // After the screen size come the table bits, 2 for 4 colours, then the version and the
    // background index.
    g.start(7, 5, 2, "87a", 3).image(3, 2, {0, 1, 2, 3, 2, 1}, 4, 3).end();
    dGifImage gif;
    // The count includes the trailer, unlike dGifImageFile::read, which stops right after its one
    // image.
    EXPECT_EQ(read_into(gif, g.b), int(g.b.size()));
    EXPECT_EQ(gif.error(), 0);
    EXPECT_STREQ(gif.header.signature, "GIF");
    EXPECT_STREQ(gif.header.version, "87a");
    EXPECT_EQ(gif.logical_screen.logical_screen_width, 7);
    EXPECT_EQ(gif.logical_screen.logical_screen_height, 5);
    EXPECT_EQ(gif.logical_screen.background_color_index, 3);
    ASSERT_NE(gif.colormap(), nullptr);
    ASSERT_EQ(gif.colormap()->size(), 4);
    EXPECT_EQ((*gif.colormap())[3].g, 31);
    EXPECT_EQ((*gif.colormap())[3].id, 3);
    // With no loop block in the stream the count is -1, which keeps that case apart from a block
    // that states 0.
    EXPECT_EQ(gif.loop_count, -1);
    ASSERT_EQ(gif.number_pages(), 1);
    ASSERT_EQ(gif.number_images(), 1);
    auto* frame = frame_at(gif, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->get_parent(), &gif);
    EXPECT_EQ(frame->image_descriptor.left, 4);
    EXPECT_EQ(frame->image_descriptor.top, 3);
    EXPECT_EQ(frame->lzw_minimum_code_size, 2);
    EXPECT_EQ(frame->has_graphic_control, 0);
    // A 3-pixel row is padded to 4 bytes.
    EXPECT_EQ(frame->line_size(), 4);
    EXPECT_EQ(indices_of(*frame), (Bytes{0, 1, 2, 3, 2, 1}));
}

TEST(GifReader, GraphicControlGoesToTheNextImageOrPlainText) {
    GifBytes g;
    g.start(4, 4);
    g.control(1, true, 10, 2).comment("x").image(1, 1, {0});             // kept across the comment
    g.control(1, false, 20, 0).control(2, true, 30, 3).image(1, 1, {0}); // the second applies
    g.control(3, false, 40, 0).raw({0x21, 0x01, 12});                    // a plain-text block
    // The 12 bytes are four 16-bit grid values, the cell width 8 and height 9, then foreground 1
    // and background 0. The text itself follows in sub-blocks.
    g.le16(1).le16(2).le16(3).le16(4).raw({8, 9, 1, 0}).sub_blocks("hi");
    g.end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    // One comment, two images and one plain text make four pages; the four control blocks make
    // none.
    ASSERT_EQ(gif.number_pages(), 4);
    EXPECT_EQ(gif.number_images(), 2);
    auto* first = frame_at(gif, 1);
    EXPECT_EQ(first->has_graphic_control, 1);
    EXPECT_EQ(first->graphic_control.delay_time, 10);
    EXPECT_EQ(first->graphic_control.transparent_color_index, 2);
    auto* second = frame_at(gif, 2);
    EXPECT_EQ(second->has_graphic_control, 1);
    // All the values come from the later of the two controls, the delay being 30 and not 20.
    // Nothing of the earlier one is merged in.
    EXPECT_EQ(second->graphic_control.disposal_method, 2);
    EXPECT_EQ(second->graphic_control.transparent_color_flag, 1);
    EXPECT_EQ(second->graphic_control.delay_time, 30);
    EXPECT_EQ(second->graphic_control.transparent_color_index, 3);
    auto* text = dynamic_cast<dGifPlainTextExtension*>(gif.get_page(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->has_graphic_control, 1);
    EXPECT_EQ(text->graphic_control.disposal_method, 3);
    EXPECT_EQ(text->text_grid_width, 3);
    EXPECT_EQ(text->character_cell_height, 9);
    EXPECT_EQ(text->text_foreground_color_index, 1);
    EXPECT_STREQ(text->text, "hi");
}

// Common writers put the loop block (and comments) between the first frame's graphic
// control and its image; the control still belongs to that image, and a rewrite keeps it.
TEST(GifReader, GraphicControlBeforeTheLoopBlockBelongsToTheFirstImage) {
    GifBytes g;
    g.start(2, 1).control(2, true, 7, 1).netscape(0).comment("made by").image(2, 1, {0, 1});
    g.control(1, false, 9, 0).image(2, 1, {1, 0}).end();
    // Run on the image read and again on its rewrite. The frames are pages 2 and 3, behind the
    // loop block and the comment. The second has its own delay of 9, so the first control does not
    // carry over to it.
    auto check = [](const dGifImage& gif) {
        ASSERT_EQ(gif.number_pages(), 4);
        auto* first = frame_at(gif, 2);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->has_graphic_control, 1);
        EXPECT_EQ(first->graphic_control.disposal_method, 2);
        EXPECT_EQ(first->graphic_control.transparent_color_flag, 1);
        EXPECT_EQ(first->graphic_control.transparent_color_index, 1);
        EXPECT_EQ(first->graphic_control.delay_time, 7);
        EXPECT_EQ(frame_at(gif, 3)->graphic_control.delay_time, 9);
    };
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    check(gif);
    Bytes out(4096);
    // The rewrite is judged by the pages it reads back to and not by its bytes, so the control
    // block may stand in another place.
    const int n = gif.write(out.data(), int(out.size()));
    ASSERT_GT(n, 0);
    dGifImage back;
    ASSERT_EQ(back.read(out.data(), n), n);
    check(back);
}

TEST(GifReader, CommentTextStopsAtANulInsideEachBlock) {
    GifBytes g;
    // The first sub-block holds a, 0 and b and gives only the a; the second adds cd. The reader
    // must still pass over all three bytes of the first, or the b would be taken for the length of
    // the next sub-block.
    g.start(1, 1).raw({0x21, 0xFE, 3, 'a', 0, 'b', 2, 'c', 'd', 0}).end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    auto* comment = dynamic_cast<dGifCommentExtension*>(gif.get_page(0));
    ASSERT_NE(comment, nullptr);
    EXPECT_STREQ(comment->text, "acd");
}

TEST(GifReader, OnlyTheFirstNetscapeBlockSetsTheLoopCount) {
    GifBytes g;
    g.start(1, 1).netscape(0, "netscape").netscape(0).netscape(5).end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    // The 5 of the last block comes too late to change the image's count, but its page still
    // records it, as the final check shows.
    EXPECT_EQ(gif.loop_count, 0);
    ASSERT_EQ(gif.number_pages(), 3);
    auto* lower = dynamic_cast<dGifApplicationExtension*>(gif.get_page(0));
    EXPECT_EQ(lower->loop_count, 0);
    EXPECT_STREQ(lower->application_identifier, "netscape");
    EXPECT_STREQ(lower->authentication_code, "2.0");
    EXPECT_EQ(dynamic_cast<dGifApplicationExtension*>(gif.get_page(2))->loop_count, 5);
}

TEST(GifReader, DescriptorsOnlyStopsRightAfterTheFirstDescriptor) {
    GifBytes g;
    g.start(8, 8).comment("c").control(0, false, 5, 0).descriptor(0, 0, 2, 2);
    // Marks the end of the first descriptor before any image data is appended, so the read's
    // result can be compared with it.
    const size_t after_descriptor = g.b.size();
    g.data({0, 1, 2, 3}, 2, 2).image(1, 1, {0}).end();
    ASSERT_EQ(g.b[after_descriptor], 2); // the minimum code size byte

    InputData in(g.b.data(), int(g.b.size()));
    // The read that takes an InputData is called from a derived struct. That way the test holds
    // the stream itself and can ask where the read left it.
    struct Reader : dGifImage {
        int read_stream(InputData* in) { return read(in); }
    } gif;
    // With options 5 the read ends at the first descriptor. The comment before it is kept as page
    // 0; the frame has its stated size but no raster and no code size, and the control block ahead
    // of it is not recorded.
    gif.set_read_ops(5);
    EXPECT_EQ(gif.read_stream(&in), int(after_descriptor));
    EXPECT_EQ(in.tell(), long(after_descriptor));
    ASSERT_EQ(gif.number_pages(), 2);
    auto* frame = frame_at(gif, 1);
    EXPECT_EQ(frame->image_descriptor.width, 2);
    EXPECT_EQ(frame->buffer(), nullptr);
    EXPECT_EQ(frame->lzw_minimum_code_size, 0);
    EXPECT_EQ(frame->has_graphic_control, 0);

    // With options 1 the read runs on through the trailer, finds both images and gives the first
    // its control block.
    dGifImage all;
    all.set_read_ops(1);
    EXPECT_EQ(read_into(all, g.b), int(g.b.size()));
    EXPECT_EQ(all.number_images(), 2);
    EXPECT_EQ(frame_at(all, 1)->has_graphic_control, 1);
}

TEST(GifReader, ShortDataIsCompletedWithTheBackgroundAndLongDataCut) {
    GifBytes g;
    g.start(4, 4, 2, "89a", 3);
    g.descriptor(0, 0, 4, 2).data({1, 1}, 2, 1);       // 2 of 8 pixels
    g.descriptor(0, 0, 2, 1).data({2, 0, 1, 2}, 4, 1); // 4 decoded, 2 kept
    g.end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    // Two decoded pixels are followed by six of background index 3, which comes from the logical
    // screen.
    EXPECT_EQ(indices_of(*frame_at(gif, 0)), (Bytes{1, 1, 3, 3, 3, 3, 3, 3}));
    // The two pixels beyond the frame's size are dropped without an error, and the read goes on to
    // the trailer.
    EXPECT_EQ(indices_of(*frame_at(gif, 1)), (Bytes{2, 0}));
}

TEST(GifReader, HighlyCompressedFramesWithinTheStreamsBytesRead) {
    GifBytes g;
    // The same data is refused in a 16384 x 16384 frame further down. Here it has to serve only
    // 4096 x 4096, about 16.8 million pixels, and that is accepted.
    g.start(1, 1).descriptor(0, 0, 4096, 4096).expanding_data(2000).end();
    dGifImage gif;
    ASSERT_EQ(read_into(gif, g.b), int(g.b.size()));
    const Bytes row = indices_of(*frame_at(gif, 0));
    EXPECT_EQ(std::count(row.begin(), row.end(), 0), 4096 * 4096);
}

// 120 frames of 1500 x 1500: more pixels together (270 million) than any fixed ceiling of
// 2^28 would let through, in a stream whose bytes can make them. How many the memory can
// hold is the caller's question, asked before the read.
TEST(GifReader, ManyLargeFramesThatTheBytesCanMakeAreRead) {
    const Bytes bytes = many_frames_gif(120, 1500, 1500);
    dGifImage gif;
    // The frames all stay in memory with at least one byte a pixel, so this test needs 270 MB or
    // more.
    ASSERT_EQ(read_into(gif, bytes), int(bytes.size()));
    EXPECT_EQ(gif.number_images(), 120);
    const dGifImageData& last = *frame_at(gif, 119);
    // Looks at the bottom right pixel of the last frame, so the check reaches the far end of the
    // stream's rasters.
    EXPECT_EQ(last.row<unsigned char>(1499)[1499], 1);
}

// A frame larger than any picture may be, in a stream whose bytes could make it, is refused
// before a byte of it is decoded, as a raster that cannot be had; one the bytes cannot make
// is damaged, whatever its size.
TEST(GifReader, AFrameBeyondThePixelLimitIsRefusedUndecoded) {
    // 30000 x 30000 is 900 million pixels, with enough data behind it that the size alone is the
    // reason to refuse.
    GifBytes huge;
    huge.start(1, 1).descriptor(0, 0, 30000, 30000).expanding_data(300000).end();
    // 60000 x 60000 is 3.6 billion pixels, more than a signed 32-bit product can hold, so the
    // check must not multiply in int.
    GifBytes thin;
    thin.start(1, 1).descriptor(0, 0, 60000, 60000).expanding_data(10).end();
    // The bytes are held by reference and not copied, so huge and thin have to outlive this table.
    const struct {
        const char* name;
        const Bytes& bytes;
        int code;
    } cases[] = {{"30000 x 30000", huge.b, dErrNoMemory}, {"60000 x 60000", thin.b, dErrCorrupt}};
    for (const auto& c : cases) {
        // Both ways of reading must give the same code, so that a caller who only measures the
        // sizes first learns of the refusal as well.
        for (const int32_t options : {0, int32_t(dGifReadPageSizesOnly)}) {
            SCOPED_TRACE(std::string(c.name) + (options ? ", sizes only" : ""));
            dGifImage gif;
            gif.set_read_ops(options);
            EXPECT_EQ(read_into(gif, c.bytes), c.code);
            const dGifImageData* frame = frame_at(gif, 0);
            // A page need not exist after the refusal, but if it does it must have no raster.
            EXPECT_TRUE(!frame || !frame->buffer());
            // The page is counted as its descriptor states it.
            EXPECT_EQ(gif.page_sizes().images, 1);
            // The first character of the name picks the expected width, so a renamed case has to
            // keep it.
            EXPECT_EQ(gif.page_sizes().largest_width, c.name[0] == '3' ? 30000 : 60000);
        }
    }
}

// Counting the pages keeps none of them: a stream of a million descriptors is measured
// without holding a million pages.
TEST(GifReader, PageSizesAreCountedWithoutKeepingPages) {
    GifBytes g;
    g.start(8, 8).comment("made at test time");
    // The control block and frame are encoded once and their bytes appended a million times, which
    // spares encoding each frame anew.
    GifBytes one;
    one.control(0, false, 5, 0).image(3, 2, Bytes(6, 1));
    for (int i = 0; i < 1000000; ++i)
        g.b.insert(g.b.end(), one.b.begin(), one.b.end());
    // Both frames have 35 pixels but different shapes, so the width tells which of the two won the
    // tie.
    g.image(7, 5, Bytes(35, 2)).image(5, 7, Bytes(35, 3)).end();
    dGifImage gif;
    gif.set_read_ops(dGifReadPageSizesOnly);
    ASSERT_EQ(read_into(gif, g.b), int(g.b.size()));
    EXPECT_EQ(gif.number_pages(), 0);
    const dGifPageSizes& sizes = gif.page_sizes();
    EXPECT_EQ(sizes.images, 1000002);
    // Six pixels a million times and 35 twice make 6,000,070. The comment at the start adds
    // nothing to either count.
    EXPECT_EQ(sizes.pixels, 1000000 * 6 + 2 * 35);
    // The first of the largest pages.
    EXPECT_EQ(sizes.largest_width, 7);
    EXPECT_EQ(sizes.largest_height, 5);
    // A full read counts its pages too.
    GifBytes two;
    two.start(8, 8).image(3, 2, Bytes(6, 1)).image(7, 5, Bytes(35, 2)).end();
    dGifImage whole;
    ASSERT_EQ(read_into(whole, two.b), int(two.b.size()));
    EXPECT_EQ(whole.number_images(), 2);
    EXPECT_EQ(whole.page_sizes().images, 2);
    // The two frames add up to 6 + 35 = 41 pixels.
    EXPECT_EQ(whole.page_sizes().pixels, 41);
}

TEST(GifReader, InterlacedRowsAreReordered) {
    // Each row is one pixel that holds its own row number. The first pass stores rows 0 and 8, the
    // second row 4, the third rows 2 and 6 and the last the odd rows, so the raster reads 0 to 8
    // once they are back in place.
    const Bytes passes = {0, 8, 4, 2, 6, 1, 3, 5, 7}; // rows in the order they are stored
    GifBytes g;
    // The flag 0x40 marks the frame as interlaced. Four table bits are needed because index 8 does
    // not fit in three.
    g.start(1, 9, 4).descriptor(0, 0, 1, 9, 0x40).data(passes, 1, 9, 4).end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    EXPECT_EQ(indices_of(*frame_at(gif, 0)), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(GifReader, StrayBytesBetweenBlocksAndUnknownExtensionsAreSkipped) {
    GifBytes g;
    // A GIF block starts with 0x21, 0x2C or 0x3B. These two bytes are none of them and are passed
    // over.
    g.start(1, 1).raw({0x00, 0x99});
    // An unknown extension whose data looks like an image separator and a trailer.
    g.raw({0x21, 0x42, 2, 0x2C, 0x3B, 0});
    g.image(1, 1, {1}).end();
    dGifImage gif;
    EXPECT_EQ(read_into(gif, g.b), int(g.b.size()));
    // The unknown extension is skipped by its sub-block length, so the 0x2C inside it makes no
    // frame and the 0x3B does not end the read.
    EXPECT_EQ(gif.number_pages(), 1);
}

TEST(GifReader, AStreamCutOffKeepsTheFramesRead) {
    GifBytes g;
    g.start(2, 2).image(1, 1, {0}).image(1, 1, {1});
    dGifImage gif;
    // The missing trailer makes the read fail, yet both frames were complete and stay in the
    // image, so a caller can still use them despite the code.
    EXPECT_EQ(read_into(gif, g.b), -2020);
    EXPECT_EQ(gif.error(), -2020);
    EXPECT_EQ(gif.number_images(), 2);
}

TEST(GifReader, ReadingAppendsAfterPagesAlreadyThere) {
    GifBytes g;
    g.start(2, 2).image(1, 1, {0}).end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    // The second read does not clear the pages of the first, so a caller who wants only the new
    // pages has to start with a new dGifImage.
    ASSERT_GT(read_into(gif, g.b), 0);
    EXPECT_EQ(gif.number_images(), 2);
}

// Malformed streams: each fails with its code and never crashes, overruns or hangs.
TEST(GifReader, MalformedStreamsFailWithTheirCode) {
    // Builds the bytes of one case: each lambda starts from an empty GifBytes and leaves out or
    // spoils one part of a stream.
    auto with = [](auto build) {
        GifBytes g;
        build(g);
        return g.b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
    } cases[] = {
        {"not a GIF", {'P', 'N', 'G', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0}, -2110},
        {"short header", {'G', 'I', 'F', '8'}, -2020},
        {"short screen", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, -2020},
        {"short global table", with([](GifBytes& g) { g.start(1, 1).b.resize(20); }), -2020},
        {"no trailer", with([](GifBytes& g) { g.start(1, 1); }), -2020},
        {"control not 4 bytes", with([](GifBytes& g) {
             // The length of 3 matches its data and the terminator is there, so the block could be
             // skipped; it fails because a control block has to hold 4 bytes.
             g.start(1, 1).raw({0x21, 0xF9, 3, 0, 0, 0, 0}).end();
         }),
         -2020},
        {"plain text not 12 bytes", with([](GifBytes& g) {
             g.start(1, 1).raw({0x21, 0x01, 11}).end();
         }),
         -2020},
        {"comment without terminator", with([](GifBytes& g) {
             // The length promises 5 bytes, but the stream ends after one.
             g.start(1, 1).raw({0x21, 0xFE, 5, 'a'});
         }),
         -2020},
        {"short descriptor", with([](GifBytes& g) {
             // An image descriptor has 9 bytes after its separator, and only 2 are there.
             g.start(1, 1).raw({0x2C, 0, 0});
         }),
         -2020},
        {"no colour table", with([](GifBytes& g) { g.start(1, 1, 0).image(1, 1, {0}).end(); }), -1},
        {"code size above 11", with([](GifBytes& g) {
             // GIF codes start one bit wider than the code size and may grow to 12 bits, so a code
             // size of 12 would need 13 bits from the start.
             g.start(1, 1).descriptor(0, 0, 1, 1).raw({12, 2, 0xFF, 0xFF, 0}).end();
         }),
         -2130},
        {"code used before it is defined", with([](GifBytes& g) {
             // Codes 4 (clear), 0, 7 and 5 (end) at 3 bits: 7 is used while the next
             // code is 6.
             g.start(1, 1).descriptor(0, 0, 2, 2).raw({2, 3, 0xC4, 0x0B, 0, 0}).end();
         }),
         -2130},
        {"no pixel decoded", with([](GifBytes& g) {
             // The code size is followed straight by the terminator. Short data is completed with
             // the background, but data without a single pixel is an error.
             g.start(1, 1).descriptor(0, 0, 1, 1).raw({2, 0}).end();
         }),
         -2130},
        {"huge frame from a few bytes", with([](GifBytes& g) {
             // The descriptor states about 4.3 billion pixels and the data codes one.
             g.start(1, 1).descriptor(0, 0, 0xFFFF, 0xFFFF).data({1}, 1, 1).end();
         }),
         -2130},
        // 8 KB of data decode to 16.6 million zeros: filling a 2^28-pixel frame is within 16
        // times that, but far beyond what 8 KB could make.
        {"frame far beyond what the stream's bytes can make", with([](GifBytes& g) {
             g.start(1, 1).descriptor(0, 0, 16384, 16384).expanding_data(2000).end();
         }),
         -2130},
        {"frames together beyond what the stream's bytes can make", with([](GifBytes& g) {
             g.start(1, 1);
             // Each frame states 700,000 pixels and codes only one. Together that is 1.4 million,
             // so the pixels have to be added up over the whole stream.
             g.descriptor(0, 0, 1000, 700).data({1}, 1, 1);
             g.descriptor(0, 0, 1000, 700).data({1}, 1, 1).end();
         }),
         -2130},
        {"empty frame",
         with([](GifBytes& g) { g.start(1, 1).descriptor(0, 0, 0, 5).data({1}, 1, 1).end(); }),
         -1120},
    };
    for (const auto& c : cases) {
        // Each case needs an image of its own, because read adds to the pages already there.
        dGifImage gif;
        EXPECT_EQ(read_into(gif, c.bytes), c.code) << c.name;
        EXPECT_EQ(gif.error(), c.code) << c.name;
    }
}

TEST(GifReader, FramesOutsideTheScreenAreKeptAtTheirOwnSize) {
    GifBytes g;
    // The frame is wider than the 2 x 2 screen and lies wholly outside it. It is neither clipped
    // nor moved, so code that draws frames onto the screen has to clip them itself.
    g.start(2, 2).image(4, 1, {0, 1, 2, 3}, 100, 200).end();
    dGifImage gif;
    ASSERT_GT(read_into(gif, g.b), 0);
    auto* frame = frame_at(gif, 0);
    EXPECT_EQ(frame->width(), 4);
    EXPECT_EQ(frame->image_descriptor.left, 100);
    EXPECT_EQ(indices_of(*frame), (Bytes{0, 1, 2, 3}));
}

TEST(GifReader, ProgressCountsStreamBytesAndCanCancel) {
    GifBytes g;
    g.start(2, 2).image(1, 1, {0}).image(1, 1, {1}).end();
    ProgressRecorder recorder;
    dMonitorArg arg = recorder.arg();
    dGifImage gif;
    gif.set_monitor_arg(&arg);
    ASSERT_GT(read_into(gif, g.b), 0);
    ASSERT_FALSE(recorder.calls.empty());
    // The total is the length of the stream in bytes, not the fixed 512 of dGifImageFile. The
    // reports start at 0 and end at that length.
    for (const auto& call : recorder.calls) {
        EXPECT_EQ(call.id, 15002);
        EXPECT_EQ(call.total, int(g.b.size()));
    }
    EXPECT_EQ(recorder.calls.front().current, 0);
    EXPECT_EQ(recorder.calls.back().current, int(g.b.size()));

    ProgressRecorder cancelling;
    cancelling.cancel_at = 2; // the report after the first frame
    dMonitorArg stop = cancelling.arg();
    dGifImage cancelled;
    cancelled.set_monitor_arg(&stop);
    // Cancelling has its own code, -3000, and as with a stream cut short the frame already
    // finished stays in the image.
    EXPECT_EQ(read_into(cancelled, g.b), -3000);
    EXPECT_EQ(cancelled.number_images(), 1);
}

TEST(GifReader, PathThatCannotBeOpened) {
    dGifImage gif;
    // An unopenable path gives -2010, which sets it apart from the -2020 of a stream that breaks
    // off.
    EXPECT_EQ(gif.read("/nonexistent/quor/x.gif"), -2010);
    EXPECT_EQ(gif.error(), -2010);
}
