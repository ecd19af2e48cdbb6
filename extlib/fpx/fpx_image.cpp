// Images of the toolkit: opening, rendering, creating and storing. A file holds the
// streams "Image Header", "Resolution 0" (full size) to "Resolution n-1" and "Summary
// Information". Each resolution stream is a tile count, a table of {offset, size} per
// tile (offsets from the end of the table) and the tiles, row by row; a tile is always
// tile x tile pixels of the stored components, interleaved: raw, or with JPEG the colour
// components coded as one JPEG (a 32-bit length first) followed by the raw alpha plane.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "fpx.h"
#include "fpx_jpeg.h"
#include "fpx_storage.h"
#include "fpx_summary.h"

namespace {

using fpx::Bytes;

constexpr uint32_t kMagic = 0x58504651; // "QFPX"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kTile = 64;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr size_t kMaxStream = size_t(1) << 30;
const char* const kHeaderName = "Image Header";
const char* const kSummaryName = "Summary Information";

struct Toolkit {
    bool started = false;
    unsigned long memory_limit = 0; ///< 0: no limit
    int resample = 0;
    int alpha = 0;
    int pyramid = 1;
} toolkit;

std::string level_name(uint32_t level) {
    return "Resolution " + std::to_string(level);
}

uint32_t level_size(uint32_t full, uint32_t level) {
    return std::max<uint32_t>(1, (full + (1u << level) - 1) >> level);
}

uint32_t pyramid_levels(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    while (std::max(level_size(width, n - 1), level_size(height, n - 1)) > kTile)
        ++n;
    return n;
}

bool has_alpha(const FpxColorSpace& s) {
    return s.count == 2 || s.count == 4;
}

bool valid_space(const FpxColorSpace& s) {
    if (s.count < 1 || s.count > 4 || s.data_type != 0) return false;
    for (int i = 0; i < s.count; ++i)
        if (s.codes[i] < FPX_RED || s.codes[i] > FPX_MONOCHROME) return false;
    // Alpha, when present, is the first component: the tiles keep it apart from colour.
    for (int i = 1; i < s.count; ++i)
        if (s.codes[i] == FPX_ALPHA) return false;
    return has_alpha(s) == (s.codes[0] == FPX_ALPHA);
}

bool valid_desc(const FpxImageDesc* d) {
    if (!d || d->count < 1 || d->count > 4) return false;
    for (int i = 0; i < d->count; ++i)
        if (!d->components[i].base || d->components[i].column_stride <= 0 ||
            d->components[i].line_stride <= 0)
            return false;
    return true;
}

} // namespace

