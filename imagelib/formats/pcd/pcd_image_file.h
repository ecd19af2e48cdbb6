#pragma once
// The Photo CD member of the file classes: reads one resolution of a Photo CD image pac
// into a true-colour image through the Photo CD access library. Photo CD files are read
// only; type detection does not recognise them, so callers choose this class by name.

#include "core/api/quor_api.h"
#include "core/model/image_file.h"

QUOR_API_BEGIN

/// Progress id of dPCDImageFile::read.
constexpr int dPCDReadProgressId = 15007;

class dPCDImageFile : public dImageFile {
  public:
    dPCDImageFile() = default;
    dPCDImageFile(const dPCDImageFile& other) = default;
    dPCDImageFile& operator=(const dPCDImageFile& other) = default;
    ~dPCDImageFile() override = default;

    /// Reads the resolution with that index (0 Base/64 to 6 64Base): a negative index takes
    /// the highest the file holds, an index the file lacks takes 3 (Base). The previous
    /// image is let go first. The pixel data size of the new image, or a negative code (also
    /// in the status): dErrOpen when the file cannot be opened, dErrNoMemory, dErrRead when
    /// decoding failed or the monitor cancelled.
    int read(const char* path, int resolution);

    /// Describes the file without decoding pixels: the size of the library's current
    /// resolution, 24 bits, compression 0. 0, or dErrOpen.
    static int read_imageinfo(dImageInfo& info, const char* path);
};

QUOR_API_END
