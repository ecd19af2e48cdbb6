// Images of the toolkit: opening, rendering, creating and storing FlashPix files.
//
// The file: the root storage (the image view) holds the summary information, the
// transform property set with the viewing transform, and the storage "Data Object Store
// 000001" (the source image). That holds the image contents property set (the number of
// resolutions, the full size, each subimage's size and colour, the shared JPEG tables)
// and one storage "Resolution nnnn" per resolution, 0000 the smallest, each with the
// streams "Subimage 0000 Header" (the size, the tiles, the tile header table) and
// "Subimage 0000 Data" (the tiles).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fpx/fpx.h"
#include "fpx/fpx_property.h"
#include "fpx/fpx_storage.h"
#include "fpx/fpx_summary.h"
#include "fpx/fpx_tiles.h"

namespace {

using fpx::Bytes;
using fpx::ClassId;
using fpx::kTile;

// Checked on both opening and creating. The limit itself is allowed: 16384 x 16384 is exactly 2^28
// pixels and passes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Applies to each side by itself, on top of kMaxPixels: an image 1048576 pixels wide may be at
// most 256 high. It also keeps the rounding sum in level_size well inside 32 bits.
constexpr uint32_t kMaxSide = 1u << 20;
// Resolution numbers are shifted into bits 16 to 23 of the property ids, so the count has to stay
// small enough not to spill into the top byte; 23 << 16 is 0x00170000.
constexpr uint32_t kMaxResolutions = 24;
// Table numbers share the id with kJpegTable: 255 << 16 is 0x00FF0000, the largest that leaves the
// top byte 0x03 alone.
constexpr uint32_t kMaxJpegTables = 255;
// Entries of 16 to 64 bytes are accepted on reading. The first 16 bytes are used and the rest
// skipped, and the upper bound also limits how large a header stream read_level asks for.
constexpr uint32_t kMaxEntryLength = 64;
constexpr size_t kMaxStream = size_t(1) << 31;
// The subimage streams open with the 28-byte header of structured storage streams (byte
// order, format, system, class id, reserved); the subimage header follows, 36 bytes, then
// the tile header table. Offsets in both streams count from the end of those 28 bytes.
constexpr uint32_t kStreamHeader = 28;
constexpr uint32_t kHeaderLength = 36;
// The table written by encode_level follows the header directly. Reading does not assume this and
// takes the offset from the file.
constexpr uint32_t kTableOffset = kHeaderLength;
// Four 32-bit values: offset, size, compression and subtype.
constexpr uint32_t kEntryLength = 16;

// Names, class ids and property ids of the layout.
const char* const kSummaryName = "\005SummaryInformation";
const char* const kTransformName = "\005Transform 000001";
const char* const kSourceName = "Data Object Store 000001";
const char* const kContentsName = "\005Image Contents";
const char* const kHeaderName = "Subimage 0000 Header";
const char* const kDataName = "Subimage 0000 Data";
constexpr ClassId kImageViewClass = {0x00, 0x67, 0x61, 0x56, 0x54, 0xC1, 0xCE, 0x11,
                                     0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B};
constexpr ClassId kImageClass = {0x00, 0x60, 0x61, 0x56, 0x54, 0xC1, 0xCE, 0x11,
                                 0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B};
constexpr ClassId kContentsFormat = {0x00, 0x64, 0x61, 0x56, 0x54, 0xC1, 0xCE, 0x11,
                                     0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B};
constexpr ClassId kTransformFormat = {0x00, 0x6A, 0x61, 0x56, 0x54, 0xC1, 0xCE, 0x11,
                                      0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B};
constexpr uint32_t kResolutionCount = 0x01000000;
constexpr uint32_t kFullWidth = 0x01000002;
constexpr uint32_t kFullHeight = 0x01000003;
// The resolution number goes into bits 16 to 23, so the width of resolution 2 has the id
// 0x02020000.
constexpr uint32_t kSubimageWidth = 0x02000000;  ///< | resolution << 16
constexpr uint32_t kSubimageHeight = 0x02000001; ///< | resolution << 16
constexpr uint32_t kSubimageColour = 0x02000002; ///< | resolution << 16
constexpr uint32_t kNumericalFormat = 0x02000003;
constexpr uint32_t kJpegTable = 0x03000001; ///< | table index << 16
constexpr uint32_t kMaxJpegTable = 0x03000002;
constexpr uint32_t kSpatialOrientation = 0x00010202; ///< the 4 x 4 affine matrix, by rows
constexpr uint32_t kUnsignedByte = 17;

// One set of options for the whole process, shared by all open images. Rendering and storing read
// it at the time of the call, so a changed option also affects images opened earlier.
struct Toolkit {
    bool started = false;
    unsigned long memory_limit = 0; ///< 0: no limit
    int resample = 0;
    int alpha = 0;
    int pyramid = 1;
} toolkit;

// Divides by 2^level, rounding up: 1000 at level 3 gives (1000 + 7) >> 3 = 125, and 5 at level 1
// gives 3. Halving one level at a time with rounding up reaches the same sizes, which is why
// pyramid_levels can predict what the loop in store produces.
uint32_t level_size(uint32_t full, uint32_t level) {
    return std::max<uint32_t>(1, (full + (1u << level) - 1) >> level);
}

// Counts the levels until the longer side fits in a single tile. An image that already fits gives
// 1, so there is never an empty pyramid.
uint32_t pyramid_levels(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    while (std::max(level_size(width, n - 1), level_size(height, n - 1)) > kTile)
        ++n;
    return n;
}

// Rounds up, so a partly filled last tile counts. It serves for rows as well as columns.
uint32_t tiles_across(uint32_t size) {
    return (size + kTile - 1) / kTile;
}

std::string resolution_name(uint32_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "Resolution %04u", index);
    return name;
}

