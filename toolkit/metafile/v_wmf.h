#pragma once
// The toolkit's holder of one metafile: the metafile's bytes (enhanced, Windows or placeable
// Windows form, as they were read) with the picture's size in pixels, rendered into a
// true-colour image with transparency by our own player. Where nothing is drawn the image
// is transparent: the picture is played once over black and once over white, and only
// pixels that come out the same on both are opaque.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/image.h"
#include "toolkit/metafile/metafile_header.h"

/// A metafile picture as the clipboard's metafile-picture format carries it: the mapping
/// mode and the extents (0.01 mm) with the Windows metafile's bytes.
struct vMetafilePict {
    int32_t mapping_mode = 8;
    int32_t x_extent = 0;
    int32_t y_extent = 0;
    const uint8_t* bits = nullptr;
    size_t size = 0;
};

class vWmf {
  public:
    vWmf() = default;
    virtual ~vWmf();
    vWmf(const vWmf&) = delete;
    vWmf& operator=(const vWmf&) = delete;

    /// Reads an enhanced, Windows or placeable metafile file whole and takes its size; a
    /// plain Windows metafile is taken as a picture of 1000 x 1000 (0.01 mm). False, with
    /// the holder unchanged, for an empty, unreadable or malformed file.
    bool load(const char* path);
    /// Takes the Windows metafile of a metafile picture with the picture's extents (its
    /// mapping mode is not used). False, with the holder unchanged, when the bytes are no
    /// Windows metafile or an extent is not positive.
    bool load_metafile_pict(const vMetafilePict& picture);
    /// Sets the size from the picture's frame at 96 pixels per inch; true when both sides
    /// are nonzero.
    bool read_size();
    /// The picture rendered at width x height (or at its own size for 0 x 0): opaque where
    /// drawn, transparent white elsewhere. Null without a metafile or for a size beyond the
    /// render limit.
    dDirectImage* render(int32_t width = 0, int32_t height = 0) const;
    /// Takes a copy of the other's metafile and its size as they are.
    void assign(const vWmf& other);
    /// The metafile's bytes (empty without one).
    const std::vector<uint8_t>& get_bits() const { return bits_; }
    /// Replaces the metafile by the bytes (any of the three forms) and reads its size.
    /// False when they are no metafile; the holder is then empty.
    bool set_bits(const uint8_t* bytes, size_t size);
    /// Forgets the metafile.
    void clear();

    bool empty() const { return bits_.empty(); }
    /// Whether the bytes last offered to load or set_bits began as a metafile does
    /// (MetafileSigned), whether or not they held one: false when load read none.
    bool recognised() const { return recognised_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const MetafileHeader& header() const { return header_; }

  private:
    bool take(std::vector<uint8_t> bytes);

    std::vector<uint8_t> bits_;
    MetafileHeader header_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool recognised_ = false;
};

/// The largest rendering, per side and in pixels.
inline constexpr int32_t kMaxMetafileSide = 16384;
inline constexpr int64_t kMaxMetafilePixels = int64_t(1) << 24;

/// Whether a rendering of that size is larger than the largest one.
inline bool MetafileBeyondRenderLimit(int64_t width, int64_t height) {
    return width > kMaxMetafileSide || height > kMaxMetafileSide ||
           width * height > kMaxMetafilePixels;
}

/// The bytes a rendering of that size holds at its peak: the picture, played over black,
/// and one play over white of its size.
int64_t MetafileRenderBytes(int32_t width, int32_t height);