struct FpxImage {
    bool created = false;
    std::string path;
    uint32_t width = 0, height = 0, levels = 1, background = 0;
    int compression = FPX_NONE;
    int quality = 75;
    FpxColorSpace space;
    float transform[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    FpxSummary summary;
    std::vector<Bytes> level_streams; ///< read images
    Bytes pixels;                     ///< created images: the full resolution
    bool dirty = false;
    std::map<uint64_t, Bytes> cache;
    size_t cache_bytes = 0;

    ~FpxImage() { FpxFreeSummary(&summary); }
    size_t tile_bytes() const { return size_t(kTile) * kTile * size_t(space.count); }
};

namespace {

// Reading ---------------------------------------------------------------------------------

bool parse_header(const Bytes& stream, FpxImage& image) {
    fpx::ByteReader r(stream);
    if (r.u32() != kMagic || r.u32() != kVersion) return false;
    image.width = r.u32(), image.height = r.u32();
    const uint32_t tile_w = r.u32(), tile_h = r.u32();
    image.space.count = int(r.u32());
    for (int& code : image.space.codes)
        code = int(r.u32());
    image.compression = int(r.u32());
    image.levels = r.u32();
    for (float& m : image.transform)
        m = r.f32();
    image.background = r.u32();
    image.quality = int(r.u32());
    if (r.failed || tile_w != kTile || tile_h != kTile || !valid_space(image.space)) return false;
    if (image.width == 0 || image.height == 0 || uint64_t(image.width) * image.height > kMaxPixels)
        return false;
    if (image.compression != FPX_NONE && image.compression != FPX_JPEG_BY_QUALITY &&
        image.compression != FPX_JPEG_BY_TABLE_GROUP)
        return false;
    return image.levels == 1 || image.levels == pyramid_levels(image.width, image.height);
}

/// The stored bytes of one tile, or null when the table points outside the stream.
const uint8_t* tile_data(const FpxImage& image, uint32_t level, uint32_t index, uint32_t& size) {
    const Bytes& stream = image.level_streams[level];
    fpx::ByteReader r(stream);
    const uint32_t tiles_x = (level_size(image.width, level) + kTile - 1) / kTile;
    const uint32_t tiles_y = (level_size(image.height, level) + kTile - 1) / kTile;
    if (r.u32() != tiles_x * tiles_y || index >= tiles_x * tiles_y) return nullptr;
    r.take(size_t(index) * 8);
    const uint32_t offset = r.u32();
    size = r.u32();
    const size_t start = 4 + size_t(tiles_x) * tiles_y * 8;
    if (r.failed || start > stream.size() || offset > stream.size() - start ||
        size > stream.size() - start - offset)
        return nullptr;
    return stream.data() + start + offset;
}

bool decode_tile(const FpxImage& image, const uint8_t* data, uint32_t size, Bytes& out) {
    const size_t pixels = size_t(kTile) * kTile;
    const int n = image.space.count;
    out.assign(image.tile_bytes(), 0);
    if (image.compression == FPX_NONE) {
        if (size != out.size()) return false;
        std::memcpy(out.data(), data, size);
        return true;
    }
    const int alpha = has_alpha(image.space) ? 1 : 0;
    const int colours = n - alpha;
    Bytes tile(data, data + size);
    fpx::ByteReader r(tile);
    const uint32_t jpeg_size = r.u32();
    const uint8_t* jpeg = r.block(jpeg_size);
    const uint8_t* alpha_plane = alpha ? r.block(pixels) : nullptr;
    if (!jpeg || (alpha && !alpha_plane)) return false;
    Bytes colour(pixels * size_t(colours));
    if (!fpx::jpeg_decode(jpeg, jpeg_size, kTile, kTile, colours, colour.data())) return false;
    for (size_t p = 0; p < pixels; ++p) {
        if (alpha) out[p * n] = alpha_plane[p];
        std::memcpy(&out[p * n + alpha], &colour[p * colours], size_t(colours));
    }
    return true;
}

/// The decoded tile, from the cache when it is there; the cache is emptied when the memory
/// limit would be passed.
const Bytes* cached_tile(FpxImage& image, uint32_t level, uint32_t index) {
    const uint64_t key = uint64_t(level) << 32 | index;
    auto it = image.cache.find(key);
    if (it != image.cache.end()) return &it->second;
    uint32_t size = 0;
    const uint8_t* data = tile_data(image, level, index, size);
    Bytes tile;
    if (!data || !decode_tile(image, data, size, tile)) return nullptr;
    if (toolkit.memory_limit && image.cache_bytes + tile.size() > toolkit.memory_limit)
        image.cache.clear(), image.cache_bytes = 0;
    image.cache_bytes += tile.size();
    return &(image.cache[key] = std::move(tile));
}

uint32_t choose_level(const FpxImage& image, long width, long height) {
    if (toolkit.resample != 3) return 0;
    uint32_t level = 0;
    while (level + 1 < image.levels && level_size(image.width, level + 1) >= uint64_t(width) &&
           level_size(image.height, level + 1) >= uint64_t(height))
        ++level;
    return level;
}

// Writing ---------------------------------------------------------------------------------

Bytes half_size(const Bytes& from, uint32_t w, uint32_t h, int n) {
    const uint32_t hw = level_size(w, 1), hh = level_size(h, 1);
    Bytes out(size_t(hw) * hh * size_t(n));
    for (uint32_t y = 0; y < hh; ++y)
        for (uint32_t x = 0; x < hw; ++x)
            for (int c = 0; c < n; ++c) {
                unsigned sum = 0, count = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        const uint32_t sx = 2 * x + dx, sy = 2 * y + dy;
                        if (sx >= w || sy >= h) continue;
                        sum += from[(size_t(sy) * w + sx) * size_t(n) + size_t(c)];
                        ++count;
                    }
                out[(size_t(y) * hw + x) * size_t(n) + size_t(c)] =
                    uint8_t((sum + count / 2) / count);
            }
    return out;
}

bool encode_tile(const FpxImage& image, const Bytes& tile, Bytes& out) {
    if (image.compression == FPX_NONE) {
        out = tile;
        return true;
    }
    const size_t pixels = size_t(kTile) * kTile;
    const int n = image.space.count, alpha = has_alpha(image.space) ? 1 : 0;
    const int colours = n - alpha;
    Bytes colour(pixels * size_t(colours)), alpha_plane;
    for (size_t p = 0; p < pixels; ++p) {
        if (alpha) alpha_plane.push_back(tile[p * n]);
        std::memcpy(&colour[p * colours], &tile[p * n + alpha], size_t(colours));
    }
    Bytes jpeg;
    if (!fpx::jpeg_encode(colour.data(), kTile, kTile, colours, image.quality, jpeg)) return false;
    fpx::ByteWriter w;
    w.u32(uint32_t(jpeg.size()));
    w.block(jpeg.data(), jpeg.size());
    w.block(alpha_plane.data(), alpha_plane.size());
    out = std::move(w.out);
    return true;
}

bool encode_level(const FpxImage& image, const Bytes& pixels, uint32_t w, uint32_t h,
                  Bytes& stream) {
    const int n = image.space.count;
    const uint32_t tiles_x = (w + kTile - 1) / kTile, tiles_y = (h + kTile - 1) / kTile;
    fpx::ByteWriter table, data;
    table.u32(tiles_x * tiles_y);
    Bytes tile(image.tile_bytes()), coded;
    for (uint32_t ty = 0; ty < tiles_y; ++ty)
        for (uint32_t tx = 0; tx < tiles_x; ++tx) {
            // Edge tiles repeat their last column and row, which codes better than a cut.
            for (uint32_t y = 0; y < kTile; ++y)
                for (uint32_t x = 0; x < kTile; ++x) {
                    const uint32_t sx = std::min(tx * kTile + x, w - 1);
                    const uint32_t sy = std::min(ty * kTile + y, h - 1);
                    std::memcpy(&tile[(size_t(y) * kTile + x) * size_t(n)],
                                &pixels[(size_t(sy) * w + sx) * size_t(n)], size_t(n));
                }
            if (!encode_tile(image, tile, coded)) return false;
            table.u32(uint32_t(data.out.size()));
            table.u32(uint32_t(coded.size()));
            data.block(coded.data(), coded.size());
        }
    stream = std::move(table.out);
    stream.insert(stream.end(), data.out.begin(), data.out.end());
    return true;
}

Bytes store_header(const FpxImage& image) {
    fpx::ByteWriter w;
    for (uint32_t v :
         {kMagic, kVersion, image.width, image.height, kTile, kTile, uint32_t(image.space.count)})
        w.u32(v);
    for (int code : image.space.codes)
        w.u32(uint32_t(code));
    w.u32(uint32_t(image.compression));
    w.u32(image.levels);
    for (float m : image.transform)
        w.f32(m);
    w.u32(image.background);
    w.u32(uint32_t(image.quality));
    return w.out;
}

int store(FpxImage& image) {
    image.levels = toolkit.pyramid ? pyramid_levels(image.width, image.height) : 1;
    std::vector<fpx::Stream> streams;
    streams.push_back({kHeaderName, store_header(image)});
    Bytes level = image.pixels;
    uint32_t w = image.width, h = image.height;
    for (uint32_t k = 0; k < image.levels; ++k) {
        if (k > 0) {
            level = half_size(level, w, h, image.space.count);
            w = level_size(w, 1), h = level_size(h, 1);
        }
        Bytes stream;
        if (!encode_level(image, level, w, h, stream)) return FPX_WRITE_ERROR;
        streams.push_back({level_name(k), std::move(stream)});
    }
    streams.push_back({kSummaryName, fpx::store_summary(image.summary)});
    if (!fpx::write_streams(image.path.c_str(), streams)) return FPX_WRITE_ERROR;
    image.dirty = false;
    return FPX_OK;
}

} // namespace

