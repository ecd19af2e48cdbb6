// The FlashPix layout: files read back in an independent reader (Pillow's FlashPix reader)
// with the pixels written, the viewing transform applied when drawing, single-colour
// tiles, and damaged files refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/fpx/fpx_image_file.h"
#include "fpx/fpx.h"
#include "support/fpx_fixtures.h"
#include "support/temp_dir.h"

namespace {

/// A Python with Pillow's FlashPix reader, or empty when there is none.
std::string pillow_python() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe =
            std::string(python) + " -c 'import olefile, PIL.FpxImagePlugin' 2>/dev/null";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

struct PillowImage {
    std::string mode;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

/// The file as Pillow reads it; an empty mode when Pillow refuses it.
PillowImage read_with_pillow(const std::string& python, const TempDir& dir,
                             const std::string& path) {
    const std::string script = std::string(QUOR_TEST_DATA) + "/../scripts/pillow_fpx_pixels.py";
    const std::string raw = dir.file("pillow.raw"), said = dir.file("pillow.txt");
    const std::string command =
        python + " " + script + " " + path + " " + raw + " > " + said + " 2>/dev/null";
    PillowImage image;
    if (std::system(command.c_str()) != 0) return image;
    std::ifstream(said) >> image.mode >> image.width >> image.height;
    image.pixels = TempDir::read(raw);
    return image;
}

dDirectImage opaque_image(int width, int height) {
    dDirectImage image = fpx_test_image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels(y)[x] |= 0xFF000000;
    return image;
}

int premultiplied(int colour, int alpha) {
    return (colour * alpha + 127) / 255;
}

/// What Pillow shows of an image the file class wrote: colour premultiplied by alpha (the
/// file stores it so and Pillow hands it out as stored), alpha only where it is not full.
std::vector<unsigned char> expected_pixels(const dImage& image, const std::string& mode) {
    std::vector<unsigned char> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int r, g, b, a;
            if (image.color_class() == dPseudoImageClass) {
                const uint16_t p = static_cast<const dPseudoImage&>(image).pixels(y)[x];
                r = g = b = p & 0xFF, a = p >> 8;
            } else {
                const uint32_t p = static_cast<const dDirectImage&>(image).pixels(y)[x];
                r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF, a = p >> 24;
            }
            if (mode == "L") {
                out.push_back((unsigned char)(r));
                continue;
            }
            for (int c : {r, g, b})
                out.push_back((unsigned char)(premultiplied(c, a)));
            if (mode == "RGBA") out.push_back((unsigned char)(a));
        }
    return out;
}

/// The pixels our own reader draws from path, in Pillow's order for mode.
std::vector<unsigned char> own_pixels(const std::string& path, const std::string& mode) {
    dFPXImageFile file;
    EXPECT_GT(file.read(path.c_str(), -1), 0) << path;
    return file.image() ? expected_pixels(*file.image(), mode) : std::vector<unsigned char>{};
}

/// Writes a file through the toolkit: a width x height RGB image of pixels(x, y, channel).
template <class Pixel>
std::string toolkit_file(const TempDir& dir, const char* name, int width, int height,
                         int compression, const float* transform, Pixel&& pixel) {
    const std::string path = dir.file(name);
    FpxColorSpace space;
    space.count = 3;
    space.codes[0] = FPX_RED, space.codes[1] = FPX_GREEN, space.codes[2] = FPX_BLUE;
    dFPXImageFile keeps_toolkit_started;
    FpxImage* image = nullptr;
    EXPECT_EQ(FpxCreateImage(path.c_str(), (unsigned long)width, (unsigned long)height, 64, 64,
                             &space, 0, compression, &image),
              FPX_OK);
    if (!image) return path;
    if (transform) FpxSetViewingTransform(image, transform);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * width + x) * 3 + c] = (unsigned char)(pixel(x, y, c));
    FpxImageDesc desc;
    desc.count = 3;
    for (int i = 0; i < 3; ++i)
        desc.components[i] = {space.codes[i], 0, 0, 0, 3, 3L * width, pixels.data() + i};
    EXPECT_EQ(FpxWriteRectangle(image, 0, 0, width - 1, height - 1, &desc), FPX_OK);
    FpxCloseImage(image);
    return path;
}

uint32_t pixel_at(const dFPXImageFile& file, int x, int y) {
    return static_cast<const dDirectImage*>(file.image())->pixels(y)[x];
}

} // namespace

TEST(FpxLayout, FilesOpenWithTheSamePixelsInPillow) {
    const std::string python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "Pillow's FlashPix reader is missing (python3-pil, python3-olefile)";
    TempDir dir;
    const dDirectImage colour = opaque_image(100, 70);
    const dDirectImage translucent = fpx_test_image(100, 70);
    const dPseudoImage grey = fpx_grey_image(70, 40, true);
    const dPseudoImage grey_alpha = fpx_grey_image(70, 40, false);
    struct Case {
        const char* name;
        const dImage* image;
        bool jpeg;
        const char* mode;
    } cases[] = {
        {"colour", &colour, false, "RGB"},     {"translucent", &translucent, false, "RGBA"},
        {"grey", &grey, false, "L"},           {"grey_alpha", &grey_alpha, false, "RGBA"},
        {"colour_jpeg", &colour, true, "RGB"}, {"grey_jpeg", &grey, true, "L"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".fpx");
        ASSERT_GT(write_fpx(*c.image, path, c.jpeg), 0) << c.name;
        const PillowImage seen = read_with_pillow(python, dir, path);
        ASSERT_EQ(seen.mode, c.mode) << c.name;
        EXPECT_EQ(seen.width, c.image->width()) << c.name;
        EXPECT_EQ(seen.height, c.image->height()) << c.name;
        // JPEG tiles decode alike in both readers: compare with what ours draws.
        const std::vector<unsigned char> expected =
            c.jpeg ? own_pixels(path, c.mode) : expected_pixels(*c.image, c.mode);
        ASSERT_EQ(seen.pixels.size(), expected.size()) << c.name;
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(seen.pixels[i]) - int(expected[i])));
        EXPECT_LE(worst, c.jpeg ? 2 : 0) << c.name;
    }
}

