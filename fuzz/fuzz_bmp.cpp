// The BMP readers on arbitrary bytes: the bitmap as stored (file and packed-DIB modes), the
// file class into palette and direct images, and the header description. What reads must
// write and read back to the same raster, or to the same colours of a direct image (written
// as 32-bit BI_RGB, which holds no alpha).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/model/image.h"
#include "formats/bmp/bmp_image.h"
#include "formats/bmp/bmp_image_file.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void bitmap_round_trip(const uint8_t* data, int length, int dib) {
    dBMPImage image;
    image.set_dib(dib);
    if (image.read(data, length) <= 0) return;
    auto& h = image.info().header;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) h.biCompression = BI_RGB;
    const long long room = (long long)image.size() + 14 + 40 + 256 * 4 + 12;
    if (room > INT32_MAX) return;
    const int capacity = int(room);
    auto* out = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
    const int written = image.write(out, capacity);
    check(written > 0);
    dBMPImage again;
    again.set_dib(dib);
    check(again.read(out, written) == written);
    check(again.size() == image.size() &&
          std::memcmp(again.bits(), image.bits(), size_t(image.size())) == 0);
    std::free(out);
}

// A 32-bit BI_RGB file stores no alpha: the colours must come back, the alpha read from
// bit fields cannot.
bool same_colours(const dDirectImage& a, const dDirectImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (((a.pixels(y)[x] ^ b.pixels(y)[x]) & 0xFFFFFFu) != 0) return false;
    return true;
}

void file_round_trip(const uint8_t* data, int length, int32_t ops) {
    dBMPImageFile file;
    file.set_read_ops(ops);
    if (file.read(data, length) <= 0) return;
    const dImage* image = file.image();
    const bool direct = image->color_class() == dDirectImageClass;
    check(file.set_compression(BI_RGB, nullptr) == 0);
    check(file.set_bit_count(direct ? 32 : 8) == 0);
    // A bit-field header's colour count was never read; without the masks it would count.
    if (direct) file.set_clr_used(0);
    const long long room = 4LL * image->width() * image->height() + 14 + 40 + 256 * 4;
    if (room > INT32_MAX) return;
    const int capacity = int(room);
    auto* out = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
    const int written = file.write(out, capacity);
    check(written > 0);
    dBMPImageFile again;
    again.set_read_ops(ops);
    check(again.read(out, written) == written);
    const dImage* copy = again.image();
    check(copy->color_class() == image->color_class() && copy->size() == image->size());
    if (direct)
        check(same_colours(*static_cast<const dDirectImage*>(copy),
                           *static_cast<const dDirectImage*>(image)));
    else
        check(std::memcmp(copy->buffer(), image->buffer(), size_t(image->size())) == 0);
    std::free(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small inputs keep the rasters an RLE stream may declare small too.
    if (size > (1u << 16)) return 0;
    const int length = int(size);

    dImageInfo info;
    dImageFile::read_imageinfo(info, data, length);
    bitmap_round_trip(data, length, 0);
    bitmap_round_trip(data, length, 1);
    file_round_trip(data, length, 0);
    file_round_trip(data, length, dBMPReadDirect);
    return 0;
}
