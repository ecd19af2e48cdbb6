#pragma once
// Bitmaps inside metafile records: a BITMAPINFO (header and colour table) and the pixel
// rows, read through the image library's bounded packed-bitmap reader, and the 1-bit
// patterns of brushes that take their colours from the device context.

#include <QImage>

#include <cstddef>

#include "toolkit/metafile/metafile_bytes.h"

/// The bitmap of `info` (header and colour table, or a whole packed bitmap when `bits` is
/// empty) with the rows of `bits`, opaque; a null image when it does not decode or would
/// be larger than the pixel limit of metafile bitmaps.
QImage DecodeMetafileDib(const MetafileBytes& info, const MetafileBytes& bits);

/// 1-bit rows of `stride` bytes, the first pixel in the high bit, as an image of the
/// indexes 0 and 1 (Format_Mono, colours to be set by the caller); rows run bottom-up when
/// asked. Null when the rows do not fit in `rows` or the size is out of the limit.
QImage DecodeMonoRows(int width, int height, size_t stride, const MetafileBytes& rows,
                      bool bottom_up);

/// The 1-bit bitmap of `info` and `bits` (or of a whole packed bitmap in `info` when `bits`
/// is empty) as DecodeMonoRows; null for another depth or what does not fit.
QImage DecodeMetafileMonoDib(const MetafileBytes& info, const MetafileBytes& bits);

/// Rows of a device-dependent bitmap of 24 or 32 bits per pixel (blue, green, red and an
/// unused byte when 32), `stride` bytes each, top row first, as an opaque image; null for
/// another depth or when the rows do not fit in `rows` or the size is out of the limit.
QImage DecodeDeviceRows(int width, int height, int depth, size_t stride, const MetafileBytes& rows);
