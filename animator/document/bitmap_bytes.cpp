/*
 * Turns a BMP file or a packed DIB into a true-colour image by cutting off the file header, if
 * there is one, and reading both the same way.
 */
#include "animator/document/bitmap_bytes.h"

#include <climits>
#include <memory>

#include "formats/bmp/bmp_image.h"
#include "formats/bmp/bmp_image_exports.h"
#include "formats/bmp/bmp_transform.h"

namespace {

constexpr size_t kBmpFileHeader = 14;

struct BmpDeleter {
    void operator()(dBMPImage* image) const { dDestroyBMPImage(image); }
};

} // namespace

dDirectImage* ReadBitmapBytes(std::span<const uint8_t> bytes) {
    const bool file = bytes.size() >= kBmpFileHeader && bytes[0] == 'B' && bytes[1] == 'M';
    if (file) bytes = bytes.subspan(kBmpFileHeader);
    // Bytes that are just a 14-byte file header are empty by now. The upper limit is there because
    // read takes its length as an int.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    std::unique_ptr<dBMPImage, BmpDeleter> bmp(dCreateBMPImage());
    if (!bmp) return nullptr;
    // Tells the reader that the data starts at the DIB header, which holds for both kinds of input
    // after the cut.
    bmp->set_dib(1);
    if (bmp->read(bytes.data(), int(bytes.size())) <= 0) return nullptr;
    return dBMPTransformDirectImage(bmp.get());
}
