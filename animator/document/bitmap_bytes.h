#pragma once
// Bitmaps handed over by other programs: a BMP file or a packed DIB (a BMP without its
// 14-byte file header), as the clipboard and a scanner deliver them.

#include <cstdint>
#include <span>

class dDirectImage;

/// A new true-colour image of the bitmap, the caller's; null when the bytes do not hold a
/// readable bitmap. Every size in the header is checked against the bytes present.
dDirectImage* ReadBitmapBytes(std::span<const uint8_t> bytes);
