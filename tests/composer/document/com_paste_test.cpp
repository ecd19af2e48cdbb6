// Pastes and drops of what other programs and the template gallery offer: picture files
// under their own types, files fitted onto an object or made the background, and gallery
// items in each of their modes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "composer/document/com_data_source.h"
#include "composer/document/com_image.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/picture_file_bytes.h"
#include "support/damaged_pictures.h"
#include "support/temp_dir.h"
#include "toolkit/memory/picture_memory.h"

namespace {

/// A 60 x 50 document that records the messages it shows.
struct PasteTest : ::testing::Test {
    PasteTest() {
        doc.SetCanvasSize(60, 50);
        doc.OnNewDocument();
        doc.SetMessageHandler([this](int id, const std::string&) { messages.push_back(id); });
    }
    /// An 8 x 6 picture file of one colour in the test's folder.
    std::string picture_file(const std::string& name = "picture.png") {
        std::unique_ptr<CComDib> source(MakeObject(8, 6, 0, 0, 0xFF2040C0));
        EXPECT_TRUE(source->ExportFile(dir.file(name).c_str()));
        return dir.file(name);
    }
    static ComDropContext drop(int mode, int x, int y) {
        ComDropContext context;
        context.mode = mode;
        context.point = dPoint(x, y);
        return context;
    }
    static QMimeData* files(const std::string& path) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        return data;
    }
    static QMimeData* gallery_item(const std::string& path) {
        auto* data = new QMimeData;
        data->setData(ComFormatMime(kGalleryDropFormat), QByteArray::fromStdString(path) + '\0');
        return data;
    }

    TempDir dir;
    CComposerDoc doc{16};
    std::vector<int> messages;
};

/// A 3 x 2 picture file in `format`: the first pixel clear, the others opaque orange.
QByteArray qt_picture(const char* format) {
    QByteArray bytes = PictureFileBytes(3, 2, QColor(255, 128, 0), format);
    EXPECT_FALSE(bytes.isEmpty()) << format;
    return bytes;
}

} // namespace

