#pragma once
// A frame read from a scanner, packed as the bitmap the programs take images in: a packed
// 24-bit bottom-up DIB in global memory.

#include <cstdint>
#include <vector>

#include "core/model/global_memory.h"

/// The layout of a frame's bytes as the scanner reports it.
struct ScanFrameFormat {
    bool colour = false;     ///< red, green, blue samples per pixel; else one grey sample
    int depth = 8;           ///< bits per sample: 1 (grey only, 1 is black), 8 or 16
    int pixels_per_line = 0; ///< image width
    int bytes_per_line = 0;  ///< bytes of one scanned row
};

/// Largest side of a scanned image and largest frame, in bytes, that is accepted.
inline constexpr int kMaxScanSide = 65535;
inline constexpr size_t kMaxScanBytes = size_t(512) << 20;

/// Whether the format is one `PackScanFrame` reads: a known depth for its kind, a width of
/// 1..kMaxScanSide and a row long enough for the width.
bool IsReadableScanFormat(const ScanFrameFormat& format);

/// Packs the whole rows of `data` (top row first) as a 24-bit DIB; a partial last row is
/// dropped. Null when the format is not readable, no whole row is there, the height would
/// pass kMaxScanSide or memory runs out.
HGLOBAL PackScanFrame(const ScanFrameFormat& format, const std::vector<uint8_t>& data);
