/*
 * Holds one image, loads and stores it as a native stream, and recognises file formats by their
 * first bytes. The image is either owned or borrowed: owned_ decides whether release_image deletes
 * it, and a new image is taken in only after the old one is released. Buffers, paths, descriptors
 * and handles are wrapped into a stream and end in the InputData or OutputData overload. The info
 * calls find the file type, then hand the rewound stream to a reader chosen by that type.
 */
#include "core/model/image_file.h"

#include <cstring>
#include <new>

#include "core/io/stream_overloads.h"
#include "core/model/image_info_readers.h"

namespace {

// An image that is neither a dDirectImage nor a dPseudoImage gives null, as does failing memory;
// copy_in reports both as dErrNoMemory.
dImage* deep_copy(const dImage& image) {
    if (image.color_class() == dDirectImageClass) {
        if (auto* direct = dynamic_cast<const dDirectImage*>(&image))
            return new (std::nothrow) dDirectImage(*direct);
    } else if (auto* pseudo = dynamic_cast<const dPseudoImage*>(&image)) {
        return new (std::nothrow) dPseudoImage(*pseudo);
    }
    return nullptr;
}

// The number of first bytes the type tests look at.
constexpr int signature_bytes = 30;

// Compares by length, not as a string, because some signatures contain zero bytes.
bool starts_with(const unsigned char* bytes, const char* text, int n) {
    return std::memcmp(bytes, text, size_t(n)) == 0;
}

// Needs at least 16 readable bytes, since the furthest test looks at b[15].
int type_of_signature(const unsigned char* b) {
    static const unsigned char png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (starts_with(b, "wox", 3)) return dFileWOX;
    if (starts_with(b, "GIF87a", 6) || starts_with(b, "GIF89a", 6)) return dFileGIF;
    if (b[0] == 'B' && b[1] == 'M') return dFileBMP;
    // An OS/2 bitmap array header in front of a bitmap file header.
    if (b[0] == 'B' && b[1] == 'A' && b[14] == 'B' && b[15] == 'M') return dFileBMP;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return dFileJPEG;
    // The marker at offset 8 tells a WOX file from a TIFF with the same first four bytes, so it is
    // tested before dFileTIFF is answered.
    if (starts_with(b, "MM\0*", 4) || starts_with(b, "II*\0", 4))
        return starts_with(b + 8, "WOX\0", 4) ? dFileWOX : dFileTIFF;
    // BigTIFF, which the TIFF library reads as any other TIFF.
    if (starts_with(b, "MM\0+", 4) || starts_with(b, "II+\0", 4)) return dFileTIFF;
    if (std::memcmp(b, png_signature, 8) == 0) return dFilePNG;
    return dFileUnknown;
}

} // namespace

// The status starts fresh, and the new file owns a deep copy even where other only borrows its
// image. A failed copy leaves no image and an error in the status.
dImageFile::dImageFile(const dImageFile& other)
    : dStatusBase(), dMonitorBase(other), read_ops_(other.read_ops_) {
    if (other.image_) copy_in(other.image_);
}

dImageFile& dImageFile::operator=(const dImageFile& other) {
    // Without this test release_image could free the very image about to be copied.
    if (this == &other) return *this;
    set_monitor_arg(other.monitor_arg());
    release_image();
    if (other.image_) copy_in(other.image_);
    read_ops_ = other.read_ops_;
    return *this;
}

dImageFile::~dImageFile() {
    release_image();
}

void dImageFile::release_image() {
    if (owned_) delete image_;
    image_ = nullptr;
    owned_ = false;
}

// Takes ownership, so the image must come from new. It must not be the owned image already held,
// because that one is deleted first.
void dImageFile::adopt_image(dImage* image) {
    release_image();
    image_ = image;
    owned_ = image != nullptr;
}

// The held image is replaced only once the copy is complete.
int dImageFile::copy_in(const dImage* image) {
    dImage* copy = deep_copy(*image);
    if (!copy) return set_error(dErrNoMemory);
    if (int code = copy->error()) {
        delete copy;
        return set_error(code);
    }
    adopt_image(copy);
    return dOk;
}

int dImageFile::set_image(const dImage* image, bool copy) {
    // The image the file holds already, handed back: releasing it first would free what is
    // about to be copied or lent, so the file keeps it as it is.
    if (image && image == image_) return reset_error();
    release_image();
    // A null image empties the file, whatever the value of copy.
    if (copy && image) {
        if (int code = copy_in(image)) return code;
    } else if (!copy) {
        // A borrowed image is the caller's: the file reads and writes it but never frees it.
        image_ = const_cast<dImage*>(image);
    }
    return reset_error();
}

// Nothing is stored here: the resolution setters answer -1 and the info calls dErrUnsupported,
// leaving their argument untouched.
int dImageFile::set_x_resolution(int32_t) {
    return -1;
}
int dImageFile::set_y_resolution(int32_t) {
    return -1;
}
int dImageFile::set_x_fresolution(float) {
    return -1;
}
int dImageFile::set_y_fresolution(float) {
    return -1;
}
int dImageFile::get_imageinfo(dImageInfo&) {
    return dErrUnsupported;
}
int dImageFile::set_imageinfo(dImageInfo&) {
    return dErrUnsupported;
}

