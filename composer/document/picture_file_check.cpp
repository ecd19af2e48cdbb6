#include "composer/document/picture_file_check.h"

#include "core/model/image_file.h"
#include "core/status/status.h"
#include "platform/files/cfile.h"
#include "toolkit/file_kind.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/mimg/mimg_container.h"

namespace {

/// The kind the file's bytes show: the program's document, or the picture kind its first
/// bytes tell, as the loader reads them (a file cut short still shows its signature);
/// vFileNone for anything else.
vFileKind kind_of_contents(const std::filesystem::path& path) {
    platform::CFile file;
    if (file.Open(path, platform::CFile::modeRead) && MimgVerify(file)) return vFileComposer;
    switch (ReadPictureType(path.c_str())) {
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
    // The size as the loader reads it from the header, before the memory for it is asked.
    if (const PictureOpenNeeds size = PictureOpenCost(path.c_str(), true);
        size.width != 0 || size.height != 0) {
        const std::string stated =
            std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
        if (size.width <= 0 || size.height <= 0)
            return "the picture is damaged: its header states a size of " + stated;
        if (size.beyond_limit()) return PictureTooLargeCause(size);
    }
    if (named != vFileNone && !same_kind(holds, named))
        return std::string("the file is ") + check_kind_name(holds) + ", not " +
               check_kind_name(named) + " as its name says";
    return {};
}
