// Input bounded by its size, through the loader both programs open files and pasted bytes
// with: a picture larger than a picture may be is refused from its header with its size,
// one fault gives one cause whatever memory is free, only a bounded start of a file decides
// its kind, and a strip as large as its page opens. Every file is made here.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "core/model/image_file.h"
#include "core/model/image_ptr.h"
#include "core/status/status.h"
#include "formats/gif/gif_image.h"
#include "formats/tiff/tiff_image_file.h"
#include "support/bmp_bytes.h"
#include "support/damaged_pictures.h"
#include "support/gif_bytes.h"
#include "support/png_fixtures.h"
#include "support/temp_dir.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr const char* kCannotOpen = "the file cannot be opened";

/// A little-endian TIFF of one uncompressed 8-bit grey strip stated as width x height,
/// whose directory is followed by `data` bytes of the strip.
Bytes grey_tiff(uint32_t width, uint32_t height, uint32_t data) {
    BmpBytes t; // the same little-endian builder
    t.text("II").u16(42).u32(8);
    const uint32_t strip_at = 8 + 2 + 8 * 12 + 4;
    const uint32_t entries[][3] = {
        {256, 4, width}, {257, 4, height},   {258, 3, 8},      {259, 3, 1},
        {262, 3, 1},     {273, 4, strip_at}, {278, 4, height}, {279, 4, width * height},
    };
    t.u16(8);
    for (const auto& e : entries)
        t.u16(e[0]).u16(e[1]).u32(1).u32(e[2]);
    t.u32(0).zeros(data);
    return t.bytes;
}

/// A 24-bit BMP stating width x height whose pixels are `data` bytes.
Bytes stating_bmp(int32_t width, int32_t height, size_t data) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels.assign(data, 0x40);
    return bmp_file(spec);
}

/// A baseline JPEG of 16 x 16 pixels written by the loader, its frame header then made to
/// state width x height.
Bytes stating_jpeg(const TempDir& dir, uint16_t width, uint16_t height) {
    auto* picture = new dDirectImage;
    picture->set_dimension(16, 16, nullptr);
    vImageHandle handle;
    handle.set_image(picture, 0, 0, 0, 16, 16);
    const std::string path = dir.file("small.jpg");
    handle.save_jpeg(path.c_str(), nullptr);
    Bytes bytes = TempDir::read(path);
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
            break;
        }
    }
    return bytes;
}

/// What a load of the file and of its bytes says: the toolkit status and the cause.
struct Outcome {
    int status;
    std::string cause;
};

Outcome load_path(const std::string& path) {
    vImageHandle handle;
    handle.load_file(path.c_str());
    return {handle.last_status(), handle.failure_cause()};
}

Outcome load_bytes(const Bytes& bytes) {
    vImageHandle handle;
    // No bytes are pasted as a buffer of none, never as no buffer.
    handle.load_memory(bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()),
                       int(bytes.size()));
    return {handle.last_status(), handle.failure_cause()};
}

MemoryRoom ample_room() {
    return {int64_t(1) << 40, -1, -1};
}
MemoryRoom scant_room() {
    return {int64_t(1) << 20, -1, -1};
}

/// The room the loader sees, for one scope.
struct RoomScope {
    explicit RoomScope(MemoryRoomSource source) { SetMemoryRoomSource(source); }
    ~RoomScope() { SetMemoryRoomSource(nullptr); }
};

} // namespace

// A picture with more pixels than a picture may have is refused from its header, undecoded,
// and the user is told its size: a GIF's frame as much as its logical screen, however much
// memory is free.
TEST(BoundedInput, APictureBeyondTheLargestSizeIsRefusedWithItsSize) {
    TempDir dir;
    GifBytes frame; // a frame the file's bytes can make, on a screen of 1 x 1
    frame.start(1, 1).descriptor(0, 0, 30000, 30000).expanding_data(300000).end();
    GifBytes screen; // small frames on a screen of 65535 x 65535
    screen.start(65535, 65535);
    for (int i = 0; i < 100; ++i)
        screen.image(300, 300, Bytes(300 * 300, 1));
    screen.end();
    const struct {
        const char* name;
        Bytes bytes;
        const char* size;
    } cases[] = {
        {"frame.gif", frame.b, "30000 x 30000"},
        {"screen.gif", screen.b, "65535 x 65535"},
        {"huge.png",
         png_fixture::file({png_fixture::ihdr(60000, 60000, 8, 2), png_fixture::chunk("IEND")}),
         "60000 x 60000"},
    };
    for (const MemoryRoomSource room : {&ample_room, &scant_room}) {
        RoomScope scope(room);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string cause = std::string("the picture is too large: it is ") + c.size +
                                      " pixels, and a picture may have at most 536 million pixels";
            const std::string path = dir.write(c.name, c.bytes);
            const Outcome by_path = load_path(path);
            EXPECT_EQ(by_path.status, -1);
            EXPECT_EQ(by_path.cause, cause);
            const Outcome from_memory = load_bytes(c.bytes);
            EXPECT_EQ(from_memory.status, -1);
            EXPECT_EQ(from_memory.cause, cause);
            vImageHandle handle;
            EXPECT_FALSE(handle.load_true_colour_file(path.c_str()));
            EXPECT_EQ(handle.failure_cause(), cause);
        }
    }
    // The library's reader refuses the frame before decoding a byte of it.
    dGifImage gif;
    EXPECT_EQ(gif.read(frame.b.data(), int(frame.b.size())), dErrNoMemory);
}

