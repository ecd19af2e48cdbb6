#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/bmp_bytes.h"
#include "support/gif_bytes.h"

#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "doc_fixtures.h"
#include "frame_fixtures.h"
#include "support/libc_interposition.h"
#include "support/palette_pictures.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/v_image_handle.h"

using namespace anm_test;

namespace {

class AnmImages : public ::testing::Test {
  protected:
    AnmImages() : saved(AnmAppPreferences()) {
        doc.AddView(&view);
        doc.AddView(&main);
        AnmDocPrompts prompts;
        prompts.message = [this](uint32_t id, bool) { messages.push_back(id); };
        doc.SetAnmPrompts(prompts);
        CAnmPreferences& p = AnmAppPreferences();
        p.palette = 1;
        p.dither = 0;
        p.delay = 33;
        p.disposal_method = 2;
        p.interlace = true;
    }
    ~AnmImages() override { AnmAppPreferences() = saved; }

    // A 4 x 2 picture: red on the left, a transparent background on the right.
    static dImage* red_on_clear() {
        auto* image = dCreateDirectImage();
        image->set_dimension(4, 2, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                image->pixels(y)[x] = x < 2 ? 0xFFFF0000u : 0x00123456u;
        return image;
    }

    CAnmPreferences saved;
    CAnmDoc doc;
    FakeFrameView view;
    FakeMainView main;
    std::vector<uint32_t> messages;
};

} // namespace

TEST_F(AnmImages, OwnPaletteKeepsTheTransparentBackground) {
    auto frame = doc.ImageToFrame(red_on_clear());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->HasLocalPalette());
    EXPECT_TRUE(frame->IsTransparent());
    const int clear = frame->GetTransparentIndex();
    EXPECT_EQ(frame->GetPicture().loader().pixel_index(3, 1), clear);
    EXPECT_NE(frame->GetPicture().loader().pixel_index(0, 0), clear);
    EXPECT_EQ(frame->GetDelay(), 33);
    EXPECT_EQ(frame->GetDisposal(), 2);
    EXPECT_TRUE(frame->IsInterlaced());
    EXPECT_LE(frame->GetPicture().loader().palette_size(), 256);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AnmImages, AnOpaquePictureGetsNoTransparentIndex) {
    // Three colours leave unused entries in the reduced palette; none of them is a
    // transparency, with the picture's own palette or the animation's.
    for (const int palette : {1, 0}) {
        SCOPED_TRACE(palette);
        AnmAppPreferences().palette = palette;
        auto* image = dCreateDirectImage();
        image->set_dimension(4, 2, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                image->pixels(y)[x] = x < 2 ? 0xFFFF0000u : y ? 0xFF0000FFu : 0xFF00FF00u;
        auto frame = doc.ImageToFrame(image);
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->IsTransparent());
        EXPECT_LT(frame->GetPicture().loader().transparent_index(), 0);
    }
}

