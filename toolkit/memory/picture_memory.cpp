#include "toolkit/memory/picture_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/model/base_image.h"
#include "core/model/image_file.h"
#include "core/status/status.h"
#include "formats/gif/gif_image.h"
#include "formats/jpeg/jpeg_image_info.h"
#include "formats/png/png_image_info.h"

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

/// The number a control group's file holds; -1 for "max", a missing file or no number.
int64_t group_value(const std::string& folder, const char* file) {
    std::ifstream in(folder + "/" + file);
    std::string text;
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoll(text.c_str());
}

/// Where the unified (cgroup v2) hierarchy is mounted, from /proc/self/mountinfo; empty
/// when it is not.
std::string cgroup2_mount() {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        const size_t dash = line.find(" - cgroup2 ");
        if (dash == std::string::npos) continue;
        // Fields: id, parent, device, root, mount point, ...
        std::istringstream fields(line.substr(0, dash));
        std::string skip, mount;
        fields >> skip >> skip >> skip >> skip >> mount;
        return mount;
    }
    return {};
}

/// The process's group in the unified hierarchy ("/a/b"), from /proc/self/cgroup.
std::string own_cgroup() {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    return {};
}

// PNG colour types.
constexpr int kPngGrey = 0;
constexpr int kPngRgb = 2;
constexpr int kPngGreyAlpha = 4;
constexpr int kPngRgba = 6;

/// The decoders' own state beside the pixels: zlib's window and tables, libjpeg's and
/// libtiff's buffers and the file objects, a few hundred kilobytes at most.
constexpr int64_t kDecoderState = int64_t(256) << 10;

/// What a GIF's pages take while a read holds them all, per pixel: the decoded indices.
constexpr int64_t kGifPageBytes = 1;
/// What each page of a GIF takes beside its pixels while a read holds them all: the page's
/// object and its raster's block in the container, and the alias library's frame.
constexpr int64_t kGifPageObject = 224;
/// What making the true-colour picture of the alias library's indices takes beside the two,
/// per pixel at most: up to a sixth of a byte a pixel has been seen on a 12-megapixel frame,
/// half a byte is allowed (the divisor).
constexpr int64_t kAliasDrawShare = 2;
/// What the copy of a GIF's first frame made beside its decoded pages takes, per pixel at
/// most: the page reader's 2-byte indices (the alias library's are 1 byte).
constexpr int64_t kGifFrameCopyBytes = 2;
/// What a frame made of a GIF page holds, per pixel: its indices.
constexpr int64_t kFrameBytes = 1;

/// What a picture of indices (a palette or grey levels) takes at its peak, per pixel: the
/// reader's 2-byte indices, which the loader copies into its own image of 1 byte a pixel;
/// in true colour that copy then becomes the picture of 4 bytes a pixel.
int64_t index_bytes(bool true_colour) {
    return true_colour ? 1 + 4 : 2 + 1;
}

/// What reading a PNG takes at its peak. True-colour rows without a colour key are decoded
/// straight into the picture; the other rows are converted one by one as they come, except
/// in interlaced files, whose passes need all the rows of samples at once beside it. A read
/// that is not in true colour keeps grey and palette pictures as 2-byte indices until the
/// loader has copied them: into 1 byte a pixel, or 4 where each pixel has its own alpha
/// (grey and alpha, or a 16-bit grey level with a key).
int64_t png_needs(const dPNGImageInfo& png, int64_t width, int64_t height, bool true_colour) {
    const int64_t pixels = width * height;
    const int type = png.color_type;
    const bool key = png.tRNS.trans_values() != nullptr;
    const bool straight = (type == kPngRgb || type == kPngRgba) && !key;
    int64_t rows = 0;
    if (png.interlace_type != 0 && !straight) {
        // A colour key of 16-bit samples turns into an alpha sample of the rows.
        const int channels =
            dPNGImageInfo::channels_of(type) + (key && png.bit_depth == 16 ? 1 : 0);
        const int bits = std::min(png.bit_depth, 8) * channels;
        rows = (width * bits + 7) / 8 * height;
    }
    if (true_colour || dPNGImageInfo::channels_of(type) >= 3) return pixels * 4 + rows;
    const bool own_alpha =
        type == kPngGreyAlpha || (type == kPngGrey && png.bit_depth == 16 && key);
    return std::max(pixels * 2 + rows, pixels * (2 + (own_alpha ? 4 : 1)));
}

