/*
 * Measures and steps over the data of opcodes that are not drawn, so that the next opcode is read
 * from the right place. dPictSkipOpcode() takes a fixed length from the table where there is one
 * and asks skip_variable() where the table says -1. Opcodes past the table follow rules by range.
 * The helpers read a length from the stream and skip that much, and a failed read or skip at any
 * point comes back as Unknown.
 */
#include "formats/pict/pict_opcodes.h"

// Rows are looked up by position, with the opcode itself as the index, so they must stay in order
// without gaps; the opcode column is not consulted here. A row left out at the end would be
// zero-filled and pass for an opcode without data. A row with -1 needs a rule in skip_variable()
// or a handler in the reader, otherwise it ends the picture.
const dPictOpcode dPictOpcodeTable[dPictOpcodeCount] = {
    {0x00, "NOP", 0},
    {0x01, "Clip", -1},
    {0x02, "BkPat", 8},
    {0x03, "TxFont", 2},
    {0x04, "TxFace", 1},
    {0x05, "TxMode", 2},
    {0x06, "SpExtra", 4},
    {0x07, "PnSize", 4},
    {0x08, "PnMode", 2},
    {0x09, "PnPat", 8},
    {0x0A, "FillPat", 8},
    {0x0B, "OvSize", 4},
    {0x0C, "Origin", 4},
    {0x0D, "TxSize", 2},
    {0x0E, "FgColor", 4},
    {0x0F, "BkColor", 4},
    {0x10, "TxRatio", 8},
    {0x11, "Version", 1},
    {0x12, "BkPixPat", -1},
    {0x13, "PnPixPat", -1},
    {0x14, "FillPixPat", -1},
    {0x15, "PnLocHFrac", 2},
    {0x16, "ChExtra", 2},
    {0x17, "reserved for Apple use", 0},
    {0x18, "reserved for Apple use", 0},
    {0x19, "reserved for Apple use", 0},
    {0x1A, "RGBFgCol", -1},
    {0x1B, "RGBBkCol", -1},
    {0x1C, "HiliteMode", 0},
    {0x1D, "HiliteColor", -1},
    {0x1E, "DefHilite", 0},
    {0x1F, "OpColor", -1},
    {0x20, "Line", 8},
    {0x21, "LineFrom", 4},
    {0x22, "ShortLine", 6},
    {0x23, "ShortLineFrom", 2},
    {0x24, "reserved", -1},
    {0x25, "reserved", -1},
    {0x26, "reserved", -1},
    {0x27, "reserved", -1},
    {0x28, "LongText", -1},
    {0x29, "DHText", -1},
    {0x2A, "DVText", -1},
    {0x2B, "DHDVText", -1},
    {0x2C, "reserved", -1},
    {0x2D, "reserved", -1},
    {0x2E, "reserved", -1},
    {0x2F, "reserved", -1},
    {0x30, "frameRect", 8},
    {0x31, "paintRect", 8},
    {0x32, "eraseRect", 8},
    {0x33, "invertRect", 8},
    {0x34, "fillRect", 8},
    {0x35, "reserved", 8},
    {0x36, "reserved", 8},
    {0x37, "reserved", 8},
    {0x38, "frameSameRect", 0},
    {0x39, "paintSameRect", 0},
    {0x3A, "eraseSameRect", 0},
    {0x3B, "invertSameRect", 0},
    {0x3C, "fillSameRect", 0},
    {0x3D, "reserved", 0},
    {0x3E, "reserved", 0},
    {0x3F, "reserved", 0},
    {0x40, "frameRRect", 8},
    {0x41, "paintRRect", 8},
    {0x42, "eraseRRect", 8},
    {0x43, "invertRRect", 8},
    {0x44, "fillRRrect", 8},
    {0x45, "reserved", 8},
    {0x46, "reserved", 8},
    {0x47, "reserved", 8},
    {0x48, "frameSameRRect", 0},
    {0x49, "paintSameRRect", 0},
    {0x4A, "eraseSameRRect", 0},
    {0x4B, "invertSameRRect", 0},
    {0x4C, "fillSameRRect", 0},
    {0x4D, "reserved", 0},
    {0x4E, "reserved", 0},
    {0x4F, "reserved", 0},
    {0x50, "frameOval", 8},
    {0x51, "paintOval", 8},
    {0x52, "eraseOval", 8},
    {0x53, "invertOval", 8},
    {0x54, "fillOval", 8},
    {0x55, "reserved", 8},
    {0x56, "reserved", 8},
    {0x57, "reserved", 8},
    {0x58, "frameSameOval", 0},
    {0x59, "paintSameOval", 0},
    {0x5A, "eraseSameOval", 0},
    {0x5B, "invertSameOval", 0},
    {0x5C, "fillSameOval", 0},
    {0x5D, "reserved", 0},
    {0x5E, "reserved", 0},
    {0x5F, "reserved", 0},
    {0x60, "frameArc", 12},
    {0x61, "paintArc", 12},
    {0x62, "eraseArc", 12},
    {0x63, "invertArc", 12},
    {0x64, "fillArc", 12},
    {0x65, "reserved", 12},
    {0x66, "reserved", 12},
    {0x67, "reserved", 12},
    {0x68, "frameSameArc", 4},
    {0x69, "paintSameArc", 4},
    {0x6A, "eraseSameArc", 4},
    {0x6B, "invertSameArc", 4},
    {0x6C, "fillSameArc", 4},
    {0x6D, "reserved", 4},
    {0x6E, "reserved", 4},
    {0x6F, "reserved", 4},
    {0x70, "framePoly", -1},
    {0x71, "paintPoly", -1},
    {0x72, "erasePoly", -1},
    {0x73, "invertPoly", -1},
    {0x74, "fillPoly", -1},
    {0x75, "reserved", -1},
    {0x76, "reserved", -1},
    {0x77, "reserved", -1},
    {0x78, "frameSamePoly", 0},
    {0x79, "paintSamePoly", 0},
    {0x7A, "eraseSamePoly", 0},
    {0x7B, "invertSamePoly", 0},
    {0x7C, "fillSamePoly", 0},
    {0x7D, "reserved", 0},
    {0x7E, "reserved", 0},
    {0x7F, "reserved", 0},
    {0x80, "frameRgn", -1},
    {0x81, "paintRgn", -1},
    {0x82, "eraseRgn", -1},
    {0x83, "invertRgn", -1},
    {0x84, "fillRgn", -1},
    {0x85, "reserved", -1},
    {0x86, "reserved", -1},
    {0x87, "reserved", -1},
    {0x88, "frameSameRgn", 0},
    {0x89, "paintSameRgn", 0},
    {0x8A, "eraseSameRgn", 0},
    {0x8B, "invertSameRgn", 0},
    {0x8C, "fillSameRgn", 0},
    {0x8D, "reserved", 0},
    {0x8E, "reserved", 0},
    {0x8F, "reserved", 0},
    {0x90, "BitsRect", -1},
    {0x91, "BitsRgn", -1},
    {0x92, "reserved", -1},
    {0x93, "reserved", -1},
    {0x94, "reserved", -1},
    {0x95, "reserved", -1},
    {0x96, "reserved", -1},
    {0x97, "reserved", -1},
    {0x98, "PackBitsRect", -1},
    {0x99, "PackBitsRgn", -1},
    {0x9A, "Opcode9A", -1},
    {0x9B, "Opcode9B", -1},
    {0x9C, "reserved", -1},
    {0x9D, "reserved", -1},
    {0x9E, "reserved", -1},
    {0x9F, "reserved", -1},
    {0xA0, "ShortComment", 2},
    {0xA1, "LongComment", -1},
};

