// The memory an open needs, read from the picture's header before anything is decoded: the
// estimate beside what the loader really takes at its peak (counted by malloc stand-ins of
// this program), the loader's refusal of a picture the memory left cannot hold, the room
// and the texts.

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "core/status/status.h"
#include "formats/gif/gif_image.h"
#include "support/gif_bytes.h"
#include "support/libc_interposition.h"
#include "support/png_fixtures.h"
#include "support/temp_dir.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

// Every heap block of the program, counted by its usable size: the peak of the bytes in
// use is what an open takes at its worst. Under a sanitizer runtime, which replaces malloc
// itself, nothing is counted.
namespace {

std::atomic<long long> heap_in_use{0};
std::atomic<long long> heap_peak{0};

} // namespace

#if QUOR_INTERPOSE_LIBC
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

void* counted(void* block) {
    if (!block) return block;
    const long long now = heap_in_use += (long long)malloc_usable_size(block);
    long long peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void uncount(void* block) {
    if (block) heap_in_use -= (long long)malloc_usable_size(block);
}

} // namespace

extern "C" {
void* malloc(size_t n) noexcept {
    return counted(__libc_malloc(n));
}
void* calloc(size_t count, size_t n) noexcept {
    return counted(__libc_calloc(count, n));
}
void* realloc(void* block, size_t n) noexcept {
    const long long before = block ? (long long)malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, n);
    if (moved || n == 0) {
        heap_in_use -= before;
        counted(moved);
    }
    return moved;
}
void free(void* block) noexcept {
    uncount(block);
    __libc_free(block);
}
void* memalign(size_t alignment, size_t n) noexcept {
    return counted(__libc_memalign(alignment, n));
}
void* aligned_alloc(size_t alignment, size_t n) noexcept {
    return counted(__libc_memalign(alignment, n));
}
int posix_memalign(void** block, size_t alignment, size_t n) noexcept {
    *block = counted(__libc_memalign(alignment, n));
    return *block ? 0 : 12; // ENOMEM
}
}
#endif

namespace {

constexpr int kWidth = 1200, kHeight = 900;

/// A picture with colour, grey and transparency changing across it.
dDirectImage* test_picture(bool alpha) {
    auto* image = new dDirectImage;
    image->set_dimension(kWidth, kHeight, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image->pixels(y)[x] = uint32_t(alpha ? (x + y) & 0xFF : 0xFF) << 24 |
                                  uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 3 & 0xFF) << 8 |
                                  uint32_t((x ^ y) & 0xFF);
    return image;
}

/// The library's writers, through the loader's save.
bool save_through_loader(const fs::path& path) {
    vImageHandle handle;
    if (!handle.set_image(test_picture(false), 0, 0, 0, kWidth, kHeight)) return false;
    const std::string ext = path.extension().string();
    if (ext == ".jpg") {
        // "progressive.jpg" in 2 x 2 sampling, "progressive444.jpg" with none.
        vJpegProp jpeg;
        const std::string stem = path.stem().string();
        jpeg.progressive = stem.rfind("progressive", 0) == 0;
        if (stem == "progressive444") jpeg.set_sampling(1, 1);
        if (stem == "progressive") jpeg.set_sampling(2, 2);
        return handle.save_jpeg(path.c_str(), &jpeg) > 0;
    }
    if (path.stem() == "palette" && !handle.reduce_colors(256, false, 0, 0, 0, nullptr))
        return false;
    if (ext == ".bmp") return handle.save_bmp(path.c_str(), nullptr) > 0;
    return handle.save_gif(path.c_str(), nullptr) > 0;
}

/// An animated GIF of six pages of the test's size, each of one colour.
bool save_frames(const fs::path& path) {
    const Bytes bytes = many_frames_gif(6, kWidth, kHeight);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return true;
}

/// A PNG of the colour type, depth and interlace given (with a colour key or palette
/// transparency when `key`), made by libpng.
bool save_png(const fs::path& path, int color_type, int depth, bool interlaced, bool key) {
    png_fixture::Encoding e;
    e.width = kWidth;
    e.height = kHeight;
    e.depth = depth;
    e.color_type = color_type;
    e.interlace = interlaced ? 1 : 0;
    const int channels = color_type == 2 ? 3 : color_type == 6 ? 4 : color_type == 4 ? 2 : 1;
    const size_t row_bytes = (size_t(kWidth) * channels * depth + 7) / 8;
    for (int y = 0; y < kHeight; ++y) {
        png_fixture::Bytes row(row_bytes);
        for (size_t i = 0; i < row_bytes; ++i)
            row[i] = uint8_t(i * 5 + y);
        e.rows.push_back(row);
    }
    png_color_16 colour{};
    if (color_type == 3) {
        e.palette.resize(size_t(1) << depth, png_color{10, 20, 30});
        if (key) e.alphas.assign(4, 0);
    } else if (key) {
        e.key = &colour;
    }
    const png_fixture::Bytes bytes = png_fixture::libpng_encode(e);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return !bytes.empty();
}

/// An 8-bit RGB TIFF of one strip, made by libtiff.
bool save_tiff(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One strip: its samples are held whole beside the picture.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i + y);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return true;
}