/// The needs of a picture whose header the library described (in the record of its
/// format, for PNG and JPEG).
PictureOpenNeeds needs_of(const dImageInfo& info, bool true_colour) {
    // A GIF's pictures lie on its logical screen, which is the picture the loader makes.
    PictureOpenNeeds needs{std::max(info.width, info.screen_width),
                           std::max(info.height, info.screen_height), 0};
    if (needs.width <= 0 || needs.height <= 0 || needs.beyond_limit()) return needs;
    const int64_t pixels = needs.width * needs.height;
    switch (info.file_type) {
    case dFilePNG:
        needs.bytes = png_needs(static_cast<const dPNGImageInfo&>(info), needs.width, needs.height,
                                true_colour);
        break;
    case dFileJPEG: {
        // Decoded straight into the picture, row by row; a progressive file's scans refine
        // every coefficient of the picture, which are held at once: 2 bytes a coefficient,
        // for each component at full resolution at most.
        const auto& jpeg = static_cast<const dJPGImageInfo&>(info);
        needs.bytes = pixels * (4 + (jpeg.progressive_mode ? 2 * jpeg.num_components : 0));
        break;
    }
    case dFileBMP:
        // True colour is decoded straight into the picture.
        needs.bytes = pixels * (info.bit_count <= 8 ? index_bytes(true_colour) : 4);
        break;
    case dFileGIF:
        // The picture made once the pages are decoded (the decoding is counted below): read
        // by path, the alias library's indices of the first frame, a byte a pixel, and in
        // true colour the picture beside them; read from memory, the frame's 2-byte indices
        // and the loader's copies of them.
        needs.bytes = true_colour ? pixels * (1 + 4) + pixels / kAliasDrawShare : pixels * (2 + 2);
        break;
    case dFileTIFF:
        // A strip or tile may hold every row: its samples, of up to 2 bytes each, beside
        // the picture.
        needs.bytes = pixels * (4 + std::max<int64_t>(info.bit_count, 8) / 4);
        break;
    default:
        // The layered file's pages may hold one copy of the picture on the way.
        needs.bytes = pixels * 8;
        break;
    }
    needs.bytes += kDecoderState;
    return needs;
}

/// Counts a GIF's image pages and their pixels together into the needs, from the pages'
/// descriptors alone (`read` reads the container, which keeps no page; no colour table or
/// picture data is decoded), and the sizes counted into `sizes`. False when the pages hold
/// more pixels than the file's bytes can make: the read refuses the file as damaged, and no
/// size of it counts. A file cut short counts the pages before the cut.
template <class Read>
bool count_gif_pages(PictureOpenNeeds& needs, dGifPageSizes& sizes, Read read) {
    dGifImage gif;
    gif.set_read_ops(dGifReadPageSizesOnly);
    if (read(gif) == dErrCorrupt) return false;
    sizes = gif.page_sizes();
    needs.pages = sizes.images;
    needs.page_pixels = sizes.pixels;
    needs.largest_width = sizes.largest_width;
    needs.largest_height = sizes.largest_height;
    return true;
}

/// Whether the largest page of a GIF is beyond the pixels a picture may have: the needs then
/// name that page's size, and nothing is counted, for no read can make it.
bool gif_page_beyond_limit(PictureOpenNeeds& needs, const dGifPageSizes& sizes) {
    const PictureOpenNeeds largest{sizes.largest_width, sizes.largest_height, 0};
    if (!largest.beyond_limit()) return false;
    needs.width = largest.width;
    needs.height = largest.height;
    needs.bytes = 0;
    return true;
}

/// The needs from a header read into the record of the file's type (`header`), and for a
/// GIF its pages (`pages` reads the container).
template <class Header, class Pages>
PictureOpenNeeds needs_from(int file_type, bool true_colour, Header header, Pages pages) {
    dPNGImageInfo png;
    dJPGImageInfo jpeg;
    dImageInfo plain;
    dImageInfo& info = file_type == dFilePNG ? png : file_type == dFileJPEG ? jpeg : plain;
    if (header(info) != dOk) return {};
    PictureOpenNeeds needs = needs_of(info, true_colour);
    if (file_type == dFileGIF && needs.bytes > 0) {
        // The pages, counted from their descriptors alone.
        dGifPageSizes sizes;
        if (!count_gif_pages(needs, sizes, pages)) return {};
        if (gif_page_beyond_limit(needs, sizes)) return needs;
        // Every page is decoded at once, a byte a pixel, and the first frame is copied beside
        // them (2 bytes a pixel at most); the picture is made after the pages are gone.
        const int64_t decoding = needs.page_pixels * kGifPageBytes + needs.pages * kGifPageObject +
                                 needs.width * needs.height * kGifFrameCopyBytes + kDecoderState;
        needs.bytes = std::max(needs.bytes, decoding);
    }
    return needs;
}

/// The needs of making a frame of every page of a GIF (`pages` reads the container).
template <class Pages> PictureOpenNeeds frames_from(Pages pages) {
    PictureOpenNeeds needs;
    dGifPageSizes sizes;
    const bool counted = count_gif_pages(needs, sizes, [&](dGifImage& gif) {
        const int read = pages(gif);
        needs.width = gif.logical_screen.logical_screen_width;
        needs.height = gif.logical_screen.logical_screen_height;
        return read;
    });
    if (!counted || needs.pages == 0) return {};
    if (gif_page_beyond_limit(needs, sizes)) return needs;
    // Each page decoded, and its frame's indices beside it; on the way, the largest page
    // as the palette image (2 bytes a pixel) a frame is made from and its copy.
    const int64_t largest = int64_t(sizes.largest_width) * sizes.largest_height;
    needs.bytes = needs.page_pixels * (kGifPageBytes + kFrameBytes) + largest * 4 +
                  needs.pages * kGifPageObject + kDecoderState;
    return needs;
}

} // namespace

