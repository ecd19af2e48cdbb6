/*
 * Checks how composer documents are written to and read from MIMG files, which hold a series of
 * PNG pages. The canvas page comes first and the background page second, then two pages for each
 * object of a saved document, the object and its texture. The tests save through a document, an
 * object list or CComMifFile, then reopen the file, inspect its bytes, or damage it first. Other
 * tests build pages by hand to reach cases a normal save does not give, such as huge placements.
 * Preferences, the main window and ProgressCancelFlag are shared by the whole program, so a test
 * that changes them has to put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "composer/document/com_button.h"
#include "composer/document/com_dib_tex.h"
#include "composer/document/com_image.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/mif_file.h"
#include "composer/document/property_values.h"
#include "composer/progress/report_progress.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image_exports.h"
#include "support/progress_window.h"
#include "support/temp_dir.h"
#include "toolkit/mimg/mimg_container.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector rather than a failure.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when a reader opens it.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Returns -1 when the file cannot be opened, which no expected count matches.
int ImageCount(const fs::path& path) {
    platform::CFile file;
    return file.Open(path, platform::CFile::modeRead) ? MimgCount(file) : -1;
}

/// A new w x h image of transparent black.
dDirectImage* BlankImage(int w, int h) {
    // The tests pass the result straight to a writer or an image handle and do not destroy it
    // themselves.
    dDirectImage* image = dCreateDirectImage();
    EXPECT_EQ(image->set_dimension(w, h, nullptr), 0);
    std::memset(image->buffer(), 0, size_t(image->size()));
    return image;
}

/// Appends one page of `w` x `h` with the given "object type" and no other entry.
void AppendTypedPage(platform::CFile& file, const char* type, int w = 2, int h = 2) {
    dDirectImage* image = dCreateDirectImage();
    // A failed ASSERT here leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(image->set_dimension(w, h, nullptr), 0);
    std::memset(image->buffer(), 0x7F, size_t(image->size()));
    vImageHandle handle;
    ASSERT_TRUE(handle.set_image(image, 0, 0, 0, w, h));
    vPngProp properties;
    ASSERT_TRUE(properties.set_text("object type", type));
    ASSERT_GT(handle.append_to_mimg(&file, &properties, 3), 0);
}

/// A document on a 64 x 48 canvas with a scratch folder and recorded failure reports.
struct MifTest : ::testing::Test {
    MifTest() {
        doc.SetCanvasSize(64, 48);
        doc.OnNewDocument();
        doc.SetCanvasSize(64, 48);
        // Only the third prompt is set. It gathers the detail text of each failure, so a test can
        // check both how many reports came and what they said.
        doc.SetPrompts(
            {{}, {}, [this](platform::DocumentFailure, const fs::path&, const std::string& detail) {
                 failures.push_back(detail);
             }});
    }

    /// A document of `objects` pages, each a picture of `stored` x `stored` pixels of noise
    /// (which PNG cannot pack, so the file grows with it) placed over `side` x `side`
    /// pixels, the first of the type given; nothing of the placed size is built.
    fs::path PlacedDocument(const char* name, int objects, int32_t side, const char* first,
                            int stored = 1) {
        const fs::path path = dir / name;
        platform::CFile file;
        EXPECT_TRUE(file.Open(path, platform::CFile::modeCreate | platform::CFile::modeReadWrite));
        CComMifFile mif(file);
        CComTexColor white;
        EXPECT_EQ(mif.WriteHeader(BlankImage(2, 2), white, 0, 100), 1);
        // Corners are inclusive.
        const int32_t last = side - 1;
        // The corners run clockwise from the top left, x before y, in the order of the keys below.
        // A side of 6700 gives corners at 0 and 6699.
        const int32_t corners[8] = {0, 0, last, 0, last, last, 0, last};
        const char* keys[8] = {"image position1 x", "image position1 y", "image position2 x",
                               "image position2 y", "image position3 x", "image position3 y",
                               "image position4 x", "image position4 y"};
        // A fixed seed gives the same noise, and so the same picture, on each run.
        uint32_t noise = 12345;
        for (int i = 0; i < objects; ++i) {
            dDirectImage* picture = BlankImage(stored, stored);
            for (int32_t y = 0; y < stored; ++y)
                for (int32_t x = 0; x < stored; ++x) {
                    // The multiplication wraps at 32 bits on purpose. The shift drops the low
                    // bits, which repeat quickly in such a generator, and leaves 24 bits of colour
                    // under an opaque alpha.
                    noise = noise * 1103515245u + 12345u;
                    picture->pixels(y)[x] = 0xFF000000u | noise >> 8;
                }
            vImageHandle handle;
            EXPECT_TRUE(handle.set_image(picture, 0, 0, 0, stored, stored));
            vPngProp properties;
            properties.set_text("object type", i == 0 ? first : "image");
            // A button page carries two entries of its own; the pictures after it do without them.
            if (std::strcmp(first, "button") == 0 && i == 0) {
                WritePropertyInt32(properties, "button composite mode", 8);
                WritePropertyString(properties, "button pathname", "@");
            }
            for (int k = 0; k < 8; ++k)
                WritePropertyInt32(properties, keys[k], corners[k]);
            WritePropertyInt32(properties, "image alpha", 255);
            EXPECT_GT(handle.append_to_mimg(&file, &properties, 3), 0);
            // Each object page needs a texture page after it, because the reader takes the pages
            // in pairs. This one stands for an object with no texture.
            AppendTypedPage(file, "none");
        }
        return path;
    }

    /// Picture at the bottom, a gradient button, a plain object on top.
    void fill_three() {
        // The arguments are width, height, left and top, then the colour. The three objects
        // together cover (2, 3) to (45, 35), which the group insertion test relies on.
        doc.InsertObject(MakeObject<CComImage>(10, 8, 2, 3, 0xFF102030));
        CComButton* button = MakeObject<CComButton>(12, 12, 20, 10, 0xFF808080);
        CComTexGradLinear gradient;
        gradient.SetAngle(45);
        button->SetTexture(&gradient);
        doc.InsertObject(button);
        CComDib* top = doc.InsertObject(MakeObject(5, 5, 40, 30, 0x80FF0000));
        // The object's own alpha is set apart from the 0x80 in its pixels, so a round trip has to
        // keep both.
        top->SetAlpha(200);
    }

    // Must stay above `dir`, which is initialised from it; members are built in the order of their
    // declaration.
    const TempDir scratch;
    const fs::path dir = scratch.path;
    CComposerDoc doc{8};
    std::vector<std::string> failures;
};

TEST_F(MifTest, EmptyDocumentIsTwoPagesAndKeepsItsBackgroundAndCanvas) {
    auto colour = std::make_unique<CComTexColor>();
    colour->SetColor1(0x00336699);
    // The raw pointer is released to the document, which owns the texture from here on.
    doc.SetBackground(colour.release(), false);
    const fs::path path = dir / "empty.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));
    // Even without objects the file has a canvas page and a background page.
    EXPECT_EQ(ImageCount(path), 2);

    CComposerDoc other(8);
    ASSERT_TRUE(other.FileOpen(path));
    EXPECT_TRUE(other.GetObjectStack().IsEmpty());
    EXPECT_EQ(other.GetCanvasSize().w, 64); // the stored canvas, not the preference
    EXPECT_EQ(other.GetCanvasSize().h, 48);
    ASSERT_EQ(other.GetBackground()->GetRuntimeClass(), &CComTexColor::runtimeClass);
    EXPECT_EQ(other.GetBackground()->GetColor1(), 0x00336699u);
    // The background comes back fitted to the canvas, not merely with its colour.
    EXPECT_EQ(other.GetBackground()->GetSize().w, 64);
}

TEST_F(MifTest, CanvasBeyondTheProgramsSizesKeepsThePreferenceSize) {
    const fs::path path = dir / "wide.mif";
    {
        platform::CFile file;
        ASSERT_TRUE(file.Open(path, platform::CFile::modeCreate | platform::CFile::modeReadWrite));
        CComObList none;
        // The size of the canvas page stands for the canvas size. A width of 2049 is beyond what
        // the reader accepts, although the page has just one row.
        ASSERT_TRUE(none.WriteMif(file, nullptr, BlankImage(2049, 1)));
    }
    // The preferences are global. Only EXPECT checks stand between here and the restoring line, so
    // a failed check cannot skip it.
    const CComposerPreferences saved = ThePreferences();
    ThePreferences().canvas_width = 640;
    ThePreferences().canvas_height = 480;
    CComposerDoc other(8);
    EXPECT_TRUE(other.FileOpen(path));
    EXPECT_EQ(other.GetCanvasSize().w, 640);
    EXPECT_EQ(other.GetCanvasSize().h, 480);
    ThePreferences() = saved;
}

TEST_F(MifTest, ObjectsComeBackInOrderAndSaveAgainByteForByte) {
    fill_three();
    const fs::path first = dir / "three.mif";
    ASSERT_TRUE(doc.FileSaveAs(first));
    // Two header pages and two pages for each of the three objects make 8.
    EXPECT_EQ(ImageCount(first), 8);

    CComposerDoc other(8);
    ASSERT_TRUE(other.FileOpen(first));
    ASSERT_EQ(other.GetObjectStack().GetCount(), 3);
    const char* classes[] = {"CComImage", "CComButton", "CComImage"};
    for (int i = 0; i < 3; ++i) {
        const CComDib* a = doc.GetObjectStack().GetAtPosition(i);
        const CComDib* b = other.GetObjectStack().GetAtPosition(i);
        EXPECT_STREQ(b->GetRuntimeClass()->m_lpszClassName, classes[i]);
        EXPECT_EQ(BoundOf(*b), BoundOf(*a));
        EXPECT_EQ(b->GetAlpha(), a->GetAlpha());
        const dDirectImage* pa = a->GetImage(kShownImage);
        const dDirectImage* pb = b->GetImage(kShownImage);
        // The sizes must agree before memcmp runs, since it reads as many bytes from both buffers.
        ASSERT_EQ(pb->size(), pa->size());
        EXPECT_EQ(std::memcmp(pb->buffer(), pa->buffer(), size_t(pa->size())), 0) << i;
    }
    // Position 1 is the button, the middle one of the three and the object that was given a
    // gradient.
    const CComTexture* fill = other.GetObjectStack().GetAtPosition(1)->GetTexture();
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->IsEqual(*doc.GetObjectStack().GetAtPosition(1)->GetTexture()));
    // Opening a document is not an edit, so it leaves nothing to undo.
    EXPECT_FALSE(other.GetUndoManager().CanUndo());

    const fs::path second = dir / "again.mif";
    ASSERT_TRUE(other.FileSaveAs(second));
    // Equal bytes show that no stored entry was lost or altered on the way through the reader,
    // including any that the checks above do not name.
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
}

TEST_F(MifTest, WritingWeighsThePagesOfThreeObjects) {
    fill_three();
    // Has to exist before the writing starts, so that it records the messages from the first one.
    ProgressWindow window;
    CComObList& stack = doc.GetObjectStack();
    platform::CFile file;
    ASSERT_TRUE(file.OpenMemory());
    ASSERT_TRUE(stack.WriteMif(file, doc.GetBackground(), BlankImage(4, 4)));
    // Canvas 38 and background 2 of the 50 header units, then 8 for each of six pages.
    const std::vector<int> percents = window.percents();
    // From 40 after the header, six steps of 8 lead to 88.
    std::vector<int> boundaries{38, 40, 48, 56, 64, 72, 80, 88};
    // Walks through the boundaries in order and lets other percentages lie between them, so finer
    // steps within a page are allowed. A boundary that is skipped stops the walk, and the count
    // after the loop falls short.
    size_t next = 0;
    for (size_t i = 0; i < percents.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(percents[i], percents[i - 1]);
        }
        if (next < boundaries.size() && percents[i] == boundaries[next]) ++next;
    }
    EXPECT_EQ(next, boundaries.size());
    EXPECT_EQ(window.messages.back().kind, platform::WPARAM(kProgressDone));
}

TEST_F(MifTest, FailedSaveReportsKeepsTheOldFileAndStaysModified) {
    const fs::path path = dir / "kept.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));
    const std::vector<uint8_t> saved = ReadBytes(path);
    // Makes the document differ from its file, so that a save which failed has something to leave
    // unsaved.
    doc.InsertObject(MakeObject(4, 4, 0, 0, 0xFF000000));
    doc.SetCanvasSize(0, 0); // nothing can be rendered for the canvas page
    EXPECT_FALSE(doc.FileSave());
    ASSERT_EQ(failures.size(), 1u);
    // The failed save must not have touched the file, not even by truncating it.
    EXPECT_EQ(ReadBytes(path), saved);
    // Still counted as modified, so the unsaved object is not taken for saved.
    EXPECT_TRUE(doc.GetUndoManager().IsModified());
}

TEST_F(MifTest, SavedThenChangedAndUndoneAsksNothing) {
    int asked = 0;
    // Replaces the prompts of the fixture, so `failures` gathers nothing in this test. The answer
    // `no` lets the frame close without saving, which leaves the count as the sign that the
    // question was asked.
    doc.SetPrompts({[&](const std::string&) {
                        ++asked;
                        return platform::SaveAnswer::no;
                    },
                    {},
                    {}});
    fill_three();
    ASSERT_TRUE(doc.FileSaveAs(dir / "point.mif"));
    doc.InsertObject(MakeObject(4, 4, 0, 0, 0xFF000000));
    // Undoing the one change made after the save brings the document back to its save point, so
    // closing has nothing to ask about.
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(asked, 0);
    // This removes an object that the file does hold, so the document differs from the file again
    // although nothing new was added.
    doc.GetUndoManager().Undo(); // before the save point
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(asked, 1);
}

TEST_F(MifTest, SaveObjectFileHasNoBackgroundButAWhitePage) {
    CComObList selection;
    selection.AddHead(MakeObject(3, 3, 0, 0, 0xFF00FF00));
    const fs::path path = dir / "object.mif";
    {
        platform::CFile file;
        ASSERT_TRUE(file.Open(path, platform::CFile::modeCreate | platform::CFile::modeReadWrite));
        dDirectImage* canvas = BlankImage(3, 3);
        // With no background given, the writer still puts a page in the background's place and
        // marks it by the index -1.
        EXPECT_TRUE(selection.WriteMif(file, nullptr, canvas));
    }
    selection.DeleteAll();
    platform::CFile file;
    ASSERT_TRUE(file.Open(path, platform::CFile::modeRead));
    CComMifFile mif(file);
    ASSERT_EQ(mif.ReadHeader(), 1);
    EXPECT_EQ(mif.GetBackgroundPageIndex(), -1);
    EXPECT_EQ(mif.GetName(), "Glyphon Designer");
    EXPECT_EQ(mif.GetApplicationVersion(), 400);
    // Reads the page itself whatever the index says, and finds the white one that was put there.
    std::unique_ptr<CComTexture> page1 = mif.ReadBackground();
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(page1->GetColor1(), 0x00FFFFFFu);

    CComObList read;
    std::unique_ptr<CComTexture> background;
    // The list reader does heed the index: the caller's background remains null and the white page
    // is not taken for an object.
    ASSERT_TRUE(read.ReadMif(file, &background, nullptr));
    EXPECT_EQ(background, nullptr);
    EXPECT_EQ(read.GetCount(), 1);
    read.DeleteAll();
}

namespace {

/// The chunks of PNG page `index` of an MIMG file, as {type, data} in file order.
std::vector<std::pair<std::string, std::string>> PageChunks(const std::vector<uint8_t>& file,
                                                            int index) {
    // Lengths are stored with the highest byte first, both for the pages of the container and for
    // the chunks inside a PNG.
    auto be32 = [&](size_t at) {
        return size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 |
               size_t(file[at + 3]);
    };
    size_t at = kMimgHeaderSize;
    // A page starts with eight bytes, its length and its type, and the length counts only the data
    // after them. Adding both steps to the next page.
    for (int i = 0; i < index; ++i)
        at += 8 + be32(at);
    const size_t end = at + 8 + be32(at);
    std::vector<std::pair<std::string, std::string>> chunks;
    // Skips the eight bytes that start the page and the eight of the PNG signature. A PNG chunk is
    // a length, a type, the data and a checksum, four bytes each besides the data, hence the 12.
    for (at += 8 + 8; at + 12 <= end; at += 12 + be32(at)) {
        const char* p = reinterpret_cast<const char*>(file.data() + at);
        chunks.emplace_back(std::string(p + 4, 4), std::string(p + 8, be32(at)));
    }
    return chunks;
}

/// The text and private chunks of a page, in file order.
std::vector<std::pair<std::string, std::string>>
Entries(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Drops the header, pixel and end chunks, so the comparison covers only the named entries, in
    // the order they were written.
    for (const auto& chunk : chunks)
        if (chunk.first == "tEXt" || chunk.first == "glDA") entries.push_back(chunk);
    return entries;
}

} // namespace

TEST_F(MifTest, PagesCarryTheirEntriesAsTheFileFormatFixesThem) {
    using namespace std::string_literals;
    const fs::path path = dir / "entries.mif";
    {
        platform::CFile file;
        ASSERT_TRUE(file.Open(path, platform::CFile::modeCreate | platform::CFile::modeReadWrite));
        CComMifFile mif(file);
        CComTexColor white;
        white.SetColor1(0x00FFFFFF);
        ASSERT_EQ(mif.WriteHeader(BlankImage(3, 2), white, -1, 50), 1);
        const uint8_t block[5] = {1, 2, 3, 4, 5};
        ASSERT_EQ(mif.WriteDataBlock(block, 5, 1), 1);
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    using Entry = std::pair<std::string, std::string>;
    // A zero byte parts each name from its value. A number in a private chunk takes four bytes,
    // highest first: 0x00000190 is version 400, and four 0xFF bytes are the index -1. The `s`
    // suffix keeps the string going past those zero bytes.
    EXPECT_EQ(Entries(PageChunks(bytes, 0)),
              (std::vector<Entry>{
                  {"tEXt", "application name\0Glyphon Designer"s},
                  {"glDA", "application version\0\0\0\x01\x90"s},
                  {"glDA", "background page index\0\xFF\xFF\xFF\xFF"s},
              }));
    EXPECT_EQ(Entries(PageChunks(bytes, 1)).front(), (Entry{"tEXt", "object type\0texture"s}));
    const auto block_page = PageChunks(bytes, 2);
    // The size entry is needed because 5 bytes are stored in pixels that hold 8; without it the
    // reader could not tell the data from the padding.
    EXPECT_EQ(Entries(block_page), (std::vector<Entry>{{"tEXt", "object type\0data block"s},
                                                       {"glDA", "data block size\0\0\0\0\x05"s}}));
    // Five bytes make one row of two 32-bit pixels with alpha.
    ASSERT_EQ(block_page.front().first, "IHDR");
    // Width 2 and height 1, then 8 bits for each channel and colour type 6, which in PNG is colour
    // with alpha.
    EXPECT_EQ(block_page.front().second.substr(0, 10), "\0\0\0\x02\0\0\0\x01\x08\x06"s);
}

TEST_F(MifTest, DataBlocksKeepTheirBytesAndRefuseShortPixels) {
    const fs::path path = dir / "block.mif";
    platform::CFile file;
    ASSERT_TRUE(file.Open(path, platform::CFile::modeCreate | platform::CFile::modeReadWrite));
    CComMifFile mif(file);
    dDirectImage* canvas = BlankImage(2, 2);
    CComTexColor white;
    ASSERT_EQ(mif.WriteHeader(canvas, white, 0, 50), 1);
    CComImage object;
    object.CreateImage(2, 2);
    FillSource(object, 0xFF000000);
    ASSERT_EQ(mif.WriteObject(object, 1), 1);
    const uint8_t block[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(mif.WriteDataBlock(block, 5, 1), 1);
    // An empty block and a null pointer are both refused with -1, where a written block gives 1.
    EXPECT_EQ(mif.WriteDataBlock(block, 0, 1), -1);
    EXPECT_EQ(mif.WriteDataBlock(nullptr, 5, 1), -1);

    // The same object turns from writing to reading, which is why the file was opened for both.
    ASSERT_EQ(mif.ReadHeader(), 1);
    EXPECT_EQ(mif.ReadDataBlock(1), std::vector<uint8_t>(block, block + 5));
    EXPECT_TRUE(mif.ReadDataBlock(0).empty()); // a texture page is no data block
    vImageHandle handle;
    ASSERT_TRUE(handle.load_from_mimg(&file, 3));
    EXPECT_EQ(handle.width(), 2);
    EXPECT_EQ(handle.height(), 1);

    // A page that claims more bytes than its pixels hold gives nothing.
    dDirectImage* tiny = BlankImage(1, 1);
    vImageHandle liar;
    liar.set_image(tiny, 0, 0, 0, 1, 1);
    vPngProp properties;
    properties.set_text("object type", "data block");
    // One pixel holds 4 bytes against the 4000 claimed. The reader has to compare the claim with
    // the pixels before copying, or it would run past their end.
    WritePropertyInt32(properties, "data block size", 4000);
    ASSERT_GT(liar.append_to_mimg(&file, &properties, 3), 0);
    EXPECT_TRUE(mif.ReadDataBlock(2).empty());
}

TEST_F(MifTest, ReaderHandlesOddCountsUnknownTypesAndRefusesUnreadablePages) {
    // Writes a file of the canvas and background pages, then `extra` typed pages.
    auto make = [&](const char* name, std::vector<const char*> types) {
        const fs::path path = dir / name;
        platform::CFile file;
        EXPECT_TRUE(file.Open(path, platform::CFile::modeCreate | platform::CFile::modeReadWrite));
        CComMifFile mif(file);
        dDirectImage* canvas = BlankImage(2, 2);
        CComTexColor white;
        EXPECT_EQ(mif.WriteHeader(canvas, white, 0, 100), 1);
        // The types follow the two header pages in the order given, so two of them form one
        // object's pair.
        for (const char* type : types)
            AppendTypedPage(file, type);
        return path;
    };
    struct Case {
        const char* name;
        std::vector<const char*> pages;
        bool opens;
        const char* error_part;
    };
    const Case cases[] = {
        {"odd.mif", {"image"}, true, ""},                  // 3 images: one pair
        {"texture.mif", {"texture", "texture"}, true, ""}, // an unknown type ends it
        {"logo.mif", {"logo", "texture"}, true, ""},       // keys missing: a default logo
        {"noimage.mif", {"frame", "texture"}, true, ""},   // keys missing: defaults
    };
    for (const Case& c : cases) {
        const fs::path path = make(c.name, c.pages);
        // A new reader for each file, so no objects or reports carry over from the case before.
        CComposerDoc reader(8);
        std::vector<std::string> reports;
        reader.SetPrompts(
            {{}, {}, [&](platform::DocumentFailure, const fs::path&, const std::string& detail) {
                 reports.push_back(detail);
             }});
        EXPECT_EQ(reader.FileOpen(path), c.opens) << c.name;
        if (c.opens) {
            EXPECT_TRUE(reports.empty()) << c.name;
        } else {
            ASSERT_EQ(reports.size(), 1u) << c.name;
            EXPECT_NE(reports[0].find(c.error_part), std::string::npos) << reports[0];
            EXPECT_TRUE(reader.GetObjectStack().IsEmpty());
        }
    }
    CComposerDoc reader(8);
    // The loop above left these files in the folder. Half a pair gives no object, so the stack is
    // empty.
    ASSERT_TRUE(reader.FileOpen(dir / "odd.mif"));
    EXPECT_TRUE(reader.GetObjectStack().IsEmpty());
    // The same reader opens a second document over the first. The full pair gives one object, a
    // frame built from default values because its entries are missing.
    ASSERT_TRUE(reader.FileOpen(dir / "noimage.mif"));
    EXPECT_EQ(reader.GetObjectStack().GetCount(), 1);
}

TEST_F(MifTest, DamagedFilesFailToOpenWithAReason) {
    fill_three();
    const fs::path good = dir / "good.mif";
    ASSERT_TRUE(doc.FileSaveAs(good));
    const std::vector<uint8_t> bytes = ReadBytes(good);
    // Asserted because the walk below relies on it: pages 0 and 1 are the header, 2 to 5 the first
    // two objects, and 6 the page of the third.
    ASSERT_EQ(ImageCount(good), 8);

    // The header claims more images than the file holds: far more, or just one.
    std::vector<uint8_t> counted = bytes;
    // Byte 19 is the lowest byte of the image count, which is 8 in the good file.
    counted[19] = 40;
    std::vector<uint8_t> one_more = bytes;
    one_more[19] = 9;
    std::vector<uint8_t> broken = bytes;
    // Damage the last object page's pixel data (the middle of image 6).
    platform::CFile file;
    ASSERT_TRUE(file.Open(good, platform::CFile::modeRead));
    // Steps over six pages from the end of the file header, each by its 8 leading bytes and its
    // stored length, to arrive at the start of image 6.
    int64_t offset = kMimgHeaderSize;
    for (int i = 0; i < 6; ++i) {
        uint8_t head[8];
        file.Seek(offset, platform::CFile::begin);
        file.Read(head, 8);
        offset += 8 + ((head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3]);
    }
    // Flips bits inside the page but leaves its length and type alone. The container can still be
    // walked, so the error names the object instead of calling the whole document damaged.
    for (int64_t i = offset + 60; i < offset + 90; ++i)
        broken[size_t(i)] ^= 0x5A;
    // A torn file: the type of the chunk of image 6 overwritten.
    std::vector<uint8_t> torn = bytes;
    // The four type bytes follow the four length bytes, so the length stays right and only the
    // type is wrong.
    std::fill_n(torn.begin() + offset + 4, 4, 0);

    // A file that starts as a document and breaks off is a damaged document.
    const char* damaged = "the document is damaged";
    const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + bytes.size() / 2);
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        const char* says;
    } cases[] = {
        {"counted.mif", counted, damaged},
        {"one_more.mif", one_more, damaged},
        {"short.mif", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), damaged},
        {"half.mif", half, damaged},
        {"torn.mif", torn, damaged},
        {"broken.mif", broken, "object 3 of the file cannot be read"},
        {"notes.mif", std::vector<uint8_t>(40, 'x'), "not a composer document"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / c.name;
        WriteBytes(path, c.data);
        CComposerDoc reader(8);
        std::vector<std::string> reports;
        reader.SetPrompts(
            {{}, {}, [&](platform::DocumentFailure, const fs::path&, const std::string& detail) {
                 reports.push_back(detail);
             }});
        // A refused file gives exactly one report and leaves no objects in the document, even
        // where the first objects were readable.
        EXPECT_FALSE(reader.FileOpen(path)) << c.name;
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_NE(reports[0].find(c.says), std::string::npos) << c.name << ": " << reports[0];
        EXPECT_TRUE(reader.GetObjectStack().IsEmpty()) << c.name;
    }
}

TEST_F(MifTest, PlacementsOfAllObjectsTogetherAreBounded) {
    // One object over more than 2^26 pixels; 65 objects of 2^22 pixels each, which fit one
    // by one but together ask for more than 2^28; a button and two pictures of 2^26 pixels
    // each, where the button's texture and alpha copy count too. All are refused before any
    // is placed.
    const struct {
        // 8193 x 8193 is 67,125,249 pixels, 16,385 more than 2^26, so the first case is just over
        // the limit for one object. The 65 objects of the second ask for 272,629,760 together.
        const char* name;
        int objects;
        int32_t side;
        const char* first;
    } cases[] = {{"wide.mif", 1, 8193, "image"},
                 {"many.mif", 65, 2048, "image"},
                 {"button.mif", 3, 8192, "button"}};
    for (const auto& c : cases) {
        // The stored pictures are 1 x 1, so these files are small and only their corner entries
        // ask for much.
        const fs::path path = PlacedDocument(c.name, c.objects, c.side, c.first);
        platform::CFile file;
        ASSERT_TRUE(file.Open(path, platform::CFile::modeRead));
        CComObList read;
        MifReadInfo info;
        EXPECT_FALSE(read.ReadMif(file, nullptr, nullptr, &info)) << c.name;
        EXPECT_NE(info.error.find("too large"), std::string::npos) << info.error;
        // Objects that would fit by themselves must not remain in the list when the whole file is
        // refused.
        EXPECT_TRUE(read.IsEmpty()) << c.name;
        read.DeleteAll();
    }
}

TEST_F(MifTest, TheBytesOfTheFilePayForPlacementsBeyondTheFixedPart) {
    // Two pictures placed over 6700 x 6700 pixels each, with the transient image of the
    // larger, ask for about 450,000 pixels more than the fixed part of the budget; stored
    // pictures of noise make the file pay for them at 4 pixels a byte (at 1 pixel a byte it
    // would not).
    const fs::path path = PlacedDocument("paid.mif", 2, 6700, "image", 180);
    // Two placements and one transient image of the same size: 44,890,000 x 3 = 134,670,000
    // pixels.
    const int64_t asked = int64_t(6700) * 6700 * 3;
    // These assertions guard the test's own numbers. The two pictures hold about 194,400 bytes of
    // noise, which pay for some 777,600 pixels at 4 a byte but too few at 1 a byte. A file packed
    // much smaller or larger would no longer tell the two rates apart.
    ASSERT_LT(asked, 2 * kMaxPlacementPixels + 500000);
    const int64_t bytes = int64_t(fs::file_size(path));
    ASSERT_GT(asked, 2 * kMaxPlacementPixels + bytes);
    ASSERT_LE(asked, 2 * kMaxPlacementPixels + 4 * bytes);
    platform::CFile file;
    ASSERT_TRUE(file.Open(path, platform::CFile::modeRead));
    CComObList read;
    MifReadInfo info;
    EXPECT_TRUE(read.ReadMif(file, nullptr, nullptr, &info)) << info.error;
    EXPECT_EQ(read.GetCount(), 2);
    read.DeleteAll();

    // A file of a few kilobytes whose two pictures at the largest placement fit the fixed
    // part exactly, but not with the transient image of one of them: refused before any is
    // placed.
    const fs::path small = PlacedDocument("unpaid.mif", 2, 8192, "image");
    // Fewer than 8192 bytes pay for fewer than 32,768 pixels, far from the 67,108,864 of one more
    // image at this size.
    ASSERT_LT(fs::file_size(small), 8192u);
    platform::CFile few;
    ASSERT_TRUE(few.Open(small, platform::CFile::modeRead));
    EXPECT_FALSE(read.ReadMif(few, nullptr, nullptr, &info));
    // The first object and its transient image just fill the fixed part. The second placement
    // brings the sum to three such images, so the error names object 2.
    EXPECT_EQ(info.error, "object 2 of the file is too large");
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(MifTest, APhotoOfTwelveMegapixelsSavedAsADocumentReopens) {
    // One colour: the file is as small as a picture of that size can make it.
    doc.InsertObject(MakeObject<CComImage>(4000, 3000, 0, 0, 0xFF406080));
    const fs::path path = dir / "photo.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));
    CComposerDoc other(8);
    // The picture and a transient image of its size need 24,000,000 pixels, which the fixed part
    // of the budget has to cover because a file of one colour adds little.
    ASSERT_TRUE(other.FileOpen(path));
    ASSERT_EQ(other.GetObjectStack().GetCount(), 1);
    const RECT bound = BoundOf(*other.GetObjectStack().GetHead());
    EXPECT_EQ(bound.right - bound.left, 4000);
    EXPECT_EQ(bound.bottom - bound.top, 3000);
}

TEST_F(MifTest, CancelledReadingSaysSo) {
    fill_three();
    const fs::path path = dir / "cancel.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));
    // A main window whose user presses Escape as soon as an object page starts decoding.
    ProgressWindow window;
    int pages = 0;
    // Installed only after the save above, so the cancelling strikes the reading alone. The canvas
    // and background pages each finish first, and the second of them sets the flag.
    window.on_message(WM_COM_PROGRESS, [&](platform::WPARAM w, platform::LPARAM) {
        if (w == kProgressDone) ++pages;
        if (pages >= 2) ProgressCancelFlag = 1;
        return platform::LRESULT(0);
    });
    CComposerDoc reader(8);
    std::vector<std::string> reports;
    reader.SetPrompts(
        {{}, {}, [&](platform::DocumentFailure, const fs::path&, const std::string& detail) {
             reports.push_back(detail);
         }});
    EXPECT_FALSE(reader.FileOpen(path));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "the reading was cancelled");
    // The flag is global; left set, it would cancel work in later tests.
    ProgressCancelFlag = 0;
}

TEST_F(MifTest, InsertingADocumentPlacesItsObjectsAsAGroup) {
    fill_three();
    const fs::path path = dir / "group.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));
    CComposerDoc target(8);
    target.SetCanvasSize(200, 200);
    target.OnNewDocument();
    CComDib* top = target.InsertFile(path, 100, 100, true, nullptr);
    ASSERT_NE(top, nullptr);
    // Closes the insertion as one undo step, so that the single Undo below takes all three objects
    // away.
    target.CommitUndo();
    EXPECT_EQ(target.GetObjectStack().GetCount(), 3);
    EXPECT_EQ(target.GetObjectStack().GetHead(), top);
    // The union (2, 3)-(45, 35) has its centre (23, 19) moved onto (100, 100).
    const RECT all = target.GetObjectStack().GetBoundRect();
    // The centre moves by (77, 81), and the whole union moves with it: 2 + 77 = 79 and 3 + 81 =
    // 84.
    EXPECT_EQ(all, (RECT{79, 84, 122, 116}));
    // The top object moves by the same amount, from (40, 30) to (117, 111), so the objects keep
    // their places relative to each other.
    EXPECT_EQ(BoundOf(*top), (RECT{117, 111, 122, 116}));
    target.GetUndoManager().Undo();
    EXPECT_TRUE(target.GetObjectStack().IsEmpty());
}

} // namespace

namespace {

/// A main window on which the user presses Escape at the first step that allows it.
class EscapeAtFirstStep : public platform::MessageTarget {
  public:
    EscapeAtFirstStep() {
        on_message(WM_COM_PROGRESS, [this](platform::WPARAM kind, platform::LPARAM l) {
            // The low word is 1 on a step that allows cancelling. Clearing `armed` makes this a
            // single key press, until a test arms the window again.
            if (kind == kProgressStep && platform::LowWord(uintptr_t(l)) == 1 && armed) {
                ProgressCancelFlag = 1;
                armed = false;
            }
            if (kind == kProgressCancelled) ++cancels;
            return platform::LRESULT(0);
        });
        platform::SetMainWindow(this);
    }
    // Undoes both global changes: no progress message may reach a window that is gone, and the
    // next test must not start out cancelled.
    ~EscapeAtFirstStep() override {
        platform::SetMainWindow(nullptr);
        ProgressCancelFlag = 0;
    }
    bool armed = true;
    int cancels = 0;
};

TEST_F(MifTest, EscapeStopsASaveAndAnOpenWithNothingLost) {
    fill_three();
    const fs::path path = dir / "kept.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));
    // Taken after the first, undisturbed save, as the state the cancelled one has to leave on
    // disk.
    const auto before = TempDir::read(path.string());
    doc.InsertObject(MakeObject<CComImage>(300, 200, 0, 0, 0xFF00FF00));

    // Created only now, because a window present earlier would have cancelled the first save too.
    EscapeAtFirstStep window;
    EXPECT_FALSE(doc.FileSaveAs(path));
    EXPECT_GE(window.cancels, 1);
    // Asserted because back() on an empty vector is undefined.
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.back(), "the saving was cancelled");
    EXPECT_EQ(TempDir::read(path.string()), before); // the old file stays

    // Cancelled on the canvas page, whose failure alone the reading would pass over.
    window.armed = true;
    // Drops the report of the cancelled save, so the count below covers the opening alone.
    failures.clear();
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the reading was cancelled");
}

} // namespace
