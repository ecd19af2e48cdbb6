/*
 * Wraps dBMPImage in free functions that report failure by a null pointer or a negative code.
 * Creating and reading return a new image that the caller owns and gives back to dDestroyBMPImage.
 * The writers with a const image store it as it stands, while those with rle and os2 go through
 * write_as, which first changes the image's header.
 */
#include "formats/bmp/bmp_image_exports.h"

#include <new>

namespace {

// The caller receives either a fully read image or null. The error code is lost with the deleted
// image.
template <class Read> dBMPImage* read_new(const dMonitorArg* monitor, Read&& read) {
    auto* image = new (std::nothrow) dBMPImage;
    if (!image) return nullptr;
    // Must precede read, which takes its progress monitor from the image.
    image->set_monitor_arg(monitor);
    if (read(image) > 0) return image;
    delete image;
    return nullptr;
}

// The new OS/2 flag and compression stay in the caller's image after the call, whether or not the
// write succeeds.
template <class Write> int write_as(dBMPImage* image, int rle, int os2, Write&& write) {
    if (!image) return dErrNoSource;
    image->set_os2(os2);
    auto& h = image->info().header;
    // RLE needs bottom-up rows: with rle set, an 8-bit image of height 10 gets BI_RLE8, and one of
    // height -10 keeps BI_RGB.
    const bool bottom_up = h.biHeight >= 0;
    h.biCompression = BI_RGB;
    if (rle && bottom_up && h.biBitCount == 4) h.biCompression = BI_RLE4;
    if (rle && bottom_up && h.biBitCount == 8) h.biCompression = BI_RLE8;
    // dBMPImage::write answers an RLE header with dErrUnsupported and writes nothing.
    return write(image);
}

} // namespace

dBMPImage* dCreateBMPImage() {
    return new (std::nothrow) dBMPImage;
}

dBMPImage* dCreateBMPImage(const dBMPImage* src) {
    if (!src) return dCreateBMPImage();
    auto* copy = new (std::nothrow) dBMPImage(*src);
    // A constructor cannot return a code, so a failed copy is detected through the new image's
    // status.
    if (copy && copy->error()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Bits that are given are referenced, so they must outlive the image; null bits make it allocate
// its own raster. A null info yields null.
dBMPImage* dCreateBMPImage(const BMP_Info* info, unsigned char* bits) {
    auto* image = new (std::nothrow) dBMPImage;
    if (image && image->set_dimension(info, bits) != dOk) {
        delete image;
        return nullptr;
    }
    return image;
}

// Accepts null, as delete does.
void dDestroyBMPImage(dBMPImage* image) {
    delete image;
}

dBMPImage* dReadBMPImage(const unsigned char* buffer, int length, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImage* image) { return image->read(buffer, length); });
}

dBMPImage* dReadBMPImage(const char* path, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImage* image) { return image->read(path); });
}

dBMPImage* dReadBMPImage(int descriptor, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImage* image) { return image->read(descriptor); });
}

dBMPImage* dReadBMPImage(HANDLE handle, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImage* image) { return image->read(handle); });
}

int dWriteBMPImage(const dBMPImage* image, unsigned char* buffer, int capacity) {
    return image ? image->write(buffer, capacity) : dErrNoSource;
}

int dWriteBMPImage(const dBMPImage* image, const char* path) {
    return image ? image->write(path) : dErrNoSource;
}

int dWriteBMPImage(const dBMPImage* image, int descriptor) {
    return image ? image->write(descriptor) : dErrNoSource;
}

int dWriteBMPImage(const dBMPImage* image, HANDLE handle) {
    return image ? image->write(handle) : dErrNoSource;
}

int dWriteBMPImage(dBMPImage* image, unsigned char* buffer, int capacity, int rle, int os2) {
    return write_as(image, rle, os2, [&](dBMPImage* i) { return i->write(buffer, capacity); });
}

int dWriteBMPImage(dBMPImage* image, const char* path, int rle, int os2) {
    return write_as(image, rle, os2, [&](dBMPImage* i) { return i->write(path); });
}

int dWriteBMPImage(dBMPImage* image, int descriptor, int rle, int os2) {
    return write_as(image, rle, os2, [&](dBMPImage* i) { return i->write(descriptor); });
}

int dWriteBMPImage(dBMPImage* image, HANDLE handle, int rle, int os2) {
    return write_as(image, rle, os2, [&](dBMPImage* i) { return i->write(handle); });
}
