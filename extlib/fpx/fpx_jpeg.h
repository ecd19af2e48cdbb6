#pragma once
// JPEG coding of the colour part of a tile through libjpeg: one grey or three RGB
// components, interleaved.

#include "fpx_bytes.h"

namespace fpx {

/// Codes width x height pixels of `components` (1 or 3) bytes; false on failure.
bool jpeg_encode(const uint8_t* pixels, int width, int height, int components, int quality,
                 Bytes& out);

/// Decodes into exactly width x height x components bytes; false when the data is no JPEG
/// of that size and component count.
bool jpeg_decode(const uint8_t* data, size_t size, int width, int height, int components,
                 uint8_t* pixels);

} // namespace fpx
