// Writes the small FlashPix sample files with the library's own FlashPix writer:
//   make_fpx_samples <folder> [more folders...]
// The samples are committed (tests/data/fpx and the fuzz corpus fuzz/corpus/fpx); rerun
// this only to change them.

#include <cstdio>
#include <string>

#include "formats/fpx/fpx_image_file.h"
#include "support/fpx_fixtures.h"

int main(int argc, char** argv) {
    const dDirectImage colour = fpx_test_image(96, 80);
    const dPseudoImage grey = fpx_grey_image(40, 24);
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