// A damaged file names its damage whatever memory is free: the readers' checks of what the
// file can hold come before the question of memory, and a size of no pixels is damage.
TEST(BoundedInput, OneFaultGivesOneCauseWhateverTheMemory) {
    TempDir dir;
    Bytes cut_png = png_fixture::file(
        {png_fixture::ihdr(64, 64, 8, 2), png_fixture::chunk("IDAT", Bytes(300, 7))});
    cut_png.resize(cut_png.size() - 150);
    Bytes no_entries = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* name;
        Bytes bytes;
        const char* cause;
    } cases[] = {
        {"stating.bmp", stating_bmp(30000, 17895, 16), damaged_pictures::kDamaged},
        {"no-width.bmp", stating_bmp(0, 16, 64), damaged_pictures::kDamaged},
        {"negative-width.bmp", stating_bmp(-16, 16, 64 * 16), damaged_pictures::kDamaged},
        {"stating.jpg", stating_jpeg(dir, 30000, 17895), damaged_pictures::kDamaged},
        {"stating.tif", grey_tiff(30000, 17895, 64), damaged_pictures::kDamaged},
        {"no-width.tif", grey_tiff(0, 16, 64), damaged_pictures::kDamaged},
        {"no-entries.tif", no_entries, damaged_pictures::kDamaged},
        {"cut.png", cut_png, damaged_pictures::kEndsEarly},
        {"empty.png", Bytes(), damaged_pictures::kNotAPicture},
    };
    for (const MemoryRoomSource room : {&ample_room, &scant_room}) {
        RoomScope scope(room);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(load_path(dir.write(c.name, c.bytes)).cause, c.cause);
            EXPECT_EQ(load_bytes(c.bytes).cause, c.cause);
        }
    }
    // The library's description of a header the file cannot hold states no size: it fails
    // with the read's own code.
    const struct {
        const char* name;
        int code;
    } headers[] = {{"stating.bmp", dErrMalformed},
                   {"stating.jpg", dErrCorrupt},
                   {"stating.tif", dErrMalformed}};
    for (const auto& h : headers) {
        dImageInfo info;
        EXPECT_EQ(dImageFile::read_headerinfo(info, dir.file(h.name).c_str()), h.code) << h.name;
    }
    dTIFImageFile tiff;
    EXPECT_EQ(tiff.read(no_entries.data(), int(no_entries.size())), 0);
    EXPECT_EQ(tiff.error(), dErrMalformed);
}

// Only a regular file has an end that reading comes to: a device, a pipe or a folder under
// a picture's name is refused at once, and of a file of no kind only its start is read.
TEST(BoundedInput, NoReadWithoutEnd) {
    TempDir dir;
    std::filesystem::create_directory(dir.path / "folder.gif");
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    for (const std::string& path :
         {std::string("/dev/zero"), dir.file("folder.gif"), dir.file("pipe.png")}) {
        SCOPED_TRACE(path);
        const Outcome outcome = load_path(path);
        EXPECT_EQ(outcome.status, -3);
        EXPECT_EQ(outcome.cause, kCannotOpen);
    }
    // A gigabyte of nothing (a sparse file, which takes no room on the disk).
    const std::string large = dir.file("large.png");
    std::ofstream(large).close();
    std::filesystem::resize_file(large, uintmax_t(1) << 30);
    EXPECT_EQ(load_path(large).cause, damaged_pictures::kNotAPicture);
}

// A strip holds up to what its page and its file can: a page in one strip of more than
// 64 MiB, as TIFF writers make it, opens through the loader and the library's reader.
TEST(BoundedInput, AOneStripPageLargerThanAnyFixedBlockOpens) {
    TempDir dir;
    constexpr uint32_t side = 4740; // one strip of 67.4 MB
    const std::string path = dir.file("one-strip.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
    std::vector<uint8_t> row(size_t(side) * 3);
    for (uint32_t y = 0; y < side; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i % 3 == 0 ? y : 0x80);
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    }
    TIFFClose(tif);
    static_assert(uint64_t(side) * side * 3 > uint64_t(64) << 20);

    const auto check = [&](vImageHandle& handle) {
        dImagePtr picture(handle.detach_image());
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->type(), dDirectImageType);
        const auto& direct = static_cast<const dDirectImage&>(*picture);
        EXPECT_EQ(direct.width(), int(side));
        EXPECT_EQ(direct.height(), int(side));
        EXPECT_EQ(direct.pixels(side - 1)[0] & 0xFFFFFF,
                  uint32_t((side - 1) & 0xFF) << 16 | 0x8080);
    };
    vImageHandle by_path;
    ASSERT_TRUE(by_path.load_true_colour_file(path.c_str())) << by_path.failure_cause();
    check(by_path);
    const Bytes bytes = TempDir::read(path);
    vImageHandle from_memory;
    ASSERT_TRUE(
        from_memory.load_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())))
        << from_memory.failure_cause();
    check(from_memory);
    dTIFImageFile file;
    EXPECT_GT(file.read(path.c_str()), 0);
}

// A BigTIFF file (64-bit offsets) is told by its signature and read as any other TIFF.
TEST(BoundedInput, ABigTiffOpens) {
    TempDir dir;
    const std::string path = dir.file("big.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w8");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    std::vector<uint8_t> row(16 * 3, 0x60);
    for (uint32_t y = 0; y < 8; ++y)
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    TIFFClose(tif);
    const Bytes bytes = TempDir::read(path);
    ASSERT_EQ(bytes[2], 43);
    vImageHandle handle;
    EXPECT_TRUE(handle.load_file(path.c_str())) << handle.failure_cause();
    EXPECT_EQ(handle.width(), 16);
    EXPECT_TRUE(handle.load_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())))
        << handle.failure_cause();
    EXPECT_EQ(handle.height(), 8);
    dTIFImageFile file;
    EXPECT_EQ(file.read(path.c_str(), 0), 16 * 8);
}
