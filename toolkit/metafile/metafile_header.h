#pragma once
// The headers of the three metafile forms: enhanced metafiles, Windows metafiles and
// Windows metafiles behind a placeable header. Parsing checks every size against the data,
// so a header that parses can be played without reading past its bytes.

#include <cstddef>
#include <cstdint>

/// Which form a metafile's bytes have.
enum class MetafileKind { none, windows, placeable, enhanced };

/// The placeable header's key.
inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
/// The largest metafile accepted, in bytes.
inline constexpr size_t kMaxMetafileBytes = size_t(64) << 20;

struct MetafileHeader {
    MetafileKind kind = MetafileKind::none;
    /// The picture's frame in 0.01 mm (right and bottom exclusive).
    int64_t frame_left = 0;
    int64_t frame_top = 0;
    int64_t frame_right = 0;
    int64_t frame_bottom = 0;
    /// Where the records begin and how many bytes they take (the Windows metafile's own
    /// header included for the Windows forms).
    size_t body_offset = 0;
    size_t body_size = 0;
    /// Placeable form: the bounding box in its own units (left, top, right, bottom).
    int16_t box[4] = {0, 0, 0, 0};
    /// Enhanced form: the reference device in pixels and in millimetres.
    int32_t device_cx = 0;
    int32_t device_cy = 0;
    int32_t millimetres_cx = 0;
    int32_t millimetres_cy = 0;
};

/// Reads the header of the metafile in data[0, size). A Windows metafile without placeable
/// header gets the frame 1000 x 1000 (0.01 mm). False, with `out` of kind none, when the
/// bytes are no metafile of the three forms, are longer than `kMaxMetafileBytes`, or claim
/// more bytes than they hold.
bool ParseMetafileHeader(const uint8_t* data, size_t size, MetafileHeader& out);

/// Whether the bytes begin as a metafile of one of the three forms begins, whether or not
/// the rest holds one: the placeable key, an enhanced header's type and signature, or a
/// Windows header's type, header size and version. Bytes that do and do not parse are a
/// damaged metafile, not another kind of file.
bool MetafileSigned(const uint8_t* data, size_t size);