/// The most heap an open took beyond what was in use before it: the load and the handing
/// over of its picture, as the programs open one (the Composer in true colour, the Animator
/// as read, palette pictures kept).
long long open_peak(const fs::path& path, bool true_colour) {
    vImageHandle handle;
    const long long before = heap_in_use.load();
    heap_peak = before;
    const bool loaded =
        true_colour ? handle.load_true_colour_file(path.c_str()) : handle.load_file(path.c_str());
    EXPECT_TRUE(loaded) << handle.last_status();
    vGeneric* loader = handle.loader_to_change();
    dImage* picture = !true_colour && handle.loader().image_kind() == vImageKindPalette
                          ? loader->detach_palette_image()
                          : loader->detach_image();
    EXPECT_NE(picture, nullptr);
    const long long peak = heap_peak.load() - before;
    delete picture;
    return peak;
}

/// The process's address space now (VmSize), in bytes.
int64_t address_space_used() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    return -1;
}

/// Runs `body` in a forked child whose address space may grow by `headroom` bytes at most
/// (the test process itself is never limited); the child's exit code, body's answer, or -1
/// when it did not exit.
int in_limited_child(int64_t headroom, int (*body)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t(address_space_used() + headroom);
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) ::_exit(100);
        ::setrlimit(RLIMIT_AS, &limit);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A GIF of one 16000 x 16000 frame (256 million pixels) in 105 kB of LZW data.
Bytes large_frame_gif() {
    GifBytes gif;
    gif.start(16000, 16000).descriptor(0, 0, 16000, 16000).expanding_data(70000).end();
    return gif.b;
}

} // namespace

