// Writes the small FlashPix sample files with the library's own FlashPix writer:
//   make_fpx_samples <folder> [more folders...]
// The samples are committed (tests/data/fpx and the fuzz corpus fuzz/corpus/fpx); rerun
// this only to change them.

#include <cstdio>
#include <string>

#include "formats/fpx/fpx_image_file.h"
#include "support/fpx_fixtures.h"

namespace {

dPseudoImage grey_image(int width, int height) {
    dPseudoImage grey;
    grey.set_dimension(width, height, nullptr);
    dColormap map(256);
    for (int i = 0; i < 256; ++i)
        map.set_color(i, i, i, i, 255);
    grey.set_colormap(map);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.pixels(y)[x] = uint16_t((255 - x) << 8 | ((x + y) & 0xFF));
    return grey;
}

} // namespace

int main(int argc, char** argv) {
    const dDirectImage colour = fpx_test_image(96, 80);
    const dPseudoImage grey = grey_image(40, 24);
    for (int i = 1; i < argc; ++i) {
        const std::string folder = argv[i];
        FpxSummaryInfo summary;
        summary.flags = 1u << FpxTitle;
        summary.title = const_cast<char*>("Sample");
        dFPXImageFile jpeg;
        jpeg.set_image(&colour, false);
        jpeg.set_encoding(dEncodingJPEG);
        jpeg.set_summary_info(&summary);
        if (jpeg.write((folder + "/colour_jpeg.fpx").c_str()) <= 0 ||
            write_fpx(grey, folder + "/grey_alpha.fpx") <= 0) {
            std::fprintf(stderr, "cannot write the samples into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