// Accepts a colour space only when its codes stand in the very order the toolkit's own layout
// gives them. Pixels are kept in that order, and later code relies on it, such as opaque and
// encode_level, which take alpha to be the first component.
bool valid_space(const FpxColorSpace& s) {
    if (s.count < 1 || s.count > 4 || s.data_type != 0) return false;
    const fpx::ChannelLayout layout = fpx::layout_for(s, true);
    const FpxColorSpace expected = layout.space();
    return layout.colours != 2 && std::equal(s.codes, s.codes + s.count, expected.codes);
}

// Strides must be positive, so a caller's buffer is walked from its base towards higher addresses
// only.
bool valid_desc(const FpxImageDesc* d) {
    if (!d || d->count < 1 || d->count > 4) return false;
    for (int i = 0; i < d->count; ++i)
        if (!d->components[i].base || d->components[i].column_stride <= 0 ||
            d->components[i].line_stride <= 0)
            return false;
    return true;
}

/// One resolution of a read image; index 0 of the image's list is the full size.
struct Level {
    // The size of this resolution as its own header states it, at most the full size.
    uint32_t width = 0, height = 0;
    std::string storage; ///< its storage's name
    std::vector<fpx::TileEntry> tiles;
    // Set once the data stream has been read. Opening reads headers only; load_level_data fetches
    // the tiles' bytes at the first tile needed.
    bool data_loaded = false;
    Bytes data;
};

/// The mapping of the viewing transform: output points (in the rotated image's pixels) to
/// points of the stored full-size image.
struct View {
    bool identity = true;
    // The first two rows of the affine matrix. The third and fourth columns are both added as a
    // constant shift, in set and in source alike; the two must stay in step, since one applies the
    // inverse of the other.
    double m[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    double min_x = 0, min_y = 0; ///< the corner of the mapped image's bounding box
    // Chosen so that the stored image's top edge keeps its length in pixels. A matrix that only
    // doubles both axes maps a width of 200 to 100 units, scale becomes 2, and the shown width is
    // 200 again.
    double scale = 1;            ///< output pixels per mapped unit
    double width = 0, height = 0;

    /// False when the transform cannot be inverted.
    bool set(const float t[8], double w, double h) {
        std::copy(t, t + 8, m);
        static const float unit[8] = {1, 0, 0, 0, 0, 1, 0, 0};
        // An exact comparison: a matrix differing in the last bit takes the general path, which
        // gives nearly the same points.
        identity = std::equal(t, t + 8, unit);
        width = w, height = h;
        if (identity) return true;
        // The matrix leads from output to stored points, so finding where the stored corners land
        // needs its inverse. A zero determinant means the image collapses to a line or point.
        const double det = m[0] * m[5] - m[1] * m[4];
        if (det == 0 || !std::isfinite(det)) return false;
        const double tx = m[2] + m[3], ty = m[6] + m[7];
        // Example of a quarter turn: w = 200, h = 100, m = {0, 1, 0, 0, -1, 0, 0, 100}. The
        // determinant is 1 and the corners land on (100, 0), (100, 200), (0, 200) and (0, 0). The
        // top edge keeps its length of 200, so scale is 1 and the shown size is 100 x 200.
        const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        double x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            const double px = corners[i][0] - tx, py = corners[i][1] - ty;
            x[i] = (m[5] * px - m[1] * py) / det;
            y[i] = (-m[4] * px + m[0] * py) / det;
        }
        // Corners 0 and 1 are the two ends of the top edge. A width of zero gives no length to
        // divide by, hence the fallback to 1.
        const double length = std::hypot(x[1] - x[0], y[1] - y[0]);
        scale = length > 0 ? w / length : 1;
        min_x = *std::min_element(x, x + 4), min_y = *std::min_element(y, y + 4);
        width = (*std::max_element(x, x + 4) - min_x) * scale;
        height = (*std::max_element(y, y + 4) - min_y) * scale;
        // A nearly singular matrix can pass the determinant test and still overflow here.
        return std::isfinite(width) && std::isfinite(height);
    }
    /// The stored image's point under output point (ox, oy).
    void source(double ox, double oy, double& sx, double& sy) const {
        if (identity) {
            sx = ox, sy = oy;
            return;
        }
        // Undoes the scaling and the shift to the bounding box before the matrix is applied, so
        // that output point (0, 0) is the box's corner.
        const double qx = min_x + ox / scale, qy = min_y + oy / scale;
        sx = m[0] * qx + m[1] * qy + m[2] + m[3];
        sy = m[4] * qx + m[5] * qy + m[6] + m[7];
    }
};

} // namespace

