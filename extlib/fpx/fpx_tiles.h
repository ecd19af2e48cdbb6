#pragma once
// The tiles of a FlashPix subimage: 64 x 64 pixels each, stored uncompressed, as a single
// colour, or as JPEG (tables inline or shared through the image contents), and the
// subimage colour that says how their channels are laid out.

#include <map>

#include "fpx/fpx.h"
#include "fpx/fpx_bytes.h"
#include "fpx/fpx_jpeg.h"

namespace fpx {

constexpr uint32_t kTile = 64;
constexpr size_t kTilePixels = size_t(kTile) * kTile;

/// Compression types of the tile header table.
enum TileCompression : uint32_t { kTileRaw = 0, kTileSingleColour = 1, kTileJpeg = 2 };

/// The shared JPEG tables of an image by their index (1 and up).
using JpegTables = std::map<uint32_t, Span>;

/// One row of a subimage's tile header table.
struct TileEntry {
    uint32_t offset = 0; ///< in the subimage data stream
    uint32_t size = 0;
    uint32_t compression = kTileRaw;
    uint32_t subtype = 0; ///< JPEG: interleave, chroma, colour conversion, table index
};

/// How the channels of a subimage are stored: colours first, opacity last.
struct ChannelLayout {
    int count = 0;
    int colours = 0;
    bool opacity = false;
    bool photo_ycc = false; ///< PhotoYCC colour, delivered as red, green and blue
    /// The toolkit's view: alpha first, then the colour components.
    FpxColorSpace space() const;
};

/// The layout of a subimage colour blob; false for a layout the toolkit does not take.
bool parse_subimage_colour(const uint8_t* blob, uint32_t size, ChannelLayout& out);
/// The blob of a layout of NIF RGB or monochrome colour.
Bytes store_subimage_colour(const ChannelLayout& layout);
/// The layout the toolkit stores for a colour space (opacity only when `opacity`).
ChannelLayout layout_for(const FpxColorSpace& space, bool opacity);

/// The part of a tile inside its subimage: 64 x 64 but at the right and bottom edges.
struct TileSize {
    uint32_t width = kTile;
    uint32_t height = kTile;
};

/// Decodes one stored tile into 64 x 64 pixels in the toolkit's order (alpha first, colour
/// not premultiplied); false when its data is not what its entry says. Edge tiles may be
/// stored whole or cut to the subimage.
bool decode_tile(const ChannelLayout& layout, const TileEntry& entry, TileSize size,
                 const Bytes& data, const JpegTables& tables, Bytes& out);

/// Codes a 64 x 64 tile given in the toolkit's order. compression is the image's option;
/// JPEG tiles use the shared table 1 (see jpeg_setup). Edge tiles are stored cut to the
/// subimage. Appends the data, fills the entry.
bool encode_tile(const ChannelLayout& layout, int compression, int quality, const Bytes& tile,
                 TileSize size, Bytes& data, TileEntry& entry);

/// The JPEG coding of a layout's tiles.
JpegSetup jpeg_setup(const ChannelLayout& layout, int quality);

} // namespace fpx
