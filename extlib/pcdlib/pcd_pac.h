#pragma once
// The layout of a Photo CD image pac as far as this library reads it: the "PCD_IPI"
// signature of the information sector, the orientation byte and the three uncompressed
// resolutions, stored as luma rows with chroma at half resolution in both directions
// (two luma rows, then one row of each chroma channel).

#include <cstdint>
#include <cstdio>
#include <vector>

namespace pcd {

struct Resolution {
    int index;
    int width;
    int height;
    long offset;
};

/// The uncompressed resolutions; the higher ones are Huffman coded and not read.
const Resolution* find_resolution(int index);

/// The bytes a resolution's luma and chroma rows take.
long stored_bytes(const Resolution& r);

struct Pac {
    std::FILE* file = nullptr;
    long size = 0;
    int rotation = 0; ///< quarter turns as stored (0 to 3)
};

/// Opens path as an image pac: false when it cannot be read or lacks the signature. A pac
/// too short to hold a resolution opens with none available (its orientation 0 when the
/// file ends before it).
bool open_pac(const char* path, Pac& pac);
void close_pac(Pac& pac);
/// Bit i set for each resolution index whose data the file holds in full.
int32_t available_mask(const Pac& pac);

/// One decoded resolution in stored orientation: 0x00RRGGBB a pixel, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

/// Called after each pair of rows with the rows done; false stops the decoding.
using RowReport = bool (*)(int done, int total, void* context);

/// 0, PCD_STOPPED when report refused to go on, or PCD_ERR_READ.
int decode(const Pac& pac, const Resolution& r, Picture& out, RowReport report, void* context);

/// The public PhotoYCC to RGB conversion of one sample.
uint32_t ycc_to_rgb(int y, int c1, int c2);

} // namespace pcd