// Serves both kinds of image, told apart by created. An opened image fills storage, levels and
// cache and is only read; a created one fills pixels and is written out by store.
struct FpxImage {
    bool created = false;
    std::string path;
    uint32_t width = 0, height = 0;
    int compression = FPX_NONE;
    int quality = 75;
    FpxColorSpace space;
    fpx::ChannelLayout layout;
    float transform[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    FpxSummary summary;
    // Read images.
    fpx::StorageReader storage;
    std::vector<Level> levels;
    // Must stay unchanged for as long as tiles are decoded, because read_contents records each
    // table as a pointer and a length.
    Bytes contents; ///< the image contents stream, which holds the JPEG tables
    fpx::JpegTables jpeg_tables;
    // Decoded tiles, keyed by list index of the level in the upper 32 bits and tile index in the
    // lower.
    std::map<uint64_t, Bytes> cache;
    // The sum of the sizes of the cached tiles. It has to be reset whenever the cache is cleared,
    // or the memory limit would be reached too early.
    size_t cache_bytes = 0;
    // Created images: the full resolution in the toolkit's order.
    Bytes pixels;
    // Set by changes that still have to reach the file and cleared by a successful store.
    bool dirty = false;

    ~FpxImage() { FpxFreeSummary(&summary); }
    // A whole tile in the in-memory component order, alpha included, also for tiles at the edge.
    size_t tile_bytes() const { return fpx::kTilePixels * size_t(space.count); }
};

namespace {

// Reading ---------------------------------------------------------------------------------

fpx::Path source_path(const std::string& name) {
    return {kSourceName, name};
}

/// Reads one subimage's header: its size and tile header table.
bool read_level(FpxImage& image, uint32_t resolution, Level& level) {
    level.storage = resolution_name(resolution);
    // No subimage has more tiles than the full size.
    const size_t most_tiles = size_t(tiles_across(image.width)) * tiles_across(image.height);
    // Bounds the read by what the image can use, whatever length the stream claims: 28 + 36 bytes,
    // plus 64 for each tile of the full size.
    const size_t limit = kStreamHeader + kHeaderLength + most_tiles * kMaxEntryLength;
    Bytes header;
    if (!image.storage.read({kSourceName, level.storage, kHeaderName}, limit, header)) return false;
    fpx::ByteReader r(header);
    r.seek(kStreamHeader);
    r.u32(); // the header's length
    level.width = r.u32(), level.height = r.u32();
    const uint32_t tiles = r.u32(), tile_w = r.u32(), tile_h = r.u32(), channels = r.u32();
    const uint32_t table = r.u32(), entry_length = r.u32();
    // One test of the failure flag covers all the reads above, so the values are not used before
    // this point.
    if (r.failed || tile_w != kTile || tile_h != kTile || channels != uint32_t(image.layout.count))
        return false;
    if (level.width < 1 || level.height < 1 || level.width > image.width ||
        level.height > image.height)
        return false;
    // The tile count must be exactly what the size calls for, since cached_tile computes indexes
    // from the size. The length test stands before the last comparison because the subtraction
    // there would wrap on a header shorter than 28 bytes.
    if (uint64_t(tiles_across(level.width)) * tiles_across(level.height) != tiles ||
        entry_length < kEntryLength || entry_length > kMaxEntryLength ||
        header.size() < kStreamHeader || table > header.size() - kStreamHeader)
        return false;
    const size_t start = size_t(kStreamHeader) + table;
    // The table is known to fit before the list is resized, so a false count cannot cause a large
    // allocation.
    if (uint64_t(tiles) * entry_length > header.size() - start) return false;
    level.tiles.resize(tiles);
    for (uint32_t i = 0; i < tiles; ++i) {
        // Seeks for each entry anew, because entries may be longer than the 16 bytes read from
        // them.
        r.seek(start + size_t(i) * entry_length);
        fpx::TileEntry& e = level.tiles[i];
        e.offset = r.u32(), e.size = r.u32(), e.compression = r.u32(), e.subtype = r.u32();
    }
    return !r.failed;
}

/// The stored compression option, told by the first tile of the full resolution that is
/// not a single colour.
int stored_compression(const Level& full) {
    // Single-colour tiles say nothing about the option, as they may occur under others too. For a
    // JPEG tile, a nonzero top byte of the subtype names a shared table.
    for (const fpx::TileEntry& e : full.tiles) {
        if (e.compression == fpx::kTileJpeg)
            return (e.subtype >> 24) ? FPX_JPEG_BY_TABLE_GROUP : FPX_JPEG_BY_QUALITY;
        if (e.compression == fpx::kTileRaw) return FPX_NONE;
    }
    return full.tiles.empty() ? FPX_NONE : FPX_SINGLE_COLOR;
}

// Fills the image in a fixed order: size, then colour layout, then tables, then the levels, whose
// headers are checked against the size and layout.
bool read_contents(FpxImage& image) {
    fpx::PropertyReader contents;
    if (!image.storage.read(source_path(kContentsName), kMaxStream, image.contents) ||
        !contents.parse(image.contents))
        return false;
    uint32_t count = 0;
    if (!contents.u32(kResolutionCount, count) || !contents.u32(kFullWidth, image.width) ||
        !contents.u32(kFullHeight, image.height))
        return false;
    if (count < 1 || count > kMaxResolutions || image.width < 1 || image.height < 1 ||
        image.width > kMaxSide || image.height > kMaxSide ||
        uint64_t(image.width) * image.height > kMaxPixels)
        return false;
    // The highest number is the full resolution, and its colour and number format are taken for
    // the whole image.
    const uint32_t full = count - 1;
    const uint8_t* colour = nullptr;
    uint32_t colour_size = 0;
    if (!contents.blob(kSubimageColour | full << 16, colour, colour_size) ||
        !fpx::parse_subimage_colour(colour, colour_size, image.layout))
        return false;
    // The result of the lookup is not tested, so this starting value is what stands for a file
    // that does not state a format.
    uint32_t format = kUnsignedByte;
    contents.u32(kNumericalFormat | full << 16, format);
    if (format != kUnsignedByte) return false;
    image.space = image.layout.space();
    uint32_t tables = 0;
    contents.u32(kMaxJpegTable, tables);
    // Tables count from 1. A number without a blob is passed over, and the failure shows only if a
    // tile needs that table.
    for (uint32_t t = 1; t <= std::min(tables, kMaxJpegTables); ++t) {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (contents.blob(kJpegTable | t << 16, data, size)) image.jpeg_tables[t] = {data, size};
    }
    // Index 0 of the list is the full size; the file numbers its resolutions upwards.
    image.levels.resize(count);
    // With five resolutions, list index 0 reads "Resolution 0004" and index 4 reads "Resolution
    // 0000".
    for (uint32_t k = 0; k < count; ++k)
        if (!read_level(image, full - k, image.levels[k])) return false;
    const Level& top = image.levels[0];
    // The size in the property set and that in the subimage header must agree, because
    // render_pixel scales between the two.
    if (top.width != image.width || top.height != image.height) return false;
    image.compression = stored_compression(top);
    return true;
}

// The transform is optional: on any failure the image keeps the identity it was constructed with,
// and opening goes on.
void read_transform(FpxImage& image) {
    Bytes stream;
    fpx::PropertyReader r;
    std::vector<float> matrix;
    if (!image.storage.read({kTransformName}, kMaxStream, stream) || !r.parse(stream) ||
        !r.r4_vector(kSpatialOrientation, matrix, 16) || matrix.size() != 16)
        return;
    // Only the first two rows matter for a flat image; View works with these eight values.
    std::copy(matrix.begin(), matrix.begin() + 8, image.transform);
}

bool load_level_data(FpxImage& image, Level& level) {
    if (level.data_loaded) return true;
    if (!image.storage.read({kSourceName, level.storage, kDataName}, kMaxStream, level.data) ||
        level.data.size() < kStreamHeader)
        return false;
    // Entry offsets count from the end of the stream header, so with it removed they index the
    // data directly.
    level.data.erase(level.data.begin(), level.data.begin() + kStreamHeader);
    level.data_loaded = true;
    return true;
}

/// The decoded tile, from the cache when it is there; the cache is emptied when the memory
/// limit would be passed.
const Bytes* cached_tile(FpxImage& image, uint32_t level, uint32_t index) {
    const uint64_t key = uint64_t(level) << 32 | index;
    auto it = image.cache.find(key);
    if (it != image.cache.end()) return &it->second;
    Level& l = image.levels[level];
    Bytes tile;
    if (index >= l.tiles.size() || !load_level_data(image, l)) return nullptr;
    // Tiles are numbered by rows. A tile in the last column or row covers only what is left of the
    // level, and the decoder is told that smaller size.
    const uint32_t across = tiles_across(l.width), tx = index % across, ty = index / across;
    const fpx::TileSize size{std::min(kTile, l.width - tx * kTile),
                             std::min(kTile, l.height - ty * kTile)};
    if (!fpx::decode_tile(image.layout, l.tiles[index], size, l.data, image.jpeg_tables, tile))
        return nullptr;
    // Everything goes at once rather than the oldest tile first. A tile larger than the whole
    // limit is still kept, as the caller needs it; a limit of 0 never empties the cache. The
    // levels' undecoded data is not counted.
    if (toolkit.memory_limit && image.cache_bytes + tile.size() > toolkit.memory_limit)
        image.cache.clear(), image.cache_bytes = 0;
    image.cache_bytes += tile.size();
    return &(image.cache[key] = std::move(tile));
}

/// The resolution to render from: with resample option 3 the smallest whose pixels are at
/// least `factor` times as many a side as the full size's, else the full size.
uint32_t choose_level(const FpxImage& image, double factor) {
    if (toolkit.resample != 3) return 0;
    uint32_t level = 0;
    // With a width of 1000 and a factor of 0.3, a level of 500 passes and one of 250 does not, so
    // level 1 is chosen. The small tolerance keeps rounding errors from refusing a level that fits
    // exactly.
    while (level + 1 < image.levels.size() &&
           image.levels[level + 1].width >= image.width * factor - 1e-9 &&
           image.levels[level + 1].height >= image.height * factor - 1e-9)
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
                // Adding half the count rounds to nearest: a sum of 43 over 4 pixels gives 45 / 4
                // = 11.
                out[(size_t(y) * hw + x) * size_t(n) + size_t(c)] =
                    uint8_t((sum + count / 2) / count);
            }
    return out;
}

Bytes stream_header() {
    fpx::ByteWriter w;
    w.u16(0xFFFE);
    w.u16(0);
    w.u32(0x00020005);
    // The first three fields take 8 bytes; the resize fills the remaining 20 with zeros.
    w.out.resize(kStreamHeader, 0);
    return std::move(w.out);
}

/// The subimage of one resolution: its header stream and data stream.
bool encode_level(const FpxImage& image, const fpx::ChannelLayout& layout, const Bytes& pixels,
                  uint32_t w, uint32_t h, fpx::Node& storage) {
    // Two component counts are in play: n is that of the pixels in memory, layout.count that of
    // the stored tile. They differ only when store leaves alpha out.
    const int n = image.space.count;
    const uint32_t tiles_x = tiles_across(w), tiles_y = tiles_across(h);
    fpx::ByteWriter header;
    header.block(stream_header().data(), kStreamHeader);
    // Nine 32-bit values make up the 36 bytes of kHeaderLength, in the order read_level takes
    // them. Changing one side means changing the other.
    for (uint32_t v : {kHeaderLength, w, h, tiles_x * tiles_y, kTile, kTile, uint32_t(layout.count),
                       kTableOffset, kEntryLength})
        header.u32(v);
    Bytes data, tile(image.tile_bytes());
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
            // Without stored opacity the alpha component drops out of the tile.
            Bytes stored = tile;
            // Alpha comes first in a pixel, hence the + 1. From four components to three, bytes 4p
            // + 1 to 4p + 3 of the tile move to 3p to 3p + 2.
            if (n != layout.count)
                for (size_t p = 0; p < fpx::kTilePixels; ++p)
                    std::memmove(&stored[p * size_t(layout.count)], &tile[p * size_t(n) + 1],
                                 size_t(layout.count));
            fpx::TileEntry e;
            const fpx::TileSize size{std::min(kTile, w - tx * kTile),
                                     std::min(kTile, h - ty * kTile)};
            // Tiles collect in data without the stream header, which goes in front only after the
            // loop, so that offsets count from the first tile's byte.
            if (!fpx::encode_tile(layout, image.compression, image.quality, stored, size, data, e))
                return false;
            for (uint32_t v : {e.offset, e.size, e.compression, e.subtype})
                header.u32(v);
        }
    storage.children.push_back({kHeaderName, false, {}, std::move(header.out), {}});
    Bytes stream = stream_header();
    stream.insert(stream.end(), data.begin(), data.end());
    storage.children.push_back({kDataName, false, {}, std::move(stream), {}});
    return true;
}

