#pragma once
// Images from packed device-independent bitmaps, the form in which the clipboard and drag
// and drop carry pictures: a BITMAPINFOHEADER, its colour block and the pixel rows in one
// block of memory. Every depth and compression that BMP images read is accepted. The
// caller owns the image returned; every failure is a null result.
//
// A global memory block knows its size, and the bitmap is checked against it. The pointer
// forms have no size: they trust the block to be as long as its header says.

#include <cstddef>

#include "core/api/quor_api.h"
#include "core/model/dib_types.h"
#include "core/model/global_memory.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// A true-colour image of biWidth x |biHeight| from a packed bitmap.
dDirectImage* dCreateDirectImage(BITMAPINFO* dib);
/// The same with the header's own colour table and the rows in data, after a block of the
/// colour table's size.
dDirectImage* dCreateDirectImage(BITMAPINFO* header, unsigned char* data);
/// Locks the block, reads the packed bitmap it holds (within its size), unlocks.
dDirectImage* dCreateDirectImage(HGLOBAL dib);

/// The palette-image counterparts, only for up to 8 bits per pixel. The two-pointer form
/// takes bits as the rows themselves.
dPseudoImage* dCreatePseudoImage(BITMAPINFO* dib);
dPseudoImage* dCreatePseudoImage(BITMAPINFO* header, unsigned char* bits);
dPseudoImage* dCreatePseudoImage(HGLOBAL dib);

/// A palette image for up to 8 bits per pixel, else a true-colour image.
dImage* dCreateImage(BITMAPINFO* dib);
dImage* dCreateImage(HGLOBAL dib);

QUOR_API_END
