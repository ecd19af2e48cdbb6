#pragma once
// The library's own serialisation of one image or one colormap: a 16-byte header, a
// 48-byte information block, an optional colormap body and the pixel rows as they lie in
// memory, raw or as four LZW-coded byte planes. All numbers are little-endian. dImage and
// dColormap read and write it; this header holds the pieces they share.

#include <cstdint>

#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "core/model/colormap.h"

constexpr int dNativeHeaderSize = 16;
constexpr int dNativeInfoSize = 48;
/// Longest colormap body a reader accepts.
constexpr uint32_t dNativeMaxColormapBody = 65535;
/// Minimum code size of the coded planes.
constexpr int dNativePlaneCodeSize = 8;

/// What a native stream carries (header offset 12).
enum dNativeKind : int {
    dNativeDirect = 0,
    dNativePseudo = 1,
    dNativeColormap = 2,
};

/// The fields of the information block.
struct dNativeInfo {
    int32_t width = 0;
    int32_t height = 0;
    int bit_count = 0;
    int entries = 0;     ///< colormap entries; 0 when no colormap body follows
    int compression = 0; ///< 0 raw rows; any other value four LZW-coded planes
};

/// Writes the header of the given kind; false on a short write.
bool dWriteNativeHeader(OutputData* stream, int kind);
/// Writes the information block; false on a short write.
bool dWriteNativeInfo(OutputData* stream, const dNativeInfo& info);
/// Writes the colormap body (length and quads); the bytes written, or -1 on a short write.
long dWriteNativeColormap(OutputData* stream, const dColormap& map);

/// Reads the header: 0, dErrRead when short, dErrMalformed when it does not start with "wox".
int dReadNativeHeader(InputData* stream, int* kind);
/// Reads the information block: 0, or dErrRead when short.
int dReadNativeInfo(InputData* stream, dNativeInfo* info);
/// Reads a colormap body into map (resized to its quad count; entries that map may set
/// take the colours): 0 with the bytes used in *consumed, dErrRead when short, dErrMalformed when
/// the body is longer than 65535 bytes.
int dReadNativeColormap(InputData* stream, dColormap& map, long* consumed);
