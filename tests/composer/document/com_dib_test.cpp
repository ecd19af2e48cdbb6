#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "composer/document/com_dib.h"
#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "composer/progress/report_progress.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image_exports.h"
#include "core/parallel/thread_count.h"
#include "platform/documents/archive.h"
#include "support/palette_pictures.h"
#include "support/progress_window.h"
#include "support/temp_dir.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace {

/// An object with a w x h source image at (x, y), pixel (i, j) = 0xFF00jjii | base.
std::unique_ptr<CComDib> numbered(int32_t w, int32_t h, int32_t x = 0, int32_t y = 0,
                                  uint32_t base = 0xFF000000u) {
    auto object = std::make_unique<CComDib>();
    object->MoveTo(x, y);
    EXPECT_TRUE(object->CreateImage(w, h));
    dDirectImage* image = object->GetImage(kSourceImage);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            image->pixels(j)[i] = base | (j << 8) | i;
    return object;
}

uint32_t pixel(const CComDib& object, int32_t x, int32_t y) {
    return object.GetImage(kShownImage)->pixels(y)[x];
}

std::vector<int32_t> coords(const CComDib& object) {
    CComQuad q;
    object.GetQuad(q);
    std::vector<int32_t> v;
    for (const dPoint& p : q.corner)
        v.insert(v.end(), {p.x, p.y});
    return v;
}

} // namespace

TEST(ComDib, NewObjectAndCreateImage) {
    CComDib object;
    EXPECT_EQ(object.GetImage(kShownImage), nullptr);
    EXPECT_EQ(object.GetAlpha(), 255);
    EXPECT_EQ(object.GetImageSize(), 0);
    EXPECT_EQ(object.GetPixelAddress(0, 0), nullptr);
    EXPECT_FALSE(object.HitTest(0, 0));
    EXPECT_EQ(object.Clone(), nullptr); // nothing to copy
    EXPECT_FALSE(object.CreateImage(0, 4));
    EXPECT_FALSE(object.CreateImage(4, -1));

    object.MoveTo(10, 20);
    ASSERT_TRUE(object.CreateImage(4, 3));
    EXPECT_EQ(coords(object), (std::vector<int32_t>{10, 20, 13, 20, 13, 22, 10, 22}));
    EXPECT_EQ(object.GetSize().w, 4);
    EXPECT_EQ(object.GetSize().h, 3);
    EXPECT_EQ(object.GetImageSize(), 4 * 3 * 4);
    EXPECT_EQ(object.GetRowBytes(), 16);
    EXPECT_EQ(object.GetPosition(true).x, 12); // (10 + 14) / 2
    EXPECT_EQ(object.GetPosition(true).y, 21);
}

