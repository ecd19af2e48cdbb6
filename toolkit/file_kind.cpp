#include "toolkit/file_kind.h"

#include <cstring>
#include <strings.h>

namespace {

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
