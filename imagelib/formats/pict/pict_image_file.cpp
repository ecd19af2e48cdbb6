/*
 * Funnels reads from memory, paths, descriptors and handles into one stream read that decodes with
 * dPictReader and keeps the image, while each write ends in one stream write that only reports
 * failure.
 */
#include "formats/pict/pict_image_file.h"

#include "core/io/stream_overloads.h"
#include "formats/pict/pict_reader.h"

int dPICTImageFile::read(InputData* in) {
    // Dropping the old image first means a failed decode cannot leave the previous picture behind.
    release_image();
    dImagePtr image = dPictReader(in).read();
    if (!image) return set_error(dErrFailure);
    reset_error();
    adopt_image(image.release());
    return dOk;
}

int dPICTImageFile::read(const unsigned char* data, int length) {
    return dReadFrom(data, length, [this](InputData* in) { return read(in); });
}

int dPICTImageFile::read(const char* path) {
    const int result = dReadFrom(path, [this](InputData* in) { return read(in); });
    // A path that cannot be opened reports the same error as a bad picture.
    return result == dErrOpen ? set_error(dErrFailure) : result;
}

int dPICTImageFile::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dPICTImageFile::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dPICTImageFile::write(OutputData*) const {
    return set_error(dErrFailure);
}

int dPICTImageFile::write(unsigned char*, int) const {
    // The cast selects the stream overload; a bare nullptr would fit several pointer overloads.
    return write(static_cast<OutputData*>(nullptr));
}

// The path is not opened: a write that cannot succeed must not create or empty the file.
int dPICTImageFile::write(const char*) const {
    return write(static_cast<OutputData*>(nullptr));
}

int dPICTImageFile::write(int) const {
    return write(static_cast<OutputData*>(nullptr));
}

int dPICTImageFile::write(HANDLE) const {
    return write(static_cast<OutputData*>(nullptr));
}