// Only spaces of 2 or 4 components carry alpha, and it is the first of them, so the loop steps
// from one pixel's alpha to the next.
bool opaque(const FpxImage& image) {
    if (image.space.count != 2 && image.space.count != 4) return true;
    for (size_t i = 0; i < image.pixels.size(); i += size_t(image.space.count))
        if (image.pixels[i] != 255) return false;
    return true;
}

// Writes the complete file from the pixels in memory, each time it is called. The tree is built in
// full first, so an encoding failure returns before write_tree is reached.
int store(FpxImage& image) {
    // Opacity that is everywhere full is not stored: the file reads back opaque anyway.
    const fpx::ChannelLayout layout = fpx::layout_for(image.space, !opaque(image));
    const uint32_t count = toolkit.pyramid ? pyramid_levels(image.width, image.height) : 1;
    fpx::PropertyWriter contents;
    contents.u4(kResolutionCount, count);
    contents.u4(kFullWidth, image.width);
    contents.u4(kFullHeight, image.height);
    fpx::Node source{kSourceName, true, kImageClass, {}, {}};
    // A working copy that shrinks with each level; the full-size pixels must survive for later
    // calls.
    Bytes level = image.pixels;
    uint32_t w = image.width, h = image.height;
    std::vector<fpx::Node> resolutions;
    for (uint32_t k = 0; k < count; ++k) {
        if (k > 0) {
            level = half_size(level, w, h, image.space.count);
            w = level_size(w, 1), h = level_size(h, 1);
        }
        // The loop runs from the largest level down while the file numbers upwards: with three
        // levels, k = 0 is resolution 2 and k = 2 is resolution 0.
        const uint32_t index = count - 1 - k;
        fpx::Node storage{resolution_name(index), true, {}, {}, {}};
        if (!encode_level(image, layout, level, w, h, storage)) return FPX_WRITE_ERROR;
        resolutions.push_back(std::move(storage));
        contents.u4(kSubimageWidth | index << 16, w);
        contents.u4(kSubimageHeight | index << 16, h);
        contents.blob(kSubimageColour | index << 16, fpx::store_subimage_colour(layout));
        contents.u4(kNumericalFormat | index << 16, kUnsignedByte);
    }
    // One table, built from the same layout and quality as the tiles, is shared by all resolutions
    // under number 1, that is id 0x03010001.
    if (image.compression == FPX_JPEG_BY_QUALITY || image.compression == FPX_JPEG_BY_TABLE_GROUP) {
        Bytes tables;
        if (!fpx::jpeg_tables(fpx::jpeg_setup(layout, image.quality), tables))
            return FPX_WRITE_ERROR;
        contents.blob(kJpegTable | 1u << 16, tables);
        contents.u4(kMaxJpegTable, 1);
    }
    source.children.push_back({kContentsName, false, {}, contents.finish(kContentsFormat), {}});
    // Puts the storages into ascending order, "Resolution 0000" first.
    std::reverse(resolutions.begin(), resolutions.end());
    for (fpx::Node& r : resolutions)
        source.children.push_back(std::move(r));

    // The eight values kept are the upper two rows; ones at indexes 10 and 15 complete the
    // diagonal, so the third and fourth rows are those of the identity.
    float matrix[16] = {};
    std::copy(image.transform, image.transform + 8, matrix);
    matrix[10] = matrix[15] = 1;
    fpx::PropertyWriter transform;
    transform.r4_vector(kSpatialOrientation, matrix, 16);

    fpx::Node root{"", true, kImageViewClass, {}, {}};
    root.children.push_back({kSummaryName, false, {}, fpx::store_summary(image.summary), {}});
    root.children.push_back({kTransformName, false, {}, transform.finish(kTransformFormat), {}});
    root.children.push_back(std::move(source));
    if (!fpx::write_tree(image.path.c_str(), root)) return FPX_WRITE_ERROR;
    // Reached only after a successful write. After a failure the image stays dirty and
    // FpxCloseImage tries again.
    image.dirty = false;
    return FPX_OK;
}