bool PictureOpenNeeds::beyond_limit() const {
    // A damaged header can state sizes whose product does not fit in 64 bits: the limit is
    // divided instead.
    return width > 0 && height > 0 && width > dMaxDirectPixels / height;
}

MemoryRoom MachineMemoryRoom() {
    MemoryRoom room;
    if (const int64_t kb = proc_kb("/proc/meminfo", "MemAvailable:"); kb >= 0)
        room.available = kb * 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const int64_t used = std::max<int64_t>(proc_kb("/proc/self/status", "VmSize:"), 0) * 1024;
        room.address_space = std::max<int64_t>(int64_t(limit.rlim_cur) - used, 0);
    }
    if (const std::string mount = cgroup2_mount(); !mount.empty())
        room.control_group = ControlGroupRoom(mount, own_cgroup());
    return room;
}

int64_t ControlGroupRoom(const std::string& mount, std::string group) {
    if (group.empty() || group[0] != '/') return -1;
    int64_t room = -1;
    for (;;) {
        const std::string folder = mount + (group == "/" ? std::string() : group);
        if (const int64_t limit = group_value(folder, "memory.max"); limit >= 0) {
            const int64_t used = std::max<int64_t>(group_value(folder, "memory.current"), 0);
            const int64_t left = std::max<int64_t>(limit - used, 0);
            room = room < 0 ? left : std::min(room, left);
        }
        if (group == "/") return room;
        const size_t slash = group.rfind('/');
        group = slash == 0 ? "/" : group.substr(0, slash);
    }
}

void SetMemoryRoomSource(MemoryRoomSource source) {
    room_source = source;
}

MemoryRoom CurrentMemoryRoom() {
    return room_source ? room_source() : MachineMemoryRoom();
}

int64_t MemoryRoomBytes(const MemoryRoom& room) {
    int64_t least = -1;
    for (const int64_t bound : {room.available, room.address_space, room.control_group})
        if (bound >= 0) least = least < 0 ? bound : std::min(least, bound);
    return least;
}

PictureOpenNeeds PictureOpenCost(const char* path, bool true_colour) {
    if (!path) return {};
    return PictureOpenCost(path, dImageFile::read_filetype(path), true_colour);
}

PictureOpenNeeds PictureOpenCost(const char* path, int file_type, bool true_colour) {
    if (!path) return {};
    return needs_from(
        file_type, true_colour,
        [&](dImageInfo& info) { return dImageFile::read_headerinfo(info, path); },
        [&](dGifImage& gif) { return gif.read(path); });
}

PictureOpenNeeds PictureOpenCost(const unsigned char* data, int size, bool true_colour) {
    if (!data || size <= 0) return {};
    return needs_from(
        dImageFile::read_filetype(data, size), true_colour,
        [&](dImageInfo& info) { return dImageFile::read_headerinfo(info, data, size); },
        [&](dGifImage& gif) { return gif.read(data, size); });
}

PictureOpenNeeds GifFramesCost(const char* path) {
    if (!path || dImageFile::read_filetype(path) != dFileGIF) return {};
    return frames_from([&](dGifImage& gif) { return gif.read(path); });
}

PictureOpenNeeds GifFramesCost(const unsigned char* data, int size) {
    if (!data || size <= 0 || dImageFile::read_filetype(data, size) != dFileGIF) return {};
    return frames_from([&](dGifImage& gif) { return gif.read(data, size); });
}

std::string PictureTooLargeCause(const PictureOpenNeeds& needs) {
    if (!needs.beyond_limit()) return {};
    return "the picture is too large: it is " + std::to_string(needs.width) + " x " +
           std::to_string(needs.height) + " pixels, and a picture may have at most " +
           std::to_string(dMaxDirectPixels / 1000000) + " million pixels";
}

std::string PictureMemoryCause(const PictureOpenNeeds& needs, const MemoryRoom& room) {
    if (needs.beyond_limit()) return PictureTooLargeCause(needs);
    const int64_t room_bytes = MemoryRoomBytes(room);
    if (room_bytes < 0 || needs.bytes <= room_bytes) return {};
    // The need is rounded up and the room down, so that the two never read the same.
    std::string frames;
    if (needs.pages > 1) {
        frames = " in " + std::to_string(needs.pages) + " frames";
        // A frame larger than the picture is what costs the memory: it is named.
        if (needs.largest_width * needs.largest_height > needs.width * needs.height)
            frames += ", the largest of them " + std::to_string(needs.largest_width) + " x " +
                      std::to_string(needs.largest_height) + " pixels,";
    }
    return "the picture is " + std::to_string(needs.width) + " x " + std::to_string(needs.height) +
           " pixels" + frames + " and needs " + MemoryAmountText(needs.bytes, true) +
           " of memory to open, but only " + MemoryAmountText(room_bytes, false) + " is free";
}

std::string PictureShortfall(const PictureOpenNeeds& needs) {
    if (needs.beyond_limit()) return PictureTooLargeCause(needs);
    if (needs.bytes <= 0) return {};
    return PictureMemoryCause(needs, CurrentMemoryRoom());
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