// A picture copied in a browser or another image program arrives as a picture file under
// its own type and pastes as one picture object, as a DIB would.
TEST_F(PasteTest, PicturesOfOtherProgramsPasteAsPictures) {
    struct Case {
        const char* mime;
        QByteArray bytes;
        bool clear_corner; // whether the format keeps the clear pixel
        int tolerance;     // of the colours, which JPEG blurs into the black corner
    } cases[] = {
        {"image/png", qt_picture("PNG"), true, 0},
        {"image/bmp", qt_picture("BMP"), false, 0},
        {"image/jpeg", qt_picture("JPEG"), false, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        CComposerDoc target(8);
        target.SetCanvasSize(20, 20);
        target.OnNewDocument();
        QMimeData data;
        data.setData(QLatin1String(c.mime), c.bytes);
        EXPECT_TRUE(CComposerDoc::CanPaste(&data));
        const ComDropContext at = drop(-1, 10, 10);
        ASSERT_TRUE(target.Paste(&data, &at));
        ASSERT_EQ(target.GetObjectStack().GetCount(), 1);
        CComDib* pasted = target.GetObjectStack().GetHead();
        EXPECT_EQ(target.GetSelection().GetHead(), pasted);
        EXPECT_EQ(BoundOf(*pasted), (RECT{9, 9, 12, 11}));
        const dDirectImage* image = pasted->GetImage(kSourceImage);
        const uint32_t orange = image->pixels(1)[2];
        EXPECT_EQ(orange >> 24, 0xFFu);
        EXPECT_NEAR(int(orange >> 16 & 0xFF), 255, c.tolerance);
        EXPECT_NEAR(int(orange >> 8 & 0xFF), 128, c.tolerance);
        EXPECT_NEAR(int(orange & 0xFF), 0, c.tolerance);
        if (c.clear_corner) {
            EXPECT_EQ(image->pixels(0)[0] >> 24, 0u);
        }
        EXPECT_TRUE(target.GetUndoManager().CanUndo());
    }
    // Damaged picture data pastes nothing and leaves no undo step.
    QMimeData damaged;
    damaged.setData(QStringLiteral("image/png"), qt_picture("PNG").left(40));
    EXPECT_TRUE(CComposerDoc::CanPaste(&damaged));
    EXPECT_FALSE(doc.Paste(&damaged, nullptr));
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
}

// "Fit and Paste" stretches the picture onto the selection under the point, else onto the
// top-most object there; on bare canvas it keeps its size, centred on the point.
TEST_F(PasteTest, FitAndPastePlacesThePictureOnTheObjectUnderThePoint) {
    const std::string picture = picture_file();
    struct Case {
        const char* name;
        bool select_frame;
        bool from_gallery;
        int x, y;
        RECT expected;
    } cases[] = {
        {"on the selected frame", true, false, 20, 20, {10, 10, 50, 40}},
        {"on an object not selected", false, true, 45, 35, {10, 10, 50, 40}},
        {"on bare canvas", true, false, 55, 45, {51, 42, 59, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComposerDoc target(8);
        target.SetCanvasSize(60, 50);
        target.OnNewDocument();
        CComDib* frame = target.InsertObject(MakeObject<CComImage>(40, 30, 10, 10, 0xFF808080));
        if (c.select_frame) target.SelectObject(frame);
        std::unique_ptr<QMimeData> data(c.from_gallery ? gallery_item(picture) : files(picture));
        const ComDropContext fit = drop(2, c.x, c.y);
        ASSERT_TRUE(target.Paste(data.get(), &fit));
        ASSERT_EQ(target.GetObjectStack().GetCount(), 2);
        CComDib* placed = target.GetObjectStack().GetHead();
        EXPECT_NE(placed, frame);
        EXPECT_EQ(BoundOf(*placed), c.expected);
        EXPECT_EQ(target.GetSelection().GetCount(), 1);
        EXPECT_EQ(target.GetSelection().GetHead(), placed);
        target.GetUndoManager().Undo();
        EXPECT_EQ(target.GetObjectStack().GetCount(), 1);
    }
}

// "Paste into Background" makes a dropped picture the background, over white, in one
// undoable step; an unreadable file shows the message and changes nothing.
TEST_F(PasteTest, PasteIntoBackgroundTakesThePictureAsATexture) {
    CComTexture* white = doc.GetBackground();
    std::unique_ptr<QMimeData> data(files(picture_file()));
    const ComDropContext background = drop(3, 30, 30);
    ASSERT_TRUE(doc.Paste(data.get(), &background));
    EXPECT_EQ(doc.GetBackground()->GetRuntimeClass(), &CComTexImage::runtimeClass);
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    EXPECT_TRUE(messages.empty());
    std::unique_ptr<CComDib> canvas(MakeObject(60, 50, 0, 0, 0));
    doc.DrawCanvas(*canvas, 0, 0, RECT{0, 0, 60, 50});
    EXPECT_EQ(canvas->GetImage(kShownImage)->pixels(40)[50], 0xFF2040C0u); // tiled
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetBackground(), white);

    const std::string junk = dir.write("junk.png", {'n', 'o'});
    std::unique_ptr<QMimeData> broken(files(junk));
    const int before = doc.GetUndoManager().GetPosition();
    ASSERT_TRUE(doc.Paste(broken.get(), &background));
    EXPECT_EQ(messages, std::vector<int>{kFailReadFileMessage});
    EXPECT_EQ(doc.GetBackground(), white);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), before);
}