/// Renders output pixel (dx, dy) at level from the stored point (sx, sy) of the full
/// size; false when a tile cannot be decoded. Points outside the image are left alone.
bool render_pixel(FpxImage& image, uint32_t level, double sx, double sy, long dx, long dy,
                  const FpxImageDesc* desc) {
    // Comes before the conversions below, which need values that fit an unsigned integer. Outside
    // the image the caller's buffer keeps its content, which thus acts as the background of a
    // turned image.
    if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) return true;
    const Level& l = image.levels[level];
    // Picks the nearest stored pixel without blending. Column 999.5 of 1000 falls on 499 in a
    // level 500 wide; the minimum guards against rounding up to the width itself.
    const uint32_t lx = std::min(uint32_t(sx * l.width / image.width), l.width - 1);
    const uint32_t ly = std::min(uint32_t(sy * l.height / image.height), l.height - 1);
    const Bytes* tile =
        cached_tile(image, level, (ly / kTile) * tiles_across(l.width) + lx / kTile);
    if (!tile) return false;
    const int n = image.space.count;
    // Rows of a decoded tile are kTile pixels apart even where the tile is cut by the image's
    // edge.
    const uint8_t* px = tile->data() + (size_t(ly % kTile) * kTile + lx % kTile) * size_t(n);
    for (int c = 0; c < desc->count; ++c) {
        const FpxComponent& to = desc->components[c];
        // A component the image does not have comes out as 0, or as 255 for alpha. Alpha stays 255
        // as well while the alpha option is off, even if the image has it.
        uint8_t value = to.color == FPX_ALPHA ? 255 : 0;
        for (int i = 0; i < n; ++i)
            if (image.space.codes[i] == to.color && (to.color != FPX_ALPHA || toolkit.alpha))
                value = px[i];
        to.base[dy * to.line_stride + dx * to.column_stride] = value;
    }
    return true;
}

} // namespace