// The estimate covers what the open takes at its peak, and is not far above it: the
// check neither lets a picture through that the memory cannot hold nor refuses one that
// fits by a wide margin.
TEST(PictureOpenCost, CoversWhatTheLoaderTakesAtItsPeak) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer runtime counts the heap its own way";
    TempDir dir;
    const struct {
        const char* name;
        bool (*make)(const fs::path&);
    } pictures[] = {
        {"photo.jpg", save_through_loader},
        {"progressive.jpg", save_through_loader},
        {"progressive444.jpg", save_through_loader},
        {"photo.bmp", save_through_loader},
        {"palette.bmp", save_through_loader},
        {"photo.gif", save_through_loader},
        {"frames.gif", save_frames},
        {"photo.tif", save_tiff},
        {"rgba.png", [](const fs::path& p) { return save_png(p, 6, 8, false, false); }},
        {"rgb16.png", [](const fs::path& p) { return save_png(p, 2, 16, false, false); }},
        {"grey.png", [](const fs::path& p) { return save_png(p, 0, 8, false, false); }},
        {"palette.png", [](const fs::path& p) { return save_png(p, 3, 4, false, true); }},
        {"grey-alpha.png", [](const fs::path& p) { return save_png(p, 4, 8, false, false); }},
        {"grey-interlaced.png", [](const fs::path& p) { return save_png(p, 0, 8, true, false); }},
        {"bits-interlaced.png", [](const fs::path& p) { return save_png(p, 0, 1, true, false); }},
        {"keyed-interlaced.png", [](const fs::path& p) { return save_png(p, 2, 8, true, true); }},
        {"keyed.png", [](const fs::path& p) { return save_png(p, 2, 8, false, true); }},
        {"grey16-keyed.png", [](const fs::path& p) { return save_png(p, 0, 16, false, true); }},
    };
    for (const auto& picture : pictures) {
        const fs::path path = dir.path / picture.name;
        ASSERT_TRUE(picture.make(path)) << picture.name;
        for (const bool true_colour : {true, false}) {
            SCOPED_TRACE(std::string(picture.name) + (true_colour ? " in true colour" : ""));
            const PictureOpenNeeds needs = PictureOpenCost(path.c_str(), true_colour);
            EXPECT_EQ(needs.width, kWidth);
            EXPECT_EQ(needs.height, kHeight);
            const long long peak = open_peak(path, true_colour);
            std::printf("%-22s %-11s estimate %9lld  peak %9lld  (%.2f)\n", picture.name,
                        true_colour ? "true colour" : "as read", (long long)needs.bytes, peak,
                        double(needs.bytes) / double(peak));
            EXPECT_GE(needs.bytes, peak);
            EXPECT_LE(needs.bytes, peak * 3 / 2);
        }
    }
}

TEST(PictureOpenCost, NothingForBytesWithoutASize) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short.png", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"notes.png", "Shopping list: bread, milk, and a few more things to buy.\n"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir.path / c.name;
        std::ofstream(path, std::ios::binary)
            .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        EXPECT_EQ(PictureOpenCost(path.c_str(), true).bytes, 0) << c.name;
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(PictureOpenCost(data, int(c.bytes.size()), true).bytes, 0) << c.name;
    }
    EXPECT_EQ(PictureOpenCost(nullptr, true).bytes, 0);
}

// Every way into the loader asks for the room first, and a picture that does not fit is
// refused undecoded, with its size and need for the user.
TEST(PictureOpenCost, TheLoaderRefusesAPictureTheRoomCannotHold) {
    TempDir dir;
    const fs::path path = dir.path / "photo.bmp";
    ASSERT_TRUE(save_through_loader(path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(3) << 20, -1, -1}; });
    const std::string shortfall = "the picture is 1200 x 900 pixels and needs 5 MB of memory to "
                                  "open, but only 3 MB is free";
    vImageHandle handle;
    EXPECT_FALSE(handle.load_file(path.c_str()));
    EXPECT_EQ(handle.last_status(), -1);
    EXPECT_EQ(handle.memory_shortfall(), shortfall);
    EXPECT_FALSE(handle.load_true_colour_file(path.c_str()));
    EXPECT_EQ(handle.memory_shortfall(), shortfall);
    EXPECT_FALSE(handle.load_memory(bytes.data(), int(bytes.size())));
    EXPECT_EQ(handle.memory_shortfall(), shortfall);
    // With room for it, it loads, and nothing was refused.
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(9) << 20, -1, int64_t(64) << 20}; });
    EXPECT_TRUE(handle.load_memory(bytes.data(), int(bytes.size())));
    EXPECT_EQ(handle.memory_shortfall(), "");
    SetMemoryRoomSource(nullptr);
}

