#include "composer/document/picture_memory_check.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "composer/document/picture_file_check.h"
#include "core/model/image_file.h"
#include "core/model/image_info.h"
#include "core/status/status.h"

namespace {

MemoryRoomSource room_source = nullptr;

/// The figure of the line of a /proc file that starts with `key` ("MemAvailable:"), in kB;
/// -1 when there is none.
int64_t proc_kb(const char* file, const char* key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
    return -1;
}

constexpr int png_rgb = 2;
constexpr int png_grey_alpha = 4;
constexpr int png_rgba = 6;

int png_channels(int type) {
    switch (type) {
    case png_rgb:
        return 3;
    case png_grey_alpha:
        return 2;
    case png_rgba:
        return 4;
    default:
        return 1;
    }
}

uint32_t big_endian(const unsigned char* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

/// Whether the size is one a picture may have: a damaged header can state sizes whose
/// product does not fit in 64 bits, and the loader refuses those anyway.
bool within_limit(const PictureOpenNeeds& needs) {
    return needs.width > 0 && needs.height > 0 && needs.width <= kMaxPicturePixels / needs.height;
}

/// A PNG's needs from its header: the rows of true-colour files without a colour key are
/// decoded straight into the picture; the others are converted row by row as they come,
/// except interlaced ones, whose passes need all the file's rows at once beside it.
PictureOpenNeeds png_needs(const unsigned char* head, bool colour_key) {
    PictureOpenNeeds needs{big_endian(head + 16), big_endian(head + 20), 0};
    if (!within_limit(needs)) return needs;
    const int depth = head[24];
    const int type = head[25];
    const bool interlaced = head[28] != 0;
    const int64_t pixels = needs.width * needs.height;
    needs.bytes = pixels * 4;
    const bool straight = (type == png_rgb || type == png_rgba) && !colour_key;
    if (interlaced && !straight) {
        // A colour key of 16-bit samples turns into an alpha sample of the rows.
        const int channels = png_channels(type) + (colour_key && depth == 16 ? 1 : 0);
        const int bits = std::min(depth, 8) * channels;
        needs.bytes += (needs.width * bits + 7) / 8 * needs.height;
    }
    return needs;
}

/// Whether the PNG's chunks before its image data hold a transparent colour (tRNS).
bool png_has_key(std::ifstream& in) {
    unsigned char chunk[8];
    for (std::streamoff at = 33; in.seekg(at) && in.read(reinterpret_cast<char*>(chunk), 8);) {
        if (std::memcmp(chunk + 4, "tRNS", 4) == 0) return true;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0)
            return false;
        at += 12 + std::streamoff(big_endian(chunk));
    }
    return false;
}

} // namespace

MemoryRoom MachineMemoryRoom() {
    MemoryRoom room;
    if (const int64_t kb = proc_kb("/proc/meminfo", "MemAvailable:"); kb >= 0)
        room.available = kb * 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const int64_t used = std::max<int64_t>(proc_kb("/proc/self/status", "VmSize:"), 0) * 1024;
        room.address_space = std::max<int64_t>(int64_t(limit.rlim_cur) - used, 0);
    }
    return room;
}

void SetMemoryRoomSource(MemoryRoomSource source) {
    room_source = source;
}

MemoryRoom CurrentMemoryRoom() {
    return room_source ? room_source() : MachineMemoryRoom();
}

int64_t MemoryRoomBytes(const MemoryRoom& room) {
    if (room.available < 0) return room.address_space;
    if (room.address_space < 0) return room.available;
    return std::min(room.available, room.address_space);
}

PictureOpenNeeds PictureOpenCost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[33] = {};
    if (in.read(reinterpret_cast<char*>(head), sizeof head) &&
        std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0)
        return png_needs(head, png_has_key(in));
    dImageInfo info;
    if (dImageFile::read_imageinfo(info, path.c_str()) != dOk) return {};
    // A GIF's pictures lie on its logical screen, which is the picture the loader makes.
    PictureOpenNeeds needs{std::max(info.width, info.screen_width),
                           std::max(info.height, info.screen_height), 0};
    if (!within_limit(needs)) return needs;
    // The JPEG reader decodes into the picture; the others may hold one copy of it on the
    // way (a palette picture's indices, say).
    const bool straight = dImageFile::read_filetype(path.c_str()) == dFileJPEG;
    needs.bytes = needs.width * needs.height * (straight ? 4 : 8);
    return needs;
}

std::string PictureMemoryCause(const std::filesystem::path& path, const MemoryRoom& room) {
    const int64_t room_bytes = MemoryRoomBytes(room);
    if (room_bytes < 0) return {};
    const PictureOpenNeeds needs = PictureOpenCost(path);
    // A size beyond what a picture may have needs nothing here: the loader refuses it, and
    // its cause says so.
    if (needs.bytes <= room_bytes) return {};
    // The need is rounded up and the room down, so that the two never read the same.
    return "the picture is " + std::to_string(needs.width) + " x " + std::to_string(needs.height) +
           " pixels and needs " + MemoryAmountText(needs.bytes, true) +
           " of memory to open, but only " + MemoryAmountText(room_bytes, false) + " is free";
}

std::string MemoryAmountText(int64_t bytes, bool round_up) {
    constexpr int64_t mb = int64_t(1) << 20;
    constexpr int64_t gb = int64_t(1) << 30;
    // Whole numbers throughout: an amount that is exactly so many megabytes or tenths of a
    // gigabyte reads as that number whichever way it is rounded. The unit follows the
    // rounded amount, so that just below a gigabyte rounded up reads "1.0 GB".
    const int64_t whole = (bytes + (round_up ? mb - 1 : 0)) / mb;
    char text[32];
    if (whole < 1024) {
        std::snprintf(text, sizeof text, "%lld MB", static_cast<long long>(whole));
    } else {
        const int64_t tenths = (bytes * 10 + (round_up ? gb - 1 : 0)) / gb;
        std::snprintf(text, sizeof text, "%lld.%lld GB", static_cast<long long>(tenths / 10),
                      static_cast<long long>(tenths % 10));
    }
    return text;
}
