/*
 * Plain functions around dBMPImageFile for callers that handle it by pointer. Failures to create
 * or read come back as null, not as exceptions or half-built objects, and writing passes on the
 * code of the matching write method.
 */
#include "formats/bmp/bmp_image_file_exports.h"

#include <new>

namespace {

// Shared by the read exports. The monitor is attached before reading because read takes it from
// the object when it sets up its progress. A successful read returns the bytes consumed, which is
// above 0; for anything else the object is deleted and its error code is lost with it.
template <class Read> dBMPImageFile* read_new(const dMonitorArg* monitor, Read&& read) {
    auto* file = new (std::nothrow) dBMPImageFile;
    if (!file) return nullptr;
    file->set_monitor_arg(monitor);
    if (read(file) > 0) return file;
    delete file;
    return nullptr;
}

} // namespace

dBMPImageFile* dCreateBMPImageFile() {
    return new (std::nothrow) dBMPImageFile;
}

dBMPImageFile* dCreateBMPImageFile(const dBMPImageFile* src) {
    if (!src) return dCreateBMPImageFile();
    auto* copy = new (std::nothrow) dBMPImageFile(*src);
    // A copy constructor cannot return a code, so a failed copy shows only in the new object's
    // status.
    if (copy && copy->error()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void dDestroyBMPImageFile(dBMPImageFile* file) {
    delete file;
}

dBMPImageFile* dReadBMPImageFile(const unsigned char* buffer, int length,
                                 const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImageFile* f) { return f->read(buffer, length); });
}

dBMPImageFile* dReadBMPImageFile(const char* path, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImageFile* f) { return f->read(path); });
}

dBMPImageFile* dReadBMPImageFile(int descriptor, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImageFile* f) { return f->read(descriptor); });
}

dBMPImageFile* dReadBMPImageFile(HANDLE handle, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dBMPImageFile* f) { return f->read(handle); });
}

int dWriteBMPImageFile(const dBMPImageFile* file, unsigned char* buffer, int capacity) {
    return file ? file->write(buffer, capacity) : dErrNoSource;
}

int dWriteBMPImageFile(const dBMPImageFile* file, const char* path) {
    return file ? file->write(path) : dErrNoSource;
}

int dWriteBMPImageFile(const dBMPImageFile* file, int descriptor) {
    return file ? file->write(descriptor) : dErrNoSource;
}

int dWriteBMPImageFile(const dBMPImageFile* file, HANDLE handle) {
    return file ? file->write(handle) : dErrNoSource;
}