// Passes the duty to delete the image to the caller. With keep the file goes on using it as a
// borrowed image; without keep it forgets the pointer, so the caller must have fetched it before.
// False means there was no owned image to hand over.
bool dImageFile::remove_image_ownership(bool keep) {
    if (!owned_) return false;
    owned_ = false;
    if (!keep) image_ = nullptr;
    return true;
}

int dImageFile::read(InputData* stream) {
    reset_error();
    release_image();
    // The second attempt returns to this position, which need not be 0.
    const long start = stream->tell();
    // A palette image is tried first; a stream of the other kind answers -2100 at once,
    // before anything of it is taken, and is then read again as a true-colour image.
    auto* pseudo = new (std::nothrow) dPseudoImage;
    if (!pseudo) return set_error(dErrNoMemory);
    int result = pseudo->read(stream);
    // Success is judged by the image's status; result is only passed on.
    if (pseudo->error() == dOk) {
        adopt_image(pseudo);
        return result;
    }
    delete pseudo;
    stream->seek(start, 0);
    auto* direct = new (std::nothrow) dDirectImage;
    if (!direct) return set_error(dErrNoMemory);
    result = direct->read(stream);
    if (direct->error() == dOk) {
        adopt_image(direct);
        return result;
    }
    delete direct;
    // The second attempt's own code is dropped, so the caller sees dErrFailure whatever stopped
    // it.
    return set_error(dErrFailure);
}

int dImageFile::write(OutputData* stream) const {
    if (!image_) return set_error(dErrNoSource);
    return image_->write(stream);
}

int dImageFile::read(const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [this](InputData* in) { return read(in); });
}

int dImageFile::read(const char* path) {
    return dReadFrom(
        path, [this](InputData* in) { return read(in); }, this);
}

int dImageFile::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dImageFile::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dImageFile::write(unsigned char* buffer, int capacity) const {
    return dWriteTo(buffer, capacity, [this](OutputData* out) { return write(out); });
}

int dImageFile::write(const char* path) const {
    return dWriteTo(
        path, [this](OutputData* out) { return write(out); }, this);
}

int dImageFile::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dImageFile::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}

// Puts the stream back where it was, so a reader can start from the same place. All 30 bytes must
// be there: a shorter file gives dErrRead even if its signature is complete.
int dImageFile::read_filetype(InputData* stream) {
    long start = stream->tell();
    if (start == -1) return dErrRead;
    unsigned char bytes[signature_bytes];
    if (stream->read(bytes, signature_bytes) < signature_bytes) return dErrRead;
    if (stream->seek(start, 0) < 0) return dErrRead;
    return type_of_signature(bytes);
}

int dImageFile::read_filetype(const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [](InputData* in) { return read_filetype(in); });
}

int dImageFile::read_filetype(const char* path) {
    return dReadFrom(path, [](InputData* in) { return read_filetype(in); });
}

int dImageFile::read_filetype(int descriptor) {
    return dReadFrom(descriptor, [](InputData* in) { return read_filetype(in); });
}

int dImageFile::read_filetype(HANDLE handle) {
    return dReadFrom(handle, [](InputData* in) { return read_filetype(in); });
}

// Once the type is known the stream is back at its starting position, so the reader sees the
// signature again. A type without a reader gives dErrFailure.
int dImageFile::read_imageinfo(dImageInfo& info, InputData* stream) {
    int type = read_filetype(stream);
    dImageInfoReader reader = dFindImageInfoReader(type);
    return reader ? reader(info, stream) : dErrFailure;
}

// Works like read_imageinfo, but with the reader that dFindImageHeaderReader answers.
int dImageFile::read_headerinfo(dImageInfo& info, InputData* stream) {
    dImageInfoReader reader = dFindImageHeaderReader(read_filetype(stream));
    return reader ? reader(info, stream) : dErrFailure;
}

int dImageFile::read_headerinfo(dImageInfo& info, const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [&](InputData* in) { return read_headerinfo(info, in); });
}

int dImageFile::read_headerinfo(dImageInfo& info, const char* path) {
    return dReadFrom(path, [&](InputData* in) { return read_headerinfo(info, in); });
}

int dImageFile::read_imageinfo(dImageInfo& info, const unsigned char* buffer, int length) {
    return dReadFrom(buffer, length, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    return dReadFrom(path, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dImageFile::read_imageinfo(dImageInfo& info, int descriptor) {
    return dReadFrom(descriptor, [&](InputData* in) { return read_imageinfo(info, in); });
}

int dImageFile::read_imageinfo(dImageInfo& info, HANDLE handle) {
    return dReadFrom(handle, [&](InputData* in) { return read_imageinfo(info, in); });
}