TEST(FpxLayout, DrawingAppliesTheViewingTransform) {
    TempDir dir;
    const auto pixel = [](int x, int y, int c) { return c == 0 ? x * 16 : c == 1 ? y * 30 : 7; };
    const float quarter[8] = {0, -1, 0, 0, 1, 0, 0, 0};
    const std::string path = toolkit_file(dir, "turned.fpx", 16, 8, FPX_NONE, quarter, pixel);
    dFPXImageFile file;
    ASSERT_GT(file.read(path.c_str(), -1), 0);
    ASSERT_EQ(file.width(), 8);
    ASSERT_EQ(file.height(), 16);
    // A quarter turn: the output's column u is the stored row u, read from the right.
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 8; ++u) {
            const uint32_t p = pixel_at(file, u, v);
            ASSERT_EQ(int((p >> 16) & 0xFF), (15 - v) * 16) << u << "," << v;
            ASSERT_EQ(int((p >> 8) & 0xFF), u * 30) << u << "," << v;
        }

    const float mirror[8] = {-1, 0, 0, 16, 0, 1, 0, 0};
    const std::string flipped = toolkit_file(dir, "mirror.fpx", 16, 8, FPX_NONE, mirror, pixel);
    dFPXImageFile mirrored;
    ASSERT_GT(mirrored.read(flipped.c_str(), -1), 0);
    EXPECT_EQ(mirrored.width(), 16);
    EXPECT_EQ(int((pixel_at(mirrored, 0, 3) >> 16) & 0xFF), 15 * 16);
    EXPECT_EQ(int((pixel_at(mirrored, 15, 3) >> 16) & 0xFF), 0);
}

TEST(FpxLayout, SingleColourTilesReadBack) {
    TempDir dir;
    // The left tile is one colour, the right one a gradient, the edge tiles cut short.
    const auto pixel = [](int x, int y, int c) {
        return x < 64 ? 40 + c * 50 : (x + y + c) & 0xFF;
    };
    const std::string path =
        toolkit_file(dir, "single.fpx", 100, 70, FPX_SINGLE_COLOR, nullptr, pixel);
    const std::string raw = toolkit_file(dir, "raw.fpx", 100, 70, FPX_NONE, nullptr, pixel);
    EXPECT_LT(TempDir::read(path).size(), TempDir::read(raw).size());
    dFPXImageFile file;
    ASSERT_GT(file.read(path.c_str(), -1), 0);
    for (int y : {0, 63, 64, 69})
        for (int x : {0, 63, 64, 99}) {
            const uint32_t p = pixel_at(file, x, y);
            EXPECT_EQ(int((p >> 16) & 0xFF), pixel(x, y, 0)) << x << "," << y;
            EXPECT_EQ(int(p & 0xFF), pixel(x, y, 2)) << x << "," << y;
            EXPECT_EQ(p >> 24, 255u);
        }
}

TEST(FpxLayout, DamagedFilesAreRefused) {
    TempDir dir;
    const dDirectImage image = opaque_image(80, 70);
    const std::string path = dir.file("whole.fpx");
    ASSERT_GT(write_fpx(image, path), 0);
    const std::vector<unsigned char> whole = TempDir::read(path);
    // Cutting the file anywhere leaves a file that is refused or read, never a crash.
    for (size_t keep : {size_t(512), whole.size() / 2, whole.size() - 100}) {
        const std::string cut = dir.write(
            "cut.fpx", std::vector<unsigned char>(whole.begin(), whole.begin() + long(keep)));
        dFPXImageFile file;
        const int read = file.read(cut.c_str(), -1);
        EXPECT_TRUE(read < 0 || read == image.size()) << keep;
    }
    dFPXImageFile file;
    EXPECT_EQ(file.read(dir.write("text.fpx", {'t', 'e', 'x', 't'}).c_str(), -1), dErrOpen);
    // Sizes, counts and offsets beyond what the file holds (the fuzz target's crashers):
    // refused, but for a table count or a transform beyond use, which are passed over.
    const auto crashers =
        std::filesystem::path(QUOR_TEST_DATA) / ".." / ".." / "fuzz" / "crashers" / "fpx";
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(crashers)) {
        dFPXImageFile hostile;
        const int read = hostile.read(entry.path().c_str(), -1);
        const std::string name = entry.path().filename().string();
        if (name == "jpeg_tables_beyond_count" || name == "transform_of_endless_values") {
            EXPECT_EQ(read, 80 * 96 * 4) << name;
            continue;
        }
        EXPECT_LT(read, 0) << name;
        EXPECT_EQ(hostile.image(), nullptr) << name;
        ++refused;
    }
    EXPECT_GT(refused, 0);
}
