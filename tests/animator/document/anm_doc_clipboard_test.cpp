/*
 * Runs frames through the clipboard, file drops, raw bitmaps and an in-document drag, and checks
 * what the receiving document ends up with. Data goes from a selection through OnEditCopy or a
 * hand-built QMimeData into PasteFrames, which appends the frames after row 0, the attribute
 * frame. The tests share the system clipboard and the application preferences, so the fixture
 * restores the preferences, and a test reads the clipboard right after its own copy. Messages and
 * error texts land in vectors instead of dialogs.
 */
#include <gtest/gtest.h>

// Before Qt, whose "emit" keyword the GIF builder uses as a name.
#include "support/gif_bytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "animator/document/anm_frame_data_source.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/frame_format_block.h"
#include "animator/settings/anm_app_preferences.h"
#include "doc_fixtures.h"
#include "frame_fixtures.h"
#include "platform/clipboard/clipboard_format.h"
#include "support/bmp_bytes.h"
#include "toolkit/memory/picture_memory.h"

using namespace anm_test;

namespace {

// A document wired to fake views, with its prompts recorded. The prompt callbacks capture this, so
// the object has to stay at the address where it was built.
class Doc {
  public:
    Doc() {
        doc.AddView(&view);
        doc.AddView(&main);
        AnmDocPrompts prompts;
        prompts.message = [this](uint32_t id, bool) { messages.push_back(id); };
        prompts.messageText = [this](const std::string& text) { texts.push_back(text); };
        doc.SetAnmPrompts(prompts);
        // Auto-size goes off before the size is set, so the screen stays 20 x 20 whatever frames
        // are pasted.
        doc.GetAttributeFrame()->SetAutoSize(false);
        doc.GetAttributeFrame()->SetWidth(20);
        doc.GetAttributeFrame()->SetHeight(20);
    }
    // Appends a new frame to the list as one undo step.
    void add(AnmFrame* frame) {
        doc.InsertFrames({frame}, nullptr, false);
        // Leaves nothing of the setup to undo: the undo counts in the tests then cover just the
        // operation under test.
        doc.DiscardUndoActions();
    }
    // The cast is unchecked, so the row must hold an image frame. Row 0 is the attribute frame;
    // the first frame added is row 1.
    ImageFrame* image(int row) const { return static_cast<ImageFrame*>(doc.GetFrameAt(row)); }

    CAnmDoc doc;
    FakeFrameView view;
    FakeMainView main;
    std::vector<uint32_t> messages;
    std::vector<std::string> texts;
};

// Fixture that pins the two preferences a paste depends on: placement 0 (top left) and palette 1
// (a picture keeps its own palette). Tests change them freely, since the destructor puts the whole
// set back.
class AnmClipboard : public ::testing::Test {
  protected:
    AnmClipboard() : saved(AnmAppPreferences()) {
        AnmAppPreferences().placement = 0;
        AnmAppPreferences().palette = 1;
    }
    ~AnmClipboard() override { AnmAppPreferences() = saved; }

    // An image frame with every property away from its default and a transparent index.
    ImageFrame* rich_frame(Doc& d) {
        // 3 x 2 pixels, 4 colours, at (5, 6). release() gives up ownership, so the caller must
        // insert the frame into a document.
        auto frame = MakeFrame(d.doc.GetAttributeFrame(), 3, 2, 4, 5, 6).release();
        frame->SetDelay(77);
        frame->SetDisposal(3);
        frame->SetTransparentIndex(2);
        frame->SetTransparent(true);
        frame->SetLocalPalette(true);
        frame->SetName("rich");
        return frame;
    }

    // The type under which Qt carries the private frame format, which lets a test read a copied
    // block or supply a forged one through plain QMimeData.
    static QString frame_mime() {
        return platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat());
    }

    // Copied in the initializer list, before the constructor body overwrites the preferences.
    CAnmPreferences saved;
};