// Also returns all options to their defaults, so they have to be set after this call.
int FpxStart() {
    toolkit = Toolkit{};
    toolkit.started = true;
    return FPX_OK;
}

// Changes the memory limit and leaves the other options. Tiles already cached stay until the next
// newly decoded one would pass the limit.
int FpxRestart(unsigned long memory_limit) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    toolkit.memory_limit = memory_limit;
    return FPX_OK;
}

// Afterwards opening, creating and reading are refused. Images still open are not released; each
// needs its own FpxCloseImage.
void FpxShutDown() {
    toolkit.started = false;
}

int FpxSetResampleOption(int option) {
    // Only the value 3 makes choose_level use the smaller resolutions; any other renders from the
    // full size.
    toolkit.resample = option;
    return FPX_OK;
}

void FpxSetAlphaOption(int on) {
    toolkit.alpha = on;
}

void FpxSetPyramidOption(int on) {
    // Takes effect at the next store: when off, the file gets the full size as its single
    // resolution.
    toolkit.pyramid = on;
}

int FpxOpenImage(const char* path, unsigned long* width, unsigned long* height,
                 unsigned long* tile_width, unsigned long* tile_height, FpxColorSpace* space,
                 FpxImage** out) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    if (!path || !out) return FPX_BAD_ARGUMENT;
    *out = nullptr;
    // Owns the image until the end, so each early return below releases it together with its
    // storage.
    std::unique_ptr<FpxImage> image(new (std::nothrow) FpxImage);
    if (!image) return FPX_MEMORY;
    const fpx::StorageReader::Opened opened = image->storage.open(path);
    // A compound file whose directory is beyond the bounds is a damaged file.
    if (opened == fpx::StorageReader::Opened::Damaged) return FPX_ERROR;
    // Covers a missing file as well as one whose image contents cannot be used.
    if (opened != fpx::StorageReader::Opened::Yes || !read_contents(*image))
        return FPX_FILE_NOT_FOUND;
    // Neither the transform nor the summary can make opening fail; both keep their defaults when
    // absent.
    read_transform(*image);
    Bytes summary;
    if (image->storage.read({kSummaryName}, kMaxStream, summary))
        fpx::load_summary(summary, image->summary);
    image->path = path;
    if (width) *width = image->width;
    if (height) *height = image->height;
    if (tile_width) *tile_width = kTile;
    if (tile_height) *tile_height = kTile;
    if (space) *space = image->space;
    *out = image.release();
    return FPX_OK;
}

