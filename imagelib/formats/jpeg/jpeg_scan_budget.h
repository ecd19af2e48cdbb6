#pragma once
// The decoding work a JPEG file's scans ask for, and the most a file may ask. Each scan of a
// progressive (or multi-scan sequential) file decodes every block of each component it
// names, so the work is the scans times the blocks they cover, not the number of scans: a
// thousand scans of a big picture take a minute, a thousand of a thumbnail nothing. The
// work is counted in block-scans: for each scan, the blocks of the components it names.

#include <cstdint>

class InputData;

/// The blocks of a frame's components by component id.
struct JpegFrameBlocks {
    static constexpr int kMaxComponents = 10; ///< libjpeg's MAX_COMPONENTS
    int count = 0;
    int id[kMaxComponents] = {};
    int64_t blocks[kMaxComponents] = {};

    /// The blocks of the component of that id; 0 for an id the frame does not have.
    int64_t of(int component_id) const;
    /// The blocks of every component together.
    int64_t all() const;
};

/// The block-scans a frame may take: as many as kScanBudgetPasses scans that each cover
/// every component. libjpeg's own progressive scripts cover each block 4 to 6 times in 10
/// scans, and photographs have fewer than 20 scans; past the budget a file is damaged (or
/// made to keep its reader busy), whatever its size.
constexpr int64_t kScanBudgetPasses = 32;
int64_t jpeg_scan_budget(const JpegFrameBlocks& frame);

/// Walks a JPEG stream from its position (its start of image) over its marker segments and
/// entropy-coded data up to its end of image or its last byte, adding up the blocks of
/// every scan as it meets the scan's header. True while they stay within the frame's
/// budget; false as soon as they go beyond it. Reads the stream without keeping any of it.
bool jpeg_scans_within_budget(InputData* stream, const JpegFrameBlocks& frame);
