#include "toolkit/metafile/v_wmf.h"

#include <QImage>

#include <sys/stat.h>

#include <cmath>
#include <iterator>

#include "core/io/file_primitives.h"
#include "core/io/outside_file.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "toolkit/metafile/metafile_player.h"

namespace {

/// The screen's logical pixels per inch: the programs draw at 96.
constexpr int kPixelsPerInch = 96;
/// Pixels per 0.01 mm over the pixels per inch, in single precision, a little below
/// 1/2540: the sizes it gives are the ones stored pictures were made with.
constexpr float kFrameFactor = 0.0003936853f;

constexpr size_t kPlaceableHeaderSize = 22;

void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

/// A placeable header over a Windows metafile whose box, in units of `inch` per inch,
/// gives the extents (0.01 mm).
std::vector<uint8_t> placeable(const uint8_t* bits, size_t size, int32_t x_extent,
                               int32_t y_extent) {
    // The box holds 16-bit values: coarser units for larger extents.
    int32_t divisor = 1;
    while (x_extent / divisor > 32767 || y_extent / divisor > 32767)
        divisor *= 10;
    std::vector<uint8_t> out(kPlaceableHeaderSize + size, 0);
    put16(out, 0, uint16_t(kPlaceableKey & 0xFFFF));
    put16(out, 2, uint16_t(kPlaceableKey >> 16));
    put16(out, 10, uint16_t(x_extent / divisor));
    put16(out, 12, uint16_t(y_extent / divisor));
    put16(out, 14, uint16_t(2540 / divisor));
    uint16_t checksum = 0;
    for (size_t k = 0; k < 20; k += 2)
        checksum ^= uint16_t(out[k] | out[k + 1] << 8);
    put16(out, 20, checksum);
    std::copy(bits, bits + size, out.begin() + kPlaceableHeaderSize);
    return out;
}

/// The picture played over black against the same played over white: a pixel both drew
/// alike keeps its colour, opaque; any other becomes transparent white.
void keep_what_both_drew(dDirectImage& picture, const QImage& on_white) {
    for (int32_t y = 0; y < picture.height(); ++y) {
        const auto* white = reinterpret_cast<const uint32_t*>(on_white.constScanLine(y));
        uint32_t* out = picture.pixels(y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint32_t colour = out[x] & 0x00FFFFFFu;
            out[x] = colour == (white[x] & 0x00FFFFFFu) ? colour | 0xFF000000u : 0x00FFFFFFu;
        }
    }
}

} // namespace

vWmf::~vWmf() = default;

bool vWmf::take(std::vector<uint8_t> bytes) {
    recognised_ = MetafileSigned(bytes.data(), bytes.size());
    MetafileHeader header;
    if (!ParseMetafileHeader(bytes.data(), bytes.size(), header)) return false;
    bits_ = std::move(bytes);
    header_ = header;
    read_size();
    return true;
}

bool vWmf::load(const char* path) {
    recognised_ = false;
    if (!path) return false;
    // Opened once, without waiting for a lease or a pipe's writer, and read through that
    // descriptor only when it is a regular file.
    const int file = dOpenForReading(path);
    if (file < 0) return false;
    struct stat about {};
    std::vector<uint8_t> bytes;
    const bool sized = ::fstat(file, &about) == 0 && about.st_size > 0 &&
                       uint64_t(about.st_size) <= kMaxMetafileBytes;
    if (sized) bytes.resize(size_t(about.st_size));
    const bool read =
        sized && dReadFile(file, bytes.data(), int(bytes.size())) == int(bytes.size());
    dCloseDescriptor(file);
    return read && take(std::move(bytes));
}

bool vWmf::load_metafile_pict(const vMetafilePict& picture) {
    if (!picture.bits || picture.x_extent <= 0 || picture.y_extent <= 0) return false;
    MetafileHeader header;
    if (!ParseMetafileHeader(picture.bits, picture.size, header) ||
        header.kind != MetafileKind::windows)
        return false;
    return take(placeable(picture.bits, picture.size, picture.x_extent, picture.y_extent));
}

bool vWmf::read_size() {
    const int64_t frame_width = header_.frame_right - header_.frame_left;
    const int64_t frame_height = header_.frame_bottom - header_.frame_top;
    const float w = float(kPixelsPerInch * frame_width) * kFrameFactor;
    const float h = float(kPixelsPerInch * frame_height) * kFrameFactor;
    width_ = std::isfinite(w) && std::abs(w) < 1e9f ? int32_t(w) : 0;
    height_ = std::isfinite(h) && std::abs(h) < 1e9f ? int32_t(h) : 0;
    return width_ != 0 && height_ != 0;
}

dDirectImage* vWmf::render(int32_t width, int32_t height) const {
    if (width == 0 && height == 0) {
        width = width_;
        height = height_;
    }
    if (bits_.empty() || width <= 0 || height <= 0 || MetafileBeyondRenderLimit(width, height))
        return nullptr;
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(width, height, nullptr) != 0) return nullptr;
    // Played over black straight into the picture, so that a rendering holds the picture
    // and one play over white. Playing over white in bands of rows would hold less, but the
    // painter starts a thin line that crosses its image's edge where it crosses it, and
    // such a line can come out a pixel off from the same line drawn whole.
    QImage on_black(image->buffer(), width, height, image->line_size(), QImage::Format_RGB32);
    QImage on_white(width, height, QImage::Format_RGB32);
    if (on_white.isNull()) return nullptr;
    on_black.fill(0xFF000000u);
    on_white.fill(0xFFFFFFFFu);
    if (!PlayMetafile(bits_.data(), bits_.size(), on_black) ||
        !PlayMetafile(bits_.data(), bits_.size(), on_white))
        return nullptr;
    keep_what_both_drew(*image, on_white);
    return image.release();
}

int64_t MetafileRenderBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    constexpr int64_t kBytesPerPixel = 4;
    constexpr int64_t kPlays = 2;
    return kPlays * kBytesPerPixel * width * height;
}

void vWmf::assign(const vWmf& other) {
    bits_ = other.bits_;
    header_ = other.header_;
    width_ = other.width_;
    height_ = other.height_;
    recognised_ = other.recognised_;
}

bool vWmf::set_bits(const uint8_t* bytes, size_t size) {
    clear();
    if (!bytes || size == 0) return false;
    return take(std::vector<uint8_t>(bytes, bytes + size));
}

void vWmf::clear() {
    bits_.clear();
    header_ = MetafileHeader{};
    width_ = 0;
    height_ = 0;
    recognised_ = false;
}