int FpxStart() {
    toolkit = Toolkit{};
    toolkit.started = true;
    return FPX_OK;
}

int FpxRestart(unsigned long memory_limit) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    toolkit.memory_limit = memory_limit;
    return FPX_OK;
}

void FpxShutDown() {
    toolkit.started = false;
}

int FpxSetResampleOption(int option) {
    toolkit.resample = option;
    return FPX_OK;
}

void FpxSetAlphaOption(int on) {
    toolkit.alpha = on;
}

void FpxSetPyramidOption(int on) {
    toolkit.pyramid = on;
}

int FpxOpenImage(const char* path, unsigned long* width, unsigned long* height,
                 unsigned long* tile_width, unsigned long* tile_height, FpxColorSpace* space,
                 FpxImage** out) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    if (!path || !out) return FPX_BAD_ARGUMENT;
    *out = nullptr;
    auto* image = new (std::nothrow) FpxImage;
    if (!image) return FPX_MEMORY;
    std::vector<Bytes> header;
    if (!fpx::read_streams(path, {kHeaderName}, 1024, header) || !parse_header(header[0], *image)) {
        delete image;
        return FPX_FILE_NOT_FOUND;
    }
    std::vector<std::string> names;
    for (uint32_t k = 0; k < image->levels; ++k)
        names.push_back(level_name(k));
    std::vector<Bytes> summary;
    if (!fpx::read_streams(path, names, kMaxStream, image->level_streams)) {
        delete image;
        return FPX_ERROR;
    }
    if (fpx::read_streams(path, {kSummaryName}, kMaxStream, summary))
        fpx::load_summary(summary[0], image->summary);
    image->path = path;
    if (width) *width = image->width;
    if (height) *height = image->height;
    if (tile_width) *tile_width = kTile;
    if (tile_height) *tile_height = kTile;
    if (space) *space = image->space;
    *out = image;
    return FPX_OK;
}

