/*
 * Recognises which metafile form some bytes have and works out the picture's frame and the range
 * its records take. The first 32 bits choose the parser: the placeable key, the value 1 for
 * enhanced, and anything else is tried as a plain Windows header. The placeable parser reads its
 * own 22 bytes and then relies on the Windows parser for what follows. A separate, looser test
 * looks only at the opening fields, so it can also accept damaged data.
 */
#include "toolkit/metafile/metafile_header.h"

#include "toolkit/metafile/metafile_bytes.h"

namespace {

constexpr uint32_t kEnhancedSignature = 0x464D4520u; // " EMF"
constexpr size_t kPlaceableHeaderBytes = 22;
constexpr size_t kWindowsHeaderBytes = 18;
constexpr size_t kEnhancedHeaderMinBytes = 88;
constexpr size_t kEnhancedSignatureOffset = 40;

/// The Windows metafile header at `offset`: type 1 or 2, a header of 9 words, and a size in
/// words that fits in the data. The size is the bytes the metafile takes.
bool parse_windows(const MetafileBytes& bytes, size_t offset, size_t& size) {
    uint16_t type, header_words;
    uint32_t words;
    if (!bytes.u16(offset, type) || !bytes.u16(offset + 2, header_words) ||
        !bytes.u32(offset + 6, words))
        return false;
    if ((type != 1 && type != 2) || header_words != 9) return false;
    // Widened before doubling, since a 32-bit product could wrap to a small length that fits. The
    // smallest size accepted is 9 words, 18 bytes.
    const uint64_t length = uint64_t(words) * 2;
    if (length < kWindowsHeaderBytes || !bytes.has(offset, length)) return false;
    size = size_t(length);
    return true;
}

bool parse_placeable(const MetafileBytes& bytes, MetafileHeader& out) {
    for (int k = 0; k < 4; ++k)
        if (!bytes.i16(6 + 2 * size_t(k), out.box[k])) return false;
    uint16_t inch;
    // `inch` divides the extents below, so zero is refused here.
    if (!bytes.u16(14, inch) || inch == 0) return false;
    if (!parse_windows(bytes, kPlaceableHeaderBytes, out.body_size)) return false;
    out.kind = MetafileKind::placeable;
    out.body_offset = kPlaceableHeaderBytes;
    // Extents in 0.01 mm, as unsigned arithmetic over the box's differences.
    const uint32_t width = uint32_t(int32_t(out.box[2]) - out.box[0]);
    const uint32_t height = uint32_t(int32_t(out.box[3]) - out.box[1]);
    // A box from 0 to 1440 at 1440 units per inch gives 1440 * 2540 / 1440 = 2540, or 25.4 mm. The
    // frame's left and top stay 0; only `box` keeps the origin.
    out.frame_right = int64_t(uint32_t(width * 2540u) / inch);
    out.frame_bottom = int64_t(uint32_t(height * 2540u) / inch);
    return true;
}

bool parse_enhanced(const MetafileBytes& bytes, MetafileHeader& out) {
    uint32_t type, header_size, signature, total;
    if (!bytes.u32(0, type) || !bytes.u32(4, header_size) ||
        !bytes.u32(kEnhancedSignatureOffset, signature) || !bytes.u32(48, total))
        return false;
    // The 88-byte minimum covers the last field read below, at 84 to 87, and `total` must hold the
    // header and lie within the data.
    if (type != 1 || signature != kEnhancedSignature || header_size < kEnhancedHeaderMinBytes ||
        header_size > total || total % 4 != 0 || !bytes.has(0, total))
        return false;
    int32_t frame[4];
    for (int k = 0; k < 4; ++k)
        if (!bytes.i32(24 + 4 * size_t(k), frame[k])) return false;
    if (!bytes.i32(72, out.device_cx) || !bytes.i32(76, out.device_cy) ||
        !bytes.i32(80, out.millimetres_cx) || !bytes.i32(84, out.millimetres_cy))
        return false;
    out.kind = MetafileKind::enhanced;
    out.frame_left = frame[0];
    out.frame_top = frame[1];
    out.frame_right = frame[2];
    out.frame_bottom = frame[3];
    // The enhanced header counts as part of the body, so playing starts at byte 0.
    out.body_offset = 0;
    out.body_size = total;
    return true;
}

} // namespace

bool ParseMetafileHeader(const uint8_t* data, size_t size, MetafileHeader& out) {
    out = MetafileHeader{};
    if (!data || size > kMaxMetafileBytes) return false;
    const MetafileBytes bytes(data, size);
    uint32_t key;
    if (!bytes.u32(0, key)) return false;
    // The parsers may fill some fields before they fail, so they work on a local and `out` changes
    // only on success.
    MetafileHeader parsed;
    bool ok = false;
    if (key == kPlaceableKey) {
        ok = parse_placeable(bytes, parsed);
    } else if (key == 1) {
        // A Windows header cannot land here: its type 1 is followed by the header size 9, so its
        // first 32 bits are not 1.
        ok = parse_enhanced(bytes, parsed);
    } else if (parse_windows(bytes, 0, parsed.body_size)) {
        parsed.kind = MetafileKind::windows;
        parsed.frame_right = 1000;
        parsed.frame_bottom = 1000;
        ok = true;
    }
    if (ok) out = parsed;
    return ok;
}

bool MetafileSigned(const uint8_t* data, size_t size) {
    if (!data) return false;
    const MetafileBytes bytes(data, size);
    uint32_t key, signature;
    uint16_t type, header_words, version;
    if (!bytes.u32(0, key)) return false;
    if (key == kPlaceableKey) return true;
    // If the data ends before the signature, control falls through to the Windows test, which
    // fails because the second word is 0, not 9.
    if (key == 1 && bytes.u32(kEnhancedSignatureOffset, signature))
        return signature == kEnhancedSignature;
    // The version is tested only here; parse_windows does not read it.
    return bytes.u16(0, type) && bytes.u16(2, header_words) && bytes.u16(4, version) &&
           (type == 1 || type == 2) && header_words == 9 &&
           (version == 0x0100 || version == 0x0300);
}