// Compares properties, palette bytes and pixels. A failed ASSERT here leaves this helper alone;
// the calling test goes on.
void expect_same_frame(const ImageFrame& a, const ImageFrame& b) {
    EXPECT_EQ(a.GetLeft(), b.GetLeft());
    EXPECT_EQ(a.GetTop(), b.GetTop());
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    EXPECT_EQ(a.GetDelay(), b.GetDelay());
    EXPECT_EQ(a.GetDisposal(), b.GetDisposal());
    EXPECT_EQ(a.IsTransparent(), b.IsTransparent());
    EXPECT_EQ(a.GetTransparentIndex(), b.GetTransparentIndex());
    EXPECT_EQ(a.HasLocalPalette(), b.HasLocalPalette());
    EXPECT_EQ(a.GetName(), b.GetName());
    // Fatal because the memcmp below reads a's number of entries, four bytes apiece, from both
    // palettes.
    ASSERT_EQ(a.GetPicture().loader().palette_size(), b.GetPicture().loader().palette_size());
    EXPECT_EQ(0, std::memcmp(a.GetPicture().loader().palette_entries(),
                             b.GetPicture().loader().palette_entries(),
                             size_t(4 * a.GetPicture().loader().palette_size())));
    // Palette indices are compared rather than colours, so a paste that reordered the palette
    // would fail too.
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            EXPECT_EQ(a.GetPicture().loader().pixel_index(x, y),
                      b.GetPicture().loader().pixel_index(x, y));
}

} // namespace

TEST_F(AnmClipboard, CopiedFramesPasteBackIdentical) {
    Doc source, target;
    ImageFrame* frame = rich_frame(source);
    source.add(frame);
    auto* comment = new CommentFrame;
    comment->SetText("abc");
    source.add(comment);
    // The attribute frame is selected on purpose, to show that the copy leaves it out.
    source.view.Select({source.doc.GetAttributeFrame(), frame, comment});
    ASSERT_TRUE(source.doc.CanCopy());
    source.doc.OnEditCopy();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{frame_mime()});
    const QByteArray block = data->data(frame_mime());
    // The block starts with its record count: three frames selected, two written.
    EXPECT_EQ(block[0], 2); // the attribute frame is never copied
    ASSERT_TRUE(target.doc.CanPaste(data));

    ASSERT_TRUE(target.doc.PasteFrames(data, nullptr));
    // The target's own attribute frame plus the two pasted ones.
    ASSERT_EQ(target.doc.GetFrameCount(), 3);
    expect_same_frame(*frame, *target.image(1));
    EXPECT_EQ(static_cast<CommentFrame*>(target.doc.GetFrameAt(2))->GetText(), "abc");
    // One undo step takes both away.
    target.doc.GetUndoManager().Undo();
    EXPECT_EQ(target.doc.GetFrameCount(), 1);
}

// The paste succeeds after the cut has removed the original, so the clipboard data must not depend
// on the frame in the list.
TEST_F(AnmClipboard, CutCopiesThenDeletesInOneStep) {
    Doc d;
    ImageFrame* frame = rich_frame(d);
    d.add(frame);
    d.view.Select({frame});
    d.doc.OnEditCut();
    EXPECT_EQ(d.doc.GetFrameCount(), 1);
    d.doc.OnEditPaste();
    ASSERT_EQ(d.doc.GetFrameCount(), 2);
    // The delay set in rich_frame shows that the pasted frame came from the clipboard data.
    EXPECT_EQ(d.image(1)->GetDelay(), 77);
    // The first undo removes the pasted frame (2 to 1 rows), the second brings the cut one back (1
    // to 2). A cut split into two steps would fail here.
    d.doc.GetUndoManager().Undo();
    d.doc.GetUndoManager().Undo();
    EXPECT_EQ(d.doc.GetFrameCount(), 2);
}

