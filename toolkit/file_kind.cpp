#include "toolkit/file_kind.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/io/file_primitives.h"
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
    const int type = dImageFile::read_filetype(path);
    if (type != dErrRead) return type;
    unsigned char head[kTypeBytes] = {};
    const int file = dOpenOutsideFile(path, O_RDONLY);
    if (file < 0) return dErrOpen;
    const int got = dReadFile(file, head, kTypeBytes);
    ::close(file);
    return ReadPictureType(head, got);
}

int ReadPictureType(const unsigned char* data, int size) {
    if (!data || size <= 0) return dErrRead;
    if (size >= kTypeBytes) return dImageFile::read_filetype(data, size);
    unsigned char head[kTypeBytes] = {};
    std::copy(data, data + size, head);
    return dImageFile::read_filetype(head, kTypeBytes);
}
