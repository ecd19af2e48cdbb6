#pragma once
// The byte layout of BMP files and packed DIBs (little-endian throughout): the 14-byte file
// header (optionally behind a 14-byte OS/2 bitmap-array header), the Windows or OS/2
// information header, the palette or bit masks, and the pixel rows. BMP images and BMP
// image files read and write their headers through these functions.

#include <cstdint>

#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "core/model/progress.h"
#include "formats/bmp/bmp_base.h"

/// Size of the file header and of the two information headers written.
constexpr int dBMPFileHeaderSize = 14;
constexpr int dBMPCoreHeaderSize = 12;
constexpr int dBMPInfoHeaderSize = 40;

/// Everything before the pixels of a BMP stream.
struct dBMPHeaders {
    BMP_Info info{};
    int os2 = 0;
    /// The bit masks came with the information header (headers of 52 bytes or more).
    bool masks_in_header = false;
    /// File mode: the pixel offset the file header gives, counted from the stream's start.
    uint32_t pixel_offset = 0;
    /// Bytes from the stream's start to the end of the palette or masks.
    long header_bytes = 0;
};

/// Reads the file header, skipping one bitmap-array header. dErrRead when the stream ends,
/// dErrMalformed without "BM" (or with a second "BA").
int dReadBMPFileHeader(InputData* in, dBMPHeaders& out);
/// Reads an information header of 12 to 256 bytes. A Windows header fills every field;
/// an OS/2 core header fills width, height, planes and bit count, zeroes the rest and sets
/// the OS/2 flag. dErrRead when the stream ends, dErrMalformed for a size outside 12 .. 256.
int dReadBMPInfoHeader(InputData* in, dBMPHeaders& out);
/// Reads the bit masks (compression 3) or the declared palette entries (3 bytes each in
/// OS/2 files, 4 otherwise) and clears the rest of the palette. dErrMalformed when more than 256
/// colours are declared, dErrRead when the stream ends.
int dReadBMPPalette(InputData* in, dBMPHeaders& out);
/// The three steps above: the file header (unless dib), the information header and the
/// palette or masks. In file mode the pixel offset must lie between the end of the
/// headers and the end of the stream (dErrMalformed). The stream is left after the palette.
int dReadBMPHeaders(InputData* in, bool dib, long stream_length, dBMPHeaders& out);

/// The bytes the stream holds from its start position on; -1 when it cannot be measured.
/// The stream is put back where it was.
long dMeasureStream(InputData* in, long start);

/// Palette entries written for a header: as many as a reader of the file expects, the
/// declared count (the full palette of 1, 4 and 8 bits in an OS/2 file, whose header keeps
/// no count); -1 when more than 256 are declared, which cannot be written.
int dBMPWrittenColors(const BITMAPINFOHEADER& header, int os2);
/// Bytes of the information header, and of the palette and masks as written.
int dBMPInfoHeaderBytes(int os2);
int dBMPPaletteBytes(const BMP_Info& info, int os2);

/// Writes the information header: 12 bytes for OS/2, else 40. dErrWrite on a short write.
int dWriteBMPInfoHeader(OutputData* out, const BMP_Info& info, int os2);
/// Writes the palette entries and, with compression 3, the three masks. -1 on a short
/// write.
int dWriteBMPPalette(OutputData* out, const BMP_Info& info, int os2);
/// Writes {"BM", file size, 0, 0, pixel offset}. -1 on a short write.
int dWriteBMPFileHeader(OutputData* out, uint32_t file_size, uint32_t pixel_offset);

/// A BMP stream whose headers were read and checked against it, positioned at its pixels.
struct dBMPReadPlan {
    dBMPHeaders headers;
    long start = 0;   ///< where reading began
    long length = -1; ///< bytes from start to the end of the stream; -1 when unknown
    int32_t width = 0;
    int32_t height = 0; ///< rows, whatever the row order
    long long line = 0; ///< bytes per stored row
    bool rle() const {
        const uint32_t c = headers.info.header.biCompression;
        return c == BI_RLE8 || c == BI_RLE4;
    }
};

/// The start that reading a BMP image and reading a BMP file share: measures the stream,
/// reports the first progress of operation 15001 (total = bytes from start), reads the
/// headers and checks the raster against the file before anything is allocated:
/// dErrMalformed for an empty size, for RLE at a depth other than 4 or 8 bits, for RLE that
/// would decode far more pixels than its bytes can describe, or for a stream too short for
/// the uncompressed rows; dErrRead when the pixel offset cannot be reached.
int dBeginBMPRead(InputData* in, bool dib, dStreamProgress& progress, dBMPReadPlan& plan);