namespace {

// Both ends belong to the range.
bool in(int op, int first, int last) {
    return op >= first && op <= last;
}

/// Data that starts with its own 16-bit length, not counted in it.
bool skip_counted16(dPictStream& s) {
    int n = 0;
    return s.u16(n) && s.skip(uint32_t(n));
}

// Same layout with a 32-bit length: a length of 6 means ten bytes in all.
bool skip_counted32(dPictStream& s) {
    uint32_t n = 0;
    return s.u32(n) && s.skip(n);
}

/// Polygons and regions: a 16-bit size that counts itself.
bool skip_sized(dPictStream& s) {
    int n = 0;
    // The size word has already been read, so a size of 10 leaves 8 bytes. Sizes below 2 skip
    // nothing; subtracting from them would wrap to a huge unsigned count.
    return s.u16(n) && s.skip(n > 2 ? uint32_t(n - 2) : 0);
}

/// Text: `fixed` bytes of position, then a count byte and that many characters.
bool skip_text(dPictStream& s, int fixed) {
    int n = 0;
    // With 4 position bytes and a count of 5, this consumes 4 + 1 + 5 = 10 bytes. A count of zero
    // is valid and leaves only the position and the count byte.
    return s.skip(uint32_t(fixed)) && s.u8(n) && s.skip(uint32_t(n));
}

// Handles the table's -1 rows that can be measured from the stream alone. The clip, pixel and long
// comment opcodes have no rule here and give false, because the reader handles them before it asks
// for a skip.
bool skip_variable(dPictStream& s, int op) {
    if (op == 0x1A || op == 0x1B || op == 0x1D || op == 0x1F) return s.skip(6); // RGB colour
    if (op == 0x28) return skip_text(s, 4);
    // These two carry a single offset byte before the text, and 0x2B below carries two.
    if (op == 0x29 || op == 0x2A) return skip_text(s, 1);
    if (op == 0x2B) return skip_text(s, 2);
    if (in(op, 0x70, 0x77) || in(op, 0x80, 0x87)) return skip_sized(s);
    if (in(op, 0x24, 0x27) || in(op, 0x2C, 0x2F) || in(op, 0x92, 0x97) || in(op, 0x9C, 0x9F))
        return skip_counted16(s);
    return false;
}

} // namespace

