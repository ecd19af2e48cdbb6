#include "composer/document/picture_file_check.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "core/model/image_file.h"
#include "core/model/image_info.h"
#include "core/status/status.h"
#include "platform/cfile.h"
#include "toolkit/file_kind.h"
#include "toolkit/mimg/mimg_container.h"

namespace {

/// How many first bytes the image library looks at to tell a file's kind.
constexpr int kKindBytes = 30;

/// The kind the file's bytes show: the program's document, or the picture kind the image
/// library tells (the loader asks it the same); vFileNone for anything else. The library
/// wants its whole window of bytes, so a shorter file is padded with zeros: its signature
/// still counts.
vFileKind kind_of_contents(const std::filesystem::path& path) {
    platform::CFile file;
    if (file.Open(path, platform::CFile::modeRead) && MimgVerify(file)) return vFileComposer;
    unsigned char head[kKindBytes] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(head), kKindBytes);
    switch (dImageFile::read_filetype(head, kKindBytes)) {
    case dFileWOX:
        return vFileWox;
    case dFileBMP:
        return vFileBMP;
    case dFileGIF:
        return vFileGIF;
    case dFileJPEG:
        return vFileJPEG;
    case dFileTIFF:
        return vFileTIFF;
    case dFilePNG:
        return vFilePNG;
    default:
        return vFileNone;
    }
}

/// Kinds whose files the image library cannot tell by their bytes; the loader reads them by
/// their names or tries them last, and its own cause stands for them.
bool told_by_name_only(vFileKind kind) {
    return kind == vFileFlashPix || kind == vFilePhotoCD || kind == vFileMetafile ||
           kind == vFileXBitmap;
}

/// The kind as a user names it, with its article.
const char* check_kind_name(vFileKind kind) {
    switch (kind) {
    case vFileGIF:
        return "a GIF picture";
    case vFileJPEG:
        return "a JPEG picture";
    case vFilePNG:
        return "a PNG picture";
    case vFileBMP:
        return "a BMP picture";
    case vFileTIFF:
    case vFileWox:
        return "a TIFF picture";
    case vFileFlashPix:
        return "a FlashPix picture";
    case vFilePhotoCD:
        return "a Photo CD picture";
    case vFileXBitmap:
        return "an X bitmap";
    case vFileComposer:
        return "a Glyphon document";
    case vFileMetafile:
        return "a metafile";
    default:
        return "";
    }
}

bool same_kind(vFileKind a, vFileKind b) {
    const auto family = [](vFileKind k) { return k == vFileWox ? vFileTIFF : k; };
    return family(a) == family(b);
}

struct PictureSize {
    int64_t width;
    int64_t height;
};

/// The size the header of a PNG file states. The image library describes a PNG only by
/// decoding it whole, which a picture too large to hold cannot be; its first chunk is the
/// header, at a fixed place.
std::optional<PictureSize> png_header_size(const std::filesystem::path& path) {
    unsigned char head[24];
    if (!std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(head), 24) ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const auto big_endian = [](const unsigned char* b) {
        return int64_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    };
    return PictureSize{big_endian(head + 16), big_endian(head + 20)};
}

/// The picture size that the file's header states, as the image library reads it.
std::optional<PictureSize> stated_size(vFileKind kind, const std::filesystem::path& path) {
    if (kind == vFilePNG) return png_header_size(path);
    dImageInfo info;
    if (dImageFile::read_imageinfo(info, path.c_str()) != dOk) return std::nullopt;
    // A GIF's pictures lie on its logical screen, which is the picture the loader makes.
    return PictureSize{std::max(info.width, info.screen_width),
                       std::max(info.height, info.screen_height)};
}

/// Whether the stated size is over the limit; a damaged header can state sizes whose product
/// does not fit in 64 bits, so the limit is divided instead.
bool too_many_pixels(const PictureSize& size) {
    return size.width > 0 && size.height > 0 && size.width > kMaxPicturePixels / size.height;
}

} // namespace

std::string PictureFailureCause(const std::filesystem::path& path) {
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) return {};
    if (bytes == 0) return "the file is empty";
    const vFileKind named = FileTypeFromExtension(path.c_str());
    const vFileKind holds = kind_of_contents(path);
    if (holds == vFileNone)
        return told_by_name_only(named) ? std::string()
                                        : "the file is not a picture or a document of the program";
    if (const auto size = stated_size(holds, path)) {
        const std::string stated =
            std::to_string(size->width) + " x " + std::to_string(size->height) + " pixels";
        if (size->width <= 0 || size->height <= 0)
            return "the picture is damaged: its header states a size of " + stated;
        if (too_many_pixels(*size))
            return "the picture is too large: it is " + stated +
                   ", and a picture may have at most " +
                   std::to_string(kMaxPicturePixels / 1000000) + " million pixels";
    }
    if (named != vFileNone && !same_kind(holds, named))
        return std::string("the file is ") + check_kind_name(holds) + ", not " +
               check_kind_name(named) + " as its name says";
    return {};
}
