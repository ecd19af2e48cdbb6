/*
 * Exercises the animation document: opening and saving GIF files, new documents from preferences,
 * and frame insertion, placement, rendering and palette steps. The file tests build bytes with
 * MakeGif, open them through the AnmDocFile fixture and check the frame list, or save and inspect
 * the result with the GIF reader or byte by byte. The others fill a document in memory, with fake
 * views standing in for the selection and caret it consults. Row 0 is the attribute frame
 * throughout, so frame counts are one higher than the frames inserted. Undo checks depend on where
 * CommitUndoStep is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/doc_fixtures.h"
#include "animator/document/frame_fixtures.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "formats/gif/gif_image.h"
#include "platform/clipboard/clipboard_format.h"
#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"

using namespace anm_test;

namespace {

// A GIF of `pages` frames of 4 x 3 on a screen of the same size, with a 16-entry global
// table, an optional loop block, comment and background index.
struct GifSpec {
    int pages = 1;
    // The raw value of the loop block: -1 writes no block, 0 loops forever, n stands for n repeats
    // and so n + 1 plays.
    int loop = -1;
    std::string comment;
    // Written unchecked, so a test can put it beyond the table.
    int background = 0;
    // At most 16: MakeGif multiplies the index by 16, and entry 15 already gives 240.
    int tableSize = 16;
};

// Writes the loop block first, then the pages, then the comment, which fixes the rows the frames
// get when opened. Pages differ in delay and pixels, so a test can tell which one it has.
std::vector<uint8_t> MakeGif(const GifSpec& spec) {
    dGifImage gif;
    gif.logical_screen.logical_screen_width = 4;
    gif.logical_screen.logical_screen_height = 3;
    dColormap map(spec.tableSize);
    for (int i = 0; i < spec.tableSize; ++i)
        map.set_color(i, i * 16, 255 - i * 16, i, 255);
    gif.set_colormap(map);
    gif.logical_screen.background_color_index = uint8_t(spec.background);
    if (spec.loop >= 0) {
        auto* loop = new dGifApplicationExtension;
        // Nine and four bytes: the 8-character and 3-character names with their terminating zeros.
        std::memcpy(loop->application_identifier, "NETSCAPE", 9);
        std::memcpy(loop->authentication_code, "2.0", 4);
        loop->loop_count = spec.loop;
        gif.add_page(loop);
    }
    for (int p = 0; p < spec.pages; ++p) {
        auto* page = new dGifImageData;
        page->set_dimension(4, 3, nullptr);
        page->lzw_minimum_code_size = 8;
        page->has_graphic_control = 1;
        // The first page waits 10, the second 11, and so on.
        page->graphic_control.delay_time = uint16_t(10 + p);
        // A diagonal pattern shifted by the page number. The remainder keeps the index inside the
        // table: with 4 entries, x = 3, y = 2 on page 0 gives 5 % 4 = 1.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                page->row<unsigned char>(y)[x] = uint8_t((x + y + p) % spec.tableSize);
        gif.add_page(page);
    }
    if (!spec.comment.empty()) {
        auto* comment = new dGifCommentExtension;
        comment->text = spec.comment.c_str();
        gif.add_page(comment);
    }
    // Room for these tiny pictures; write returns the bytes used, and the buffer is trimmed to
    // them.
    std::vector<uint8_t> bytes(64 * 1024);
    const int n = gif.write(bytes.data(), int(bytes.size()));
    EXPECT_GT(n, 0);
    bytes.resize(size_t(n));
    return bytes;
}

// The loop count of a saved file as the GIF reader sees it (-1: no block).
int SavedLoopValue(const std::filesystem::path& path) {
    // Reads through dGifImage rather than CAnmDoc, so a mistake in the document's own loop
    // conversion cannot hide itself.
    dGifImage gif;
    EXPECT_GT(gif.read(path.c_str()), 0);
    return gif.loop_count;
}

// A document with a temporary folder for its files. The folder is declared first and therefore
// outlives the document.
class AnmDocFile : public ::testing::Test {
  protected:
    // Overwrites the same input file and reuses the same document, so a test can open several
    // files in turn; each open replaces the frames of the one before.
    bool Open(const std::vector<uint8_t>& bytes) {
        WriteBytes(folder / "in.gif", bytes);
        return doc.FileOpen(folder / "in.gif");
    }
    TempFolder folder;
    CAnmDoc doc;
};

TEST_F(AnmDocFile, OpensFramesCommentsAndPalette) {
    GifSpec spec;
    spec.pages = 3;
    spec.comment = "made here";
    spec.background = 5;
    ASSERT_TRUE(Open(MakeGif(spec)));
    // The attribute frame, three pages and the comment, which comes last at row 4.
    ASSERT_EQ(doc.GetFrameCount(), 5);
    EXPECT_TRUE(doc.GetFrameAt(0)->IsAttribute());
    EXPECT_EQ(doc.GetImageFrameCount(), 3);
    ASSERT_TRUE(doc.GetFrameAt(4)->IsComment());
    EXPECT_EQ(static_cast<CommentFrame*>(doc.GetFrameAt(4))->GetText(), "made here");
    const AttributeFrame& a = *doc.GetAttributeFrame();
    EXPECT_EQ(a.GetWidth(), 4);
    EXPECT_EQ(a.GetHeight(), 3);
    EXPECT_TRUE(a.HasGlobalPalette());
    EXPECT_EQ(a.GetColormap().size(), 16);
    EXPECT_EQ(a.GetBackgroundIndex(), 5);
    EXPECT_TRUE(a.IsAutoSize());
    auto* second = static_cast<ImageFrame*>(doc.GetFrameAt(2));
    // Row 2 is the second page: 10 + 1.
    EXPECT_EQ(second->GetDelay(), 11);
    EXPECT_EQ(second->GetOwner(), &a);
    EXPECT_FALSE(doc.IsModified());
}

// The document counts plays while the file counts repeats, so 3 in the file is 4 in the document
// and 3 again when saved. No block means one play; 0 is kept as the infinite flag.
TEST_F(AnmDocFile, LoopBlockSurvivesOpenAndSave) {
    struct Case {
        int fileValue;
        bool infinite;
        int count;
    };
    // 65535 repeats cannot be held as a 16-bit play count; they are kept all the same.
    for (const Case c :
         {Case{-1, false, 1}, Case{0, true, 1}, Case{3, false, 4}, Case{65535, false, 65536}}) {
        GifSpec spec;
        spec.loop = c.fileValue;
        ASSERT_TRUE(Open(MakeGif(spec)));
        EXPECT_EQ(doc.GetAttributeFrame()->IsInfinite(), c.infinite) << c.fileValue;
        EXPECT_EQ(doc.GetAttributeFrame()->GetLoopCount(), c.count) << c.fileValue;
        ASSERT_TRUE(doc.FileSaveAs(folder / "out.gif"));
        EXPECT_EQ(SavedLoopValue(folder / "out.gif"), c.fileValue);
    }
}

TEST_F(AnmDocFile, SavedFileIsLaidOutExactly) {
    GifSpec spec;
    spec.loop = 0;
    spec.tableSize = 4;
    spec.background = 2;
    ASSERT_TRUE(Open(MakeGif(spec)));
    ASSERT_TRUE(doc.FileSaveAs(folder / "out.gif"));
    const std::vector<uint8_t> bytes = ReadBytes(folder / "out.gif");
    // The parts compared below end at byte 63 (6 + 7 + 12 + 19 + 8 + 10 + 1), so this keeps the
    // iterators inside the buffer.
    ASSERT_GT(bytes.size(), 70u);
    size_t at = 0;
    // Compares the next part and moves past it, so the calls must follow the order of the file.
    auto expect = [&](const std::vector<uint8_t>& part, const char* what) {
        EXPECT_EQ(
            std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at + part.size())),
            part)
            << what;
        at += part.size();
    };
    expect({'G', 'I', 'F', '8', '9', 'a'}, "header");
    // Sizes are little-endian words. The low three bits of 0xF1 are 1, which stands for 2^(1 + 1)
    // = 4 table entries; the 2 after it is the background index.
    expect({4, 0, 3, 0, 0xF1, 2, 0}, "screen descriptor");
    at += 4 * 3; // global table
    // The last five bytes are the sub-block: length 3, the constant 1, the loop value 0 in two
    // bytes and the terminator.
    expect({0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
           "loop block");
    // Delay 10 is the first page's, with no disposal and no transparency.
    expect({0x21, 0xF9, 4, 0, 10, 0, 0, 0}, "graphic control");
    expect({0x2C, 0, 0, 0, 0, 4, 0, 3, 0, 0}, "image descriptor");
    expect({8}, "minimum code size");
    EXPECT_EQ(bytes.back(), 0x3B);
}

// A file the document wrote opens and saves back to the same bytes: every field of the
// pages (local tables, interlace, transparency, disposal, a frame cut at the screen's edge,
// comments, a finite loop) survives reading.
TEST_F(AnmDocFile, ASavedFileReopensToTheSameBytes) {
    AttributeFrame& a = *doc.GetAttributeFrame();
    a.SetWidth(20);
    a.SetHeight(10);
    // Six colours, no power of two, so the saved table has to be filled up to 8 entries.
    dColormap map(6);
    for (int i = 0; i < 6; ++i)
        map.set_color(i, i * 40, 0, 255 - i * 40, 255);
    a.SetColormap(map);
    a.SetGlobalPalette(true);
    a.SetBackgroundIndex(3);
    a.SetInfinite(false);
    a.SetLoopCount(5);
    // 8 x 4 at (-2, 1): two columns lie left of the screen, so 6 x 4 at (0, 1) is saved.
    auto cut = MakeFrame(&a, 8, 4, 7, -2, 1);
    cut->SetLocalPalette(true);
    cut->SetInterlace(true);
    cut->SetDelay(7);
    cut->SetDisposal(2);
    cut->SetTransparentIndex(4);
    cut->SetTransparent(true);
    auto comment = std::make_unique<CommentFrame>();
    comment->SetText("hello");
    // 5 x 5 at (17, 7) on a 20 x 10 screen reaches past the right and bottom edges; 3 x 3 of it is
    // on the screen.
    auto global = MakeFrame(&a, 5, 5, 6, 17, 7);
    global->SetDisposal(3);
    doc.InsertFrames({cut.release(), comment.release(), global.release()}, nullptr, false);
    ASSERT_TRUE(doc.FileSaveAs(folder / "first.gif"));
    const std::vector<uint8_t> first = ReadBytes(folder / "first.gif");
    ASSERT_GT(first.size(), 100u);
    // Screen 20 x 10 with a table of 8 (six colours), background 3; loop value 4.
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 6, first.begin() + 13),
              (std::vector<uint8_t>{20, 0, 10, 0, 0xF2, 3, 0}));
    // The loop block starts at 37, after 13 bytes of header and screen and 8 x 3 of table. Its
    // value is at offset 16: five plays are four repeats. The block is 19 bytes long, which puts
    // the first page at 56.
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 37 + 16, first.begin() + 37 + 19),
              (std::vector<uint8_t>{4, 0, 0}));
    // The cut page: disposal 2 with transparency, 6 x 4 at (0, 1), local table of 8,
    // interlaced.
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 56, first.begin() + 74),
              (std::vector<uint8_t>{0x21, 0xF9, 4, 0x09, 7, 0, 4, 0, 0x2C, 0, 0, 1, 0, 6, 0, 4, 0,
                                    0xC2}));
    // The minimum code size comes after the 18 bytes checked above and the local table of 8 x 3
    // bytes.
    EXPECT_EQ(first[74 + 8 * 3], 8);
    // Searched for instead of read at an offset, since its place depends on the length of the
    // compressed pixels before it.
    const std::vector<uint8_t> note = {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0};
    EXPECT_NE(std::search(first.begin(), first.end(), note.begin(), note.end()), first.end());

    // A fresh document, so nothing the first one still holds in memory can help the second save.
    CAnmDoc reopened;
    ASSERT_TRUE(reopened.FileOpen(folder / "first.gif"));
    ASSERT_EQ(reopened.GetFrameCount(), 4);
    ASSERT_TRUE(reopened.FileSaveAs(folder / "second.gif"));
    EXPECT_EQ(ReadBytes(folder / "second.gif"), first);
}

// A save reports its size to the main window in the message's first parameter; a failed save
// reports nothing.
TEST_F(AnmDocFile, SaveTellsTheMainWindowTheBytesWritten) {
    ASSERT_TRUE(Open(MakeGif(GifSpec{})));
    platform::MessageTarget window;
    platform::WPARAM reported = 0;
    int reports = 0;
    // Counts the calls as well as keeping the value, so a second report from the failed save would
    // show.
    window.on_message(0x49E, [&](platform::WPARAM w, platform::LPARAM) {
        reported = w;
        ++reports;
        return platform::LRESULT(0);
    });
    platform::SetMainWindow(&window);
    const bool saved = doc.FileSaveAs(folder / "out.gif");
    // A file that cannot be written is no saved byte count in the status bar.
    const bool unwritable = doc.FileSaveAs(folder / "missing" / "out.gif");
    // Cleared before the assertions: the window is local to this test, and an early return would
    // leave a pointer to it behind.
    platform::SetMainWindow(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(unwritable);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, std::filesystem::file_size(folder / "out.gif"));
}

// 300 characters exceed the 255 that one GIF sub-block holds, so the text has to be split on
// writing and joined on reading.
TEST_F(AnmDocFile, LongCommentIsKept) {
    GifSpec spec;
    spec.comment = std::string(300, 'x');
    ASSERT_TRUE(Open(MakeGif(spec)));
    ASSERT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(static_cast<CommentFrame*>(doc.GetFrameAt(2))->GetText().size(), 300u);
    ASSERT_TRUE(doc.FileSaveAs(folder / "out.gif"));
    dGifImage back;
    ASSERT_GT(back.read((folder / "out.gif").c_str()), 0);
    // Page 0 is the image; the spec has no loop block to come before it.
    auto* comment = dynamic_cast<dGifCommentExtension*>(back.get_page(1));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->text.length(), 300u);
}

// Index 20 in a table of 16 falls back to 0 rather than failing the open.
TEST_F(AnmDocFile, BackgroundIndexBeyondTheTableBecomesZero) {
    GifSpec spec;
    spec.background = 20;
    ASSERT_TRUE(Open(MakeGif(spec)));
    EXPECT_EQ(doc.GetAttributeFrame()->GetBackgroundIndex(), 0);
}

// A file that ends early keeps the pages that were read completely and still opens; a missing
// trailer costs nothing.
TEST_F(AnmDocFile, TruncatedFileOpensWithThePagesRead) {
    GifSpec spec;
    spec.pages = 2;
    const std::vector<uint8_t> whole = MakeGif(spec);
    // Cut inside the second image descriptor, and just before the trailer.
    size_t second = 0;
    // Starts behind the 13 bytes of header and screen and the 16 x 3 of table. The control block
    // takes 8 bytes, so i + 8 is where the second image descriptor begins. Reading i + 1 stays in
    // range because the last byte is the trailer, not 0x21.
    for (size_t i = 13 + 48, found = 0; i < whole.size(); ++i)
        if (whole[i] == 0x21 && whole[i + 1] == 0xF9 && ++found == 2) second = i + 8;
    ASSERT_GT(second, 0u);
    // Leaves 4 of the descriptor's 10 bytes.
    ASSERT_TRUE(Open({whole.begin(), whole.begin() + long(second) + 4}));
    EXPECT_EQ(doc.GetImageFrameCount(), 1);
    ASSERT_TRUE(Open({whole.begin(), whole.end() - 1}));
    EXPECT_EQ(doc.GetImageFrameCount(), 2);
}

TEST_F(AnmDocFile, RefusesFilesThatAreNoGif) {
    EXPECT_FALSE(Open({'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::vector<uint8_t> header = MakeGif(GifSpec{});
    // Six bytes of signature and 4 of the 7 that describe the screen.
    header.resize(10); // the screen descriptor itself is cut
    EXPECT_FALSE(Open(header));
    // After a refused open the document holds just its attribute frame.
    EXPECT_EQ(doc.GetFrameCount(), 1);
}

// A declined question still saves the file, with the comment where it was. Agreement moves the
// comments behind the images in the document itself, not merely in the file.
TEST_F(AnmDocFile, CommentsInTheMiddleAreMovedOnlyWhenTheUserAgrees) {
    GifSpec spec;
    spec.pages = 1;
    spec.comment = "note";
    ASSERT_TRUE(Open(MakeGif(spec)));
    // Put the comment before the image frame.
    std::vector<AnmFrame*> order = {doc.GetFrameAt(0), doc.GetFrameAt(2), doc.GetFrameAt(1)};
    // The new order is attribute frame, comment, image.
    doc.SetFrameOrder(order);
    ASSERT_TRUE(doc.HasCommentsInMiddle());

    int asked = 0;
    bool answer = false;
    AnmDocPrompts prompts;
    // Captures answer by reference, so the same prompt serves both saves.
    prompts.askYesNo = [&](uint32_t id) {
        EXPECT_EQ(id, 60261u);
        ++asked;
        return answer;
    };
    doc.SetAnmPrompts(prompts);
    ASSERT_TRUE(doc.FileSaveAs(folder / "no.gif"));
    EXPECT_EQ(asked, 1);
    dGifImage kept;
    ASSERT_GT(kept.read((folder / "no.gif").c_str()), 0);
    // The comment was written ahead of the image, as the list had it.
    EXPECT_EQ(kept.get_page(0)->page_type(), dGifCommentPage);

    answer = true;
    ASSERT_TRUE(doc.FileSaveAs(folder / "yes.gif"));
    EXPECT_FALSE(doc.HasCommentsInMiddle());
    EXPECT_TRUE(doc.GetFrameAt(2)->IsComment());
}

// The format ids belong to the application, not to a document: a second document must leave them
// as they were, or data copied from the first could not be pasted.
TEST(AnmDoc, FirstDocumentRegistersTheTwoPrivateClipboardFormats) {
    CAnmDoc first;
    const uint16_t frames = CAnmDoc::FrameClipboardFormat();
    const uint16_t images = CAnmDoc::DImageClipboardFormat();
    EXPECT_GE(frames, platform::kFirstRegisteredFormat);
    EXPECT_GE(images, platform::kFirstRegisteredFormat);
    EXPECT_NE(frames, images);
    EXPECT_EQ(platform::GetClipboardFormatName(frames), "Vesk Animator Frame Format");
    EXPECT_EQ(platform::GetClipboardFormatName(images), "WOX JAF DIMAGE FORMAT");
    CAnmDoc second;
    EXPECT_EQ(CAnmDoc::FrameClipboardFormat(), frames);
    EXPECT_EQ(CAnmDoc::DImageClipboardFormat(), images);
}

TEST(AnmDoc, NewDocumentTakesThePreferences) {
    // A reference to the shared preferences, hence the copy below and its assignment back at the
    // end of the test.
    CAnmPreferences& p = AnmAppPreferences();
    const CAnmPreferences saved = p;
    p.autosize = false;
    p.width = 50;
    p.height = 40;
    // Type 0 asks for no global palette; the colormap still has two entries, so the background
    // index has something to point at.
    p.global_palette_type = 0;
    p.infinite_loop = false;
    p.loop_count = 3;
    CAnmDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const AttributeFrame& a = *doc.GetAttributeFrame();
    EXPECT_EQ(a.GetWidth(), 50);
    EXPECT_EQ(a.GetHeight(), 40);
    EXPECT_FALSE(a.HasGlobalPalette());
    EXPECT_EQ(a.GetColormap().size(), 2);
    EXPECT_EQ(a.GetBackgroundIndex(), 1); // white
    EXPECT_FALSE(a.IsInfinite());
    EXPECT_EQ(a.GetLoopCount(), 3);

    // Type 2 takes the palette from a file. This one does not exist: the user gets a message, and
    // the new document is made all the same.
    p.global_palette_type = 2;
    p.custom_palette_filename = "/nonexistent/palette.ctb";
    std::vector<uint32_t> messages;
    AnmDocPrompts prompts;
    prompts.message = [&](uint32_t id, bool) { messages.push_back(id); };
    doc.SetAnmPrompts(prompts);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(messages, std::vector<uint32_t>{60262u});
    p = saved;
}

TEST(AnmDoc, AutosizedScreenFollowsTheInsertedFrames) {
    CAnmPreferences& p = AnmAppPreferences();
    const CAnmPreferences saved = p;
    p.autosize = true;
    CAnmDoc doc;
    FakeFrameView view;
    FakeMainView main;
    doc.AddView(&view);
    doc.AddView(&main);
    ASSERT_TRUE(doc.OnNewDocument());
    // An auto-sized screen without frames has no extent.
    EXPECT_EQ(doc.GetAttributeFrame()->GetWidth(), 0);
    EXPECT_EQ(doc.GetAttributeFrame()->GetHeight(), 0);

    ImageFrame* frame = MakeFrame(doc.GetAttributeFrame(), 40, 30, 4).release();
    doc.InsertFrames({frame}, nullptr, true);
    doc.PlaceFrames({frame}, 4);
    // The screen shrinks or grows to the frames' extent, and the frame ends at the origin although
    // it was centred on an empty screen.
    EXPECT_TRUE(doc.AutoSizeScreen());
    EXPECT_EQ(doc.GetAttributeFrame()->GetWidth(), 40);
    EXPECT_EQ(doc.GetAttributeFrame()->GetHeight(), 30);
    EXPECT_EQ(frame->GetLeft(), 0);
    EXPECT_EQ(frame->GetTop(), 0);
    EXPECT_EQ(main.shown, frame);
    EXPECT_EQ(view.GetCaretFrame(), frame);
    // Nothing is left to adjust, so the second call reports no change.
    EXPECT_FALSE(doc.AutoSizeScreen());
    p = saved;
}

// A frame with a source placement is positioned as if it were its whole original screen, so pages
// of one animation keep their places relative to one another.
TEST(AnmDoc, PlacingMovesAGifPageWithItsWholeSourceScreen) {
    CAnmDoc doc;
    AttributeFrame& a = *doc.GetAttributeFrame();
    a.SetWidth(100);
    a.SetHeight(50);
    ImageFrame* plain = MakeFrame(&a, 10, 10, 2).release();
    ImageFrame* page = MakeFrame(&a, 10, 10, 2).release();
    page->SetSourcePlacement(40, 20, 6, 3); // a 40 x 20 screen with the page at (6, 3)
    doc.InsertFrames({plain, page}, nullptr, false);
    struct Case {
        int placement;
        int plainLeft, plainTop, pageLeft, pageTop;
    };
    // Placements are top left, centre and bottom right. Centred, the plain frame goes to (100 -
    // 10) / 2 = 45, while the page's 40-wide screen goes to (100 - 40) / 2 = 30 and the page
    // itself 6 further, to 36. At the bottom right that is 60 + 6 = 66.
    for (const Case c : {Case{0, 0, 0, 6, 3}, Case{4, 45, 20, 36, 18}, Case{8, 90, 40, 66, 33}}) {
        doc.PlaceFrames({plain, page}, c.placement);
        EXPECT_EQ(plain->GetLeft(), c.plainLeft) << c.placement;
        EXPECT_EQ(plain->GetTop(), c.plainTop) << c.placement;
        EXPECT_EQ(page->GetLeft(), c.pageLeft) << c.placement;
        EXPECT_EQ(page->GetTop(), c.pageTop) << c.placement;
    }
}

TEST(AnmDoc, InsertHintNamesThePositionRowAndTheNewFrames) {
    // Keeps the contents of the last insert hint. The base class runs first, so the fake's own
    // handling of selection and caret still takes place.
    struct HintView : FakeFrameView {
        void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override {
            FakeFrameView::OnUpdate(sender, hint, object);
            // The object is an insert record just for this hint; for other hints the cast would be
            // wrong.
            if (hint != kAnmHintInserted) return;
            auto* record = static_cast<CAnmInsertHint*>(object);
            index = record->index;
            frames = record->frames;
        }
        // Starts at -2 because -1 is a real answer, the one for appending at the end.
        int index = -2;
        std::vector<AnmFrame*> frames;
    };
    CAnmDoc doc;
    HintView view;
    doc.AddView(&view);
    auto* first = new CommentFrame;
    doc.InsertFrames({first}, nullptr, true);
    EXPECT_EQ(view.index, -1);
    auto* a = new CommentFrame;
    auto* b = new CommentFrame;
    // Other frames push the new ones in before themselves, but the attribute frame has to stay
    // first, so here they go behind it and the hint names row 0.
    doc.InsertFrames({a, b}, doc.GetAttributeFrame(), true); // right after the attribute frame
    EXPECT_EQ(view.index, 0);
    EXPECT_EQ(view.frames, (std::vector<AnmFrame*>{a, b}));
    EXPECT_EQ(doc.GetFrames(), (std::vector<AnmFrame*>{doc.GetAttributeFrame(), a, b, first}));
    // The new frames replace the earlier selection, and the caret goes to the first of them.
    EXPECT_EQ(view.selected, (std::set<AnmFrame*>{a, b}));
    EXPECT_EQ(view.GetCaretFrame(), a);
}

TEST(AnmDoc, NextImageFrameSkipsOtherFramesAndWrapsOnce) {
    CAnmDoc doc;
    auto* c1 = new CommentFrame;
    auto* c2 = new CommentFrame;
    doc.InsertFrames({c1, c2}, nullptr, false);
    // With no image frame in the list, the wrapping search has to end instead of circling.
    EXPECT_EQ(doc.GetNextImageFrame(c1, true), nullptr);
    ImageFrame* image = MakeFrame(doc.GetAttributeFrame(), 2, 2, 2).release();
    doc.InsertFrames({image}, c2, false); // before c2
    EXPECT_EQ(doc.GetNextImageFrame(c1, false), image);
    EXPECT_EQ(doc.GetNextImageFrame(c2, false), nullptr); // the last element
    // The sole image frame finds itself after one full round.
    EXPECT_EQ(doc.GetNextImageFrame(image, true), image);
    // Image numbers count image frames from 0, rows count all frames: the image is number 0 at row
    // 2, after the attribute frame and c1. An unknown number gives -1.
    EXPECT_EQ(doc.GetImageFrameNumber(image), 0);
    EXPECT_EQ(doc.GetImageFrameRow(0), 2);
    EXPECT_EQ(doc.GetImageFrameRow(1), -1);
}

TEST(AnmDoc, InsertPositionFollowsTheSelection) {
    CAnmDoc doc;
    FakeFrameView view;
    doc.AddView(&view);
    // Without a selection the position is null, which InsertFrames takes as the end of the list.
    EXPECT_EQ(doc.GetInsertPosition(), nullptr);
    auto* a = new CommentFrame;
    auto* b = new CommentFrame;
    doc.InsertFrames({a, b}, nullptr, false);
    view.Select({doc.GetAttributeFrame()});
    EXPECT_EQ(doc.GetInsertPosition(), a); // the attribute frame gives row 1
    view.Select({a, b});
    view.caret = b;
    // The caret decides between several selected frames, not the first of the selection.
    EXPECT_EQ(doc.GetInsertPosition(), b);
    view.caret = doc.GetAttributeFrame();
    // The caret is outside the selection now; a is both the first selected frame and row 1.
    EXPECT_EQ(doc.GetInsertPosition(), a);
}

// Renders the canvas before and after a frame is drawn. The second argument says whether the frame
// itself is included; the disposal of the frames before it is applied in both cases.
TEST(AnmDoc, RenderCanvasAppliesDisposalUpToTheFrame) {
    CAnmDoc doc;
    AttributeFrame& a = *doc.GetAttributeFrame();
    a.SetWidth(4);
    a.SetHeight(2);
    dColormap map(2);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 10, 20, 30, 255);
    a.SetColormap(map);
    a.SetGlobalPalette(true);
    a.SetBackgroundIndex(1);
    // Entry 1 is (10, 20, 30), in hexadecimal 0A, 14, 1E, with red in the highest byte.
    EXPECT_EQ(doc.GetBackgroundColor(), 0x0A141Eu);

    // The two frames fill the 4 x 2 screen side by side, so pixel 0 belongs to the left one and
    // pixel 3 to the right one.
    ImageFrame* left = MakeFrame(&a, 2, 2, 2, 0, 0).release();
    ImageFrame* right = MakeFrame(&a, 2, 2, 2, 2, 0).release();
    // Disposal 2 returns the frame's area to the background once its time is over.
    left->SetDisposal(2);
    doc.InsertFrames({left, right}, nullptr, false);

    DirectPtr before(doc.RenderCanvasAt(left, false));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->width(), 4);
    // The background keeps its colour under alpha 0, so uncovered canvas stays transparent without
    // losing the colour.
    EXPECT_EQ(before->pixels(0)[0], 0x000A141Eu); // background, alpha 0

    DirectPtr first(doc.RenderCanvasAt(left, true));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixels(0)[0] >> 24, 255u); // the frame drawn opaque
    EXPECT_EQ(first->pixels(0)[3] >> 24, 0u);

    // The left frame is restored to the background before the right one shows.
    DirectPtr second(doc.RenderCanvasAt(right, true));
    ASSERT_NE(second, nullptr);
    // Pixel 0 was opaque in the previous rendering and is background again: the left frame's
    // disposal took effect.
    EXPECT_EQ(second->pixels(0)[0], 0x000A141Eu);
    EXPECT_EQ(second->pixels(0)[3] >> 24, 255u);
}

// Each step reacts to an attribute that has already been changed and collects undo actions;
// CommitUndoStep then closes them into one step. The undo calls at the end go back through those
// steps in reverse.
TEST(AnmDoc, PaletteStepsAfterAnAttributeChangeAreUndoable) {
    CAnmDoc doc;
    AttributeFrame& a = *doc.GetAttributeFrame();
    a.SetWidth(8);
    a.SetHeight(8);
    ImageFrame* own = MakeFrame(&a, 4, 4, 4).release();
    ImageFrame* shared = MakeFrame(&a, 4, 4, 4, 20, 0).release(); // off the screen
    own->SetLocalPalette(true);
    doc.InsertFrames({own, shared}, nullptr, false);
    std::vector<uint32_t> messages;
    AnmDocPrompts prompts;
    prompts.message = [&](uint32_t id, bool information) {
        EXPECT_TRUE(information);
        messages.push_back(id);
    };
    doc.SetAnmPrompts(prompts);

    // Global palette off: every frame takes its palette as its own.
    a.SetGlobalPalette(false);
    // Only shared still relied on the global palette, so it is the one that changes; one message
    // covers the step.
    doc.ApplyGlobalPaletteFlag();
    doc.CommitUndoStep();
    EXPECT_TRUE(shared->HasLocalPalette());
    EXPECT_EQ(messages, std::vector<uint32_t>{60257u});

    // On again with the frames' palette: both give their own palette up.
    dColormap palette;
    // Both frames were made with the same four colours, so the palette of one serves both when
    // they give up their own.
    own->GetPalette(palette);
    a.SetColormap(palette);
    a.SetGlobalPalette(true);
    doc.ApplyGlobalPaletteFlag();
    doc.CommitUndoStep();
    EXPECT_FALSE(own->HasLocalPalette());
    EXPECT_FALSE(shared->HasLocalPalette());
    EXPECT_EQ(messages.back(), 60258u);

    doc.SanitizeImageFrames(); // only the frame beyond the screen changes
    doc.CommitUndoStep();
    // Left 20 on a screen 8 wide is pulled back to the screen's edge, 8.
    EXPECT_EQ(shared->GetLeft(), 8);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(shared->GetLeft(), 20);
    // The second undo takes back the latest palette step, when both frames had palettes of their
    // own; the first palette step is not undone.
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(own->HasLocalPalette());
    EXPECT_TRUE(shared->HasLocalPalette());
}

} // namespace