int FpxCloseImage(FpxImage* image) {
    if (!image) return FPX_BAD_ARGUMENT;
    const int result =
        image->created && image->dirty && !image->pixels.empty() ? store(*image) : FPX_OK;
    delete image;
    return result;
}

int FpxGetViewingTransform(FpxImage* image, float m[8]) {
    if (!image || !m) return FPX_BAD_ARGUMENT;
    std::copy(image->transform, image->transform + 8, m);
    return FPX_OK;
}

int FpxSetViewingTransform(FpxImage* image, const float m[8]) {
    if (!image || !m || !image->created) return FPX_BAD_ARGUMENT;
    std::copy(m, m + 8, image->transform);
    image->dirty = true;
    return FPX_OK;
}

int FpxGetResolutionInfo(FpxImage* image, int* count, int* compression) {
    if (!image) return FPX_BAD_ARGUMENT;
    if (count) *count = int(image->levels);
    if (compression) *compression = image->compression;
    return FPX_OK;
}

int FpxReadRectangle(FpxImage* image, float x0, float y0, float x1, float y1, long width,
                     long height, const FpxImageDesc* desc) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    if (!image || image->created || width < 1 || height < 1 || !valid_desc(desc))
        return FPX_BAD_ARGUMENT;
    const uint32_t level = choose_level(*image, width, height);
    const uint32_t lw = level_size(image->width, level), lh = level_size(image->height, level);
    const uint32_t tiles_x = (lw + kTile - 1) / kTile;
    const double aspect = double(image->width) / image->height;
    const int n = image->space.count;
    for (long dy = 0; dy < height; ++dy) {
        const double ny = y0 + (dy + 0.5) * (y1 - y0) / height;
        const uint32_t sy = uint32_t(std::clamp(std::floor(ny * lh), 0.0, double(lh - 1)));
        for (long dx = 0; dx < width; ++dx) {
            const double nx = x0 + (dx + 0.5) * (x1 - x0) / width;
            const uint32_t sx =
                uint32_t(std::clamp(std::floor(nx / aspect * lw), 0.0, double(lw - 1)));
            const Bytes* tile = cached_tile(*image, level, (sy / kTile) * tiles_x + sx / kTile);
            if (!tile) return FPX_ERROR;
            const uint8_t* px =
                tile->data() + (size_t(sy % kTile) * kTile + sx % kTile) * size_t(n);
            for (int c = 0; c < desc->count; ++c) {
                const FpxComponent& to = desc->components[c];
                uint8_t value = to.color == FPX_ALPHA ? 255 : 0;
                for (int i = 0; i < n; ++i)
                    if (image->space.codes[i] == to.color &&
                        (to.color != FPX_ALPHA || toolkit.alpha))
                        value = px[i];
                to.base[dy * to.line_stride + dx * to.column_stride] = value;
            }
        }
    }
    return FPX_OK;
}