TEST_F(AnmClipboard, PastedGlobalFramesGiveTheirPaletteToADocumentWithoutOne) {
    Doc source, target;
    ImageFrame* frame = rich_frame(source);
    dColormap palette;
    frame->GetPalette(palette);
    // The animation gets the frame's own palette before the frame gives up its local one, so its
    // pixel indices keep their colours.
    source.doc.GetAttributeFrame()->SetColormap(palette);
    source.doc.GetAttributeFrame()->SetGlobalPalette(true);
    ASSERT_TRUE(frame->SetLocalPalette(false));
    source.add(frame);
    source.add(rich_frame(source)); // keeps its own palette
    source.view.Select({frame, source.doc.GetFrameAt(2)});
    source.doc.OnEditCopy();

    // Palette 0 means the animation's palette. It is set after the copy, so it affects just the
    // paste.
    AnmAppPreferences().palette = 0;
    ASSERT_FALSE(target.doc.GetAttributeFrame()->HasGlobalPalette());
    ASSERT_TRUE(target.doc.PasteFrames(QGuiApplication::clipboard()->mimeData(), nullptr));
    EXPECT_TRUE(target.doc.GetAttributeFrame()->HasGlobalPalette());
    // One message for the adoption, although two frames were pasted.
    EXPECT_EQ(target.messages, std::vector<uint32_t>{60256u});
    EXPECT_FALSE(target.image(1)->HasLocalPalette());
    EXPECT_TRUE(target.image(2)->HasLocalPalette());
}

// The unreadable file stands between two good ones, so the test also shows that a failure does not
// stop the files after it.
TEST_F(AnmClipboard, DroppedFilesBecomeFramesAndBadOnesAreReported) {
    TempFolder folder;
    GifBytes g;
    g.start(4, 3, 2).image(4, 3, ramp(4, 3, 4)).end();
    const std::vector<uint8_t> gif(g.b.begin(), g.b.end());
    WriteBytes(folder / "one.gif", gif);
    WriteBytes(folder / "bad.gif", {'G', 'I', 'F'});
    WriteBytes(folder / "three.gif", gif);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "one.gif").string())),
                  QUrl::fromLocalFile(QString::fromStdString((folder / "bad.gif").string())),
                  QUrl::fromLocalFile(QString::fromStdString((folder / "three.gif").string()))});
    Doc d;
    ASSERT_TRUE(d.doc.CanPaste(&data));
    ASSERT_TRUE(d.doc.PasteFrames(&data, nullptr));
    ASSERT_EQ(d.doc.GetFrameCount(), 3);
    // Frames are named after the file without its extension.
    EXPECT_EQ(d.image(1)->GetName(), "one");
    EXPECT_EQ(d.image(2)->GetName(), "three");
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0], "Failed to load the file " + (folder / "bad.gif").string() +
                              ".\nthe file is damaged: it ends early");
}

// A dropped picture the memory left cannot hold is reported with its size and need.
TEST_F(AnmClipboard, ADroppedPictureTheMemoryCannotHoldSaysWhatItNeeds) {
    TempFolder folder;
    BmpSpec spec;
    spec.width = spec.height = 2000;
    // Its rows are there: a file that holds less than its header states is damaged.
    spec.pixels.assign(size_t(2000) * 2000 * 3, 0x80);
    WriteBytes(folder / "wall.bmp", bmp_file(spec));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "wall.bmp").string()))});
    // Pretends that 10 MB is free. The 16 MB in the message fits four bytes a pixel: 2000 x 2000 x
    // 4 is 16,000,000 bytes, about 15.3 MB, rounded up.
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(10) << 20, -1, -1}; });
    Doc d;
    d.doc.PasteFrames(&data, nullptr);
    // Put back ahead of the assertions, because a failed ASSERT would return and leave the false
    // figure to later tests.
    SetMemoryRoomSource(nullptr);
    EXPECT_EQ(d.doc.GetFrameCount(), 1); // the attribute frame alone
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0], "Failed to load the file " + (folder / "wall.bmp").string() +
                              ".\nthe picture is 2000 x 2000 pixels and needs 16 MB of memory to "
                              "open, but only 10 MB is free");
}

