/*
 * Drives an ImageFrame through its setters, its GIF page, its clip record and its palette
 * operations, and compares the results with exact values. MakeFrame gives pixel (x, y) the index
 * (x + y) % colours, so one index is enough to tell where a page was cut. An AttributeFrame plays
 * the screen whose size limits positions and cuts pages; frames keep a pointer to it, so each test
 * declares it before them and it is destroyed after them. The frame's transparent index and flag
 * are stored apart from the picture's own transparent index, which is -1 while the picture is
 * opaque.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "animator/document/attribute_frame.h"
#include "animator/document/frame_fixtures.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "formats/gif/gif_functions.h"
#include "formats/gif/gif_image.h"
#include "toolkit/display/transparency_kind.h"

using anm_test::MakeFrame;
using anm_test::MakePicture;
using anm_test::PseudoPtr;

namespace {

// ToGifPage hands a new page to the caller, or null when there is nothing to write. The unique_ptr
// frees it even when an assertion ends the test early.
std::unique_ptr<dGifImageData> Page(const ImageFrame& frame) {
    return std::unique_ptr<dGifImageData>(frame.ToGifPage());
}

TEST(ImageFrame, NewFrameHoldsTheDefaults) {
    ImageFrame frame;
    EXPECT_EQ(frame.Kind(), 2);
    EXPECT_EQ(frame.GetWidth(), 1);
    EXPECT_EQ(frame.GetHeight(), 1);
    EXPECT_EQ(frame.GetName(), "Image");
    EXPECT_FALSE(frame.IsTransparent());
    EXPECT_EQ(frame.GetOwner(), nullptr);
    EXPECT_EQ(frame.ToGifPage(), nullptr); // no picture: nothing to write
    EXPECT_EQ(frame.ClipRecordSize(), 0);
}

TEST(ImageFrame, SizeAndPositionSettersClampOrStore) {
    AttributeFrame screen;
    screen.SetWidth(20);
    screen.SetHeight(10);
    ImageFrame frame(&screen);
    // With true the setters store the value as it is; with false they check it against the limits.
    frame.SetWidth(10, true);
    frame.SetLeft(-8, true);
    // A checked width also pulls the position in: at left -8 a frame 5 wide would end at -3, off
    // the screen, so left moves to -5, where the frame just touches the edge.
    EXPECT_TRUE(frame.SetWidth(5, false));
    EXPECT_EQ(frame.GetLeft(), -5);
    // Widths run from 1 to 2048. A value outside is refused and the old one stays; it is not
    // clamped as a position is.
    EXPECT_FALSE(frame.SetWidth(0, false));
    EXPECT_FALSE(frame.SetWidth(2049, false));
    EXPECT_EQ(frame.GetWidth(), 5);

    // A checked left is kept between minus the frame's width and the screen's width, here -5 to
    // 20. Top follows the same rule with the heights.
    frame.SetLeft(-100, false);
    EXPECT_EQ(frame.GetLeft(), -5);
    frame.SetLeft(100, false);
    EXPECT_EQ(frame.GetLeft(), 20);
    frame.SetTop(-3, false);
    EXPECT_EQ(frame.GetTop(), -1); // height 1

    EXPECT_TRUE(frame.SetWidth(3000, true));
    EXPECT_EQ(frame.GetWidth(), 3000);
    // Sanitize brings stored values back into their limits and returns whether it changed
    // something, so a second call in a row returns false.
    EXPECT_TRUE(frame.Sanitize());
    EXPECT_EQ(frame.GetWidth(), 2048);
    EXPECT_FALSE(frame.Sanitize());

    frame.SetTop(50, true);
    // The screen is 10 high, so a top of 50 comes back to 10, just below the last row.
    EXPECT_TRUE(frame.Sanitize());
    EXPECT_EQ(frame.GetTop(), 10);

    EXPECT_FALSE(frame.SetDisposal(4));
    EXPECT_TRUE(frame.SetDisposal(3));
    // The delay has to fit the 16-bit field of the GIF graphic control block, so 65535 is the
    // largest value taken.
    EXPECT_FALSE(frame.SetDelay(65536));
    EXPECT_TRUE(frame.SetDelay(65535));
    EXPECT_EQ(frame.GetDelay(), 65535);
}

TEST(ImageFrame, TransparentIndexMustLieInThePalette) {
    auto frame = MakeFrame(nullptr, 4, 4, 16);
    ASSERT_TRUE(frame->SetTransparentIndex(5));
    ASSERT_TRUE(frame->SetTransparent(true));
    EXPECT_EQ(frame->GetPicture().loader().transparent_index(), 5);

    // While the flag is on, a refused index still has an effect: the frame keeps 5, but its
    // picture turns opaque until a valid index is set. The frame's index alone therefore does not
    // tell what the picture shows.
    EXPECT_FALSE(frame->SetTransparentIndex(20));
    EXPECT_EQ(frame->GetTransparentIndex(), 5);
    EXPECT_TRUE(frame->IsTransparent()); // the flag stays, the picture is opaque
    EXPECT_EQ(frame->GetPicture().loader().transparent_index(), -1);

    EXPECT_TRUE(frame->SetTransparentIndex(7));
    EXPECT_EQ(frame->GetPicture().loader().transparent_index(), 7);
    // Clearing the flag makes the picture opaque again, whatever index was set before.
    EXPECT_TRUE(frame->SetTransparent(false));
    EXPECT_EQ(frame->GetPicture().loader().transparent_index(), -1);
}

// The palette size itself is one past the last index: refused, with the transparency flag
// off as well as on, and on a full 256-colour palette where it would wrap to index 0.
TEST(ImageFrame, TransparentIndexEqualToThePaletteSizeIsRefused) {
    for (int colours : {16, 256}) {
        auto frame = MakeFrame(nullptr, 4, 4, colours);
        // The last valid index is stored first, so the refusals below can be seen to leave it
        // alone.
        ASSERT_TRUE(frame->SetTransparentIndex(colours - 1)) << colours;
        EXPECT_FALSE(frame->SetTransparentIndex(colours)) << colours;
        EXPECT_EQ(frame->GetTransparentIndex(), colours - 1) << colours;
        EXPECT_FALSE(frame->IsTransparent()) << colours;

        // Switching the flag on passes the stored index to the picture, where the next refusal
        // then shows up as -1.
        ASSERT_TRUE(frame->SetTransparent(true)) << colours;
        EXPECT_EQ(frame->GetPicture().loader().transparent_index(), colours - 1) << colours;
        EXPECT_FALSE(frame->SetTransparentIndex(colours)) << colours;
        EXPECT_EQ(frame->GetTransparentIndex(), colours - 1) << colours;
        EXPECT_EQ(frame->GetPicture().loader().transparent_index(), -1) << colours;
    }
}

TEST(ImageFrame, PageIsCutToTheScreen) {
    struct Case {
        int left, top;
        int outLeft, outTop, outWidth, outHeight;
        int firstColumn, firstRow; // picture pixel written first
    };
    // A 30 x 10 frame on a 20 x 8 screen.
    const Case cases[] = {
        {-10, 0, 0, 0, 20, 8, 10, 0}, // left cut: columns 10..30
        {5, 0, 5, 0, 15, 8, 0, 0},    // right cut: columns 0..15
        {0, -3, 0, 0, 20, 7, 0, 3},   // top cut
        {-5, 2, 0, 2, 20, 6, 5, 0},   // both sides and the bottom
    };
    // In the last case the frame covers columns -5 to 25 and rows 2 to 12. The screen keeps
    // columns 0 to 20 and rows 2 to 8, which makes a 20 x 6 page starting at picture column 5.
    AttributeFrame screen;
    screen.SetWidth(20);
    screen.SetHeight(8);
    for (const Case& c : cases) {
        auto frame = MakeFrame(&screen, 30, 10, 32, c.left, c.top);
        auto page = Page(*frame);
        ASSERT_NE(page, nullptr);
        const dGifImageDescriptor& d = page->image_descriptor;
        EXPECT_EQ(d.left, c.outLeft);
        EXPECT_EQ(d.top, c.outTop);
        EXPECT_EQ(d.width, c.outWidth);
        EXPECT_EQ(d.height, c.outHeight);
        // The pixels must be cut along with the descriptor, or the file would announce a size its
        // data does not have.
        EXPECT_EQ(page->width(), c.outWidth);
        EXPECT_EQ(page->height(), c.outHeight);
        // The index of the first pixel is its picture column plus its row: 10 for the first case,
        // 3 for the third. None of these sums reaches 32, so the remainder hides no shift.
        EXPECT_EQ(page->row<unsigned char>(0)[0], (c.firstColumn + c.firstRow) % 32)
            << c.left << "," << c.top;
    }
}

TEST(ImageFrame, PageInsideTheScreenKeepsPositionAndCarriesItsFields) {
    AttributeFrame screen;
    screen.SetWidth(100);
    screen.SetHeight(100);
    auto frame = MakeFrame(&screen, 10, 6, 16, 7, 9);
    frame->SetDisposal(2);
    // Two different bytes make the byte order visible: the file must hold 0x23 before 0x01.
    frame->SetDelay(0x0123);
    frame->SetInterlace(true);
    frame->SetLocalPalette(true);
    frame->SetTransparentIndex(3);
    frame->SetTransparent(true);
    auto page = Page(*frame);
    ASSERT_NE(page, nullptr);
    const dGifImageDescriptor& d = page->image_descriptor;
    EXPECT_EQ(d.left, 7);
    EXPECT_EQ(d.top, 9);
    EXPECT_EQ(d.width, 10);
    EXPECT_EQ(d.height, 6);
    EXPECT_EQ(d.local_color_table_flag, 1);
    // In memory this field is the number of entries. The file stores an exponent in its place: 3
    // stands for 2^(3 + 1) = 16.
    EXPECT_EQ(d.local_color_table_size, 16);
    EXPECT_EQ(d.interlace_flag, 1);
    // The code size stays 8 although 16 colours would fit into 4 bits.
    EXPECT_EQ(page->lzw_minimum_code_size, 8);
    ASSERT_EQ(page->has_graphic_control, 1);
    EXPECT_EQ(page->graphic_control.disposal_method, 2);
    EXPECT_EQ(page->graphic_control.user_input_flag, 0);
    EXPECT_EQ(page->graphic_control.transparent_color_flag, 1);
    EXPECT_EQ(page->graphic_control.delay_time, 0x0123);
    EXPECT_EQ(page->graphic_control.transparent_color_index, 3);
    ASSERT_NE(page->colormap(), nullptr);
    EXPECT_EQ(page->colormap()->size(), 16);

    // The graphic control block as it goes into the file.
    dGifImage gif;
    // The image takes the page over, so it is released here and must not be freed a second time.
    gif.add_page(page.release());
    std::vector<uint8_t> bytes(4096);
    const int n = gif.write(bytes.data(), int(bytes.size()));
    ASSERT_GT(n, 0);
    // After the introducer, label and length 4 comes 0x09: disposal 2 shifted left by two bits,
    // plus 1 for transparency. Then follow the delay, low byte first, the transparent index 3 and
    // the closing zero.
    const std::vector<uint8_t> control = {0x21, 0xF9, 0x04, 0x09, 0x23, 0x01, 0x03, 0x00};
    // The block starts at 13, after the 6-byte signature and the 7-byte screen descriptor, so no
    // global colour table lies between. Its 8 bytes end at 21, where the 10-byte image descriptor
    // starts.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + 21), control);
    // Descriptor: left 7, top 9, 10 x 6, local table of 16 and interlaced: 0x80|0x40|3.
    const std::vector<uint8_t> descriptor = {0x2C, 7, 0, 9, 0, 10, 0, 6, 0, 0xC3};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 31), descriptor);
    // The local table starts at 31 and takes 16 x 3 = 48 bytes, which puts the code size at offset
    // 79.
    EXPECT_EQ(bytes[31 + 16 * 3], 8); // minimum code size after the local table
}

TEST(ImageFrame, PictureIsResizedToTheFrameSize) {
    AttributeFrame screen;
    screen.SetWidth(100);
    screen.SetHeight(100);
    auto frame = MakeFrame(&screen, 10, 10, 4);
    // Only the frame's size changes here; the picture stays 10 x 10 until the page is made. The
    // screen is large enough that nothing is cut as well.
    frame->SetWidth(20, true);
    frame->SetHeight(5, true);
    auto page = Page(*frame);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 20);
    EXPECT_EQ(page->height(), 5);
}

TEST(ImageFrame, FrameWhollyOutsideTheScreenWritesOneTransparentPixel) {
    AttributeFrame screen;
    screen.SetWidth(20);
    screen.SetHeight(20);
    // Left 20 is one past the last screen column, and at -30 a frame 30 wide ends just before
    // column 0.
    for (int left : {20, -30}) {
        auto frame = MakeFrame(&screen, 30, 10, 8, left, 0);
        frame->SetDelay(40);
        auto page = Page(*frame);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->image_descriptor.width, 1);
        EXPECT_EQ(page->image_descriptor.height, 1);
        EXPECT_EQ(page->width(), 1);
        EXPECT_EQ(page->height(), 1);
        // The page is still written because its delay is part of the animation's timing; leaving
        // it out would shorten the playback by 40 units.
        EXPECT_EQ(page->graphic_control.delay_time, 40);
        EXPECT_EQ(page->graphic_control.transparent_color_flag, 1);
        EXPECT_EQ(page->row<unsigned char>(0)[0], page->graphic_control.transparent_color_index);
    }
}

TEST(ImageFrame, GifPageRoundTripKeepsFieldsAndPixels) {
    AttributeFrame screen;
    screen.SetWidth(50);
    screen.SetHeight(50);
    auto frame = MakeFrame(&screen, 12, 7, 16, 3, 4);
    // The flag puts the colour table on the page itself, so the page can be read back with its own
    // colours.
    frame->SetLocalPalette(true);
    frame->SetDisposal(1);
    frame->SetDelay(25);
    frame->SetTransparentIndex(2);
    frame->SetTransparent(true);
    auto page = Page(*frame);
    ASSERT_NE(page, nullptr);

    ImageFrame back;
    ASSERT_TRUE(back.FromGifPage(*page, &screen));
    EXPECT_EQ(back.GetOwner(), &screen);
    EXPECT_EQ(back.GetLeft(), 3);
    EXPECT_EQ(back.GetTop(), 4);
    EXPECT_EQ(back.GetWidth(), 12);
    EXPECT_EQ(back.GetHeight(), 7);
    EXPECT_TRUE(back.HasLocalPalette());
    EXPECT_EQ(back.GetDisposal(), 1);
    EXPECT_EQ(back.GetDelay(), 25);
    EXPECT_TRUE(back.IsTransparent());
    EXPECT_EQ(back.GetTransparentIndex(), 2);
    EXPECT_EQ(back.GetPicture().loader().transparent_index(), 2);
    PseudoPtr a(frame->GetPicture().loader().copy_palette_image());
    PseudoPtr b(back.GetPicture().loader().copy_palette_image());
    ASSERT_TRUE(a && b);
    // Only the low byte, the palette index, is compared; the mask leaves the opacity byte out.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(a->pixels(y)[x] & 0xFF, b->pixels(y)[x] & 0xFF);
}

TEST(ImageFrame, PageWithoutAnyPaletteFails) {
    dGifImageData page;
    page.set_dimension(2, 2, nullptr);
    // The null owner offers no table either, so there are no colours to build the picture from.
    page.image_descriptor.local_color_table_flag = 1; // but no table
    ImageFrame frame;
    EXPECT_FALSE(frame.FromGifPage(page, nullptr));
}

TEST(ImageFrame, ClipRecordIsStreamPropertiesAndName) {
    auto frame = MakeFrame(nullptr, 5, 3, 4, -2, 7);
    frame->SetDelay(0x0A0B);
    frame->SetDisposal(2);
    frame->SetInterlace(true);
    const int size = frame->ClipRecordSize();
    std::unique_ptr<uint8_t[]> record = frame->ClipRecord();
    ASSERT_NE(record, nullptr);

    // Reading the picture stream back tells how many bytes it takes, and that is where the frame's
    // properties start.
    dPseudoImage* image = dCreatePseudoImage();
    const int n = image->read(record.get(), size);
    dDestroyImage(image);
    ASSERT_GT(n, 0);
    EXPECT_EQ(size, n + 30); // "Image": 24 property bytes, 5 characters and the NUL
    const uint8_t* p = record.get() + n;
    // Left -2, top 7, width 5 and height 3 come first as 16-bit values, low byte first. Disposal 2
    // is at offset 16 and the delay 0x0A0B at the odd offset 21, so the fields follow one another
    // without padding.
    const uint8_t expected[24] = {0xFE, 0xFF, 7, 0, 5, 0, 3, 0, 0, 0,    0,    0,
                                  1,    0,    0, 0, 2, 0, 0, 0, 0, 0x0B, 0x0A, 0};
    EXPECT_EQ(std::memcmp(p, expected, 24), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 24), "Image");
}

TEST(ImageFrame, PaletteExportAndComparison) {
    auto frame = MakeFrame(nullptr, 4, 4, 6);
    dColormap exported;
    // The exported entries are numbered by position and marked opaque.
    ASSERT_EQ(frame->GetPalette(exported), 6);
    EXPECT_EQ(exported[5].id, 5);
    EXPECT_EQ(exported[5].flag, 255);
    EXPECT_TRUE(frame->HasPalette(exported));
    // Changing the lowest bit of one channel is enough, as the comparison is exact; a palette of
    // another length does not match either.
    exported[2].g ^= 1;
    EXPECT_FALSE(frame->HasPalette(exported));
    EXPECT_FALSE(frame->HasPalette(dColormap(5)));
}

TEST(ImageFrame, ConvertToPaletteKeepsIndicesOrRemapsColours) {
    auto frame = MakeFrame(nullptr, 4, 4, 4);
    dColormap target(4);
    for (int i = 0; i < 4; ++i)
        target.set_color(i, 10 * i, 20 * i, 30 * i, 255);
    // With false the pixels keep their indices and only the colours behind them change, so the new
    // palette needs the same number of entries; 3 for 4 is refused.
    ASSERT_TRUE(frame->ConvertToPalette(target, false));
    EXPECT_TRUE(frame->HasPalette(target));
    EXPECT_FALSE(frame->ConvertToPalette(dColormap(3), false));

    AnmAppPreferences().dither = 2;
    // A remapping that fails must leave the frame's palette as it was.
    EXPECT_FALSE(frame->ConvertToPalette(dColormap(8), true));
    EXPECT_TRUE(frame->HasPalette(target)); // unchanged
    AnmAppPreferences().dither = 1;
    dColormap grey(8);
    for (int i = 0; i < 8; ++i)
        grey.set_color(i, i * 36, i * 36, i * 36, 255);
    // With true the pixels are matched to the new colours, so going from 4 entries to 8 is
    // allowed.
    EXPECT_TRUE(frame->ConvertToPalette(grey, true));
    EXPECT_TRUE(frame->HasPalette(grey));
    // The preference is shared by the whole program, so it is put back for the tests that run
    // later.
    AnmAppPreferences().dither = 0;
}

TEST(ImageFrame, CopyAndAssignCopyThePicture) {
    AttributeFrame screen;
    auto frame = MakeFrame(&screen, 6, 4, 8, 2, 3);
    frame->SetName("walk");
    frame->SetSourcePlacement(40, 30, 5, 6);
    frame->SetTransparentIndex(4);
    frame->SetTransparent(true);

    const auto entries = [](const ImageFrame& f) {
        const uint8_t* first = f.GetPicture().loader().palette_entries();
        // An entry takes 4 bytes, so comparing these vectors compares the whole palette.
        return std::vector<uint8_t>(first, first + 4 * f.GetPicture().loader().palette_size());
    };
    ImageFrame copy(*frame);
    // The transparent entry keeps its colour: a copy is an undo snapshot or a duplicate.
    EXPECT_EQ(entries(copy), entries(*frame));
    EXPECT_EQ(copy.GetOwner(), &screen);
    EXPECT_EQ(copy.GetName(), "walk");
    EXPECT_TRUE(copy.HasSourcePlacement());
    EXPECT_EQ(copy.GetPicture().width(), 6);
    EXPECT_EQ(copy.GetPicture().loader().transparent_index(), 4);

    ImageFrame assigned;
    assigned.Assign(*frame);
    EXPECT_EQ(assigned.GetLeft(), 2);
    EXPECT_EQ(assigned.GetSourceScreenWidth(), 40);
    EXPECT_EQ(assigned.GetPicture().height(), 4);
    EXPECT_EQ(assigned.GetPicture().loader().transparent_index(), 4);
    EXPECT_EQ(entries(assigned), entries(*frame));

    // The original is changed only after both copies were made. Rotating by 90 degrees turns its 6
    // x 4 into 4 x 6, and a copy sharing the picture would now be 4 wide.
    ASSERT_TRUE(frame->Mirror(0));
    EXPECT_FALSE(frame->Mirror(2));
    ASSERT_TRUE(frame->Rotate(90));
    EXPECT_EQ(frame->GetWidth(), 4);
    EXPECT_EQ(frame->GetHeight(), 6);
    EXPECT_EQ(copy.GetPicture().width(), 6); // the copy owns its own picture
}

// A picture without a transparent entry gets one added when it is set with binary
// transparency, and the given picture gets the grown colormap. The added entry is white
// however the frame came about: a copy (an undo snapshot or a duplicate) must not fall back
// to the picture handle's own colour, and every frame writes the same page palette.
TEST(ImageFrame, AnEntryAddedAfterACopyHasTheColourOfAFreshFrame) {
    AttributeFrame screen;
    screen.SetWidth(4);
    screen.SetHeight(3);
    const auto original = MakeFrame(&screen, 4, 3, 6);
    // These four frames come about in different ways but receive the same picture below, so a
    // difference in the written palette can only come from how the frame was made.
    ImageFrame fresh(&screen);
    ImageFrame copy(*original);
    ImageFrame copyOfCopy(copy);
    ImageFrame assigned(&screen);
    assigned.Assign(*original);
    const struct {
        const char* how;
        ImageFrame* frame;
    } frames[] = {{"fresh", &fresh},
                  {"copied", &copy},
                  {"copied twice", &copyOfCopy},
                  {"assigned", &assigned}};

    std::vector<uint8_t> written;
    for (const auto& f : frames) {
        // Each frame needs a new picture, because SetImage grows the colormap of the one it is
        // given; a reused picture would already have 7 entries.
        PseudoPtr picture = MakePicture(4, 3, 6);
        // A plain 3 keeps the index that (2 + 1) % 6 gave this pixel but clears its opacity byte.
        // With 6 opaque entries there is no transparent one to use, so entry 6 is added.
        picture->pixels(1)[2] = 3; // masked out: it takes the added transparent entry
        ASSERT_TRUE(f.frame->SetImage(picture.get(), vTransparencyBinary)) << f.how;
        ASSERT_TRUE(f.frame->SetLocalPalette(true)) << f.how;
        ASSERT_EQ(f.frame->GetPicture().loader().palette_size(), 7) << f.how;
        ASSERT_EQ(f.frame->GetPicture().loader().transparent_index(), 6) << f.how;
        // Entries take 4 bytes each, so the added one, number 6, starts at offset 24.
        const uint8_t* added = f.frame->GetPicture().loader().palette_entries() + 4 * 6;
        EXPECT_EQ(added[0] << 16 | added[1] << 8 | added[2], 0xFFFFFF) << f.how;
        // The given picture gets the grown colormap too, the added entry in the frame's colour.
        ASSERT_EQ(picture->colormap()->size(), 7) << f.how;
        const dColorPacket& given = (*picture->colormap())[6];
        EXPECT_EQ(given.r << 16 | given.g << 8 | given.b, 0xFFFFFF) << f.how;

        const auto page = Page(*f.frame);
        ASSERT_NE(page, nullptr) << f.how;
        ASSERT_NE(page->colormap(), nullptr) << f.how;
        std::vector<uint8_t> palette;
        for (int i = 0; i < page->colormap()->size(); ++i) {
            const dColorPacket& c = (*page->colormap())[i];
            palette.insert(palette.end(), {c.r, c.g, c.b});
        }
        // The first frame, the fresh one, sets the palette that the other three must write as
        // well.
        if (written.empty())
            written = palette;
        else
            EXPECT_EQ(palette, written) << f.how;
    }
}

} // namespace