// A picture placed from a file (Open, Paste File, a drop, the gallery's Other page) that
// does not open is reported with the loader's cause, or what its bytes show beyond it.
TEST_F(PasteTest, APlacedPictureThatDoesNotOpenNamesItsCause) {
    std::vector<std::string> texts;
    doc.SetMessageHandler([&](int, const std::string& text) { texts.push_back(text); });
    for (const damaged_pictures::Case& c : damaged_pictures::cases()) {
        texts.clear();
        const std::string path = dir.write(c.name, c.bytes);
        EXPECT_EQ(doc.InsertFile(path, 0, 0, false, nullptr) != nullptr, c.status == 0) << c.name;
        if (c.status == 0) {
            EXPECT_TRUE(texts.empty()) << c.name;
            continue;
        }
        // The message names the file, then the cause.
        EXPECT_EQ(texts,
                  std::vector<std::string>{std::string(kFailReadFileText) + "\n" + path + ": " +
                                           (c.composer_cause ? c.composer_cause : c.cause) + "."})
            << c.name;
    }
}

// A picture dropped into the background is refused, as an opened one is, when the memory
// left cannot hold it: the message shows and nothing is decoded or changed.
TEST_F(PasteTest, PasteIntoBackgroundRefusesAPictureTheMemoryCannotHold) {
    CComTexture* white = doc.GetBackground();
    std::unique_ptr<QMimeData> data(files(picture_file()));
    const ComDropContext background = drop(3, 30, 30);
    // The 8 x 6 picture takes 192 bytes at 4 bytes a pixel.
    SetMemoryRoomSource([] { return MemoryRoom{100, -1}; });
    std::vector<std::string> texts;
    doc.SetMessageHandler([&](int id, const std::string& text) {
        messages.push_back(id);
        texts.push_back(text);
    });
    const int before = doc.GetUndoManager().GetPosition();
    const bool pasted = doc.Paste(data.get(), &background);
    SetMemoryRoomSource(nullptr);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(messages, std::vector<int>{kFailReadFileMessage});
    // The user is told the picture's size and its need, not that memory ran out.
    EXPECT_EQ(texts,
              std::vector<std::string>{std::string(kFailReadFileText) + "\n" + picture_file() +
                                       ": the picture is 8 x 6 pixels and needs 1 MB of "
                                       "memory to open, but only 0 MB is free."});
    EXPECT_EQ(doc.GetBackground(), white);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), before);
}

// Gallery items: a background document replaces the background by its stored texture, a
// picture on the background tab becomes a picture texture, and a plain drop inserts the
// item centred on the point.
TEST_F(PasteTest, GalleryItemsFollowTheirMode) {
    CComposerDoc maker(8);
    maker.SetCanvasSize(30, 20);
    maker.OnNewDocument();
    maker.SetBackground(new CComTexGradLinear, false);
    const std::string gradient = dir.file("gradient.mif");
    ASSERT_TRUE(maker.OnSaveDocument(gradient));

    CComTexture* white = doc.GetBackground();
    std::unique_ptr<QMimeData> document(gallery_item(gradient));
    const ComDropContext background = drop(3, 5, 5);
    ASSERT_TRUE(doc.Paste(document.get(), &background));
    EXPECT_EQ(doc.GetBackground()->GetRuntimeClass(), &CComTexGradLinear::runtimeClass);
    EXPECT_EQ(doc.GetBackground()->GetSize().w, 60);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetBackground(), white);
    doc.GetUndoManager().Redo();
    EXPECT_EQ(doc.GetBackground()->GetRuntimeClass(), &CComTexGradLinear::runtimeClass);

    const std::string picture = picture_file();
    std::unique_ptr<QMimeData> item(gallery_item(picture));
    ASSERT_TRUE(doc.Paste(item.get(), &background));
    EXPECT_EQ(doc.GetBackground()->GetRuntimeClass(), &CComTexImage::runtimeClass);
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());

    const ComDropContext plain = drop(-1, 30, 20);
    ASSERT_TRUE(doc.Paste(item.get(), &plain));
    ASSERT_EQ(doc.GetObjectStack().GetCount(), 1);
    EXPECT_EQ(BoundOf(*doc.GetObjectStack().GetHead()), (RECT{26, 17, 34, 23}));
    EXPECT_EQ(doc.GetSelection().GetHead(), doc.GetObjectStack().GetHead());
    EXPECT_TRUE(messages.empty());
}
