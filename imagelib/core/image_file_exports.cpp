/*
 * Creates, copies and destroys image file objects on the heap, reporting failure as null.
 */
#include "core/image_file_exports.h"

#include <new>

dImageFile* dCreateImageFile() { return new (std::nothrow) dImageFile; }

dImageFile* dCreateImageFile(const dImageFile* src) {
    if (!src) return dCreateImageFile();
    auto* copy = new (std::nothrow) dImageFile(*src);
    // A constructor returns no result, so a failed copy shows in error() and is deleted here.
    if (copy && copy->error()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void dDestroyImageFile(dImageFile* file) { delete file; }
