/*
 * Creates, copies, reads and writes image file objects for callers through plain functions. The
 * four reading overloads differ only in their source and share read_new, which returns an object
 * that has finished reading, or null. The writing overloads forward to the object.
 */
#include "core/model/image_file_exports.h"

#include <new>

dImageFile* dCreateImageFile() {
    return new (std::nothrow) dImageFile;
}

dImageFile* dCreateImageFile(const dImageFile* src) {
    if (!src) return dCreateImageFile();
    // A constructor returns no code, so a failed image copy shows only in the new object's status,
    // tested next.
    auto* copy = new (std::nothrow) dImageFile(*src);
    if (copy && copy->error()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void dDestroyImageFile(dImageFile* file) {
    delete file;
}

namespace {

template <class Source> dImageFile* read_new(const dMonitorArg* monitor, Source&& read) {
    dImageFile* file = dCreateImageFile();
    if (!file) return nullptr;
    // Installed before the read so that the callback can follow it.
    file->set_monitor_arg(monitor);
    // Zero bytes consumed counts as failure too; the object is destroyed here because the caller
    // gets no pointer to it.
    if (read(*file) <= 0) {
        delete file;
        return nullptr;
    }
    return file;
}

} // namespace

dImageFile* dReadImageFile(const unsigned char* buffer, int length, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dImageFile& f) { return f.read(buffer, length); });
}

dImageFile* dReadImageFile(const char* path, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dImageFile& f) { return f.read(path); });
}

dImageFile* dReadImageFile(int descriptor, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dImageFile& f) { return f.read(descriptor); });
}

dImageFile* dReadImageFile(HANDLE handle, const dMonitorArg* monitor) {
    return read_new(monitor, [&](dImageFile& f) { return f.read(handle); });
}

int dWriteImageFile(const dImageFile* file, unsigned char* buffer, int capacity) {
    return file ? file->write(buffer, capacity) : dErrNoSource;
}

int dWriteImageFile(const dImageFile* file, const char* path) {
    return file ? file->write(path) : dErrNoSource;
}

int dWriteImageFile(const dImageFile* file, int descriptor) {
    return file ? file->write(descriptor) : dErrNoSource;
}

int dWriteImageFile(const dImageFile* file, HANDLE handle) {
    return file ? file->write(handle) : dErrNoSource;
}