int FpxCreateImage(const char* path, unsigned long width, unsigned long height,
                   unsigned long tile_width, unsigned long tile_height, const FpxColorSpace* space,
                   uint32_t background, int compression, FpxImage** out) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    if (!path || !out || !space || !valid_space(*space) || tile_width != kTile ||
        tile_height != kTile || width == 0 || height == 0 ||
        uint64_t(width) * height > kMaxPixels ||
        (compression != FPX_NONE && compression != FPX_JPEG_BY_QUALITY))
        return FPX_BAD_ARGUMENT;
    if (!fpx::can_create(path)) return FPX_CREATE_ERROR;
    auto* image = new (std::nothrow) FpxImage;
    if (!image) return FPX_MEMORY;
    image->created = true;
    image->path = path;
    image->width = uint32_t(width), image->height = uint32_t(height);
    image->space = *space;
    image->background = background;
    image->compression = compression;
    *out = image;
    return FPX_OK;
}

int FpxWriteRectangle(FpxImage* image, long x0, long y0, long x1, long y1,
                      const FpxImageDesc* desc) {
    if (!image || !image->created || !valid_desc(desc) || x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 ||
        x1 >= long(image->width) || y1 >= long(image->height))
        return FPX_BAD_ARGUMENT;
    const int n = image->space.count;
    if (image->pixels.empty()) {
        try {
            image->pixels.assign(size_t(image->width) * image->height * size_t(n), 0);
        } catch (const std::bad_alloc&) {
            return FPX_MEMORY;
        }
    }
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x)
            for (int i = 0; i < n; ++i) {
                uint8_t value = image->space.codes[i] == FPX_ALPHA ? 255 : 0;
                for (int c = 0; c < desc->count; ++c) {
                    const FpxComponent& from = desc->components[c];
                    if (from.color == image->space.codes[i])
                        value =
                            from.base[(y - y0) * from.line_stride + (x - x0) * from.column_stride];
                }
                image->pixels[(size_t(y) * image->width + size_t(x)) * size_t(n) + size_t(i)] =
                    value;
            }
    image->dirty = true;
    return store(*image);
}

int FpxSetJpegQuality(FpxImage* image, int quality) {
    if (!image || quality < 0 || quality > 100) return FPX_BAD_ARGUMENT;
    image->quality = quality;
    return FPX_OK;
}

int FpxGetSummary(FpxImage* image, FpxSummary* summary) {
    if (!image || !summary) return FPX_BAD_ARGUMENT;
    const uint32_t asked = summary->valid;
    *summary = FpxSummary{};
    if (!fpx::merge_summary(*summary, image->summary, asked)) {
        FpxFreeSummary(summary);
        return FPX_MEMORY;
    }
    return FPX_OK;
}

int FpxSetSummary(FpxImage* image, const FpxSummary* summary) {
    if (!image || !summary || !image->created) return FPX_BAD_ARGUMENT;
    if (!fpx::merge_summary(image->summary, *summary, summary->valid)) return FPX_MEMORY;
    image->dirty = true;
    return FPX_OK;
}