// Writes a created image that still has unsaved changes, then releases it in either case: after a
// write error the pointer is gone too. An image that never received pixels leaves nothing to
// store.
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
    // Nothing is written here; the new matrix reaches the file with the next rectangle or on
    // closing.
    image->dirty = true;
    return FPX_OK;
}

// Uses the same View as rendering, so the extent agrees with what FpxReadRectangle covers. It
// needs neither an image nor a started toolkit.
int FpxTransformedExtent(const float m[8], double width, double height, double* out_width,
                         double* out_height) {
    View view;
    if (!m || !out_width || !out_height || !view.set(m, width, height)) return FPX_BAD_ARGUMENT;
    *out_width = view.width, *out_height = view.height;
    return FPX_OK;
}

// The count comes from the list filled on opening, so it is 0 for a created image.
int FpxGetResolutionInfo(FpxImage* image, int* count, int* compression) {
    if (!image) return FPX_BAD_ARGUMENT;
    if (count) *count = int(image->levels.size());
    if (compression) *compression = image->compression;
    return FPX_OK;
}

// Fills width x height output pixels from a rectangle in normalised units, mapping each pixel back
// through the transform. On an error the rows already rendered remain in the caller's buffer.
int FpxReadRectangle(FpxImage* image, float x0, float y0, float x1, float y1, long width,
                     long height, const FpxImageDesc* desc) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    if (!image || image->created || width < 1 || height < 1 || !valid_desc(desc))
        return FPX_BAD_ARGUMENT;
    View view;
    // Written as a negation so that a height that is not a number is refused too.
    if (!view.set(image->transform, image->width, image->height) || !(view.height > 0))
        return FPX_ERROR;
    // Normalised units are heights of the image as the transform shows it.
    const double unit = view.height;
    // Example: a 2000 x 1000 image without transform, rectangle (0, 0) to (2, 1), output 500 x
    // 250. The unit is 1000 and both steps are 4, so the factor is 0.25 and resample option 3
    // picks level 2. A rectangle given backwards has negative steps and renders mirrored.
    const double step_x = (x1 - x0) * unit / width, step_y = (y1 - y0) * unit / height;
    // A turned image swaps its sides: the finer of the two steps decides the resolution.
    const double finest = std::min(std::fabs(step_x), std::fabs(step_y));
    // The lower limit avoids dividing by zero for an empty rectangle. Steps below 1 ask for more
    // pixels than are stored and end at the full size.
    const uint32_t level = choose_level(*image, 1 / std::max(finest, 1e-9));
    for (long dy = 0; dy < height; ++dy) {
        // Half a step is added to sample at the centre of each output pixel, not at its corner.
        const double oy = y0 * unit + (dy + 0.5) * step_y;
        for (long dx = 0; dx < width; ++dx) {
            double sx = 0, sy = 0;
            view.source(x0 * unit + (dx + 0.5) * step_x, oy, sx, sy);
            if (!render_pixel(*image, level, sx, sy, dx, dy, desc)) return FPX_ERROR;
        }
    }
    return FPX_OK;
}

