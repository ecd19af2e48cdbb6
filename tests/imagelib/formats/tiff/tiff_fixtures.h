#pragma once
// Helpers of the TIFF writer tests: a growing memory target for the writer, and libtiff
// opened on what it wrote.

#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/tiff/tiff_writer.h"

/// A block that grows through realloc, bound to a writer as its memory.
struct GrowingMemory {
    unsigned char* data = nullptr;
    ~GrowingMemory() { std::free(data); }
    static void* grow(void* user, void* block, long size) {
        void* grown = std::realloc(block, size_t(size));
        if (grown) static_cast<GrowingMemory*>(user)->data = static_cast<unsigned char*>(grown);
        return grown;
    }
    void bind(OTiffWtr& w, const std::vector<uint8_t>& existing = {}) {
        long n = long(existing.size());
        data = static_cast<unsigned char*>(std::malloc(n > 0 ? size_t(n) : 1));
        if (n > 0) std::memcpy(data, existing.data(), existing.size());
        w.procs.set_memory(data, n, n, this, grow, 4096);
    }
    static std::vector<uint8_t> bytes(const OTiffWtr& w) {
        return {w.procs.memory.data, w.procs.memory.data + w.procs.memory.length};
    }
};

/// A temporary file holding bytes, removed at the end of the test.
class TempTiff {
  public:
    explicit TempTiff(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/quor_tiff_XXXXXX";
        int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) < 0) path_.clear();
            ::close(fd);
        }
    }
    ~TempTiff() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// libtiff on a file, quiet about warnings.
class LibTiff {
  public:
    explicit LibTiff(const std::string& path) {
        TIFFSetWarningHandler(nullptr);
        tif_ = TIFFOpen(path.c_str(), "r");
    }
    ~LibTiff() {
        if (tif_) TIFFClose(tif_);
    }
    TIFF* get() const { return tif_; }
    uint32_t u32(ttag_t tag) const {
        uint32_t v = 0;
        TIFFGetField(tif_, tag, &v);
        return v;
    }
    uint16_t u16(ttag_t tag) const {
        uint16_t v = 0;
        TIFFGetField(tif_, tag, &v);
        return v;
    }
    float f(ttag_t tag) const {
        float v = 0;
        TIFFGetField(tif_, tag, &v);
        return v;
    }
    std::string text(ttag_t tag) const {
        char* v = nullptr;
        return TIFFGetField(tif_, tag, &v) && v ? v : "";
    }
    /// Every row's bytes as libtiff decodes them.
    std::vector<uint8_t> rows() const {
        std::vector<uint8_t> out;
        tmsize_t line = TIFFScanlineSize(tif_);
        std::vector<uint8_t> row(static_cast<size_t>(line));
        for (uint32_t y = 0; y < u32(TIFFTAG_IMAGELENGTH); ++y) {
            if (TIFFReadScanline(tif_, row.data(), y, 0) < 0) return {};
            out.insert(out.end(), row.begin(), row.end());
        }
        return out;
    }

  private:
    TIFF* tif_ = nullptr;
};

inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

/// The tags of the directory at offset, in file order.
inline std::vector<uint16_t> ifd_tags(const std::vector<uint8_t>& b, uint32_t offset) {
    std::vector<uint16_t> tags;
    for (int i = 0; i < le16(b, offset); ++i)
        tags.push_back(le16(b, offset + 2 + 12 * i));
    return tags;
}

/// Pixels of a direct image (bytes B, G, R, A) with some texture.
inline std::vector<uint8_t> test_pixels(int width, int height, int channels, unsigned seed = 1) {
    std::vector<uint8_t> p(size_t(width) * height * channels);
    unsigned state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                state = state * 214013u + 2531011u;
                // Smooth gradients with a little noise, as photographs have.
                p[(size_t(y) * width + x) * channels + c] =
                    uint8_t(x * (c + 1) + y * 2 + ((state >> 16) & 7));
            }
    return p;
}
