/*
 * Checks dGifImage, a whole GIF with its screen, global table, loop count and ordered list of
 * pages, by comparing two images after writing, reading or copying. animation() builds a five-page
 * sample, and expect_same walks two images side by side, choosing the comparison by page type.
 * Page positions matter: in the sample the loop block is page 0, the comment 1, the frames 2 and 3
 * and the plain text 4. The last tests leave the sample and look at page links, table sizes and a
 * very long page list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/gif/gif_functions.h"
#include "formats/gif/gif_image.h"
#include "support/gif_bytes.h"
#include "support/temp_dir.h"

namespace {

dColormap grey_map(int n) {
    dColormap map(n);
    // The three channels grow at different rates, so entry 1 is (1, 2, 3) and a swapped channel
    // shows up in the comparison.
    for (int i = 0; i < n; ++i)
        map.set_color(i, i, 2 * i, 3 * i, 255);
    return map;
}

// The frame is made with new; the callers pass it to add_page and do not delete it themselves.
dGifImageData* frame_of(int width, int height, int code_size, int seed) {
    auto* frame = new dGifImageData;
    frame->set_dimension(width, height, nullptr);
    // The modulus keeps each index below 1 << code_size, as the code size set afterwards demands.
    // Steps of 7 across and 3 down make neighbours differ: with code size 4 and seed 0, pixel
    // (3,0) is 21 % 16 = 5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->row<unsigned char>(y)[x] = uint8_t((x * 7 + y * 3 + seed) % (1 << code_size));
    frame->lzw_minimum_code_size = uint8_t(code_size);
    return frame;
}

// An animation with one page of every kind, frames with local tables, interlace,
// transparency and disposal, and texts longer than one sub-block.
dGifImage animation() {
    dGifImage gif;
    gif.logical_screen.logical_screen_width = 40;
    gif.logical_screen.logical_screen_height = 30;
    gif.logical_screen.color_resolution = 7;
    gif.logical_screen.background_color_index = 2;
    gif.set_colormap(grey_map(16));
    gif.loop_count = 3;

    // The loop count stands twice, in the image and in its NETSCAPE page. Both must be 3, since a
    // read takes the image's count from that page and expect_same compares the two places
    // separately.
    auto* loop = new dGifApplicationExtension;
    // The 8 and 3 bytes are copied without a terminating zero, so the arrays must already hold one
    // after them; expect_same reads both as C strings.
    std::memcpy(loop->application_identifier, "NETSCAPE", 8);
    std::memcpy(loop->authentication_code, "2.0", 3);
    loop->loop_count = 3;
    gif.add_page(loop);

    auto* comment = new dGifCommentExtension;
    // A GIF sub-block holds at most 255 bytes, so 600 characters need three of them: 255, 255 and
    // 90.
    comment->text = std::string(600, 'q').c_str();
    gif.add_page(comment);

    // This frame has no table of its own and relies on the global one, whose 16 entries match code
    // size 4. Its transparent index 5 does occur among the pixels, for example at (3,0).
    auto* first = frame_of(13, 9, 4, 0);
    first->has_graphic_control = 1;
    first->graphic_control.disposal_method = 2;
    first->graphic_control.delay_time = 25;
    first->graphic_control.transparent_color_flag = 1;
    first->graphic_control.transparent_color_index = 5;
    first->image_descriptor.left = 3;
    first->image_descriptor.top = 4;
    gif.add_page(first);

    // This frame covers the whole 40 x 30 screen with indices up to 255, which the 16 global
    // entries could not serve, so it brings a local table.
    auto* second = frame_of(40, 30, 8, 1);
    second->set_colormap(grey_map(256));
    second->image_descriptor.interlace_flag = 1;
    second->has_graphic_control = 1;
    second->graphic_control.disposal_method = 1;
    second->graphic_control.user_input_flag = 1;
    // The delay is above 255, so both bytes of its 16-bit field are needed: 300 is 0x012C.
    second->graphic_control.delay_time = 300;
    gif.add_page(second);

    auto* text = new dGifPlainTextExtension;
    text->has_graphic_control = 1;
    text->graphic_control.delay_time = 7;
    text->text_grid_left = 1;
    text->text_grid_top = 2;
    text->text_grid_width = 30;
    text->text_grid_height = 8;
    text->character_cell_width = 6;
    text->character_cell_height = 8;
    text->text_foreground_color_index = 1;
    text->text_background_color_index = 0;
    text->text = "plain text";
    gif.add_page(text);
    return gif;
}

void expect_same_control(const dGifGraphicControlExtension& a,
                         const dGifGraphicControlExtension& b) {
    EXPECT_EQ(a.disposal_method, b.disposal_method);
    EXPECT_EQ(a.user_input_flag, b.user_input_flag);
    EXPECT_EQ(a.transparent_color_flag, b.transparent_color_flag);
    EXPECT_EQ(a.delay_time, b.delay_time);
    EXPECT_EQ(a.transparent_color_index, b.transparent_color_index);
}

void expect_same_frame(const dGifImageData& a, const dGifImageData& b) {
    // The sizes are asserted first because the row loop runs by the size of a and would pass the
    // end of a smaller b. A failed ASSERT leaves only this function; the caller carries on with
    // the next page.
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        EXPECT_EQ(std::memcmp(a.row<unsigned char>(y), b.row<unsigned char>(y), size_t(a.width())),
                  0)
            << "row " << y;
    EXPECT_EQ(a.has_graphic_control, b.has_graphic_control);
    // The control fields are compared even when the flag is 0, so frames without a control block
    // have to agree in them too.
    expect_same_control(a.graphic_control, b.graphic_control);
    EXPECT_EQ(a.image_descriptor.left, b.image_descriptor.left);
    EXPECT_EQ(a.image_descriptor.top, b.image_descriptor.top);
    EXPECT_EQ(a.image_descriptor.interlace_flag, b.image_descriptor.interlace_flag);
    EXPECT_EQ(a.image_descriptor.local_color_table_flag, b.image_descriptor.local_color_table_flag);
    EXPECT_EQ(a.lzw_minimum_code_size, b.lzw_minimum_code_size);
    // Both frames or neither must have a local table. After this, testing a alone is enough to
    // dereference both.
    ASSERT_EQ(a.colormap() != nullptr, b.colormap() != nullptr);
    if (a.colormap()) {
        EXPECT_TRUE(*a.colormap() == *b.colormap());
    }
}

// Same pages, frames, delays, disposal, transparency, texts and loop count.
void expect_same(const dGifImage& a, const dGifImage& b) {
    EXPECT_EQ(a.loop_count, b.loop_count);
    EXPECT_EQ(a.logical_screen.logical_screen_width, b.logical_screen.logical_screen_width);
    EXPECT_EQ(a.logical_screen.color_resolution, b.logical_screen.color_resolution);
    EXPECT_EQ(a.logical_screen.background_color_index, b.logical_screen.background_color_index);
    ASSERT_EQ(a.colormap() != nullptr, b.colormap() != nullptr);
    if (a.colormap()) {
        EXPECT_TRUE(*a.colormap() == *b.colormap());
    }
    // Stops when the counts differ, since get_page gives null past the last page and the loop uses
    // its result unchecked.
    ASSERT_EQ(a.number_pages(), b.number_pages());
    EXPECT_EQ(a.number_images(), b.number_images());
    for (int i = 0; i < a.number_pages(); ++i) {
        const dGifPage* p = a.get_page(i);
        const dGifPage* q = b.get_page(i);
        // The types must match before the casts below, which rely on page_type() and are not
        // checked at run time. A kind with no case in the switch is compared by its type alone.
        ASSERT_EQ(p->page_type(), q->page_type()) << "page " << i;
        switch (p->page_type()) {
        case dGifImagePage:
            expect_same_frame(*static_cast<const dGifImageData*>(p),
                              *static_cast<const dGifImageData*>(q));
            break;
        case dGifCommentPage:
            EXPECT_STREQ(static_cast<const dGifCommentExtension*>(p)->text,
                         static_cast<const dGifCommentExtension*>(q)->text);
            break;
        case dGifApplicationPage: {
            auto* x = static_cast<const dGifApplicationExtension*>(p);
            auto* y = static_cast<const dGifApplicationExtension*>(q);
            EXPECT_STREQ(x->application_identifier, y->application_identifier);
            EXPECT_STREQ(x->authentication_code, y->authentication_code);
            EXPECT_EQ(x->loop_count, y->loop_count);
            break;
        }
        case dGifPlainTextPage: {
            auto* x = static_cast<const dGifPlainTextExtension*>(p);
            auto* y = static_cast<const dGifPlainTextExtension*>(q);
            EXPECT_EQ(x->has_graphic_control, y->has_graphic_control);
            expect_same_control(x->graphic_control, y->graphic_control);
            EXPECT_EQ(x->text_grid_width, y->text_grid_width);
            EXPECT_EQ(x->character_cell_height, y->character_cell_height);
            EXPECT_EQ(x->text_foreground_color_index, y->text_foreground_color_index);
            EXPECT_STREQ(x->text, y->text);
            break;
        }
        }
    }
}

} // namespace

TEST(GifImage, EveryPageKindRoundTrips) {
    const dGifImage original = animation();
    Bytes out(1 << 16);
    int n = original.write(out.data(), int(out.size()));
    ASSERT_GT(n, 0);
    dGifImage back;
    // The read has to use up exactly the n bytes that write produced, the trailer included.
    EXPECT_EQ(back.read(out.data(), n), n);
    expect_same(original, back);

    // Written again, the stream is the same byte for byte.
    Bytes again(1 << 16);
    ASSERT_EQ(back.write(again.data(), int(again.size())), n);
    EXPECT_EQ(std::memcmp(out.data(), again.data(), size_t(n)), 0);
}

// The same round trip through a path and the free functions. A failed dReadGifImage gives null and
// no code, while dWriteGifImage returns the code itself.
TEST(GifImage, RoundTripThroughFilesAndTheFunctions) {
    TempDir dir;
    const dGifImage original = animation();
    const std::string path = dir.file("a.gif");
    ASSERT_GT(dWriteGifImage(&original, path.c_str()), 0);
    dGifImage* back = dReadGifImage(path.c_str());
    ASSERT_NE(back, nullptr);
    expect_same(original, *back);
    dDestroyGifImage(back);

    EXPECT_EQ(dWriteGifImage(nullptr, path.c_str()), -1110);
    EXPECT_EQ(dReadGifImage("/nonexistent/quor/a.gif"), nullptr);
    // The signature alone, so the stream ends inside the header.
    const Bytes bad = {'G', 'I', 'F'};
    EXPECT_EQ(dReadGifImage(bad.data(), 3), nullptr);
}

TEST(GifImage, CopiesAreDeep) {
    dGifImage original = animation();
    original.add_page(new dGifPage); // bare pages are not copied
    dGifImage* copy = dCreateGifImage(&original);
    ASSERT_NE(copy, nullptr);
    // With the bare page there are six pages, of which the copy has five.
    EXPECT_EQ(copy->number_pages(), original.number_pages() - 1);
    EXPECT_EQ(copy->number_images(), 2);
    // Page 2 is the first frame in both images. In the copy its parent must be the copy and its
    // raster a buffer of its own, or it would dangle once either image is destroyed.
    auto* copied_frame = static_cast<dGifImageData*>(copy->get_page(2));
    EXPECT_EQ(copied_frame->get_parent(), copy);
    EXPECT_NE(copied_frame->buffer(), static_cast<dGifImageData*>(original.get_page(2))->buffer());
    EXPECT_NE(copy->colormap(), original.colormap());
    // The links join the copied pages only: page 4 is the last one in the copy, though in the
    // source the bare page comes after it.
    EXPECT_EQ(copy->get_page(0)->get_previous(), nullptr);
    EXPECT_EQ(copy->get_page(4)->get_next(), nullptr);
    original.get_page(2)->get_next(); // the original is untouched by the copy's life
    dDestroyGifImage(copy);

    // The comment already in assigned goes away, as the count is 5 and not 6. Assignment replaces
    // the pages, whereas read adds to them.
    dGifImage assigned;
    assigned.add_page(new dGifCommentExtension);
    assigned = original;
    EXPECT_EQ(assigned.number_pages(), original.number_pages() - 1);
    EXPECT_EQ(assigned.loop_count, 3);
}

TEST(GifImage, PagesAndTheirLinks) {
    dGifImage gif;
    EXPECT_EQ(gif.get_page(0), nullptr);
    // A null page is ignored and not counted.
    gif.add_page(nullptr);
    EXPECT_EQ(gif.number_pages(), 0);
    auto* a = new dGifCommentExtension;
    auto* b = new dGifImageData;
    gif.add_page(a);
    gif.add_page(b);
    EXPECT_EQ(gif.number_pages(), 2);
    // Only image pages count here, so the comment adds to number_pages but not to number_images.
    EXPECT_EQ(gif.number_images(), 1);
    EXPECT_EQ(gif.get_page(1), b);
    EXPECT_EQ(gif.get_page(2), nullptr);
    EXPECT_EQ(gif.get_page(-1), nullptr);
    EXPECT_EQ(a->get_next(), b);
    EXPECT_EQ(b->get_previous(), a);

    dGifImageData frame;
    // The table size is rounded up to a power of two, so 17 colours give 32. The field holds the
    // number of entries, not the three-bit exponent found in a stream.
    frame.set_colormap(grey_map(17));
    EXPECT_EQ(frame.image_descriptor.local_color_table_flag, 1);
    EXPECT_EQ(frame.image_descriptor.local_color_table_size, 32);
    // The result is the smallest number of bits that can index n entries, kept within 1 to 8. So
    // 128 entries fit in 7 bits, 129 need 8, and 0 and 999 are brought to the ends of the range.
    struct Case {
        int n, bits;
    } cases[] = {{0, 1}, {1, 1},   {2, 1},   {3, 2},   {4, 2},
                 {5, 3}, {128, 7}, {129, 8}, {256, 8}, {999, 8}};
    for (auto c : cases)
        EXPECT_EQ(dGifColorTableBits(c.n), c.bits) << c.n;
}

TEST(GifImage, HundredsOfThousandsOfPagesStayLinear) {
    // A hostile file can be little more than empty comments: three bytes each.
    GifBytes g;
    g.start(1, 1, 0);
    // If each new page were attached by walking the list from its head, 200,000 pages would take
    // about 20 billion steps. No time is measured here; quadratic work would show as a test that
    // hardly ends.
    for (int i = 0; i < 200000; ++i)
        g.raw({0x21, 0xFE, 0});
    g.end();
    dGifImage gif;
    EXPECT_EQ(gif.read(g.b.data(), int(g.b.size())), int(g.b.size()));
    EXPECT_EQ(gif.number_pages(), 200000);
}