// A GIF's read decodes every page: the check counts them all, by their descriptors alone,
// and names the frames of a picture it refuses. 120 frames of 1500 x 1500 (270 million
// pixels) are refused in 200 MB undecoded.
TEST(PictureOpenCost, CountsEveryPageOfAGif) {
    TempDir dir;
    const std::string path = dir.write("frames.gif", many_frames_gif(120, 1500, 1500));
    const PictureOpenNeeds needs = PictureOpenCost(path.c_str(), true);
    EXPECT_EQ(needs.pages, 120);
    EXPECT_EQ(needs.page_pixels, int64_t(120) * 1500 * 1500);
    const PictureOpenNeeds frames = GifFramesCost(path.c_str());
    EXPECT_EQ(frames.page_pixels, needs.page_pixels);
    EXPECT_GT(frames.bytes, needs.page_pixels * 2); // each page, and a frame of it
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(200) << 20, -1, -1}; });
    vImageHandle handle;
    EXPECT_FALSE(handle.load_true_colour_file(path.c_str()));
    EXPECT_EQ(handle.last_status(), -1);
    EXPECT_EQ(handle.memory_shortfall(),
              "the picture is 1500 x 1500 pixels in 120 frames and needs "
              "263 MB of memory to open, but only 200 MB is free");
    EXPECT_EQ(PictureShortfall(frames), "the picture is 1500 x 1500 pixels in 120 frames and "
                                        "needs 524 MB of memory to open, but only 200 MB is free");
    SetMemoryRoomSource(nullptr);
}

// Frames larger than the logical screen cost the memory: the cause names the largest.
TEST(PictureOpenCost, NamesTheLargestFrameWhereItIsLargerThanThePicture) {
    GifBytes gif;
    gif.start(1, 1);
    for (int i = 0; i < 4; ++i)
        gif.descriptor(0, 0, 16000, 16000).expanding_data(70000);
    gif.end();
    const PictureOpenNeeds frames = GifFramesCost(gif.b.data(), int(gif.b.size()));
    EXPECT_EQ(PictureMemoryCause(frames, {int64_t(200) << 20, -1, -1}),
              "the picture is 1 x 1 pixels in 4 frames, the largest of them 16000 x 16000 "
              "pixels, and needs " +
                  MemoryAmountText(frames.bytes, true) +
                  " of memory to open, but only 200 MB is free");
}