dPictSkip dPictSkipOpcode(dPictStream& s, int op, int version) {
    bool ok = false;
    if (op < dPictOpcodeCount) {
        // Returned before anything is read: the stream still stands at the start of the pattern,
        // and the caller has to consume it.
        if (in(op, 0x12, 0x14)) return dPictSkip::PixPattern;
        // The version opcode carries one byte in version 1 pictures and a word in version 2.
        const int length = op == 0x11 && version == 2 ? 2 : dPictOpcodeTable[op].length;
        // Length 0 is a valid fixed length and skips nothing; only negative lengths go to the
        // variable rules.
        ok = length >= 0 ? s.skip(uint32_t(length)) : skip_variable(s, op);
    } else if (op <= 0xAF) {
        // 0xA2 to 0xAF: a 16-bit length, then the data.
        ok = skip_counted16(s);
    } else if (op <= 0xCF) {
        // 0xB0 to 0xCF carry no data.
        ok = true;
    } else if (op <= 0xFE) {
        // 0xD0 to 0xFE have a 32-bit length. Above them, up to 0x7FFF, the length comes from the
        // opcode: 0x0200 has 2 * 2 = 4 bytes and 0x0C00 has 12 * 2 = 24.
        ok = skip_counted32(s);
    } else if (op < 0x8000) {
        // Reserved two-byte opcodes carry twice their high byte in data bytes.
        ok = s.skip(uint32_t((op >> 8) * 2));
    } else if (op <= 0x80FF) {
        // 0x8000 to 0x80FF carry no data.
        ok = true;
    } else {
        // 0x8100 and above: a 32-bit length, then the data.
        ok = skip_counted32(s);
    }
    // Data that ends early is reported like an opcode without a rule, since neither leaves a known
    // position to go on from.
    return ok ? dPictSkip::Skipped : dPictSkip::Unknown;
}
