/*
 * Checks that images and colormaps survive a trip through the native stream format and that
 * damaged streams are refused with the right code. Some streams come from the library's writer and
 * are read back; others are assembled in StreamBuilder, which gives the layout a reference
 * independent of that writer. Helpers make images with known pixels, write them into a buffer and
 * build LZW-coded pixel blocks to splice into hand-made streams. The tests judge the byte count or
 * error code returned, the status kept in the object, and the pixels or colours left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "core/model/fixed_colormaps.h"
#include "core/model/image_file_exports.h"
#include "formats/lzw/lzw_encoder.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds native streams by hand, field by field, little-endian.
struct StreamBuilder {
    Bytes bytes;
    StreamBuilder& u8(unsigned v) {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    // Wider values are split by shifts and u8 keeps the low 8 bits, so 0x1234 goes out as 0x34,
    // then 0x12, whatever the host's byte order.
    StreamBuilder& u16(unsigned v) { return u8(v).u8(v >> 8); }
    StreamBuilder& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    StreamBuilder& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Appends 16 bytes with the kind at offset 12: the tests use 0 for direct images, 1 for
    // palette images and 2 for colormaps. The magic must point to at least three characters, since
    // exactly three are copied.
    StreamBuilder& header(unsigned kind, const char* magic = "wox") {
        raw(Bytes(magic, magic + 3)).u8(0).u32(0).u16(1).u16(1).u16(kind).u16(0);
        return *this;
    }
    // Appends 48 bytes, 13 of fields and 35 zeros, so what follows a header and this block starts
    // at offset 64. The entry count sits at offset 10 of the block. Compression is 0 for raw
    // pixels and 1 for coded planes.
    StreamBuilder& info(int32_t w, int32_t h, unsigned bits, unsigned entries,
                        unsigned compression = 0) {
        u32(uint32_t(w)).u32(uint32_t(h)).u16(bits).u16(entries).u8(compression);
        return raw(Bytes(35, 0));
    }
};

// Mixes 24 bits from the position under a top byte of 0x80. The sum wraps modulo 2^32 and the
// shift clears the top byte: x = 1, y = 0 gives 0x9E3779B1, then 0x809E3779. Neighbouring pixels
// differ, so misplaced rows or columns show in a comparison.
std::unique_ptr<dDirectImage> direct(int w, int h) {
    auto image = std::make_unique<dDirectImage>();
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = 0x80000000u | uint32_t(y * 40503 + x * 2654435761u) >> 8;
    return image;
}

// Indices run 0, 1, 2 in the first row and 1, 2, 0 in the second, under a high byte of 0xFF. Entry
// 1 alone has flag 0, which lets a test see whether flags travel with the stream.
std::unique_ptr<dPseudoImage> pseudo_with_three_colors() {
    auto image = std::make_unique<dPseudoImage>();
    image->set_dimension(3, 2, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image->pixels(y)[x] = uint16_t(0xFF00 | (x + y) % 3);
    dColormap map(3);
    map.set_color(0, 10, 20, 30, 255);
    map.set_color(1, 40, 50, 60, 0);
    map.set_color(2, 70, 80, 90, 255);
    image->set_colormap(map);
    return image;
}

// The sizes are compared first, so memcmp stays within both buffers. Row padding is part of the
// buffer and has to agree too.
bool same_pixels(const dImage& a, const dImage& b) {
    return a.width() == b.width() && a.height() == b.height() && a.size() == b.size() &&
           std::memcmp(a.buffer(), b.buffer(), size_t(a.size())) == 0;
}

Bytes write_image(const dImage& image) {
    // Room for a raw image with up to 256 colours: 64 bytes of header and information block, the
    // colormap length, 256 quads and the pixel count, besides the pixels.
    Bytes out(size_t(image.size()) + 64 + 4 + 1024 + 4);
    int n = image.write(out.data(), int(out.size()));
    // An ASSERT macro returns without a value and would not compile in this function. If the write
    // fails, the clamp below turns a negative n into an empty result instead of a huge size.
    EXPECT_GT(n, 0);
    out.resize(size_t(std::max(n, 0)));
    return out;
}

// A coded pixel block: plane k holds byte k of every 4-byte group, LZW-coded.
Bytes coded_planes(const dImage& image) {
    StreamBuilder block;
    const int plane_size = image.size() / 4;
    Bytes plane(static_cast<size_t>(plane_size));
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < plane_size; ++i)
            plane[size_t(i)] = image.buffer()[4 * i + k];
        int length = 0;
        // The encoder returns a buffer that the caller releases with free, so the codes are copied
        // into the block first, behind their 32-bit count.
        unsigned char* codes = dLzwEncode(8, plane.data(), plane_size, 1, plane_size, &length,
                                          nullptr, nullptr, nullptr);
        block.u32(uint32_t(length)).raw(Bytes(codes, codes + length));
        std::free(codes);
    }
    return block.bytes;
}

} // namespace

TEST(NativeStream, DirectImageBytesAndRoundTrip) {
    auto image = direct(2, 2);
    Bytes stream = write_image(*image);
    ASSERT_EQ(stream.size(), 84u);
    Bytes expected_start = StreamBuilder().header(0).info(2, 2, 32, 0).u32(16).bytes;
    EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), stream.begin()));

    dDirectImage back;
    EXPECT_EQ(back.read(stream.data(), int(stream.size())), 84);
    EXPECT_EQ(back.error(), 0);
    EXPECT_TRUE(same_pixels(back, *image));
    EXPECT_EQ(back.colormap(), nullptr);
}

TEST(NativeStream, PseudoImageCarriesItsColormap) {
    auto image = pseudo_with_three_colors();
    Bytes stream = write_image(*image);
    // Header, information block, L = 12 and three quads, count and 2 rows of 8 bytes.
    ASSERT_EQ(stream.size(), 16u + 48 + 4 + 12 + 4 + 16);
    const unsigned char* body = stream.data() + 64;
    EXPECT_EQ(body[0], 12);
    // Quads are stored blue, green, red, zero, so the colour 10, 20, 30 appears as 30, 20, 10, 0.
    // The flag is not stored: entry 1 went out with flag 0 and comes back with 255.
    EXPECT_EQ((Bytes(body + 4, body + 16)), (Bytes{30, 20, 10, 0, 60, 50, 40, 0, 90, 80, 70, 0}));

    dPseudoImage back;
    ASSERT_EQ(back.read(stream.data(), int(stream.size())), int(stream.size()));
    EXPECT_TRUE(same_pixels(back, *image));
    ASSERT_NE(back.colormap(), nullptr);
    const dColormap& map = *back.colormap();
    ASSERT_EQ(map.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map[i].flag, 255);
        EXPECT_EQ(map[i].id, i);
    }
    EXPECT_EQ(map[1].g, 50);
}

TEST(NativeStream, EveryTargetKindRoundTrips) {
    TempDir dir;
    auto image = direct(37, 11);
    auto path = dir.file("image.wox");
    ASSERT_GT(image->write(path.c_str()), 0);
    dDirectImage from_path;
    EXPECT_GT(from_path.read(path.c_str()), 0);
    EXPECT_TRUE(same_pixels(from_path, *image));

    // Two images back to back through one descriptor, then through a handle.
    int fd = ::open(dir.file("two.wox").c_str(), O_RDWR | O_CREAT, 0644);
    const int first = image->write(fd);
    ASSERT_GT(first, 0);
    auto small = direct(3, 3);
    ASSERT_GT(small->write(fd), 0);
    ::lseek(fd, 0, SEEK_SET);
    dDirectImage a, b;
    EXPECT_EQ(a.read(fd), first);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), first); // nothing read beyond the first image
    // The handle continues from the descriptor's current offset, so it delivers the second image
    // only because the first read stopped exactly at the end of its own stream.
    HANDLE handle = dHandleFromDescriptor(fd);
    EXPECT_GT(b.read(handle), 0);
    EXPECT_TRUE(same_pixels(a, *image));
    EXPECT_TRUE(same_pixels(b, *small));
    dWin::CloseHandle(handle);
    ::close(fd);

    EXPECT_EQ(a.read(dir.file("missing").c_str()), dErrOpen);
    EXPECT_EQ(a.error(), dErrOpen);
    EXPECT_EQ(a.write(dir.file("no/folder").c_str()), dErrOpen);
}

TEST(NativeStream, SameSizeFillsTheExistingBuffer) {
    auto image = direct(4, 4);
    Bytes stream = write_image(*image);
    std::vector<uint32_t> pixels(16, 0);
    dDirectImage target;
    // The image is lent the caller's 16 pixels. A stream of the same size has to land in that
    // memory, not in a new allocation; pixels[5] is row 1, column 1, as 1 * 4 + 1 = 5.
    target.set_dimension(4, 4, reinterpret_cast<unsigned char*>(pixels.data()));
    ASSERT_GT(target.read(stream.data(), int(stream.size())), 0);
    EXPECT_EQ(target.buffer(), reinterpret_cast<unsigned char*>(pixels.data()));
    EXPECT_EQ(pixels[5], image->pixels(1)[1]);
}

TEST(NativeStream, CodedPlanesAreDecoded) {
    auto image = direct(50, 31);
    Bytes stream = StreamBuilder().header(0).info(50, 31, 32, 0, 1).raw(coded_planes(*image)).bytes;
    dDirectImage back;
    EXPECT_EQ(back.read(stream.data(), int(stream.size())), int(stream.size()));
    EXPECT_EQ(back.error(), 0);
    EXPECT_TRUE(same_pixels(back, *image));

    // A plane whose codes give too few bytes, and one whose sub-block runs past its count.
    auto other = direct(50, 30);
    // Coded from 30 rows but announced as 31: each plane decodes to 50 * 30 = 1500 bytes where 50
    // * 31 = 1550 are needed.
    Bytes short_planes =
        StreamBuilder().header(0).info(50, 31, 32, 0, 1).raw(coded_planes(*other)).bytes;
    dDirectImage bad;
    EXPECT_EQ(bad.read(short_planes.data(), int(short_planes.size())), dErrCorrupt);
    Bytes overrun = stream;
    overrun[64] = 3; // the first plane's count now ends inside its first sub-block
    overrun[65] = overrun[66] = overrun[67] = 0;
    EXPECT_EQ(bad.read(overrun.data(), int(overrun.size())), dErrCorrupt);
}

TEST(NativeStream, MalformedStreamsAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool pseudo;
        int code;
    };
    auto pixels = [](int n) { return Bytes(size_t(n), 7); };
    // Two sizes sit on either side of the int limit: 30000 x 17000 x 4 is 2040000000 bytes and
    // still fits, so that raw read fails for lack of data, while 0x7FFFFFFF squared does not fit
    // and gives dErrNoMemory. In the coded huge case the count of 5 matches the bytes present, so
    // the codes are at fault and the result is dErrCorrupt; a count of 500 with 5 bytes behind it
    // is a read error.
    const Case cases[] = {
        {"short header", Bytes{'w', 'o', 'x', 0, 0}, false, dErrRead},
        {"wrong magic",
         StreamBuilder().header(0, "wok").info(1, 1, 32, 0).u32(4).raw(pixels(4)).bytes, false,
         dErrMalformed},
        {"short information block", StreamBuilder().header(0).u32(1).bytes, false, dErrRead},
        {"direct stream into a pseudo image",
         StreamBuilder().header(0).info(1, 1, 32, 0).u32(4).raw(pixels(4)).bytes, true,
         dErrMalformed},
        {"pseudo stream with 32 bits",
         StreamBuilder().header(1).info(1, 1, 32, 0).u32(4).raw(pixels(4)).bytes, true,
         dErrMalformed},
        {"colormap stream into an image",
         StreamBuilder().header(2).info(0, 0, 0, 1).u32(4).u32(0).bytes, false, dErrMalformed},
        {"raw count 0", StreamBuilder().header(0).info(1, 1, 32, 0).u32(0).bytes, false, dErrRead},
        {"raw count below the image size",
         StreamBuilder().header(0).info(16777209, 5, 32, 0).u32(5).raw(pixels(5)).bytes, false,
         dErrRead},
        {"raw block cut short",
         StreamBuilder().header(0).info(2, 2, 32, 0).u32(16).raw(pixels(9)).bytes, false, dErrRead},
        {"colormap body of 65536 bytes",
         StreamBuilder().header(1).info(1, 1, 16, 1).u32(65536).bytes, true, dErrMalformed},
        {"colormap body cut short", StreamBuilder().header(1).info(1, 1, 16, 1).u32(8).u32(0).bytes,
         true, dErrRead},
        {"zero width", StreamBuilder().header(0).info(0, 5, 32, 0).u32(4).raw(pixels(4)).bytes,
         false, dErrBadSize},
        {"huge size, few bytes",
         StreamBuilder().header(0).info(30000, 17000, 32, 0).u32(0xFFFFFFFF).raw(pixels(10)).bytes,
         false, dErrRead},
        {"coded huge size",
         StreamBuilder().header(0).info(30000, 17000, 32, 0, 1).u32(5).raw(pixels(5)).bytes, false,
         dErrCorrupt},
        {"coded plane cut short",
         StreamBuilder().header(0).info(300, 170, 32, 0, 1).u32(500).raw(pixels(5)).bytes, false,
         dErrRead},
        {"size beyond an int",
         StreamBuilder().header(0).info(0x7FFFFFFF, 0x7FFFFFFF, 32, 0).u32(4).bytes, false,
         dErrNoMemory},
    };
    for (const auto& c : cases) {
        std::unique_ptr<dImage> image;
        if (c.pseudo)
            image = std::make_unique<dPseudoImage>();
        else
            image = std::make_unique<dDirectImage>();
        image->set_dimension(2, 3, nullptr);
        EXPECT_EQ(image->read(c.bytes.data(), int(c.bytes.size())), c.code) << c.name;
        EXPECT_EQ(image->error(), c.code) << c.name;
        // These three failures must leave the width of 2 set before the read. Nothing is checked
        // about the size after a bad-size or out-of-memory failure.
        if (c.code == dErrRead || c.code == dErrMalformed || c.code == dErrCorrupt) {
            EXPECT_EQ(image->width(), 2) << c.name;
        }
    }
}

TEST(NativeStream, PipesAllocateOnlyWhatArrives) {
    // A pipe cannot tell how much it holds, so the pixels are gathered as they arrive.
    auto through_pipe = [](const Bytes& bytes, dImage& image) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        // One thread writes everything before it reads, so the bytes must fit the pipe's capacity;
        // the two streams here are 78 and 4216 bytes. Closing the write end lets the read meet the
        // end of the data instead of waiting for more.
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(ends[1]);
        int result = image.read(ends[0]);
        ::close(ends[0]);
        return result;
    };
    Bytes huge =
        StreamBuilder().header(0).info(30000, 17000, 32, 0).u32(0xFFFFFFFF).raw(Bytes(10, 1)).bytes;
    dDirectImage image;
    EXPECT_EQ(through_pipe(huge, image), dErrRead);
    EXPECT_EQ(image.width(), 0);

    auto original = direct(61, 17);
    Bytes stream = write_image(*original);
    EXPECT_EQ(through_pipe(stream, image), int(stream.size()));
    EXPECT_TRUE(same_pixels(image, *original));
}

TEST(NativeStream, ColormapStreams) {
    dColormap map(4);
    map.set_color(0, 1, 2, 3, 255);
    map.set_color(3, 4, 5, 6, 0);
    map[1].id = 300; // ids outside the colormap are left out
    Bytes out(200);
    const int written = map.write(out.data(), int(out.size()));
    // The out-of-range id changes neither the entry count nor the body of 4 quads, and entry 1
    // gets its own index as id when read back.
    ASSERT_EQ(written, 16 + 48 + 4 + 16);
    EXPECT_EQ(out[12], 2);      // kind: colormap
    EXPECT_EQ(out[16 + 10], 4); // entry count

    dColormap back;
    EXPECT_EQ(back.read(out.data(), written), written);
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[3].r, 4);
    EXPECT_EQ(back[3].flag, 255);
    EXPECT_EQ(back[1].id, 1);

    dColormap empty;
    EXPECT_EQ(empty.write(out.data(), int(out.size())), 16 + 48 + 4 + 4);

    dGreyscaleColormap grey;
    EXPECT_EQ(grey.read(out.data(), written), dErrFixedColormap);
    EXPECT_EQ(grey.error(), dErrFixedColormap);

    Bytes no_entries = StreamBuilder().header(2).info(0, 0, 0, 0).u32(4).u32(0).bytes;
    EXPECT_EQ(back.read(no_entries.data(), int(no_entries.size())), dErrMalformed);
    EXPECT_EQ(back.read("/no/such/palette"), dErrOpen);
    EXPECT_EQ(back.error(), dErrMalformed); // a path that cannot be opened leaves the status

    // With the system colours reserved, quads 0-9 and 246-255 are not taken over.
    StreamBuilder full;
    full.header(2).info(0, 0, 0, 256).u32(1024);
    for (int i = 0; i < 256; ++i)
        full.u8(7).u8(7).u8(7).u8(0);
    dColormap reserved(256);
    // Set before the read, which then leaves the ten entries at each end alone. The stream says 7
    // for each component, so the 0 at index 0 and the 255 at index 255 cannot come from it, while
    // 10 and 245, the first and last free entries, take the 7.
    reserved.set_wsc(1);
    ASSERT_GT(reserved.read(full.bytes.data(), int(full.bytes.size())), 0);
    EXPECT_EQ(reserved[0].r, 0);
    EXPECT_EQ(reserved[255].r, 255);
    EXPECT_EQ(reserved[10].r, 7);
    EXPECT_EQ(reserved[245].r, 7);
}

TEST(NativeImageFile, ReadsEitherKindAndWrites) {
    auto image = direct(5, 4);
    Bytes stream = write_image(*image);
    dImageFile* file = dReadImageFile(stream.data(), int(stream.size()), nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->image()->color_class(), dDirectImageClass);
    EXPECT_TRUE(same_pixels(*file->image(), *image));
    Bytes again(stream.size());
    EXPECT_EQ(dWriteImageFile(file, again.data(), int(again.size())), int(stream.size()));
    EXPECT_EQ(again, stream);
    dDestroyImageFile(file);

    auto pseudo = pseudo_with_three_colors();
    Bytes pseudo_stream = write_image(*pseudo);
    file = dReadImageFile(pseudo_stream.data(), int(pseudo_stream.size()), nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->image()->color_class(), dPseudoImageClass);
    dDestroyImageFile(file);

    Bytes bmp = {'B', 'M', 0, 0, 0, 0};
    // Padded to the length of a header and information block, so the refusal is due to the content
    // and not to a short input.
    bmp.resize(64, 0);
    EXPECT_EQ(dReadImageFile(bmp.data(), int(bmp.size()), nullptr), nullptr);
    EXPECT_EQ(dReadImageFile("/no/such/file", nullptr), nullptr);

    dImageFile base;
    EXPECT_EQ(base.read(bmp.data(), int(bmp.size())), dErrFailure);
    EXPECT_EQ(base.image(), nullptr);
    EXPECT_EQ(base.write(again.data(), int(again.size())), dErrNoSource);
    EXPECT_EQ(base.error(), dErrNoSource);
    EXPECT_EQ(base.read("/no/such/file"), dErrOpen);
    EXPECT_EQ(base.error(), dErrOpen);
    EXPECT_EQ(dWriteImageFile(nullptr, again.data(), int(again.size())), dErrNoSource);
    EXPECT_EQ(dWriteImageFile(nullptr, "/tmp/x"), dErrNoSource);

    TempDir dir;
    // The unique_ptr still deletes the image, so base must not delete it as well. base is declared
    // later and destroyed first, so its pointer stays valid for its whole life.
    base.set_image(image.get(), false);
    auto path = dir.file("file.wox");
    EXPECT_EQ(dWriteImageFile(&base, path.c_str()), int(stream.size()));
    dMonitorArg monitor;
    file = dReadImageFile(path.c_str(), &monitor);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(same_pixels(*file->image(), *image));
    dDestroyImageFile(file);
}

TEST(NativeStream, RowPaddingIsWrittenAsZeros) {
    // Rows of 3 palette pixels take 6 bytes and are padded to 8. A buffer the image
    // allocates starts with zero padding; one the caller hands over may hold anything
    // there, and the stream still carries zeros.
    std::vector<uint16_t> caller(2 * 4, 0xABCD);
    dPseudoImage given;
    ASSERT_EQ(
        given.set_image(3, 2, reinterpret_cast<unsigned char*>(caller.data()), dReferenceBuffer),
        0);
    std::unique_ptr<dPseudoImage> made = pseudo_with_three_colors();
    EXPECT_EQ(made->pixels(0)[3], 0);
    EXPECT_EQ(made->pixels(1)[3], 0);
    for (const dPseudoImage* image : {&given, made.get()}) {
        const Bytes stream = write_image(*image);
        ASSERT_GE(stream.size(), 16u);
        // The pixel block ends the stream, so the last 16 bytes are the two rows whether or not a
        // colormap stands before them.
        const unsigned char* rows = stream.data() + stream.size() - 16;
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(std::memcmp(rows + 8 * y, image->pixels(y), 6), 0) << "row " << y;
            EXPECT_EQ(rows[8 * y + 6], 0) << "row " << y;
            EXPECT_EQ(rows[8 * y + 7], 0) << "row " << y;
        }
    }
}

TEST(NativeStream, RowPaddingIsReadAsZeros) {
    // The stream's padding bytes (6 and 7 of each 8-byte row) hold stray values; the image
    // read keeps zeros there, raw or coded, and writes the stream it would have written.
    std::unique_ptr<dPseudoImage> image = pseudo_with_three_colors();
    const Bytes clean = write_image(*image);
    Bytes raw = clean;
    for (size_t row = raw.size() - 16; row < raw.size(); row += 8)
        raw[row + 6] = raw[row + 7] = 0xEE;
    dPseudoImage stray;
    ASSERT_EQ(stray.set_dimension(3, 2, nullptr), 0);
    for (int y = 0; y < 2; ++y)
        stray.pixels(y)[3] = 0xEEEE;
    StreamBuilder coded;
    // With 0 entries the planes follow the information block directly. Each 8-byte row is two
    // 4-byte groups and its padding is bytes 2 and 3 of the second, so the stray values land in
    // planes 2 and 3, at positions 1 and 3.
    coded.header(1).info(3, 2, 16, 0, 1).raw(coded_planes(stray));
    for (const Bytes* stream : {&raw, &coded.bytes}) {
        dPseudoImage back;
        ASSERT_EQ(back.read(stream->data(), int(stream->size())), int(stream->size()));
        EXPECT_EQ(back.pixels(0)[3], 0);
        EXPECT_EQ(back.pixels(1)[3], 0);
    }
    dPseudoImage back;
    ASSERT_GT(back.read(raw.data(), int(raw.size())), 0);
    EXPECT_EQ(write_image(back), clean);
}