TEST_F(AnmImages, GlobalPaletteFlattensOverWhiteAndIsAdoptedOnce) {
    AnmAppPreferences().palette = 0;
    ASSERT_FALSE(doc.GetAttributeFrame()->HasGlobalPalette());
    auto frame = doc.ImageToFrame(red_on_clear());
    ASSERT_TRUE(frame);
    const AttributeFrame& a = *doc.GetAttributeFrame();
    EXPECT_TRUE(a.HasGlobalPalette());
    EXPECT_EQ(messages, std::vector<uint32_t>{60256u});
    EXPECT_FALSE(frame->HasLocalPalette());
    // The background became white, the entry nearest white is the background index.
    const dColorPacket& bg = a.GetColormap()[a.GetBackgroundIndex()];
    EXPECT_EQ(bg.r + bg.g + bg.b, 3 * 255);
    EXPECT_EQ(frame->GetPicture().loader().pixel_index(3, 0), a.GetBackgroundIndex());

    auto second = doc.ImageToFrame(red_on_clear());
    ASSERT_TRUE(second);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(AnmImages, GifFilesGiveNamedFramesAndComments) {
    TempFolder folder;
    GifBytes g;
    g.start(6, 4, 2).control(1, true, 9, 3).image(2, 2, ramp(2, 2, 4), 1, 1);
    g.comment(std::string(300, 'c')).image(3, 2, ramp(3, 2, 4)).comment("hi").end();
    WriteBytes(folder / "walk.gif", std::vector<uint8_t>(g.b.begin(), g.b.end()));
    CAnmDoc::NewFrames frames;
    ASSERT_TRUE(doc.LoadFileFrames((folder / "walk.gif").string(), frames));
    ASSERT_EQ(frames.size(), 4u);
    auto* first = static_cast<ImageFrame*>(frames[0].get());
    EXPECT_EQ(first->GetName(), "walk");
    EXPECT_EQ(first->GetLeft(), 1);
    EXPECT_EQ(first->GetDelay(), 9);
    EXPECT_EQ(first->GetDisposal(), 1);
    EXPECT_TRUE(first->IsTransparent());
    EXPECT_EQ(first->GetTransparentIndex(), 3);
    EXPECT_TRUE(first->HasSourcePlacement());
    EXPECT_EQ(first->GetSourceScreenWidth(), 6);
    ASSERT_TRUE(frames[1]->IsComment());
    EXPECT_EQ(static_cast<CommentFrame*>(frames[1].get())->GetText(), "");
    // A page without a graphic control block takes the preferences.
    auto* plain = static_cast<ImageFrame*>(frames[2].get());
    EXPECT_EQ(plain->GetDelay(), 33);
    EXPECT_EQ(plain->GetDisposal(), 2);
    EXPECT_FALSE(plain->IsTransparent());
    EXPECT_EQ(static_cast<CommentFrame*>(frames[3].get())->GetText(), "hi");
}

namespace {

/// The picture written as the PNG file `png`, opened in a new animation with the "Palette"
/// and "Dither" preferences as set and saved as the GIF file `gif`; false when a step fails.
bool SaveAsAnimation(const dDirectImage& picture, const std::filesystem::path& png,
                     const std::filesystem::path& gif) {
    vImageHandle handle;
    dDirectImage* copy = dCreateDirectImage();
    if (copy->set_dimension(picture.width(), picture.height(), nullptr) != 0) return false;
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(picture.pixels(y), picture.width(), copy->pixels(y));
    if (!handle.set_image(copy, 0, 0, 0, picture.width(), picture.height()) ||
        handle.save_png(png.c_str(), nullptr) <= 0)
        return false;
    CAnmDoc animation;
    CAnmDoc::NewFrames frames;
    if (!animation.LoadFileFrames(png.string(), frames)) return false;
    animation.InsertNewFrames(frames, nullptr, true);
    animation.CommitUndoStep();
    return animation.OnSaveDocument(gif);
}

} // namespace

TEST_F(AnmImages, APictureThatFitsThePaletteKeepsEveryColourInTheSavedGif) {
    // 202 colours in the 255 the animator reduces to: its own palette or the animation's,
    // diffused or mapped to the nearest colour.
    TempFolder folder;
    const dDirectImagePtr picture = RedTextPicture();
    for (const int palette : {1, 0})
        for (const int dither : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "palette " << palette << " dither " << dither);
            AnmAppPreferences().palette = palette;
            AnmAppPreferences().dither = dither;
            const std::filesystem::path gif = folder / "text.gif";
            ASSERT_TRUE(SaveAsAnimation(*picture, folder / "picture.png", gif));
            EXPECT_EQ(GifColours(gif.string()), PictureColours(*picture));
        }
}

TEST_F(AnmImages, APictureOfMoreColoursThanThePaletteIsReducedAsBefore) {
    TempFolder folder;
    const dDirectImagePtr picture = ManyColourPicture();
    // The bytes this reduction has always written, diffused and mapped to the nearest colour.
    const uint64_t written[] = {0x95E23AAC13C80B75ull, 0x6D0BF1CC6DF2C179ull};
    for (const int dither : {0, 1}) {
        SCOPED_TRACE(dither);
        AnmAppPreferences().dither = dither;
        const std::filesystem::path gif = folder / "many.gif";
        ASSERT_TRUE(SaveAsAnimation(*picture, folder / "picture.png", gif));
        EXPECT_EQ(FileHash(gif.string()), written[dither]);
    }
}

