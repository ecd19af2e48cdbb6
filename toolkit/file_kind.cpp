#include "toolkit/file_kind.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/io/outside_file.h"
#include "core/model/image_file.h"
#include "core/status/status.h"

namespace {

/// How many first bytes the image library tests to tell a file's type.
constexpr int kTypeBytes = 30;

struct Ending {
    const char* text;
    vFileKind kind;
};

// Checked in this order; the first ending that matches decides.
constexpr Ending kEndings[] = {
    {"gif", vFileGIF},      {"jpg", vFileJPEG},     {"jpeg", vFileJPEG}, {"jpe", vFileJPEG},
    {"png", vFilePNG},      {"bmp", vFileBMP},      {"tif", vFileTIFF},  {"tiff", vFileTIFF},
    {"fpx", vFileFlashPix}, {"pcd", vFilePhotoCD},  {"wxl", vFileWox},   {"mif", vFileComposer},
    {"wmf", vFileMetafile}, {"emf", vFileMetafile},
};

} // namespace

vFileKind FileTypeFromExtension(const char* path) {
    if (!path) return vFileNone;
    const size_t length = std::strlen(path);
    for (const Ending& e : kEndings) {
        const size_t n = std::strlen(e.text);
        if (length >= n && strcasecmp(path + length - n, e.text) == 0) return e.kind;
    }
    return vFileNone;
}

int ReadPictureType(const char* path) {
    // One open, checked to be a regular file before a byte is read: a name that another
    // user swaps for a pipe between a check and a second open is never opened again.
    const int file = dOpenForReading(path);
    if (file < 0) return dErrOpen;
    const int type = ReadPictureTypeOf(file);
    dCloseDescriptor(file);
    return type;
}

int ReadPictureTypeOf(int descriptor) {
    unsigned char head[kTypeBytes] = {};
    int got = 0;
    while (got < kTypeBytes) {
        const ssize_t n = ::pread(descriptor, head + got, size_t(kTypeBytes - got), off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += int(n);
    }
    return ReadPictureType(head, got);
}

int ReadPictureType(const unsigned char* data, int size) {
    if (!data || size <= 0) return dErrRead;
    if (size >= kTypeBytes) return dImageFile::read_filetype(data, size);
    unsigned char head[kTypeBytes] = {};
    std::copy(data, data + size, head);
    return dImageFile::read_filetype(head, kTypeBytes);
}
