#pragma once
// The table through which dImageFile::read_imageinfo reaches each format's description
// reader. Formats bind their reader when the library loads, from their own source file:
//
//     const dImageInfoReaderRegistration gif_info(dFileGIF, &read_gif_imageinfo);
//
// so the core never names a format class, and a format that is not built leaves its type
// without a reader (read_imageinfo then answers -1).

#include "core/io/input_data.h"
#include "core/model/image_info.h"

/// Fills info from the stream, which starts at the file's first byte; 0 or a code.
using dImageInfoReader = int (*)(dImageInfo& info, InputData* stream);

/// Binds reader to a dFileType from 0 to 7, replacing an earlier one; false otherwise. A
/// format whose reader decodes pixels to describe a file also binds a header reader, which
/// reads no further than the header.
bool dRegisterImageInfoReader(int file_type, dImageInfoReader reader,
                              dImageInfoReader header = nullptr);
/// The reader bound to file_type, or null.
dImageInfoReader dFindImageInfoReader(int file_type);
/// The reader that describes file_type from its header alone: its header reader, else its
/// reader, which then reads only the header itself; null when none is bound.
dImageInfoReader dFindImageHeaderReader(int file_type);

/// Binds readers when a static object of this type is constructed.
struct dImageInfoReaderRegistration {
    dImageInfoReaderRegistration(int file_type, dImageInfoReader reader,
                                 dImageInfoReader header = nullptr) {
        dRegisterImageInfoReader(file_type, reader, header);
    }
};