TEST(ComDib, PlainQuadLeavesNoDisplayImage) {
    auto object = numbered(4, 3, 5, 6);
    EXPECT_EQ(object->GetImage(kDisplayImage), nullptr);
    object->MoveTo(0, 0); // translations keep the images
    EXPECT_EQ(object->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(coords(*object), (std::vector<int32_t>{0, 0, 3, 0, 3, 2, 0, 2}));

    ASSERT_TRUE(object->FlipRotate(0));
    ASSERT_NE(object->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(object->GetImage(kShownImage), object->GetImage(kDisplayImage));
    EXPECT_EQ(pixel(*object, 0, 0), 0xFF000003u); // mirrored
    EXPECT_EQ(pixel(*object, 3, 2), 0xFF000200u);
    EXPECT_EQ(object->GetImage(kSourceImage)->pixels(0)[0], 0xFF000000u); // source untouched

    object->SetQuadEx(CComQuad(0, 0, 4, 3), 0); // the plain rectangle again
    EXPECT_EQ(object->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(object->GetQuality(), 0);

    const std::vector<int32_t> before = coords(*object);
    EXPECT_FALSE(object->FlipRotate(5));
    EXPECT_EQ(coords(*object), before);
}

TEST(ComDib, WarpedDisplayImageCoversTheBoundingRectangle) {
    auto object = numbered(4, 2, 10, 10);
    ASSERT_TRUE(object->FlipRotate(2)); // a quarter turn: 2 wide, 4 high
    const dDirectImage* shown = object->GetImage(kShownImage);
    ASSERT_NE(shown, nullptr);
    RECT bound;
    object->GetBoundRect(bound);
    EXPECT_EQ(shown->width(), bound.right - bound.left);
    EXPECT_EQ(shown->height(), bound.bottom - bound.top);
    EXPECT_EQ(shown->width(), 2);
    EXPECT_EQ(shown->height(), 4);
    EXPECT_EQ(object->GetQuality(), 1);

    // Scaling to twice the size at nearest quality doubles each pixel.
    auto scaled = numbered(2, 2, 0, 0);
    CComQuad twice(0, 0, 4, 4);
    scaled->SetQuadEx(twice, 0);
    ASSERT_NE(scaled->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(pixel(*scaled, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(*scaled, 3, 3), 0xFF000101u);
    EXPECT_EQ(scaled->GetImage(kSourceImage)->width(), 2);
}

TEST(ComDib, HitTestFollowsAlpha) {
    auto object = numbered(3, 1, 50, 50);
    object->GetImage(kSourceImage)->pixels(0)[1] = 0x00FFFFFFu; // transparent white
    EXPECT_TRUE(object->HitTest(0, 0));
    EXPECT_FALSE(object->HitTest(1, 0));
    EXPECT_FALSE(object->HitTest(3, 0));
    EXPECT_FALSE(object->HitTest(-1, 0));
    EXPECT_FALSE(object->HitTest(0, 1));
}

TEST(ComDib, CompositeOntoUsesTheObjectAlpha) {
    struct Case {
        uint8_t alpha;
        uint32_t expected;
    };
    for (const Case& c : {Case{255, 0xFF000000u}, Case{128, 0xFF7F7F7Fu}, Case{0, 0xFFFFFFFFu}}) {
        CComDib target;
        ASSERT_TRUE(target.CreateImage(2, 2));
        FillObjectImage(target, 0xFFFFFFFFu);
        CComDib black;
        ASSERT_TRUE(black.CreateImage(1, 1));
        FillObjectImage(black, 0xFF000000u);
        black.SetAlpha(c.alpha);
        black.CompositeOnto(target, 1, 1, 1, 1, 0, 0);
        const uint32_t got = pixel(target, 1, 1);
        EXPECT_NEAR(static_cast<int>(got & 0xFF), static_cast<int>(c.expected & 0xFF), 1)
            << int(c.alpha);
        EXPECT_EQ(got >> 24, 0xFFu);
        EXPECT_EQ(pixel(target, 0, 0), 0xFFFFFFFFu);   // outside the block
        black.CompositeOnto(target, 0, 0, 0, 1, 0, 0); // empty: nothing
        EXPECT_EQ(pixel(target, 0, 0), 0xFFFFFFFFu);
    }
}

TEST(ComDib, FillObjectImage) {
    CComDib object;
    ASSERT_TRUE(object.CreateImage(3, 2));
    FillObjectImage(object, 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(object, x, y), 0u);
    const RECT right{1, 1, 10, 10};
    FillObjectImage(object, 0xFF0000FFu, &right); // opaque red
    const uint8_t* red = object.GetPixelAddress(2, 1);
    EXPECT_EQ(std::vector<uint8_t>(red, red + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(object, 0, 1), 0u);
    EXPECT_EQ(pixel(object, 2, 0), 0u);
    const RECT miss{5, 5, 8, 8};
    FillObjectImage(object, 0xFFFFFFFFu, &miss);
    EXPECT_EQ(pixel(object, 2, 1), 0xFFFF0000u);
}

TEST(ComDib, CloneCopyAndDetach) {
    auto object = numbered(3, 2, 4, 4);
    object->SetAlpha(77);
    object->FlipRotate(1);
    std::unique_ptr<CComDib> clone(object->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRuntimeClass(), &CComDib::runtimeClass);
    EXPECT_EQ(clone->GetAlpha(), 77);
    EXPECT_EQ(clone->GetQuality(), 0);
    EXPECT_EQ(coords(*clone), coords(*object));
    ASSERT_NE(clone->GetImage(kDisplayImage), nullptr);
    EXPECT_NE(clone->GetImage(kDisplayImage), object->GetImage(kDisplayImage));
    EXPECT_EQ(pixel(*clone, 0, 0), pixel(*object, 0, 0));

    // Copy of an object of the same size copies in place; a plain one drops the display.
    auto plain = numbered(3, 2, 0, 0, 0xFF550000u);
    const dDirectImage* kept = clone->GetImage(kSourceImage);
    clone->Copy(*plain);
    EXPECT_EQ(clone->GetImage(kSourceImage), kept);
    EXPECT_EQ(clone->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(pixel(*clone, 1, 1), 0xFF550101u);
    EXPECT_EQ(clone->GetAlpha(), 255);
    EXPECT_EQ(coords(*clone), coords(*plain));

    dDirectImage* shown = object->DetachImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), 3);
    EXPECT_EQ(object->GetImage(kSourceImage), nullptr);
    EXPECT_EQ(object->GetImage(kDisplayImage), nullptr);
    dDestroyDirectImage(shown);
}

TEST(ComDib, ArchiveRoundTripRebuildsTheDisplayImage) {
    auto object = numbered(3, 2, 7, 8);
    object->SetAlpha(200);
    object->FlipRotate(3);
    platform::CArchive out;
    out.WriteObject(object.get());
    const std::vector<uint8_t>& data = out.GetBuffer();

    platform::CArchive in(data, DocumentClasses());
    auto back = in.ReadObjectOf<CComDib>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAlpha(), 200);
    EXPECT_EQ(coords(*back), coords(*object));
    EXPECT_EQ(back->GetImage(kSourceImage)->pixels(1)[2], 0xFF000102u);
    ASSERT_NE(back->GetImage(kDisplayImage), nullptr);
    EXPECT_EQ(pixel(*back, 0, 0), pixel(*object, 0, 0));
}

TEST(ComDib, AnObjectWhosePixelsFailedArchivesAsEmpty) {
    // A source too large to allocate is kept without pixels; storing it must not write a
    // size whose bytes never follow, or the next object in the archive is lost.
    CComDib failed;
    ASSERT_FALSE(failed.CreateImage(100000, 100000));
    auto next = numbered(2, 1);
    platform::CArchive out;
    out.WriteObject(&failed);
    out.WriteObject(next.get());

    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    auto empty = in.ReadObjectOf<CComDib>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetImage(kSourceImage), nullptr);
    auto after = in.ReadObjectOf<CComDib>();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetImage(kSourceImage)->pixels(0)[1], 0xFF000001u);
}

TEST(ComDib, DamagedArchivesFailWithTheArchiveError) {
    auto object = numbered(2, 2);
    platform::CArchive out;
    out.WriteObject(object.get());
    const std::vector<uint8_t> good = out.GetBuffer();
    const size_t fields = good.size() - (8 + 16 + 32 + 4); // where the class record ends

    auto patched = [&](std::initializer_list<std::pair<size_t, int32_t>> values) {
        std::vector<uint8_t> bad = good;
        for (const auto& [at, value] : values)
            for (int i = 0; i < 4; ++i)
                bad[fields + at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bad;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    const std::vector<std::vector<uint8_t>> cases{
        patched({{0, 0x7FFFFFFF}}), // a width far beyond the bytes present
        patched({{4, -3}}),         // a negative height
        patched({{24, 100000}}),    // a corner beyond any canvas
        patched({{28, INT32_MIN}}), // and one far below
        truncated,                  // the stream ends in the quad
        // Corners in the canvas range whose bounding rectangle (8200 x 8200) passes the
        // placement limit: refused before a display image of that size is built.
        patched({{24, -4100}, {28, -4100}, {40, 4100}, {44, 4100}}),
    };
    for (const std::vector<uint8_t>& bad : cases) {
        platform::CArchive in(bad, DocumentClasses());
        EXPECT_THROW(in.ReadObjectOf<CComDib>(), platform::CArchiveException);
    }
}

TEST(ComDib, PropertiesRoundTripAndBadValues) {
    auto object = numbered(3, 2, 7, 8);
    object->SetAlpha(90);
    object->FlipRotate(2);
    vImageHandle handle;
    vPngProp props;
    ASSERT_EQ(object->WriteProperties(handle, props), 1);
    EXPECT_EQ(ReadPropertyInt32(props, "image position2 x"), coords(*object)[2]);
    EXPECT_EQ(ReadPropertyInt32(props, "image alpha"), 90);

    CComDib back;
    ASSERT_EQ(back.ReadProperties(handle, props), 1);
    EXPECT_EQ(coords(back), coords(*object));
    EXPECT_EQ(back.GetAlpha(), 90);
    EXPECT_EQ(back.GetImage(kSourceImage)->pixels(1)[2], 0xFF000102u);
    EXPECT_EQ(back.GetImage(kDisplayImage), nullptr); // the reader places it afterwards

    EXPECT_EQ(back.ReadProperties(handle, props), -1); // the handle's image was taken

    struct Case {
        const char* key;
        int32_t value;
        int result;
        uint8_t alpha;
    };
    for (const Case& c :
         {Case{"image alpha", 300, 1, 255}, Case{"image alpha", -1, 1, 255},
          Case{"image alpha", 0, 1, 0}, Case{"image position3 y", 1 << 30, -3, 255}}) {
        auto source = numbered(3, 2);
        vImageHandle h;
        vPngProp p;
        ASSERT_EQ(source->WriteProperties(h, p), 1);
        vPngProp changed;
        for (const char* key : {"image position1 x", "image position1 y", "image position2 x",
                                "image position2 y", "image position3 x", "image position3 y",
                                "image position4 x", "image position4 y", "image alpha"})
            WritePropertyInt32(changed, key,
                               std::string(key) == c.key ? c.value : *ReadPropertyInt32(p, key));
        CComDib read;
        EXPECT_EQ(read.ReadProperties(h, changed), c.result) << c.key << " " << c.value;
        EXPECT_EQ(read.GetAlpha(), c.alpha);
        EXPECT_NE(read.GetImage(kSourceImage), nullptr);
    }

    auto source = numbered(3, 2);
    vImageHandle h;
    vPngProp p;
    ASSERT_EQ(source->WriteProperties(h, p), 1);
    vPngProp missing;
    WritePropertyInt32(missing, "image position1 x", 4);
    CComDib read;
    EXPECT_EQ(read.ReadProperties(h, missing), -3);
    EXPECT_EQ(coords(read), (std::vector<int32_t>{0, 0, 2, 0, 2, 1, 0, 1})); // the image's own
}

TEST(ComDib, TileObjectImageRepeatsFromTheOrigin) {
    auto tile = numbered(2, 2);
    CComDib canvas;
    ASSERT_TRUE(canvas.CreateImage(5, 4));
    FillObjectImage(canvas, 0);
    const RECT clip{0, 0, 4, 4};
    TileObjectImage(*tile, canvas, &clip, 1, 1);
    EXPECT_EQ(pixel(canvas, 0, 0), 0u);          // before the origin
    EXPECT_EQ(pixel(canvas, 1, 1), 0xFF000000u); // tile (0, 0)
    EXPECT_EQ(pixel(canvas, 3, 2), 0xFF000100u); // second tile across, row 1 of it
    EXPECT_EQ(pixel(canvas, 2, 3), 0xFF000001u); // second tile down
    EXPECT_EQ(pixel(canvas, 4, 1), 0u);          // clipped away

    TileObjectImage(*tile, canvas, nullptr, -3, -3); // origin left of and above the image
    EXPECT_EQ(pixel(canvas, 0, 0), 0xFF000101u);
    EXPECT_EQ(pixel(canvas, 4, 3), 0xFF000001u); // tiles start at -3, -1, 1, 3
}

TEST(ComDib, LoadImageFileFailsWithoutChange) {
    auto object = numbered(2, 2, 3, 3);
    EXPECT_FALSE(object->LoadImageFile("/nonexistent/picture.png"));
    EXPECT_EQ(object->GetImage(kSourceImage)->width(), 2);
    EXPECT_EQ(coords(*object), (std::vector<int32_t>{3, 3, 4, 3, 4, 4, 3, 4}));
}

namespace {

/// The true-colour image of a file, read back through the image handle.
std::unique_ptr<CComDib> read_back(const std::string& path) {
    auto object = std::make_unique<CComDib>();
    if (!object->LoadImageFile(path.c_str())) return nullptr;
    return object;
}

} // namespace

TEST(ComDib, ExportFileByEnding) {
    const TempDir scratch;
    const std::filesystem::path& dir = scratch.path;
    auto opaque = numbered(3, 2);
    auto clear = numbered(3, 2);
    clear->GetImage(kSourceImage)->pixels(0)[0] = 0x00123456u; // fully transparent
    clear->GetImage(kSourceImage)->pixels(1)[2] = 0x80000000u; // half-transparent black

    const std::string tif = (dir / "a.tif").string();
    EXPECT_FALSE(opaque->ExportFile(tif.c_str()));
    EXPECT_FALSE(std::filesystem::exists(tif));

    for (const char* name : {"a.png", "a.bmp"}) { // GIF quantises in its writer
        const std::string path = (dir / name).string();
        ASSERT_TRUE(opaque->ExportFile(path.c_str())) << name;
        auto back = read_back(path);
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(pixel(*back, 2, 1), 0xFF000102u) << name; // written unchanged
    }

    const std::string png = (dir / "b.png").string();
    ASSERT_TRUE(clear->ExportFile(png.c_str()));
    auto png_back = read_back(png);
    ASSERT_NE(png_back, nullptr);
    EXPECT_EQ(pixel(*png_back, 0, 0) >> 24, 0u);
    EXPECT_EQ(pixel(*png_back, 2, 1), 0x80000000u);

    const std::string bmp = (dir / "b.bmp").string();
    ASSERT_TRUE(clear->ExportFile(bmp.c_str()));
    auto bmp_back = read_back(bmp);
    ASSERT_NE(bmp_back, nullptr);
    EXPECT_EQ(pixel(*bmp_back, 0, 0) & 0xFFFFFFu, 0xFFFFFFu); // flattened onto white
    EXPECT_NEAR(int(pixel(*bmp_back, 2, 1) & 0xFF), 127, 1);

    const std::string gif = (dir / "b.gif").string();
    ASSERT_TRUE(clear->ExportFile(gif.c_str()));
    auto gif_back = read_back(gif);
    ASSERT_NE(gif_back, nullptr);
    EXPECT_EQ(pixel(*gif_back, 0, 0) >> 24, 0u); // the transparent entry
    EXPECT_EQ(pixel(*gif_back, 1, 0) >> 24, 0xFFu);
}

namespace {

/// A canvas object showing `picture`.
std::unique_ptr<CComDib> PictureObject(dDirectImagePtr picture) {
    auto object = std::make_unique<CComDib>();
    object->SetImage(picture.release());
    return object;
}

} // namespace

TEST(ComDib, ExportedGifKeepsEveryColourOfAPictureThatFitsItsPalette) {
    // 202 colours: the opaque canvas in 256 entries, the transparent one in 255 beside its
    // transparent entry. White stays white.
    const TempDir scratch;
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        const std::string gif = (scratch.path / "text.gif").string();
        ASSERT_TRUE(PictureObject(RedTextPicture(clear))->ExportFile(gif.c_str()));
        EXPECT_EQ(GifColours(gif, clear), OpaqueColours(*RedTextPicture(clear)));
    }
}

TEST(ComDib, ExportedGifOfMoreColoursThanItsPaletteIsReducedAsBefore) {
    const TempDir scratch;
    const std::string gif = (scratch.path / "many.gif").string();
    ASSERT_TRUE(PictureObject(ManyColourPicture())->ExportFile(gif.c_str()));
    EXPECT_EQ(FileHash(gif), 0x05DCBE4DDB40F6C5ull); // the bytes this reduction has always written
}

TEST(ComDib, ExportFileAsJpegFlattensOntoWhite) {
    const TempDir scratch;
    const std::filesystem::path& dir = scratch.path;
    auto clear = numbered(16, 8);
    for (int x = 0; x < 8; ++x)
        clear->GetImage(kSourceImage)->pixels(0)[x] = 0x00123456u; // fully transparent
    const std::string path = (dir / "c.jpg").string();
    ASSERT_TRUE(clear->ExportFile(path.c_str()));
    auto back = read_back(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetImage(kSourceImage)->width(), 16);
    const uint32_t p = pixel(*back, 1, 0);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_GT(int(p & 0xFF), 200); // white where the image was transparent
}

TEST(ComDib, FullQualityRebuildReportsProgressAndItsEnd) {
    ProgressWindow window;
    auto object = numbered(64, 64);
    ProgressCancelFlag = 1; // left over from an earlier cancel
    object->SetQuadEx(CComQuad(0, 0, 100, 80), 0);
    EXPECT_TRUE(window.messages.empty()); // the fast warp is silent
    object->SetQuadEx(CComQuad(0, 0, 100, 80), 1);
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(window.messages.back(), (ProgressWindow::Message{kProgressDone, 0, 0}));
    EXPECT_NE(object->GetImage(kDisplayImage), nullptr); // the stale flag did not cancel it
}

TEST(ComDib, FullQualityUsesTheInterpolationPreference) {
    const int saved = ThePreferences().object_interpolation;
    struct Case {
        int preference;
        bool smooth; // whether the doubled image has in-between values
    };
    for (const Case& c : {Case{0, false}, Case{2, true}, Case{7, true}, Case{-3, false}}) {
        ThePreferences().object_interpolation = c.preference;
        auto object = numbered(2, 2, 0, 0, 0xFF0000C8u); // blue 200 then 201 across
        object->GetImage(kSourceImage)->pixels(0)[0] = 0xFF000000u;
        object->GetImage(kSourceImage)->pixels(1)[0] = 0xFF000000u;
        object->SetQuadEx(CComQuad(0, 0, 8, 8), 1);
        ASSERT_NE(object->GetImage(kDisplayImage), nullptr);
        bool between = false; // values strictly between the two columns' blues
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t v = pixel(*object, x, 3) & 0xFF;
            between = between || (v > 10 && v < 190);
        }
        EXPECT_EQ(between, c.smooth) << c.preference;
        object->SetQuadEx(CComQuad(0, 0, 8, 8), 0); // dragging stays nearest
        EXPECT_GE(pixel(*object, 6, 3) & 0xFF, 200u);
    }
    ThePreferences().object_interpolation = saved;
}

TEST(ComDib, ANewPlacementOfTheSameSizeIsWarpedAfresh) {
    auto object = numbered(4, 3);
    ASSERT_TRUE(object->FlipRotate(0));
    ASSERT_TRUE(object->FlipRotate(1)); // same bounding size: the half turn
    EXPECT_EQ(pixel(*object, 0, 0), 0xFF000203u);
    EXPECT_EQ(pixel(*object, 3, 2), 0xFF000000u);
    object->SetQuadEx(CComQuad(0, 0, 3, 0, 3, 2, 1, 2), 0); // a skew inside the same box
    EXPECT_EQ(pixel(*object, 0, 2), 0u);                    // left of the skewed edge: empty
    EXPECT_EQ(pixel(*object, 3, 2), 0xFF000203u);
}

TEST(ComDib, ADragWarpsAtTheViewsScaleAndTheReleaseInFull) {
    // Twice the size seen at half size: the view-scale warp is the source itself, each pixel
    // spread over its 2 x 2 block, which is what the full nearest warp gives too.
    auto object = numbered(41, 29);
    object->SetQuadEx(CComQuad(0, 0, 82, 58), 0, 2);
    const dDirectImage* shown = object->GetImage(kDisplayImage);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width(), 82);
    ASSERT_EQ(shown->height(), 58);
    for (int32_t y = 0; y < 58; ++y)
        for (int32_t x = 0; x < 82; ++x)
            ASSERT_EQ(pixel(*object, x, y), 0xFF000000u | uint32_t(y / 2) << 8 | uint32_t(x / 2))
                << x << ',' << y;

    // A turn at a third of the size: blocks of 3 x 3 during the drag (the bounding size kept),
    // and the release builds the very bytes a placement without a drag builds.
    const CComQuad turned(10, 0, 60, 25, 45, 60, -5, 35);
    object->SetQuadEx(turned, 0, 3);
    EXPECT_TRUE(object->ShowsPreview());
    shown = object->GetImage(kDisplayImage);
    ASSERT_NE(shown, nullptr);
    const dSize size = object->GetSize();
    ASSERT_EQ(shown->width(), size.w);
    ASSERT_EQ(shown->height(), size.h);
    for (int32_t y = 0; y + 3 <= size.h; y += 3)
        for (int32_t x = 0; x + 3 <= size.w; x += 3)
            for (int32_t k = 0; k < 9; ++k)
                ASSERT_EQ(pixel(*object, x + k % 3, y + k / 3), pixel(*object, x, y))
                    << x << ',' << y;
    object->SetQuadEx(turned, 1);
    auto fresh = numbered(41, 29);
    fresh->SetQuadEx(turned, 1);
    const dDirectImage* expected = fresh->GetImage(kDisplayImage);
    shown = object->GetImage(kDisplayImage);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(shown->width(), expected->width());
    ASSERT_EQ(shown->height(), expected->height());
    for (int32_t y = 0; y < expected->height(); ++y)
        ASSERT_EQ(0,
                  std::memcmp(shown->pixels(y), expected->pixels(y), size_t(expected->width()) * 4))
            << "row " << y;
}

TEST(ComDib, ADragsStepDrawsTheSamePixelsAsItsDisplayImage) {
    // The canvas draws a drag's step strip by strip, each thread its own strips: the
    // view-scale warp straight from the small image and only where a strip shows
    // something, the nearest warp (step 1) a strip of rows at a time. Code that asks for
    // the display image gets the spread blocks or the whole warp. Every way must put the
    // same pixels on a canvas, for parts that start and end inside blocks, with the
    // object's opacity. Scale 20 makes a placement of several strips whose turned rows
    // leave their ends transparent.
    const auto translucent = [] {
        auto object = numbered(41, 29);
        dDirectImage* image = object->GetImage(kSourceImage);
        for (int32_t j = 0; j < 29; ++j)
            for (int32_t i = 0; i < 41; ++i)
                image->pixels(j)[i] = uint32_t((i * 37 + j * 11) & 0xFF) << 24 | j << 8 | i;
        object->SetAlpha(180);
        return object;
    };
    struct Part {
        int32_t scale, step, dx, dy, w, h, sx, sy;
    };
    struct Threads {
        explicit Threads(int count) { dSetThreadCount(count); }
        ~Threads() { dSetThreadCount(0); }
    };
    for (const int threads : {1, 3})
        for (const Part& part :
             {Part{1, 3, 0, 0, 66, 61, 0, 0}, Part{1, 3, 7, 5, 31, 22, 4, 5},
              Part{1, 2, 1, 2, 65, 59, 1, 1}, Part{1, 2, 20, 9, 17, 40, 9, 13},
              Part{20, 2, 0, 0, 1301, 1201, 0, 0}, Part{20, 3, 5, 3, 1100, 901, 41, 77},
              Part{1, 1, 3, 4, 50, 40, 7, 9}, Part{20, 1, 0, 0, 1301, 1201, 0, 0},
              Part{20, 1, 9, 2, 1000, 977, 123, 201}}) {
            const int32_t k = part.scale;
            const CComQuad turned(10 * k, 0, 60 * k, 25 * k, 45 * k, 60 * k, -5 * k, 35 * k);
            const Threads scope(threads);
            auto drawn = translucent();
            auto spread = translucent();
            drawn->SetQuadEx(turned, 0, part.step);
            spread->SetQuadEx(turned, 0, part.step);
            ASSERT_EQ(drawn->ShowsPreview(), part.step > 1);
            ASSERT_NE(spread->GetImage(kDisplayImage), nullptr);
            const int32_t width = 90 * k, height = 80 * k;
            auto expected = numbered(width, height, 0, 0, 0xFF400000u);
            auto actual = numbered(width, height, 0, 0, 0xFF400000u);
            spread->CompositeOnto(*expected, part.dx, part.dy, part.w, part.h, part.sx, part.sy);
            drawn->CompositeOnto(*actual, part.dx, part.dy, part.w, part.h, part.sx, part.sy);
            for (int32_t y = 0; y < height; ++y)
                ASSERT_EQ(0, std::memcmp(actual->GetImage(kShownImage)->pixels(y),
                                         expected->GetImage(kShownImage)->pixels(y),
                                         size_t(width) * 4))
                    << threads << " threads, scale " << k << " step " << part.step << " part at "
                    << part.sx << ',' << part.sy << " row " << y;
            // Drawing left the drag's display image to be made when asked.
            const dDirectImage* shown = drawn->GetImage(kDisplayImage);
            const dDirectImage* wanted = spread->GetImage(kDisplayImage);
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(shown->width(), wanted->width());
            ASSERT_EQ(shown->height(), wanted->height());
            for (int32_t y = 0; y < wanted->height(); ++y)
                ASSERT_EQ(0, std::memcmp(shown->pixels(y), wanted->pixels(y),
                                         size_t(wanted->width()) * 4));
        }
}
