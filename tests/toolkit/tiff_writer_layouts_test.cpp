// Every layout the library's TIFF writer makes opens both in the TIFF file class and through
// the toolkit's image handle, at its size and with its pixels.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/fixed_colormaps.h"
#include "core/model/image.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/tiff/tiff_image_file.h"
#include "support/temp_dir.h"
#include "toolkit/v_image_handle.h"

namespace {

// What the writer is given: palette pages (index and alpha samples), grey pages, RGBA pages
// and Exif pages (YCbCr strips).
enum class Kind { Palette, PaletteWithAlpha, Grey, Opaque, WithAlpha, Exif };

// One case of the test: what to draw, how to compress it and at what size. The name serves only
// the failure messages.
struct Layout {
    const char* name;
    Kind kind;
    int compression; // 1 none, 5 LZW with the predictor
    int width, height;
};

// Computes the pixel from its position alone, so the expected value can be worked out again after
// reading without keeping the picture. For WithAlpha at x = 10, y = 4 the alpha is 74, and the
// component at bit 16 goes from 30 to 30 * 74 / 255 = 8.
uint32_t direct_pixel(Kind kind, int x, int y) {
    const uint32_t alpha = kind == Kind::WithAlpha ? uint32_t(x * 7 + y) & 0xFF : 0xFF;
    // Associated alpha: no component above the alpha.
    auto c = [alpha](int v) { return uint32_t(v & 0xFF) * alpha / 255; };
    return alpha << 24 | c(x * 3) << 16 | c(y * 5) << 8 | c(x + y);
}

// Draws the page in memory: direct pixels for the RGBA and Exif kinds, palette samples with a
// colormap for the others. The caller owns the image.
std::unique_ptr<dImage> picture(Kind kind, int width, int height) {
    if (kind == Kind::Opaque || kind == Kind::WithAlpha || kind == Kind::Exif) {
        auto image = std::make_unique<dDirectImage>();
        image->set_dimension(width, height, nullptr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->pixels(y)[x] = direct_pixel(kind, x, y);
        return image;
    }
    auto image = std::make_unique<dPseudoImage>();
    image->set_dimension(width, height, nullptr);
    if (kind == Kind::Grey) {
        image->set_colormap(dGreyscaleColormap());
    } else {
        // Entry i is (i, 255 - i, i / 2), so entry 0 is (0, 255, 0) and the map is no grey ramp.
        dColormap map(256);
        for (int i = 0; i < 256; ++i)
            map.set_color(i, i, 255 - i, i / 2, 255);
        image->set_colormap(map);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In PaletteWithAlpha every third column, starting at 0, is translucent; the other
            // samples are opaque.
            const int alpha = kind == Kind::PaletteWithAlpha && x % 3 == 0 ? 0x40 : 0xFF;
            // The alpha sits in the high byte and the palette index in the low one: x = 3, y = 1
            // with alpha 0x40 gives 0x400A.
            image->pixels(y)[x] = uint16_t(alpha << 8 | ((x * 3 + y) & 0xFF));
        }
    return image;
}

bool write(const Layout& l, const std::string& path) {
    auto image = picture(l.kind, l.width, l.height);
    dTIFImageFile file;
    file.set_compression(l.compression);
    // Declared outside the branch so that the record is still alive while write runs below.
    ExifDirInfo exif;
    if (l.kind == Kind::Exif) {
        exif.ExifVersion.Set("0220", 4);
        file.Set_exif(&exif);
        file.set_tiff_type(1);
    }
    // The unique_ptr keeps the picture and frees it; file is declared later and so is destroyed
    // first.
    file.set_image(image.get(), false);
    return file.write(path.c_str()) > 0;
}

TEST(TiffWriterLayouts, EveryLayoutOpensInTheFileClassAndTheHandle) {
    std::vector<Layout> layouts;
    const std::pair<const char*, Kind> kinds[] = {{"palette", Kind::Palette},
                                                  {"palette with alpha", Kind::PaletteWithAlpha},
                                                  {"grey", Kind::Grey},
                                                  {"opaque RGBA", Kind::Opaque},
                                                  {"RGBA with alpha", Kind::WithAlpha},
                                                  {"Exif YCbCr", Kind::Exif}};
    // Six kinds, two compressions and three sizes make 36 layouts; 101 x 33 has odd sides and 1 x
    // 1 is the smallest page.
    for (auto [name, kind] : kinds)
        for (int compression : {1, 5})
            for (auto [w, h] : {std::pair{100, 100}, {101, 33}, {1, 1}})
                layouts.push_back({name, kind, compression, w, h});
    // At four bytes a pixel this page holds 256,000,000 bytes, far more than the others.
    layouts.push_back({"opaque RGBA", Kind::Opaque, 5, 8000, 8000});

    TempDir dir;
    const std::string path = dir.file("page.tif");
    for (const Layout& l : layouts) {
        const std::string what = std::string(l.name) + ", compression " +
                                 std::to_string(l.compression) + ", " + std::to_string(l.width) +
                                 " x " + std::to_string(l.height);
        // Fatal, because after a failed write the shared path could still hold the previous
        // layout's page, which would then be read instead.
        ASSERT_TRUE(write(l, path)) << what;
        dTIFImageFile file;
        // A successful read returns the number of pixels, 3333 for 101 x 33.
        EXPECT_EQ(file.read(path.c_str()), l.width * l.height) << what << ": " << file.error();
        vImageHandle handle;
        ASSERT_TRUE(handle.load_file(path.c_str())) << what;
        int width = 0, height = 0;
        handle.loader().size(width, height);
        EXPECT_EQ(width, l.width) << what;
        EXPECT_EQ(height, l.height) << what;
        // Pixels are compared for the RGBA kinds alone. The other kinds are checked by size, among
        // them Exif, whose conversion to YCbCr can round the components.
        if (l.kind == Kind::Opaque || l.kind == Kind::WithAlpha) {
            // Detaching passes the image to the unique_ptr, which frees it at the end of this
            // pass.
            std::unique_ptr<dImage> image(handle.loader_to_change()->detach_image());
            ASSERT_NE(image, nullptr) << what;
            // Guards the static_cast below.
            ASSERT_EQ(image->type(), dDirectImageType) << what;
            // The last pixel of the last row, (100, 32) for 101 x 33, is where a wrong row length
            // or a missing strip would show.
            const int x = l.width - 1, y = l.height - 1;
            EXPECT_EQ(static_cast<dDirectImage&>(*image).pixels(y)[x], direct_pixel(l.kind, x, y))
                << what;
        }
    }
}

} // namespace