TEST_F(AnmImages, UnknownOrUnreadableFilesAreRefused) {
    TempFolder folder;
    WriteBytes(folder / "notes.txt", {'G', 'I', 'F', '8', '9', 'a'});
    WriteBytes(folder / "broken.png", {1, 2, 3});
    CAnmDoc::NewFrames frames;
    EXPECT_FALSE(doc.LoadFileFrames((folder / "notes.txt").string(), frames));
    EXPECT_FALSE(doc.LoadFileFrames((folder / "broken.png").string(), frames));
    EXPECT_FALSE(doc.LoadFileFrames((folder / "missing.gif").string(), frames));
    EXPECT_TRUE(frames.empty());
}

// A picture frame the memory left cannot hold is refused before it is decoded, and says
// why; with room again it loads.
TEST_F(AnmImages, APictureTheMemoryCannotHoldIsRefusedWithItsNeed) {
    TempFolder folder;
    BmpSpec spec;
    spec.pixels.assign(16, 0x40);
    WriteBytes(folder / "dot.bmp", bmp_file(spec));
    GifBytes g;
    g.start(2, 2, 2).image(2, 2, ramp(2, 2, 4)).end();
    WriteBytes(folder / "dot.gif", std::vector<uint8_t>(g.b.begin(), g.b.end()));
    SetMemoryRoomSource([] { return MemoryRoom{1000, -1, -1}; });
    for (const char* name : {"dot.bmp", "dot.gif"}) {
        SCOPED_TRACE(name);
        CAnmDoc::NewFrames frames;
        std::string shortfall;
        EXPECT_FALSE(doc.LoadFileFrames((folder / name).string(), frames, &shortfall));
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(shortfall, "the picture is 2 x 2 pixels and needs 1 MB of memory to open, "
                             "but only 0 MB is free");
    }
    SetMemoryRoomSource(nullptr);
    CAnmDoc::NewFrames frames;
    std::string shortfall = "stale";
    EXPECT_TRUE(doc.LoadFileFrames((folder / "dot.bmp").string(), frames, &shortfall));
    EXPECT_EQ(shortfall, "");
}

// The address-space limit (as prlimit --as sets it) counts: a picture beyond what it
// leaves is refused undecoded.
TEST_F(AnmImages, APictureBeyondTheAddressSpaceLeftIsRefused) {
#if !QUOR_INTERPOSE_LIBC
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit leaves";
#else
    const auto mapped = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::atoll(line.c_str() + 7)) * 1024;
        return rlim_t(0);
    };
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    // Half a gigabyte beyond what the process has mapped, unless a limit leaves less already.
    const int64_t left = MachineMemoryRoom().address_space;
    if (left < 0 || left > (int64_t(512) << 20)) {
        rlimit lowered = before;
        lowered.rlim_cur = mapped() + (rlim_t(512) << 20);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    }
    TempFolder folder;
    // Run-length coded in 8 bits: a megabyte of codes can stand for its 256 million pixels
    // (a file that holds less than its header states is damaged, whatever its size).
    BmpSpec spec;
    spec.width = spec.height = 16000;
    spec.bits = 8;
    spec.compression = 1;
    spec.palette = ramp_palette(256);
    spec.pixels.assign(size_t(1) << 20, 0);
    WriteBytes(folder / "wall.bmp", bmp_file(spec));
    CAnmDoc::NewFrames frames;
    std::string shortfall;
    const bool loaded = doc.LoadFileFrames((folder / "wall.bmp").string(), frames, &shortfall);
    setrlimit(RLIMIT_AS, &before);
    EXPECT_FALSE(loaded);
    std::printf("%s\n", shortfall.c_str());
    EXPECT_EQ(shortfall.rfind("the picture is 16000 x 16000 pixels and needs 733 MB of memory "
                              "to open, but only ",
                              0),
              0u)
        << shortfall;
#endif
}

TEST_F(AnmImages, AnAcquiredBitmapIsOneUndoableFrame) {
    BmpSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.pixels = {0, 0, 255, 255, 0, 0, 0, 0};
    const std::vector<unsigned char> dib = bmp_file(spec, false);
    ASSERT_TRUE(doc.InsertAcquiredImage(dib));
    ASSERT_EQ(doc.GetFrameCount(), 2);
    EXPECT_EQ(static_cast<ImageFrame*>(doc.GetFrameAt(1))->GetWidth(), 2);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFrameCount(), 1);

    // A header that claims more rows than the block holds is refused.
    spec.height = 400;
    EXPECT_FALSE(doc.InsertAcquiredImage(bmp_file(spec, false)));
    EXPECT_FALSE(doc.InsertAcquiredImage({}));
}
