#pragma once
// JPEG coding of tiles through libjpeg: one, three or four components, interleaved. Three
// components are converted to YCbCr by the codec when `convert` is set; four are coded as
// they are. Tables may travel apart from the tiles (a table datastream shared by many
// tiles, each tile an abbreviated datastream).

#include "fpx/fpx_bytes.h"

namespace fpx {

struct JpegSetup {
    int components = 3;
    int quality = 75;
    bool convert = true;
};

/// The table datastream of the setup (quantisation and Huffman tables).
bool jpeg_tables(const JpegSetup& setup, Bytes& out);

/// Codes width x height pixels; with tables_apart the datastream leaves the tables out.
bool jpeg_encode(const JpegSetup& setup, const uint8_t* pixels, int width, int height,
                 bool tables_apart, Bytes& out);

/// Decodes into exactly width x height x components bytes, taking the tables first from
/// `tables` when given; false when the data is no JPEG of that size and component count.
bool jpeg_decode(const JpegSetup& setup, const Span* tables, const uint8_t* data, size_t size,
                 int width, int height, uint8_t* pixels);

} // namespace fpx
