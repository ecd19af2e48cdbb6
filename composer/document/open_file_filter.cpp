#include "composer/document/open_file_filter.h"

#include "toolkit/v_generic.h"

namespace {

/// File patterns of the formats whose readers bind themselves to the loader.
struct BoundFormat {
    int format;
    const char* patterns;
};
constexpr BoundFormat kBoundFormats[] = {
    {vLoaderJPEG, " *.jpg *.jpeg *.jpe"}, {vLoaderTIFF, " *.tif *.tiff *.wxl"},
    {vLoaderFlashPix, " *.fpx"},          {vLoaderPhotoCD, " *.pcd"},
    {vLoaderMetafile, " *.wmf *.emf"},
};

} // namespace

std::string ReadablePicturePatterns() {
    // The loader's own formats: BMP, GIF, PNG, X bitmaps and image containers.
    std::string pictures = "*.bmp *.gif *.png *.xbm *.mimg";
    for (const BoundFormat& bound : kBoundFormats)
        if (vLoaderReads(bound.format)) pictures += bound.patterns;
    return pictures;
}

std::string OpenFileFilter() {
    const std::string pictures = ReadablePicturePatterns();
    return "All supported files (*.mif " + pictures + ");;Glyphon Files (*.mif);;Pictures (" +
           pictures + ");;All Files (*)";
}
