#pragma once
// The frame-format block that carries image and comment frames on the clipboard and in drag
// and drop (little-endian): a frame count, then for each frame its kind, the size of its
// clip record and the record itself. Blocks come from other programs, so reading checks
// the count, every size and every record against the bytes present.

#include <cstdint>
#include <span>
#include <vector>

class AnmFrame;

/// One record of a block, pointing into the block's bytes.
struct AnmFrameRecord {
    int32_t kind = 0;
    std::span<const uint8_t> bytes;
};

/// The block of the frames' clip records in order (frames without a record are skipped);
/// empty when a frame's record cannot be made or there is none.
std::vector<uint8_t> MakeFrameFormatBlock(const std::vector<AnmFrame*>& frames);

/// The whole records that lie inside the block, in order: reading stops at a negative
/// count or size, or at the first record that runs past the block's end.
std::vector<AnmFrameRecord> ReadFrameFormatBlock(std::span<const uint8_t> block);