TEST_F(AnmClipboard, TextIsRefusedAndABitmapBecomesOnePlacedFrame) {
    Doc d;
    d.doc.GetAttributeFrame()->SetWidth(10);
    d.doc.GetAttributeFrame()->SetHeight(10);
    AnmAppPreferences().placement = 8; // bottom right
    QMimeData text;
    text.setText("frames");
    EXPECT_FALSE(d.doc.CanPaste(&text));
    EXPECT_FALSE(d.doc.PasteFrames(&text, nullptr));

    BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    // Two rows of two 3-byte pixels; BMP rows fill up to a multiple of four, so 6 bytes become 8.
    spec.pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    const std::vector<unsigned char> bmp = bmp_file(spec);
    QMimeData bitmap;
    bitmap.setData("image/bmp",
                   QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size())));
    ASSERT_TRUE(d.doc.CanPaste(&bitmap));
    ASSERT_TRUE(d.doc.PasteFrames(&bitmap, nullptr));
    ASSERT_EQ(d.doc.GetFrameCount(), 2);
    EXPECT_EQ(d.image(1)->GetWidth(), 2);
    // Bottom right of the 10 x 10 screen: 10 - 2 = 8 in both directions.
    EXPECT_EQ(d.image(1)->GetLeft(), 8);
    EXPECT_EQ(d.image(1)->GetTop(), 8);
}

TEST_F(AnmClipboard, ADragWithinTheDocumentIsOneStepAndNotOntoItself) {
    Doc d;
    ImageFrame* a = rich_frame(d);
    ImageFrame* b = rich_frame(d);
    // Tells b apart from a and its copy, whose delay is 77.
    b->SetDelay(5);
    d.add(a);
    d.add(b);
    d.view.Select({a});
    // Without a drag under way, the selected frame is an acceptable target.
    EXPECT_TRUE(d.doc.CanDropOn(a));

    // What the drag loop does around a drop after b: the data rendered at the drop, the
    // paste without commit, the move's delete and one commit.
    CAnmFrameDataSource source;
    source.SetFrames({a}, true);
    // Marks the drag as coming from this document, which rules out the dragged frame as a target
    // and keeps PasteFrames from committing.
    d.doc.m_drag = 1;
    EXPECT_FALSE(d.doc.CanDropOn(a));
    EXPECT_TRUE(d.doc.CanDropOn(b));
    ASSERT_TRUE(d.doc.PasteFrames(&source, nullptr));
    d.doc.m_drag = 0;
    // The rows go from a, b to a, b, copy and then to b, copy. The single commit below joins paste
    // and delete.
    d.doc.DeleteFrames({a});
    d.doc.CommitUndoStep();
    ASSERT_EQ(d.doc.GetFrameCount(), 3);
    EXPECT_EQ(d.image(1), b);
    EXPECT_EQ(d.image(2)->GetDelay(), 77);
    d.doc.GetUndoManager().Undo();
    ASSERT_EQ(d.doc.GetFrameCount(), 3);
    // The undo brings back the original object, not another copy, so pointers to a hold again.
    EXPECT_EQ(d.image(1), a);
    EXPECT_EQ(d.image(2), b);
    EXPECT_FALSE(d.doc.GetUndoManager().CanUndo());
}

// The reader has to be bounded by the block's real size, not by the count it states.
TEST_F(AnmClipboard, BrokenBlocksPasteOnlyTheirWholeRecords) {
    Doc source, target;
    ImageFrame* frame = rich_frame(source);
    source.add(frame);
    std::vector<uint8_t> block = MakeFrameFormatBlock({frame, frame});
    ASSERT_FALSE(block.empty());
    block[0] = 9;                   // a count beyond the records
    block.resize(block.size() - 3); // the second record cut short
    block[12 + 2] ^= 0xFF;          // the first record's stream damaged
    QMimeData data;
    data.setData(frame_mime(),
                 QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    EXPECT_TRUE(target.doc.PasteFrames(&data, nullptr));
    // An upper limit: the attribute frame and at most the first record. Whether the damaged stream
    // still gives a frame is left open.
    EXPECT_LE(target.doc.GetFrameCount(), 2);
}
