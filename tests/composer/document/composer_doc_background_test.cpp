/*
 * Checks what the composer document does with its background and with pictures placed on it. Most
 * tests share a fixture whose document already has a canvas and a white background; they change
 * it, draw it into a separate target object and read single pixels back. Edits go through the undo
 * history, which also keeps replaced textures and objects alive while a step can still bring them
 * back. The later tests stand alone and cover preferences, fitting a picture into a box and
 * splitting paths.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/document_paths.h"
#include "composer/document/resize_to_fit.h"
#include "composer/settings/com_preferences.h"
#include "core/model/global_memory.h"
#include "core/model/image_exports.h"
#include "support/temp_dir.h"

namespace {

/// A colour texture that counts its destruction.
class TrackedColor : public CComTexColor {
  public:
    // The counter is written by the destructor, so it must outlive the texture. It is a local of
    // the test body, whereas the fixture's document is destroyed after that body ends.
    explicit TrackedColor(int* destroyed) : destroyed_(destroyed) {}
    ~TrackedColor() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

/// A document emptied once, so it has its white background, on a 40 x 30 canvas.
struct BackgroundTest : ::testing::Test {
    BackgroundTest() {
        doc.SetCanvasSize(40, 30);
        doc.DeleteContents();
    }
    /// The whole canvas drawn at once and drawn as four quarters must agree.
    void expect_parts_match_whole() {
        std::unique_ptr<CComDib> whole(MakeObject(40, 30, 0, 0, 0));
        doc.DrawCanvas(*whole, 0, 0, RECT{0, 0, 40, 30});
        std::unique_ptr<CComDib> parts(MakeObject(40, 30, 0, 0, 0));
        // The cuts at 17 and 11 are not multiples of the 7 x 5 tile used below, so a pattern that
        // restarted at each part's corner instead of the canvas origin would show up as a
        // difference.
        for (RECT r :
             {RECT{0, 0, 17, 11}, RECT{17, 0, 40, 11}, RECT{0, 11, 17, 30}, RECT{17, 11, 40, 30}})
            doc.DrawCanvas(*parts, r.left, r.top, r);
        const dDirectImage* a = whole->GetImage(kShownImage);
        const dDirectImage* b = parts->GetImage(kShownImage);
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(std::memcmp(a->pixels(y), b->pixels(y), 40 * 4), 0) << "row " << y;
    }
    CComposerDoc doc{8};
};

TEST_F(BackgroundTest, EmptyDocumentDrawsItsWhiteBackgroundOnly) {
    ASSERT_NE(doc.GetBackground(), nullptr);
    // Comparing the class record's address asks for exactly this class; a derived one would not
    // pass.
    EXPECT_EQ(doc.GetBackground()->GetRuntimeClass(), &CComTexColor::runtimeClass);
    EXPECT_EQ(doc.GetBackground()->GetSize().w, 40);
    // The target starts with a colour that is neither white nor opaque, so an unpainted last pixel
    // would be noticed.
    std::unique_ptr<CComDib> target(MakeObject(40, 30, 0, 0, 0x12345678));
    doc.DrawCanvas(*target, 0, 0, RECT{0, 0, 40, 30});
    EXPECT_EQ(target->GetImage(kShownImage)->pixels(29)[39], 0xFFFFFFFFu);
    doc.SetCanvasSize(50, 20);
    EXPECT_EQ(doc.GetBackground()->GetSize().w, 50);
}

TEST_F(BackgroundTest, GradientAndPictureBackgroundsDrawTheSameInParts) {
    auto gradient = std::make_unique<CComTexGradLinear>();
    gradient->SetAngle(30);
    // After release the document owns the texture.
    doc.SetBackground(gradient.release(), false);
    expect_parts_match_whole();

    auto picture = std::make_unique<CComTexImage>();
    CComDib* tile = MakeObject(7, 5, 0, 0, 0xFF000000);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            tile->GetImage(kSourceImage)->pixels(y)[x] = 0xFF000000 | (y << 8) | x;
    picture->SetImageObject(tile, false);
    doc.SetBackground(picture.release(), false);
    expect_parts_match_whole();
    std::unique_ptr<CComDib> target(MakeObject(40, 30, 0, 0, 0));
    doc.DrawCanvas(*target, 0, 0, RECT{0, 0, 40, 30});
    // Canvas pixel (9, 6) falls on tile column 9 - 7 = 2 and row 6 - 5 = 1, whose number is
    // 0xFF000102.
    EXPECT_EQ(target->GetImage(kShownImage)->pixels(6)[9], 0xFF000102u); // tile (2, 1)
}

TEST_F(BackgroundTest, ReplacementUndoesRedoesAndFreesOnlyWhatIsUnreachable) {
    int destroyed = 0;
    CComTexture* white = doc.GetBackground();
    auto* red = new TrackedColor(&destroyed);
    doc.SetBackground(red, true);
    EXPECT_EQ(doc.GetBackground(), red);
    EXPECT_EQ(red->GetSize().w, 40);
    doc.SetCanvasSize(60, 10);

    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetBackground(), white);
    EXPECT_EQ(white->GetSize().w, 60); // sized to the current canvas
    doc.GetUndoManager().Redo();
    EXPECT_EQ(doc.GetBackground(), red);
    // The texture not on show is held by the undo step that can restore it, so neither undo nor
    // redo may free one.
    EXPECT_EQ(destroyed, 0);

    doc.GetUndoManager().Undo();
    doc.InsertObject(MakeObject(1, 1, 0, 0, 0)); // drops the undone replacement
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(doc.GetBackground(), white);
}

TEST_F(BackgroundTest, SelectedImageAndPainting) {
    EXPECT_TRUE(doc.CanPaint());
    CComImage* a = doc.NewImageObject(4, 4, 1, 2, true);
    CComImage* b = doc.NewImageObject(4, 4, 0, 0, true);
    CComDib* plain = doc.InsertObject(MakeObject(2, 2, 0, 0, 0xFF000000));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(BoundOf(*a), (RECT{1, 2, 5, 6}));
    // A new image object starts fully transparent.
    EXPECT_EQ(a->GetImage(kShownImage)->pixels(3)[3], 0u);
    // Each of the three objects added above is one step of its own.
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 3);

    doc.SelectObject(a);
    EXPECT_EQ(doc.GetSelectedImage(), a);
    SetActiveDocument(&doc);
    EXPECT_EQ(GetActiveImageObject(), a);
    EXPECT_EQ(GetActiveImage(), a->GetImage(kShownImage));
    // With two images selected there is no single one to paint on, so the selected image is null
    // and painting is off.
    doc.ToggleSelection(b);
    EXPECT_EQ(doc.GetSelectedImage(), nullptr);
    EXPECT_FALSE(doc.CanPaint());
    EXPECT_FALSE(HasActiveImageObject());
    // One object is selected, but it is a plain CComDib and not a CComImage, so it cannot be
    // painted on.
    doc.SelectObject(plain);
    EXPECT_FALSE(doc.CanPaint());
    // The active document is global and this one is about to be destroyed; leaving it set would
    // give later tests a dangling pointer.
    SetActiveDocument(nullptr);

    // A zero width yields no object and must leave no empty step in the history either.
    EXPECT_EQ(doc.NewImageObject(0, 4, 0, 0, true), nullptr);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 3);
}

TEST_F(BackgroundTest, RasterizeReplacesTheObjectByItsPicture) {
    CComDib* object = doc.InsertObject(MakeObject(6, 6, 3, 3, 0x00000000));
    object->GetImage(kSourceImage)->pixels(2)[4] = 0xFF112233;
    // The result is trimmed to what is visible. The one opaque pixel (4, 2) of an object placed at
    // (3, 3) is canvas pixel (7, 5), hence a 1 x 1 picture there.
    CComImage* raster = doc.RasterizeObject(object, true);
    doc.CommitUndo();
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(doc.GetObjectStack().GetHead(), raster);
    EXPECT_EQ(BoundOf(*raster), (RECT{7, 5, 8, 6}));
    EXPECT_EQ(raster->GetImage(kShownImage)->pixels(0)[0], 0xFF112233u);
    doc.GetUndoManager().Undo();
    // Undo brings back the same object, not a copy, so pointers to it stay valid while the step
    // exists.
    EXPECT_EQ(doc.GetObjectStack().GetHead(), object);
    EXPECT_EQ(doc.GetObjectStack().GetCount(), 1);
}

TEST_F(BackgroundTest, FlattenTrimsToTheVisiblePixels) {
    CComObList list;
    CComDib* a = MakeObject(10, 10, 0, 0, 0x00000000);
    CComDib* b = MakeObject(10, 10, 20, 5, 0x00000000);
    a->GetImage(kSourceImage)->pixels(4)[3] = 0xFFFF0000; // canvas (3, 4)
    b->GetImage(kSourceImage)->pixels(6)[8] = 0xFF00FF00; // canvas (28, 11)
    list.AddHead(a);
    list.AddHead(b);
    std::unique_ptr<CComImage> flat(list.Flatten(true));
    ASSERT_NE(flat, nullptr);
    // The right and bottom edges lie one past the last visible pixel (28, 11). Inside the result
    // that pixel is at (28 - 3, 11 - 4) = (25, 7).
    EXPECT_EQ(BoundOf(*flat), (RECT{3, 4, 29, 12}));
    EXPECT_EQ(flat->GetImage(kShownImage)->pixels(0)[0], 0xFFFF0000u);
    EXPECT_EQ(flat->GetImage(kShownImage)->pixels(7)[25], 0xFF00FF00u);
    std::unique_ptr<CComImage> untrimmed(list.Flatten(false));
    // Without trimming the bounds are the union of both objects, (0, 0)-(10, 10) and (20, 5)-(30,
    // 15), transparent margins included.
    EXPECT_EQ(BoundOf(*untrimmed), (RECT{0, 0, 30, 15}));
    // The list does not free its objects when it goes away, so the test must. Flattening the
    // emptied list then gives null instead of an empty picture.
    list.DeleteAll();
    EXPECT_EQ(list.Flatten(true), nullptr);
}

TEST_F(BackgroundTest, InsertFilePlacesAPictureOrReportsTheFailure) {
    std::vector<std::pair<int, std::string>> messages;
    doc.SetMessageHandler([&](int id, const std::string& text) { messages.push_back({id, text}); });
    const TempDir scratch;
    const std::filesystem::path& dir = scratch.path;
    std::unique_ptr<CComDib> source(MakeObject(8, 6, 0, 0, 0xFF808080));
    ASSERT_TRUE(source->ExportFile((dir / "pic.png").c_str()));

    // The point is taken as the centre here: an 8 x 6 picture at (100, 100) starts at (100 - 4,
    // 100 - 3).
    CComDib* placed = doc.InsertFile(dir / "pic.png", 100, 100, true, nullptr);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(BoundOf(*placed), (RECT{96, 97, 104, 103}));
    EXPECT_TRUE(doc.GetUndoManager().HasPending()); // the caller commits
    doc.CommitUndo();

    std::filesystem::path junk = dir / "junk.png";
    {
        // The name says PNG but the content is text, so the failure must come from reading it.
        // Closing the file writes the text out before InsertFile opens it.
        std::FILE* f = std::fopen(junk.c_str(), "wb");
        std::fputs("no picture", f);
        std::fclose(f);
    }
    EXPECT_EQ(doc.InsertFile(junk, 0, 0, false, nullptr), nullptr);
    EXPECT_EQ(messages,
              (std::vector<std::pair<int, std::string>>{
                  {9050, "Fail to read the file.\n" + junk.string() +
                             ": the file is not a picture or a document of the program."}}));
    EXPECT_EQ(doc.GetObjectStack().GetCount(), 1);
    // A failed insertion must leave no open step, or the next commit would record it together with
    // unrelated work.
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

TEST_F(BackgroundTest, AddsAPictureFromAPackedBitmap) {
    // A 2 x 1 bitmap of 24 bits, bottom-up: blue then red.
    const uint8_t dib[] = {40, 0, 0, 0, 2, 0, 0, 0, 1,   0, 0, 0, 1, 0,   24, 0,
                           0,  0, 0, 0, 8, 0, 0, 0, 0,   0, 0, 0, 0, 0,   0,  0,
                           0,  0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0,  0};
    // The row follows the 40 header bytes directly, as 24-bit pixels need no colour table. Its 2 x
    // 3 = 6 bytes are padded to 8, and each pixel is stored blue, green, red.
    HGLOBAL block = dWin::GlobalAlloc(GMEM_FIXED, sizeof dib);
    std::memcpy(dWin::GlobalLock(block), dib, sizeof dib);
    dWin::GlobalUnlock(block);
    doc.AddImageFromDib(block);
    // The block stays the caller's and is freed before the picture is read, so the document must
    // have copied the pixels.
    dWin::GlobalFree(block);
    ASSERT_NE(doc.GetSelectedImage(), nullptr);
    const dDirectImage* image = doc.GetSelectedImage()->GetImage(kShownImage);
    EXPECT_EQ(image->width(), 2);
    // The source has no alpha, so the top byte is left out of the comparison.
    EXPECT_EQ(image->pixels(0)[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image->pixels(0)[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 1);

    doc.AddImageFromDib(nullptr);
    EXPECT_EQ(doc.GetObjectStack().GetCount(), 1);
}

TEST(ComposerDocPreferences, NewAndOpenTakeTheirSizesAndUndoDepth) {
    // The preferences are global; the copy is put back at the end so that other tests do not see
    // these values.
    CComposerPreferences saved = ThePreferences();
    ThePreferences().max_undo_count = 3;
    ThePreferences().new_canvas_width = 320;
    ThePreferences().new_canvas_height = 200;
    // The undo depth is taken over during construction, so the preferences must be set before this
    // line.
    CComposerDoc doc;
    EXPECT_EQ(doc.GetUndoManager().GetMaximum(), 3);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetCanvasSize().w, 320);
    EXPECT_EQ(doc.GetBackground()->GetSize().h, 200);
    ThePreferences() = saved;
}

TEST(ComposerDocPreferences, OpenOfAnUnreadableFileKeepsTheDocumentAndItsCanvas) {
    CComposerPreferences saved = ThePreferences();
    ThePreferences().canvas_width = 640;
    ThePreferences().canvas_height = 480;
    CComposerDoc doc(8);
    doc.SetCanvasSize(100, 80);
    doc.DeleteContents();
    CComDib* object = doc.InsertObject(MakeObject(4, 4, 1, 1, 0xFF00FF00));
    // The preferred 640 x 480 must not be applied when the file cannot be read: canvas,
    // background, objects and history all stay as they were.
    EXPECT_FALSE(doc.FileOpen("/nonexistent-folder/missing.mif"));
    EXPECT_EQ(doc.GetCanvasSize().w, 100);
    EXPECT_EQ(doc.GetCanvasSize().h, 80);
    EXPECT_EQ(doc.GetBackground()->GetSize().w, 100);
    EXPECT_EQ(doc.GetObjectStack().GetHead(), object);
    EXPECT_TRUE(doc.GetUndoManager().CanUndo());
    ThePreferences() = saved;
}

TEST(ResizeImageToFit, TruncatesTheSingleScale) {
    const struct {
        int w, h, box_w, box_h, out_w, out_h;
    } cases[] = {
        {300, 200, 100, 100, 100, 66}, {100, 400, 64, 80, 16, 64}, {640, 480, 64, 64, 64, 48}};
    for (const auto& c : cases) {
        std::unique_ptr<CComDib> object(MakeObject(c.w, c.h, 0, 0, 0xFF000000));
        // One factor serves both sides. For 100 x 400 it is 64 / 400 = 0.16, giving 16 x 64
        // although the box is 80 high; for 300 x 200 it is 1/3, and 66.67 is cut to 66.
        dDirectImage* fit = ResizeImageToFit(object->GetImage(kSourceImage), c.box_w, c.box_h);
        ASSERT_NE(fit, nullptr);
        EXPECT_EQ(fit->width(), c.out_w);
        EXPECT_EQ(fit->height(), c.out_h);
        dDestroyDirectImage(fit);
    }
}

TEST(DocumentPaths, FolderAndTitle) {
    const struct {
        const char* path;
        const char* folder;
        const char* title;
    } cases[] = {{"/home/u/pics/sun.set.png", "/home/u/pics/", "sun.set"},
                 {"logo.mif", "", "logo"},
                 {"/tmp/", "/tmp/", ""},
                 {"a/noext", "a/", "noext"}};
    // The folder keeps its final slash, so folder plus name is a path again. The title loses only
    // the part from the last dot, so "sun.set.png" gives "sun.set".
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathFolder(c.path), c.folder);
        EXPECT_EQ(GetPathTitle(c.path), c.title);
    }
}

} // namespace
