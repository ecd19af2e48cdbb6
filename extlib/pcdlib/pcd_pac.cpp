/*
 * Checks that a file is a Photo CD image pac and turns one of its uncompressed resolutions into
 * RGB pixels. open_pac fills a Pac with the open stream, the file size and the rotation;
 * available_mask and decode compare that size with the resolution table, so a file cut short is
 * recognised before any rows are read. decode moves the position of the Pac's one stream, and
 * close_pac ends its use.
 */
#include "pcdlib/pcd_pac.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pcdlib/pcdlib.h"

namespace pcd {

namespace {

constexpr long kSignatureOffset = 0x800;
constexpr char kSignature[] = "PCD_IPI";
constexpr long kOrientationOffset = 0xE02;

const Resolution kResolutions[] = {
    {PCD_BASE_OVER_16, 192, 128, 0x2000},
    {PCD_BASE_OVER_4, 384, 256, 0xB800},
    {PCD_BASE, 768, 512, 0x30000},
};

bool read_at(std::FILE* file, long offset, void* out, size_t n) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
}

uint8_t clamp(double v) {
    // Adding 0.5 makes the cast round to nearest: 135.84 becomes 136. Clamping first keeps the
    // cast in range.
    return uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
}

} // namespace

const Resolution* find_resolution(int index) {
    for (const Resolution& r : kResolutions)
        if (r.index == index) return &r;
    return nullptr;
}

long stored_bytes(const Resolution& r) {
    // A byte and a half per pixel: 768 x 512 takes 589824 bytes.
    return long(r.width) * r.height * 3 / 2;
}

namespace {

/// path opened for reading without waiting (for a pipe's writer or a lease's break), as a
/// stream only when it is a regular file; null otherwise.
std::FILE* open_regular(const char* path) {
    const int fd = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) return nullptr;
    struct stat about {};
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    // Blocking is restored only once the file is known to be regular, before stdio reads from it.
    if (::fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && flags >= 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = ::fdopen(fd, "rb");
    // Without a stream nothing else owns the descriptor; with one, fclose closes it.
    if (!file) ::close(fd);
    return file;
}

} // namespace

bool open_pac(const char* path, Pac& pac) {
    std::FILE* file = open_regular(path);
    if (!file) return false;
    char signature[sizeof kSignature - 1] = {};
    unsigned char orientation = 0;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // A pac cut short keeps its signature: it opens, with no resolution whole (the mask
    // tells), and a read of any fails as a read of a short file does.
    if (size < 0 || !read_at(file, kSignatureOffset, signature, sizeof signature) ||
        std::memcmp(signature, kSignature, sizeof signature) != 0) {
        std::fclose(file);
        return false;
    }
    if (!read_at(file, kOrientationOffset, &orientation, 1)) orientation = 0;
    // Set only on success; from here the Pac owns the stream.
    pac.file = file;
    pac.size = size;
    pac.rotation = orientation & 3;
    return true;
}

void close_pac(Pac& pac) {
    if (pac.file) std::fclose(pac.file);
    pac.file = nullptr;
}

int32_t available_mask(const Pac& pac) {
    int32_t mask = 0;
    for (const Resolution& r : kResolutions)
        if (pac.size >= r.offset + stored_bytes(r)) mask |= int32_t(1) << r.index;
    return mask;
}

uint32_t ycc_to_rgb(int y, int c1, int c2) {
    const double l = 1.3584 * y;
    // 156 and 137 are the chroma values of a neutral colour: with them y = 100 gives 135.84 in all
    // three channels, so 0x888888.
    const double chroma1 = 2.2179 * (c1 - 156);
    const double chroma2 = 1.8215 * (c2 - 137);
    const uint8_t r = clamp(l + chroma2);
    const uint8_t g = clamp(l - 0.194 * chroma1 - 0.509 * chroma2);
    const uint8_t b = clamp(l + chroma1);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

int decode(const Pac& pac, const Resolution& r, Picture& out, RowReport report, void* context) {
    if (pac.size < r.offset + stored_bytes(r) || std::fseek(pac.file, r.offset, SEEK_SET) != 0)
        return PCD_ERR_READ;
    out.width = r.width;
    out.height = r.height;
    out.rgb.assign(size_t(r.width) * size_t(r.height), 0);
    const size_t w = size_t(r.width), half = w / 2;
    // Two luma rows and one row of each chroma: 1536 + 768 = 2304 bytes at base, with c1 starting
    // at 1536 and c2 at 1920.
    std::vector<uint8_t> group(w * 2 + half * 2);
    for (int y = 0; y < r.height; y += 2) {
        if (std::fread(group.data(), 1, group.size(), pac.file) != group.size())
            return PCD_ERR_READ;
        const uint8_t* c1 = group.data() + 2 * w;
        const uint8_t* c2 = c1 + half;
        for (int row = 0; row < 2; ++row) {
            uint32_t* target = out.rgb.data() + size_t(y + row) * w;
            for (size_t x = 0; x < w; ++x)
                target[x] = ycc_to_rgb(group[size_t(row) * w + x], c1[x / 2], c2[x / 2]);
        }
        // Stopping leaves any rows not yet decoded at zero.
        if (report && !report(y + 2, r.height, context)) return PCD_STOPPED;
    }
    return PCD_OK;
}

} // namespace pcd