int FpxCreateImage(const char* path, unsigned long width, unsigned long height,
                   unsigned long tile_width, unsigned long tile_height, const FpxColorSpace* space,
                   uint32_t, int compression, FpxImage** out) {
    if (!toolkit.started) return FPX_NOT_STARTED;
    // Only the toolkit's own tile size is taken, and JPEG by table group is not offered for new
    // files although it is recognised on reading.
    if (!path || !out || !space || !valid_space(*space) || tile_width != kTile ||
        tile_height != kTile || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide || uint64_t(width) * height > kMaxPixels ||
        (compression != FPX_NONE && compression != FPX_SINGLE_COLOR &&
         compression != FPX_JPEG_BY_QUALITY))
        return FPX_BAD_ARGUMENT;
    if (!fpx::can_create(path)) return FPX_CREATE_ERROR;
    // From here on the caller owns the image. The file's content is written later, by
    // FpxWriteRectangle or on closing.
    auto* image = new (std::nothrow) FpxImage;
    if (!image) return FPX_MEMORY;
    image->created = true;
    image->path = path;
    image->width = uint32_t(width), image->height = uint32_t(height);
    image->space = *space;
    image->compression = compression;
    *out = image;
    return FPX_OK;
}

int FpxWriteRectangle(FpxImage* image, long x0, long y0, long x1, long y1,
                      const FpxImageDesc* desc) {
    // The corners x1 and y1 are inclusive, so a single pixel has x0 == x1, and the last valid
    // column is width - 1.
    if (!image || !image->created || !valid_desc(desc) || x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 ||
        x1 >= long(image->width) || y1 >= long(image->height))
        return FPX_BAD_ARGUMENT;
    const int n = image->space.count;
    // Allocated with the first rectangle. What no rectangle has covered stays zero in all
    // components, alpha included.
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
                // The value for a component the caller does not supply: full opacity for alpha, 0
                // for a colour. If the description names a component twice, the last one counts.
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
    // Set before storing, so that a failed write is tried again on closing. Each call encodes and
    // writes the whole file, so one large rectangle costs far less than many small ones.
    image->dirty = true;
    return store(*image);
}

int FpxSetJpegQuality(FpxImage* image, int quality) {
    if (!image || quality < 0 || quality > 100) return FPX_BAD_ARGUMENT;
    // Used by the next store. It does not mark the image as changed, so set it before the
    // rectangle that should be written with it.
    image->quality = quality;
    return FPX_OK;
}

int FpxGetSummary(FpxImage* image, FpxSummary* summary) {
    if (!image || !summary) return FPX_BAD_ARGUMENT;
    // On entry valid tells which fields are wanted; it is saved here because the reset in the next
    // line clears it.
    const uint32_t asked = summary->valid;
    *summary = FpxSummary{};
    if (!fpx::merge_summary(*summary, image->summary, asked)) {
        // Releases the fields already filled, so that the caller has nothing to free after a
        // failure.
        FpxFreeSummary(summary);
        return FPX_MEMORY;
    }
    return FPX_OK;
}

int FpxSetSummary(FpxImage* image, const FpxSummary* summary) {
    if (!image || !summary || !image->created) return FPX_BAD_ARGUMENT;
    // Only the fields named in valid are passed for merging; they reach the file with the next
    // store.
    if (!fpx::merge_summary(image->summary, *summary, summary->valid)) return FPX_MEMORY;
    image->dirty = true;
    return FPX_OK;
}
