#pragma once
// Bitmaps inside metafile records: a BITMAPINFO (header and colour table) and the pixel
// rows, read through the image library's bounded packed-bitmap reader.

#include <QImage>

#include "toolkit/metafile/metafile_bytes.h"

/// The bitmap of `info` (header and colour table, or a whole packed bitmap when `bits` is
/// empty) with the rows of `bits`, opaque; a null image when it does not decode or would
/// be larger than the pixel limit of metafile bitmaps.
QImage DecodeMetafileDib(const MetafileBytes& info, const MetafileBytes& bits);
