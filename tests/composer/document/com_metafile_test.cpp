#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "composer/document/com_metafile.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_classes.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"
#include "support/metafile_writer.h"
#include "support/temp_dir.h"

using namespace metafile_writer;

namespace {

/// A placeable metafile of 100 x 50 pixels (2540 x 1270 hundredths of a millimetre at
/// 96 pixels per inch gives 95 x 47, so the box is a little larger) that fills its left
/// half red.
std::vector<uint8_t> red_left_half() {
    Wmf wmf;
    wmf.record(kWmfSetWindowExt, {50, 100});
    wmf_red_fill(wmf).record(kWmfRectangle, {50, 50, 0, 0});
    // 100 x 50 pixels at 96 per inch: 2646 x 1323 hundredths of a millimetre; in 1/1000
    // inch units 1042 x 521 gives 100 x 50 after truncation.
    return wmf.finish_placeable(1042, 521, 1000);
}

std::unique_ptr<CComMetafile> metafile_object() {
    auto object = std::make_unique<CComMetafile>();
    const std::vector<uint8_t> bytes = red_left_half();
    TempDir dir;
    EXPECT_TRUE(object->LoadFile(dir.write("red.wmf", bytes).c_str()));
    return object;
}

using Size = std::pair<int32_t, int32_t>;

Size source_size(const CComDib& object) {
    const dDirectImage* source = object.GetImage(kSourceImage);
    return source ? Size(source->width(), source->height()) : Size(0, 0);
}

Size position(const CComDib& object, bool centre = false) {
    const dPoint p = object.GetPosition(centre);
    return Size(p.x, p.y);
}

} // namespace

TEST(ComMetafile, LoadingRendersAtTheNaturalSize) {
    auto object = metafile_object();
    ASSERT_EQ(source_size(*object), Size(100, 50));
    const dDirectImage* source = object->GetImage(kSourceImage);
    EXPECT_EQ(source->pixels(10)[10], 0xFFFF0000u);
    EXPECT_EQ(source->pixels(10)[90], 0x00FFFFFFu);
    EXPECT_EQ(object->GetImage(kDisplayImage), nullptr);

    CComMetafile bad;
    TempDir dir;
    EXPECT_FALSE(bad.LoadFile(dir.write("empty.wmf", {}).c_str()));
    EXPECT_EQ(bad.GetImage(kSourceImage), nullptr);
}

TEST(ComMetafile, ResizingRendersAgainAndTurningOnlyWarps) {
    auto object = metafile_object();
    // A plain resize renders at the new size and needs no display image.
    object->SetQuadEx(CComQuad(0, 0, 200, 100), 1);
    EXPECT_EQ(source_size(*object), Size(200, 100));
    EXPECT_EQ(object->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(object->GetImage(kSourceImage)->pixels(50)[99], 0xFFFF0000u);
    EXPECT_EQ(object->GetImage(kSourceImage)->pixels(50)[100], 0x00FFFFFFu);

    // A quarter turn keeps the edge lengths: nothing is rendered, the warp runs.
    const dDirectImage* before = object->GetImage(kSourceImage);
    CComQuad turned;
    object->GetQuad(turned);
    turned.Rotate90Right();
    object->SetQuadEx(turned, 1);
    EXPECT_EQ(object->GetImage(kSourceImage), before);
    ASSERT_NE(object->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(Size(object->GetSize().w, object->GetSize().h), Size(100, 200));

    // Dragging stretches the old raster; the final placement renders.
    object->SetQuadEx(CComQuad(0, 0, 300, 150), 0);
    EXPECT_EQ(source_size(*object), Size(200, 100));
    object->SetQuadEx(CComQuad(0, 0, 300, 150), 1);
    EXPECT_EQ(source_size(*object), Size(300, 150));
}

TEST(ComMetafile, ClonesOwnTheirMetafileAndArchivesCarryIt) {
    auto object = metafile_object();
    object->MoveTo(7, 9);
    std::unique_ptr<CComDib> clone(object->Clone());
    ASSERT_NE(dynamic_cast<CComMetafile*>(clone.get()), nullptr);
    const std::vector<uint8_t> bytes = object->GetMetafileBits();
    object.reset();
    auto* metafile = static_cast<CComMetafile*>(clone.get());
    EXPECT_EQ(metafile->GetMetafileBits(), bytes);

    // The archive carries the bytes, so a reader in any process gets the metafile back.
    platform::CArchive out;
    out.WriteObject(clone.get());
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    auto back = in.ReadObjectOf<CComMetafile>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMetafileBits(), bytes);
    EXPECT_EQ(position(*back), Size(7, 9));
    back->SetQuadEx(CComQuad(7, 9, 40, 20), 1);
    EXPECT_EQ(source_size(*back), Size(40, 20));

    // A count beyond the archive fails before anything is allocated.
    std::vector<uint8_t> damaged = out.GetBuffer();
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x03};
    for (size_t at = 0; at + 4 <= damaged.size(); ++at) {
        if (damaged[at] == uint8_t(bytes.size()) && damaged[at + 1] == uint8_t(bytes.size() >> 8) &&
            damaged[at + 2] == 0 && damaged[at + 3] == 0) {
            std::copy(huge.begin(), huge.end(), damaged.begin() + long(at));
            break;
        }
    }
    platform::CArchive bad(damaged, DocumentClasses());
    EXPECT_THROW(bad.ReadObjectOf<CComMetafile>(), platform::CArchiveException);
}

TEST(ComMetafile, DocumentsHoldingMetafilesSaveAndReopen) {
    TempDir dir;
    const std::string wmf = dir.write("picture.wmf", red_left_half());
    CComposerDoc doc(8);
    doc.SetCanvasSize(300, 200);
    doc.OnNewDocument();
    CComDib* inserted = doc.InsertFile(wmf, 150, 100, true, nullptr);
    ASSERT_NE(dynamic_cast<CComMetafile*>(inserted), nullptr);
    doc.CommitUndo();
    EXPECT_EQ(position(*inserted, true), Size(150, 100));
    inserted->SetQuadEx(CComQuad(10, 20, 120, 60), 1);
    const std::filesystem::path path = dir.path / "with metafile.mif";
    ASSERT_TRUE(doc.FileSaveAs(path));

    CComposerDoc reader(8);
    ASSERT_TRUE(reader.FileOpen(path));
    ASSERT_EQ(reader.GetObjectStack().GetCount(), 1);
    auto* back = dynamic_cast<CComMetafile*>(reader.GetObjectStack().GetHead());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMetafileBits(), red_left_half());
    EXPECT_EQ(source_size(*back), Size(120, 60));
    EXPECT_EQ(position(*back), Size(10, 20));
    // The metafile survived the file: a resize renders it sharp again.
    back->SetQuadEx(CComQuad(0, 0, 240, 120), 1);
    EXPECT_EQ(back->GetImage(kSourceImage)->pixels(60)[119], 0xFFFF0000u);
    EXPECT_EQ(back->GetImage(kSourceImage)->pixels(60)[120], 0x00FFFFFFu);
}

TEST(ComMetafile, AnUnreadableMetafileIsTriedAsAnImage) {
    TempDir dir;
    CComposerDoc doc(8);
    std::vector<int> messages;
    doc.SetMessageHandler([&](int id, const std::string&) { messages.push_back(id); });
    EXPECT_EQ(doc.InsertFile(dir.write("broken.wmf", {1, 2, 3}), 0, 0, false, nullptr), nullptr);
    EXPECT_EQ(messages, std::vector<int>{kFailReadFileMessage});
}
