#pragma once
// The QuickDraw picture opcodes 0x00 to 0xA1 with their names and data lengths, and the
// rule that steps over the data of an opcode the decoder does not draw, so that shapes,
// text and patterns between the pixel opcodes do not throw the opcode loop off.

#include "formats/pict/pict_stream.h"

/// One row of the opcode table; length is the fixed data length, -1 for variable data.
struct dPictOpcode {
    int opcode;
    const char* name;
    int length;
};

/// The rows 0x00 to 0xA1.
constexpr int dPictOpcodeCount = 0xA2;
extern const dPictOpcode dPictOpcodeTable[dPictOpcodeCount];

/// What dPictSkipOpcode did with an opcode's data.
enum class dPictSkip {
    Skipped,    ///< the data was read and dropped
    PixPattern, ///< a pixel pattern follows, which only the pixel reader can measure
    Unknown,    ///< the data cannot be measured or ended early
};

/// Steps over the data of an opcode without a drawing handler in a picture of the given
/// version (1 or 2).
dPictSkip dPictSkipOpcode(dPictStream& in, int opcode, int version);
