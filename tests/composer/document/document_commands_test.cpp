/*
 * Runs the document's commands against a real CComposerDoc and checks the object stack, the
 * selection, the undo history, the clipboard and the files written. Each test builds small
 * objects, selects some, then runs a command through a CComDocCommands whose hooks read the
 * fixture's fields, so a test sets a dialog's answer before the run and reads what was asked or
 * reported afterwards. Nearly all state lies in the document, the clipboard and the settings
 * store, which is why a new command object per call works. Later checks in a test build on the
 * stack and history left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composer/document/com_data_source.h"
#include "composer/document/com_image.h"
#include "composer/document/com_metafile.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_commands.h"
#include "composer/document/document_fixtures.h"
#include "platform/settings/settings_store.h"
#include "support/metafile_writer.h"
#include "support/settings_sandbox.h"
#include "support/temp_dir.h"

namespace {

/// A 100 x 80 document with commands whose dialogs answer what the test sets.
struct Commands : ::testing::Test {
    // The lambdas capture this and read the answer fields when a command calls them, so a test may
    // change an answer between two runs without setting the hooks again.
    Commands() {
        doc.SetCanvasSize(100, 80);
        doc.OnNewDocument();
        // Asks Qt for the clipboard data on each call instead of keeping a pointer, because a copy
        // or cut during the test replaces what the clipboard holds.
        hooks.clipboard = [] { return QGuiApplication::clipboard()->mimeData(); };
        hooks.can_paste = [] {
            return CComposerDoc::CanPaste(QGuiApplication::clipboard()->mimeData());
        };
        hooks.align_dialog = [this] { return align_mode; };
        hooks.paste_file = [this](const std::string& folder, bool preview) {
            asked_folder = folder;
            asked_preview = preview;
            return paste_choice;
        };
        // The arguments are ignored, so Save Object and Export both get the same save_path; an
        // empty optional stands for a cancelled dialog.
        hooks.save_file = [this](int, const std::string&, bool) { return save_path; };
        // The id and the text of one message go to the same index of two vectors. A test that
        // clears only one of them breaks that pairing on purpose.
        hooks.message = [this](int id, const std::string& text) {
            messages.push_back(id);
            texts.push_back(text);
        };
    }
    /// Adds an object on top, committed.
    CComDib* add(int w, int h, int x, int y, uint32_t argb = 0xFF102030) {
        // InsertObject does not select the new object, so a test has to select it before running a
        // command that works on the selection.
        return doc.InsertObject(MakeObject<CComImage>(w, h, x, y, argb));
    }
    // Builds a new command object on each call. What one command leaves for the next, such as the
    // selection or an undo step, therefore has to live in the document.
    CComDocCommands commands() { return CComDocCommands(doc, hooks); }
    // The selection iterates from the bottom-most object to the top-most, the reverse of stack(),
    // so the expected lists of the two are written in opposite orders.
    std::vector<CComDib*> selection() const {
        return {doc.GetSelection().begin(), doc.GetSelection().end()};
    }
    // The stack iterates from its head, the top-most object, so the object added last comes first.
    std::vector<CComDib*> stack() const {
        return {doc.GetObjectStack().begin(), doc.GetObjectStack().end()};
    }
    // Positions count from the bottom, unlike the order of stack(): with five objects, position 4
    // is the head. The position must exist, because the result is dereferenced unchecked.
    RECT bound(int position) const {
        return BoundOf(*doc.GetObjectStack().GetAtPosition(position));
    }

    // Declared before the document, so it is constructed first and destroyed last, and the
    // document lives wholly within it.
    SettingsSandbox settings;
    CComposerDoc doc{16};
    ComCommandHooks hooks;
    std::optional<int> align_mode;
    std::optional<ComPasteFileChoice> paste_choice;
    std::optional<std::filesystem::path> save_path;
    std::string asked_folder;
    // Starts as false, so a test that finds it true knows the paste dialog really was asked with
    // the preview on.
    bool asked_preview = false;
    std::vector<int> messages;
    std::vector<std::string> texts;
};

// Compares field by field because RECT has no equality operator of its own.
bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(Commands, DeleteWalksDownTheStack) {
    CComDib* bottom = add(4, 4, 0, 0);
    CComDib* middle = add(4, 4, 10, 0);
    CComDib* top = add(4, 4, 20, 0);
    doc.SelectObject(bottom);
    ASSERT_TRUE(commands().Run(kCmdDelete));
    // The survivors are compared as pointers, so this checks that the very same objects remain,
    // not merely equal ones.
    EXPECT_EQ(stack(), (std::vector<CComDib*>{top, middle}));
    EXPECT_EQ(selection(), std::vector<CComDib*>{top}); // nothing under it: the top-most
    doc.SelectObject(top);
    commands().Run(kCmdDelete);
    // With the top object gone, the selection moves to the object that lay directly under it.
    EXPECT_EQ(selection(), std::vector<CComDib*>{middle});
    commands().Run(kCmdDelete);
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    EXPECT_TRUE(doc.GetSelection().IsEmpty());
    // With nothing selected the command does not run, and Run says so by returning false.
    EXPECT_FALSE(commands().Run(kCmdDelete));
    // Each delete is one step.
    doc.GetUndoManager().Undo();
    // Three deletes ran, but one undo brings back only the object deleted last. A history that
    // merged them would restore more.
    EXPECT_EQ(stack(), std::vector<CComDib*>{middle});
}

TEST_F(Commands, DuplicateOffsetsTheCopiesAndKeepsTheirOrder) {
    CComDib* a = add(10, 10, 5, 5, 0xFF0000FF);
    CComDib* b = add(10, 10, 15, 10, 0xFF00FF00);
    // Stays unselected and on top of both originals, so the copies can only reach positions 3 and
    // 4 by going above the whole stack rather than just above their sources.
    add(4, 4, 60, 60);
    doc.SelectObject(a);
    doc.ToggleSelection(b);
    ASSERT_TRUE(commands().Run(kCmdDuplicate));
    ASSERT_EQ(doc.GetObjectStack().GetCount(), 5);
    // Both copies on top, in their old order, selected, 20 pixels right and down.
    EXPECT_TRUE(same(bound(3), RECT{25, 25, 35, 35}));
    // b began at (15, 10), so its copy lies at (35, 30). It is above the copy of a, just as b was
    // above a.
    EXPECT_TRUE(same(bound(4), RECT{35, 30, 45, 40}));
    EXPECT_EQ(doc.GetSelection().GetCount(), 2);
    EXPECT_TRUE(doc.GetSelection().Contains(doc.GetObjectStack().GetHead()));

    // Near the canvas's edge the group goes to the origin.
    CComDib* edge = add(10, 10, 85, 30);
    // Moving this object 20 pixels right would put its left edge at 105, past the canvas width of
    // 100, so the copy is expected at (0, 0) instead.
    doc.SelectObject(edge);
    commands().Run(kCmdDuplicate);
    EXPECT_TRUE(same(BoundOf(*doc.GetObjectStack().GetHead()), RECT{0, 0, 10, 10}));
}

TEST_F(Commands, SelectNextAndPreviousWrapAround) {
    CComDib* bottom = add(4, 4, 0, 0);
    CComDib* middle = add(4, 4, 0, 0);
    CComDib* top = add(4, 4, 0, 0);
    doc.SelectObject(nullptr);
    // With no selection to start from, Previous picks the bottom-most object.
    commands().Run(kCmdSelectPrevious);
    EXPECT_EQ(selection(), std::vector<CComDib*>{bottom});
    // Next walks down the stack: from the bottom it has nowhere lower to go and wraps to the top,
    // and the following step reaches the middle.
    commands().Run(kCmdSelectNext);
    EXPECT_EQ(selection(), std::vector<CComDib*>{top});
    commands().Run(kCmdSelectNext);
    EXPECT_EQ(selection(), std::vector<CComDib*>{middle});
    commands().Run(kCmdSelectAll);
    EXPECT_EQ(selection(), (std::vector<CComDib*>{bottom, middle, top}));
    commands().Run(kCmdCancelSelection);
    EXPECT_TRUE(doc.GetSelection().IsEmpty());
}

TEST_F(Commands, EnableRulesFollowTheSelectionAndTheObjectKinds) {
    // One command object is kept through the whole test, which shows that enabling is worked out
    // from the document's present state and not fixed at construction.
    CComDocCommands c = commands();
    EXPECT_FALSE(c.IsEnabled(kCmdSelectAll));
    // A plain CComDib, unlike the CComImage that add() makes. Rasterize accepts only the former
    // here, and Fit in Size only the latter.
    CComDib* plain = doc.InsertObject(MakeObject(4, 4, 0, 0, 0xFF000000));
    CComDib* image = add(4, 4, 0, 0);
    EXPECT_FALSE(c.IsEnabled(kCmdDelete));
    EXPECT_TRUE(c.IsEnabled(kCmdSelectAll));
    doc.SelectObject(image);
    EXPECT_FALSE(c.IsEnabled(kCmdRasterize));
    EXPECT_TRUE(c.IsEnabled(kCmdFitInSize));
    EXPECT_TRUE(c.IsEnabled(kCmdMoveToEnd));
    // One object is not enough to combine; the same command becomes enabled once the second object
    // joins the selection.
    EXPECT_FALSE(c.IsEnabled(kCmdCombine));
    doc.SelectObject(plain);
    EXPECT_TRUE(c.IsEnabled(kCmdRasterize));
    EXPECT_FALSE(c.IsEnabled(kCmdFitInSize));
    doc.ToggleSelection(image);
    EXPECT_TRUE(c.IsEnabled(kCmdCombine));
    EXPECT_TRUE(c.IsEnabled(kCmdAlign));
    // Two objects are now selected, and moving to the end was enabled above for a single one.
    EXPECT_FALSE(c.IsEnabled(kCmdMoveToEnd));
    // Commands whose dialogs do not exist yet stay disabled.
    EXPECT_FALSE(c.IsEnabled(kCmdSaveWizard));
    EXPECT_FALSE(c.IsEnabled(kCmdLogoWizard));
    // Everything is greyed while the canvas picks a point.
    doc.SetCommandsEnabled(false);
    // Both objects are still selected, so it is the document's switch alone that disables Delete.
    // Run obeys the same switch, so a caller that skips IsEnabled cannot get past it.
    EXPECT_FALSE(c.IsEnabled(kCmdDelete));
    EXPECT_FALSE(c.Run(kCmdSelectAll));
    EXPECT_FALSE(c.IsEnabled(kCmdUndo));
}

TEST_F(Commands, ArrangeAndAlignAreUndoable) {
    CComDib* a = add(10, 10, 0, 0);
    CComDib* b = add(6, 6, 30, 40);
    doc.SelectObject(b);
    ASSERT_TRUE(commands().Run(kCmdMoveToEnd));
    EXPECT_EQ(stack(), (std::vector<CComDib*>{a, b}));
    ASSERT_TRUE(commands().Run(kCmdUndo));
    // Undo returns the same object pointers in the old order, which is why a and b can still be
    // used below.
    EXPECT_EQ(stack(), (std::vector<CComDib*>{b, a}));

    doc.SelectObject(a);
    doc.ToggleSelection(b);
    align_mode = 0; // top left, to the bottom-most selected object
    ASSERT_TRUE(commands().Run(kCmdAlign));
    // The bottom-most selected object is a, at (0, 0), so it stays put and b moves from (30, 40)
    // to its corner with its 6 x 6 size unchanged.
    EXPECT_TRUE(same(BoundOf(*b), RECT{0, 0, 6, 6}));
    commands().Run(kCmdUndo);
    EXPECT_TRUE(same(BoundOf(*b), RECT{30, 40, 36, 46}));
    commands().Run(kCmdRedo);
    EXPECT_TRUE(same(BoundOf(*b), RECT{0, 0, 6, 6}));

    // Nothing moves: the pending actions are dropped and the history stays as it was.
    const int steps = doc.GetUndoManager().GetStepCount();
    // b already lies at a's corner after the redo, so aligning again has no effect and must not
    // add an empty step that the user would have to undo.
    commands().Run(kCmdAlign);
    EXPECT_EQ(doc.GetUndoManager().GetStepCount(), steps);
    EXPECT_FALSE(doc.GetUndoManager().CanRedo());
    // A cancelled dialog changes nothing either.
    align_mode.reset();
    commands().Run(kCmdAlign);
    EXPECT_EQ(doc.GetUndoManager().GetStepCount(), steps);
}

TEST_F(Commands, CombineRasterizeAndFitInSize) {
    CComDib* a = add(10, 10, 0, 0, 0xFFFF0000);
    CComDib* b = add(10, 10, 20, 5, 0xFF00FF00);
    doc.SelectObject(a);
    doc.ToggleSelection(b);
    ASSERT_TRUE(commands().Run(kCmdCombine));
    ASSERT_EQ(doc.GetObjectStack().GetCount(), 1);
    CComDib* combined = doc.GetObjectStack().GetHead();
    // The union of (0, 0, 10, 10) and (20, 5, 30, 15), so the gap between the two objects becomes
    // part of the combined one.
    EXPECT_TRUE(same(BoundOf(*combined), RECT{0, 0, 30, 15}));
    EXPECT_EQ(selection(), std::vector<CComDib*>{combined});
    commands().Run(kCmdUndo);
    EXPECT_EQ(stack(), (std::vector<CComDib*>{b, a}));

    // Fit in Size cuts a picture's transparent border away and keeps its pixels in place.
    CComDib* framed = add(10, 10, 40, 40, 0x00000000);
    // Paints columns 3 to 6 and rows 2 to 5. From the object's corner at (40, 40) the kept area
    // starts at (43, 42) and, with exclusive right and bottom edges, ends at (47, 46).
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 7; ++x)
            framed->GetImage(kSourceImage)->pixels(y)[x] = 0xFF123456;
    doc.SelectObject(framed);
    ASSERT_TRUE(commands().Run(kCmdFitInSize));
    // The command puts a new object in the stack instead of trimming this one, so a pointer held
    // from before the run no longer names the object on the canvas.
    EXPECT_NE(doc.GetObjectStack().GetHead(), framed);
    EXPECT_TRUE(same(BoundOf(*doc.GetObjectStack().GetHead()), RECT{43, 42, 47, 46}));
    CComDib* opaque = add(5, 5, 50, 50);
    doc.SelectObject(opaque);
    commands().Run(kCmdUndo);
    commands().Run(kCmdRedo);
    // Read before the command, so the check afterwards asks only that a run without effect leaves
    // the redo state as it found it.
    const bool could_redo = doc.GetUndoManager().CanRedo();
    commands().Run(kCmdFitInSize); // opaque to the border: nothing changes
    EXPECT_EQ(doc.GetObjectStack().GetHead(), opaque);
    EXPECT_EQ(doc.GetUndoManager().CanRedo(), could_redo);

    // Rasterize turns a non-picture into a picture in its place.
    CComDib* plain = doc.InsertObject(MakeObject(4, 4, 70, 70, 0xFF000000));
    doc.SelectObject(plain);
    ASSERT_TRUE(commands().Run(kCmdRasterize));
    // The cast tells a picture from a plain CComDib. The new object is also selected, so the next
    // command acts on it and not on the one it replaced.
    EXPECT_NE(dynamic_cast<CComImage*>(doc.GetObjectStack().GetHead()), nullptr);
    EXPECT_EQ(selection(), std::vector<CComDib*>{doc.GetObjectStack().GetHead()});
}

TEST_F(Commands, CopyInOneDocumentAndPasteInAnother) {
    add(10, 10, 30, 20, 0xFF0000FF);
    add(6, 4, 50, 40, 0x80FF0000);
    commands().Run(kCmdSelectAll);
    ASSERT_TRUE(commands().Run(kCmdCopy));
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->hasFormat(ComFormatMime(kObjectListFormat)));
    EXPECT_TRUE(offered->hasFormat(QStringLiteral("image/png")));

    CComposerDoc other(8);
    other.SetCanvasSize(200, 200);
    other.OnNewDocument();
    // Shares the fixture's hooks but works on the other document, so the two meet only through the
    // clipboard.
    CComDocCommands paste(other, hooks);
    ASSERT_TRUE(paste.IsEnabled(kCmdPaste));
    ASSERT_TRUE(paste.Run(kCmdPaste));
    ASSERT_EQ(other.GetObjectStack().GetCount(), 2);
    // The group's top-left at the origin, its layout kept, both selected.
    EXPECT_TRUE(same(BoundOf(*other.GetObjectStack().GetTail()), RECT{0, 0, 10, 10}));
    // The copied group had its corner at (30, 20). The second object at (50, 40) is 20 pixels
    // right and down of that, and keeps this offset from the new corner at the origin.
    EXPECT_TRUE(same(BoundOf(*other.GetObjectStack().GetHead()), RECT{20, 20, 26, 24}));
    EXPECT_EQ(other.GetSelection().GetCount(), 2);
    paste.Run(kCmdPaste);
    EXPECT_EQ(other.GetObjectStack().GetCount(), 4);

    // A drop centres the group on its point.
    ComDropContext drop;
    drop.point = dPoint(150, 100);
    ASSERT_TRUE(other.Paste(QGuiApplication::clipboard()->mimeData(), &drop));
    // The pasted objects are the selection now, so its bounds are those of the dropped group
    // alone. The group is 26 x 24, both even, so the halved sums hit the point exactly.
    const RECT all = other.GetSelection().GetBoundRect();
    EXPECT_EQ((all.left + all.right) / 2, 150);
    EXPECT_EQ((all.top + all.bottom) / 2, 100);

    // Cut copies and deletes.
    commands().Run(kCmdSelectAll);
    ASSERT_TRUE(commands().Run(kCmdCut));
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    // The document is empty by now, so the clipboard data does not depend on the cut objects
    // staying in it.
    EXPECT_TRUE(CComposerDoc::CanPaste(QGuiApplication::clipboard()->mimeData()));
}

TEST_F(Commands, CopyOffersOtherProgramsAPngOfTheCopiedPixels) {
    add(10, 10, 30, 20, 0xFF0000FF);
    add(6, 4, 50, 40, 0xFF20C040);
    commands().Run(kCmdSelectAll);
    ASSERT_TRUE(commands().Run(kCmdCopy));
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    const QImage png = QImage::fromData(offered->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    // The two objects' bounding box: each object's pixels where it lies, clear between them.
    ASSERT_EQ(png.size(), QSize(26, 24));
    const QImage argb = png.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(argb.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(argb.pixel(9, 9), 0xFF0000FFu);
    // The second object's corner: 50 - 30 and 40 - 20. Its last pixel is then (25, 23), the last
    // one of the picture.
    EXPECT_EQ(argb.pixel(20, 20), 0xFF20C040u);
    EXPECT_EQ(argb.pixel(25, 23), 0xFF20C040u);
    EXPECT_EQ(qAlpha(argb.pixel(25, 0)), 0);
}

TEST_F(Commands, PasteReadsEachFormatAndRefusesDamagedData) {
    add(4, 2, 10, 10, 0x80FF0000);
    commands().Run(kCmdSelectAll);
    // The caller owns the data source, so it is held in a unique_ptr; nothing is put on the
    // clipboard here.
    std::unique_ptr<QMimeData> source(doc.CreateDataSource(false));
    ASSERT_NE(source, nullptr);
    const QByteArray dib = source->data(ComFormatMime(kDibFormat));
    const QByteArray native = source->data(ComFormatMime(kNativeImageFormat));
    ASSERT_FALSE(dib.isEmpty());
    ASSERT_FALSE(native.isEmpty());

    struct Case {
        const char* name;
        const char* format;
        QByteArray data;
        bool pasted;
        // Zero means that the pixel is not checked, as in the colour case, where only the result
        // of Paste is compared.
        uint32_t pixel; // of the pasted image at (0, 0)
    };
    const Case cases[] = {
        // The DIB is flattened onto white and opaque; the native image keeps the alpha.
        {"dib", kDibFormat, dib, true, 0xFFFF7F7F},
        {"native", kNativeImageFormat, native, true, 0x80FF0000},
        {"damaged dib", kDibFormat, dib.left(30), false, 0},
        {"damaged native", kNativeImageFormat, native.left(10), false, 0},
        {"damaged list", kObjectListFormat, QByteArray("\x01\x00\xff\xff", 4), false, 0},
        {"colour", kColorFormat, QByteArray("\x10\x20\x30\x00", 4), true, 0},
        {"short colour", kColorFormat, QByteArray("\x10", 1), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComposerDoc target(8);
        target.SetCanvasSize(20, 20);
        target.OnNewDocument();
        QMimeData data;
        data.setData(ComFormatMime(c.format), c.data);
        // True for the damaged data as well: CanPaste goes by the formats offered, and only Paste
        // finds out whether the bytes can be read.
        EXPECT_TRUE(CComposerDoc::CanPaste(&data));
        EXPECT_EQ(target.Paste(&data, nullptr), c.pasted);
        if (c.pasted && c.pixel) {
            ASSERT_EQ(target.GetObjectStack().GetCount(), 1);
            const dDirectImage* image = target.GetObjectStack().GetHead()->GetImage(kSourceImage);
            // The mask drops the lowest bit of each colour channel, so rounding may give 0x7E or
            // 0x7F, but it keeps all eight bits of alpha and compares them exactly.
            EXPECT_EQ(image->pixels(0)[0] & 0xFFFEFEFE, c.pixel & 0xFFFEFEFE);
        } else if (!c.pasted) {
            EXPECT_TRUE(target.GetObjectStack().IsEmpty());
            // A refused paste must leave no undo step behind, or the user could undo something
            // that never happened.
            EXPECT_FALSE(target.GetUndoManager().CanUndo());
        }
    }
    // Both formats offered: the objects win.
    QMimeData both;
    both.setData(ComFormatMime(kObjectListFormat), source->data(ComFormatMime(kObjectListFormat)));
    both.setData(ComFormatMime(kDibFormat), dib);
    CComposerDoc target(8);
    ASSERT_TRUE(target.Paste(&both, nullptr));
    EXPECT_EQ(dynamic_cast<CComImage*>(target.GetObjectStack().GetHead())->GetAlpha(), 255);
    EXPECT_FALSE(CComposerDoc::CanPaste(nullptr));
    QMimeData text;
    text.setText("words");
    EXPECT_FALSE(CComposerDoc::CanPaste(&text));
}

TEST_F(Commands, TheCopiedDibStoresTheBottomRowFirst) {
    // Two one-pixel objects, red above blue: the DIB's height is positive, so its first
    // row in the bytes is the picture's bottom row.
    add(1, 1, 0, 0, 0xFFFF0000);
    add(1, 1, 0, 1, 0xFF0000FF);
    commands().Run(kCmdSelectAll);
    std::unique_ptr<QMimeData> source(doc.CreateDataSource(false));
    ASSERT_NE(source, nullptr);
    const QByteArray dib = source->data(ComFormatMime(kDibFormat));
    ASSERT_EQ(dib.size(), 40 + 2 * 4); // header, then two rows of 3 bytes padded to 4
    int32_t width = 0, height = 0;
    // Width and height follow the header's own 4-byte size field, at offsets 4 and 8. Copying the
    // bytes avoids reading an int32 through a pointer that may not be aligned.
    std::memcpy(&width, dib.constData() + 4, 4);
    std::memcpy(&height, dib.constData() + 8, 4);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
    // Rows are 4 bytes apart, but only 3 are taken, which leaves the padding byte out of the
    // comparison.
    const auto bgr = [&](int row) { return dib.mid(40 + 4 * row, 3); };
    EXPECT_EQ(bgr(0), QByteArray("\xFF\x00\x00", 3)) << "blue, the bottom row, first";
    EXPECT_EQ(bgr(1), QByteArray("\x00\x00\xFF", 3));
}

TEST_F(Commands, PastedMetafilePicturesAndDroppedFiles) {
    using namespace metafile_writer;
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {10, 10});
    // A metafile record stores its arguments last first, so these are bottom, right, top and left:
    // a rectangle over the whole 10 x 10 window.
    wmf_red_fill(wmf).record(kWmfRectangle, {10, 10, 0, 0});
    const std::vector<uint8_t> bits = wmf.finish();
    // Three int32 values come before the metafile's bits: the mapping mode, then the width and
    // height in hundredths of a millimetre.
    QByteArray picture;
    for (int32_t v : {8, 1058, 529}) // 40 x 20 pixels
        picture.append(reinterpret_cast<const char*>(&v), 4);
    picture.append(reinterpret_cast<const char*>(bits.data()), qsizetype(bits.size()));
    QMimeData data;
    data.setData(ComFormatMime(kMetafilePictFormat), picture);
    ASSERT_TRUE(doc.Paste(&data, nullptr));
    auto* metafile = dynamic_cast<CComMetafile*>(doc.GetObjectStack().GetHead());
    ASSERT_NE(metafile, nullptr);
    // 1058 hundredths of a millimetre at 96 pixels to the inch is 39.99 pixels, and the expected
    // width is its whole part.
    EXPECT_EQ(metafile->GetImage(kSourceImage)->width(), 39);

    // Three files dropped at (50, 40): centred on the point, then 20 further each; the
    // file that fails does not move the point on.
    TempDir dir;
    const std::string wmf_path = dir.write("a.wmf", wmf.finish_placeable(20, 10, 96));
    // Three bytes that are no PNG, so the file exists and has a known extension but fails to load.
    const std::string broken = dir.write("b.png", {1, 2, 3});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(wmf_path)),
                   QUrl::fromLocalFile(QString::fromStdString(broken)),
                   QUrl::fromLocalFile(QString::fromStdString(wmf_path))});
    ComDropContext drop;
    drop.point = dPoint(50, 40);
    // One file of the three cannot be read, yet Paste succeeds because the other two were
    // inserted.
    ASSERT_TRUE(doc.Paste(&files, &drop));
    EXPECT_EQ(messages.size(), 0u); // the document's own handler is not set here
    ASSERT_EQ(doc.GetSelection().GetCount(), 2);
    // The head is the second file that loaded: 50 + 20 = 70. Had the broken file counted as a
    // step, it would be at 90.
    EXPECT_EQ(doc.GetObjectStack().GetHead()->GetPosition(true).x, 70);
}

TEST_F(Commands, PasteFileRemembersItsFolderUnlessCancelled) {
    TempDir dir;
    const std::string path = dir.write("picture.wmf", metafile_writer::Wmf().finish());
    // paste_choice is still empty, so the dialog is cancelled. Run returns true all the same,
    // since it reports that the command ran and not that something was pasted.
    ASSERT_TRUE(commands().Run(kCmdPasteFile)); // cancelled
    EXPECT_TRUE(asked_preview);
    // The 7 is a default that no preview setting would have. Getting it back proves that the
    // cancelled dialog wrote nothing.
    EXPECT_EQ(ReadAppRegistryDword("File", "Paste Preview On", 7, false), 7u);
    paste_choice = ComPasteFileChoice{path, false};
    commands().Run(kCmdPasteFile);
    EXPECT_EQ(doc.GetObjectStack().GetCount(), 1);
    EXPECT_EQ(selection(), std::vector<CComDib*>{doc.GetObjectStack().GetHead()});
    EXPECT_EQ(ReadAppRegistryDword("File", "Paste Preview On", 7, false), 0u);
    // The third run shows that the stored values are read back: the dialog is now offered the
    // folder of the last file and the preview turned off.
    commands().Run(kCmdPasteFile);
    EXPECT_EQ(asked_folder, dir.path.string());
    EXPECT_FALSE(asked_preview);
}

TEST_F(Commands, SaveObjectAndExportWriteFilesAndReportFailures) {
    TempDir dir;
    add(10, 10, 30, 20, 0xFF0000FF);
    commands().Run(kCmdSelectAll);
    save_path = dir.path / "object.mif";
    ASSERT_TRUE(commands().Run(kCmdSaveObject));
    CComposerDoc reader(8);
    // Reads the saved object into a separate document, so the check covers the file itself. The
    // object lay at (30, 20) but is placed at the (5, 5) given here, with its 10 x 10 size kept.
    CComDib* inserted = reader.InsertFile(*save_path, 5, 5, false, nullptr);
    ASSERT_NE(inserted, nullptr);
    EXPECT_TRUE(same(BoundOf(*inserted), RECT{5, 5, 15, 15}));
    EXPECT_EQ(ReadAppRegistryString("File", "Save Directory", "", false), dir.path.string());

    save_path = dir.path / "canvas.png";
    ASSERT_TRUE(commands().Run(kCmdExport));
    EXPECT_TRUE(std::filesystem::exists(*save_path));
    // A folder that is not there: the message names the file and the library's cause.
    texts.clear();
    save_path = dir.path / "missing" / "canvas.png";
    commands().Run(kCmdExport);
    // Only texts was cleared, not messages, so the single id also proves that the two successful
    // saves above reported nothing.
    EXPECT_EQ(messages, std::vector<int>{kFailSaveFileMessage});
    EXPECT_EQ(texts, (std::vector<std::string>{"Fail to save the file.\n" + save_path->string() +
                                               ": the file cannot be opened."}));

    // A name of a format they do not write is refused, and the message says why.
    texts.clear();
    save_path = dir.path / "canvas.tif";
    commands().Run(kCmdExport);
    save_path = dir.path / "object.tif";
    commands().Run(kCmdSaveObject);
    // Refusing must come before the file is opened, or an empty file would be left under the
    // rejected name.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "canvas.tif"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "object.tif"));
    const std::string canvas = (dir.path / "canvas.tif").string();
    const std::string object = (dir.path / "object.tif").string();
    // The two texts differ in their list of formats, because Save Object can also write .mif
    // documents while Export cannot.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Fail to save the file.\n" + canvas +
                             ": pictures are written as GIF, JPEG, PNG or BMP files (.gif, .jpg, "
                             ".png, .bmp), not as .tif files.",
                         "Fail to save the file.\n" + object +
                             ": pictures are written as GIF, JPEG, PNG or BMP files (.gif, .jpg, "
                             ".png, .bmp) or as Composer documents (.mif), not as .tif files."}));
}

TEST_F(Commands, PastedObjectsCannotAskForHugePlacements) {
    add(1, 1, 0, 0);
    commands().Run(kCmdSelectAll);
    std::unique_ptr<QMimeData> source(doc.CreateDataSource(false));
    QByteArray list = source->data(ComFormatMime(kObjectListFormat));
    // Makes sure the offset below cannot become negative, as the writes go straight into the
    // buffer.
    ASSERT_GE(list.size(), 36);
    // The list ends with the object's quad (eight int32) and alpha: stretch the quad to
    // 20000 x 20000 pixels, whose display image would take gigabytes.
    const qsizetype quad = list.size() - 36;
    // The quad holds four x, y pairs clockwise from the top left. These offsets are the x of the
    // second and third corners and the y of the third and fourth, so the first corner stays where
    // it was and the shape remains a rectangle.
    for (qsizetype at : {quad + 8, quad + 16, quad + 20, quad + 28}) {
        const int32_t far = 20000;
        std::memcpy(list.data() + at, &far, 4);
    }
    QMimeData data;
    data.setData(ComFormatMime(kObjectListFormat), list);
    CComposerDoc target(8);
    // The list is well formed apart from its size, so the refusal has to come from a limit on the
    // placement, and before the display image is allocated.
    EXPECT_FALSE(target.Paste(&data, nullptr));
    EXPECT_TRUE(target.GetObjectStack().IsEmpty());
}