TEST(PictureMemoryCause, NamesTheSizeAndTheNeedWhenTheRoomIsShort) {
    const int64_t needs = int64_t(16000) * 16000 * 4;
    const PictureOpenNeeds picture{16000, 16000, needs};
    const struct {
        MemoryRoom room;
        std::string cause;
    } cases[] = {
        {{-1, -1, -1}, ""},
        {{needs, -1, -1}, ""},
        {{-1, needs, -1}, ""},
        {{-1, -1, needs}, ""},
        {{needs - 1, -1, -1},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "976 MB is free"},
        {{int64_t(8) << 30, int64_t(512) << 20, -1},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "512 MB is free"},
        {{int64_t(300) << 20, int64_t(8) << 30, -1},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "300 MB is free"},
        {{int64_t(8) << 30, -1, int64_t(200) << 20},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "200 MB is free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        EXPECT_EQ(PictureMemoryCause(picture, c.room), c.cause);
    }
    // Beyond the pixels a picture may have, its size is the cause, whatever the room.
    const PictureOpenNeeds huge{100000, 100000, 0};
    EXPECT_TRUE(huge.beyond_limit());
    const std::string too_large = "the picture is too large: it is 100000 x 100000 pixels, and a "
                                  "picture may have at most 536 million pixels";
    EXPECT_EQ(PictureMemoryCause(huge, {int64_t(1) << 20, -1, -1}), too_large);
    EXPECT_EQ(PictureMemoryCause(huge, {-1, -1, -1}), too_large);
    EXPECT_EQ(PictureShortfall(huge), too_large);
}

TEST(MemoryAmountText, RoundsOnlyWhatIsNotWhole) {
    constexpr int64_t mb = int64_t(1) << 20;
    const struct {
        int64_t bytes;
        const char* up;
        const char* down;
    } cases[] = {
        {1, "1 MB", "0 MB"},
        {512 * mb, "512 MB", "512 MB"},
        {512 * mb + 1, "513 MB", "512 MB"},
        {1024 * mb - 1, "1.0 GB", "1023 MB"},
        {1024 * mb, "1.0 GB", "1.0 GB"},
        {1536 * mb, "1.5 GB", "1.5 GB"},
        {1536 * mb + 1, "1.6 GB", "1.5 GB"},
        {int64_t(40) << 30, "40.0 GB", "40.0 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryAmountText(c.bytes, true), c.up) << c.bytes;
        EXPECT_EQ(MemoryAmountText(c.bytes, false), c.down) << c.bytes;
    }
}

// A limit anywhere above the process's group bounds it; "max" does not.
TEST(ControlGroupRoom, IsTheLeastThatTheLimitsAboveLeave) {
    TempDir dir;
    const auto put = [&](const std::string& group, const char* file, const std::string& value) {
        fs::create_directories(dir.path.string() + group);
        std::ofstream(dir.path.string() + group + "/" + file) << value << "\n";
    };
    put("/user", "memory.max", "max");
    put("/user", "memory.current", "999999");
    put("/user/session", "memory.max", "1000000");
    put("/user/session", "memory.current", "400000");
    put("/user/session/app", "memory.max", "max");
    put("/user/session/app", "memory.current", "300000");
    const std::string mount = dir.path.string();
    EXPECT_EQ(ControlGroupRoom(mount, "/user/session/app"), 600000);
    EXPECT_EQ(ControlGroupRoom(mount, "/user"), -1);
    put("/user/session/app", "memory.max", "500000");
    EXPECT_EQ(ControlGroupRoom(mount, "/user/session/app"), 200000);
    // Over its limit, a group leaves nothing.
    put("/user", "memory.max", "100000");
    EXPECT_EQ(ControlGroupRoom(mount, "/user/session/app"), 0);
    EXPECT_EQ(ControlGroupRoom(mount, ""), -1);
}

TEST(MachineMemoryRoom, ReadsWhatTheSystemHasLeft) {
    const MemoryRoom room = MachineMemoryRoom();
    EXPECT_GT(room.available, 0);
    EXPECT_EQ(MemoryRoomBytes({100, -1, -1}), 100);
    EXPECT_EQ(MemoryRoomBytes({-1, 50, -1}), 50);
    EXPECT_EQ(MemoryRoomBytes({100, 50, 70}), 50);
    EXPECT_EQ(MemoryRoomBytes({100, -1, 70}), 70);
    EXPECT_EQ(MemoryRoomBytes({-1, -1, -1}), -1);
    SetMemoryRoomSource([] { return MemoryRoom{7, 8, 9}; });
    EXPECT_EQ(CurrentMemoryRoom().available, 7);
    SetMemoryRoomSource(nullptr);
    EXPECT_NE(CurrentMemoryRoom().available, 7);
}

// The pixel limit is exact: a picture of 23170 x 23170 pixels may be opened, one pixel
// more across is refused by the read, whichever way the header states it.
TEST(PictureOpenCost, MeetsThePixelLimitExactly) {
    const struct {
        uint32_t width, height;
        bool beyond;
    } cases[] = {
        {23170, 23170, false},
        {23171, 23170, true},
        {23170, 23171, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Image data enough for the rows, which deflate expands at most 1032 times.
        const png_fixture::Bytes png = png_fixture::file(
            {png_fixture::ihdr(c.width, c.height, 8, 2),
             png_fixture::chunk(
                 "IDAT", png_fixture::Bytes(size_t(c.width) * 3 * c.height / 1032 + c.height))});
        const PictureOpenNeeds needs = PictureOpenCost(png.data(), int(png.size()), true);
        EXPECT_EQ(needs.width, c.width);
        EXPECT_EQ(needs.height, c.height);
        EXPECT_EQ(needs.beyond_limit(), c.beyond);
        EXPECT_EQ(needs.bytes > 0, !c.beyond);
    }
}

// A GIF's frames lie on its logical screen, the picture the loader makes: a small first
// frame on a large screen is measured by the screen.
TEST(PictureOpenCost, MeasuresAGifByItsLogicalScreen) {
    GifBytes gif;
    gif.start(3000, 2000).descriptor(10, 20, 1, 1).data({0}, 1, 1).raw({0x3B});
    const PictureOpenNeeds needs = PictureOpenCost(gif.b.data(), int(gif.b.size()), false);
    EXPECT_EQ(needs.width, 3000);
    EXPECT_EQ(needs.height, 2000);
    EXPECT_GE(needs.bytes, int64_t(3000) * 2000 * 4);
}

// An address-space limit leaves only what the process does not use already.
TEST(MachineMemoryRoom, AnAddressSpaceLimitLeavesWhatTheProcessDoesNotUse) {
    if (!QUOR_INTERPOSE_LIBC)
        GTEST_SKIP() << "the sanitizer runtime reserves its own address space";
    const int outcome = in_limited_child(int64_t(256) << 20, [] {
        const int64_t room = MachineMemoryRoom().address_space;
        // The process may have grown a little between the two looks at it.
        return room <= int64_t(256) << 20 && room > int64_t(128) << 20 ? 0 : 1;
    });
    if (outcome == 100) GTEST_SKIP() << "the hard limit leaves no room for the test's";
    EXPECT_EQ(outcome, 0);
}

// Counting a GIF's pages holds none of them: a million descriptors are counted in a few
// kilobytes of heap, not in a page object each.
TEST(PictureOpenCost, CountsAGifsPagesWithoutHoldingThem) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer runtime counts the heap its own way";
    const Bytes bytes = many_frames_gif(1000000, 1, 1);
    const long long before = heap_in_use.load();
    heap_peak = before;
    const PictureOpenNeeds needs = PictureOpenCost(bytes.data(), int(bytes.size()), true);
    EXPECT_LT(heap_peak.load() - before, 1 << 20);
    EXPECT_EQ(needs.pages, 1000000);
    EXPECT_EQ(needs.page_pixels, 1000000);
}

// Each page of a GIF costs its object beside its pixels while the read holds them all: the
// estimate counts it, so that a file of many tiny frames is not let through for its pixels.
// A frame larger than the LZW decoder's first buffer is decoded into a buffer that grows.
TEST(PictureOpenCost, CoversGifsOfManyTinyFramesAndOfALargeOne) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer runtime counts the heap its own way";
    TempDir dir;
    for (const std::string& path : {dir.write("tiny-frames.gif", many_frames_gif(20000, 1, 1)),
                                    dir.write("large-frame.gif", many_frames_gif(1, 4000, 3000))})
        for (const bool true_colour : {true, false}) {
            SCOPED_TRACE(path + (true_colour ? " in true colour" : " as read"));
            const PictureOpenNeeds needs = PictureOpenCost(path.c_str(), true_colour);
            const long long peak = open_peak(path, true_colour);
            std::printf("%-16s %-11s estimate %9lld  peak %9lld  (%.2f)\n",
                        std::filesystem::path(path).filename().c_str(),
                        true_colour ? "true colour" : "as read", (long long)needs.bytes, peak,
                        double(needs.bytes) / double(peak));
            EXPECT_GE(needs.bytes, peak);
            EXPECT_LE(needs.bytes, peak * 3 / 2);
        }
}

// A GIF read that runs out of memory says so, by path, from memory and in the library's
// reader, and not that the file is damaged or of a format not supported. The memory check
// is told there is room, and the child's address space then has too little.
TEST(GifRead, RunningOutOfMemoryNamesMemory) {
    if (!QUOR_INTERPOSE_LIBC)
        GTEST_SKIP() << "the sanitizer runtime reserves its own address space";
    static TempDir dir;
    static const Bytes bytes = large_frame_gif();
    static const std::string path = dir.write("large-frame.gif", bytes);
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(1) << 40, -1, -1}; });
    const int failed = in_limited_child(int64_t(64) << 20, [] {
        dGifImage gif;
        if (gif.read(bytes.data(), int(bytes.size())) != dErrNoMemory) return 1;
        vImageHandle handle;
        if (handle.load_file(path.c_str()) || handle.last_status() != -1) return 2;
        if (handle.failure_cause() != "there is not enough memory") return 3;
        if (handle.load_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())) ||
            handle.last_status() != -1)
            return 4;
        return 0;
    });
    SetMemoryRoomSource(nullptr);
    // 1: the library's reader, 2 and 3: the loader by path, 4: from memory.
    EXPECT_EQ(failed, 0);
}
