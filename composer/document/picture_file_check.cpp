#include "composer/document/picture_file_check.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "toolkit/file_kind.h"

namespace {

/// Enough of a file for every signature and for a JPEG's frame header after large Exif
/// blocks.
constexpr size_t kHeadBytes = 256 * 1024;

std::vector<unsigned char> read_head(const std::filesystem::path& path) {
    std::vector<unsigned char> head(kHeadBytes);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(in ? head.size() : size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return head;
}

bool starts_with(const std::vector<unsigned char>& head, const char* bytes, size_t count) {
    return head.size() >= count && std::memcmp(head.data(), bytes, count) == 0;
}

/// The kind the file's first bytes show; vFileNone when they are no kind the program reads.
vFileKind kind_of_contents(const std::vector<unsigned char>& head) {
    if (starts_with(head, "\x89PNG\r\n\x1a\n", 8)) return vFilePNG;
    if (starts_with(head, "\xFF\xD8\xFF", 3)) return vFileJPEG;
    if (starts_with(head, "GIF87a", 6) || starts_with(head, "GIF89a", 6)) return vFileGIF;
    if (starts_with(head, "BM", 2)) return vFileBMP;
    if (starts_with(head, "II*\0", 4) || starts_with(head, "MM\0*", 4)) return vFileTIFF;
    if (starts_with(head, "MIMG\r\n\x1a\0", 8)) return vFileComposer;
    if (starts_with(head, "\xD7\xCD\xC6\x9A", 4) || starts_with(head, "\x01\0\x09\0", 4) ||
        starts_with(head, "\x02\0\x09\0", 4) ||
        (head.size() >= 44 && std::memcmp(head.data() + 40, " EMF", 4) == 0))
        return vFileMetafile;
    if (starts_with(head, "\xD0\xCF\x11\xE0", 4)) return vFileFlashPix;
    if (starts_with(head, "#define", 7)) return vFileXBitmap;
    return vFileNone;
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

uint32_t big_endian(const unsigned char* b, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | b[i];
    return value;
}

uint32_t little_endian(const unsigned char* b, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

struct PictureSize {
    int64_t width;
    int64_t height;
};

std::optional<PictureSize> jpeg_size(const std::vector<unsigned char>& head) {
    size_t at = 2;
    while (at + 9 <= head.size() && head[at] == 0xFF) {
        const unsigned char marker = head[at + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return PictureSize{big_endian(&head[at + 7], 2), big_endian(&head[at + 5], 2)};
        if (marker == 0xDA) return std::nullopt; // the data starts before any frame header
        at += 2 + big_endian(&head[at + 2], 2);
    }
    return std::nullopt;
}

/// The picture size that the header of a file of that kind states.
std::optional<PictureSize> stated_size(vFileKind kind, const std::vector<unsigned char>& head) {
    switch (kind) {
    case vFilePNG:
        if (head.size() < 24) return std::nullopt;
        return PictureSize{big_endian(&head[16], 4), big_endian(&head[20], 4)};
    case vFileGIF:
        if (head.size() < 10) return std::nullopt;
        return PictureSize{little_endian(&head[6], 2), little_endian(&head[8], 2)};
    case vFileBMP: {
        if (head.size() < 26) return std::nullopt;
        if (little_endian(&head[14], 4) == 12)
            return PictureSize{little_endian(&head[18], 2), little_endian(&head[20], 2)};
        const auto height = int32_t(little_endian(&head[22], 4));
        return PictureSize{int32_t(little_endian(&head[18], 4)),
                           height < 0 ? -int64_t(height) : int64_t(height)};
    }
    case vFileJPEG:
        return jpeg_size(head);
    default:
        return std::nullopt;
    }
}

/// The offset just past the first scan header of a JPEG file, found by walking the marker
/// segments from the start; nothing when the file has no scan.
std::optional<std::streamoff> first_scan_end(std::ifstream& in) {
    std::streamoff at = 2;
    unsigned char b[4];
    for (;;) {
        in.seekg(at);
        if (!in.read(reinterpret_cast<char*>(b), 4) || b[0] != 0xFF) return std::nullopt;
        if (b[1] == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        at += 2 + std::streamoff(big_endian(&b[2], 2));
        if (b[1] == 0xDA) return at;
    }
}

} // namespace

std::string PictureFailureCause(const std::filesystem::path& path) {
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) return {};
    if (bytes == 0) return "the file is empty";
    const std::vector<unsigned char> head = read_head(path);
    const vFileKind named = FileTypeFromExtension(path.c_str());
    const vFileKind holds = kind_of_contents(head);
    if (holds == vFileNone)
        return named == vFilePhotoCD ? std::string()
                                     : "the file is not a picture or a document of the program";
    if (const auto size = stated_size(holds, head);
        size && size->width * size->height > kMaxPicturePixels)
        return "the picture is too large: it is " + std::to_string(size->width) + " x " +
               std::to_string(size->height) + " pixels, and a picture may have at most " +
               std::to_string(kMaxPicturePixels / 1000000) + " million pixels";
    const bool same = holds == named || (holds == vFileTIFF && named == vFileWox);
    if (named != vFileNone && !same)
        return std::string("the file is ") + check_kind_name(holds) + ", not " +
               check_kind_name(named) + " as its name says";
    return {};
}

bool JpegEndsEarly(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char start[3];
    if (!in.read(reinterpret_cast<char*>(start), 3) || std::memcmp(start, "\xFF\xD8\xFF", 3) != 0)
        return false;
    const std::optional<std::streamoff> data = first_scan_end(in);
    if (!data) return false;
    // Inside the coded data a 0xFF byte is always followed by 0 or a restart marker, so the
    // first FF D9 after the scan header is the end marker. Most files end with it.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end >= *data + 2) {
        in.seekg(end - 2);
        if (in.read(reinterpret_cast<char*>(start), 2) && start[0] == 0xFF && start[1] == 0xD9)
            return false;
    }
    in.clear();
    in.seekg(*data);
    std::vector<char> chunk(64 * 1024);
    bool after_ff = false;
    while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
        const std::streamsize count = in.gcount();
        for (std::streamsize i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(chunk[size_t(i)]);
            if (after_ff && byte == 0xD9) return false;
            after_ff = byte == 0xFF;
        }
    }
    return true;
}
