#pragma once
// The PICT member of the file classes: reads the bit map content of a QuickDraw picture
// (versions 1 and 2) into one image of the picture frame's size. Writing is not supported;
// type detection does not recognise PICT, so callers choose this class by name.

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/model/image_file.h"

QUOR_API_BEGIN

class dPICTImageFile : public dImageFile {
  public:
    dPICTImageFile() = default;
    dPICTImageFile(const dPICTImageFile& other) = default;
    dPICTImageFile& operator=(const dPICTImageFile& other) = default;
    ~dPICTImageFile() override = default;

    /// Decodes the picture into the file's own image: 0, or -1 (also in the status) for a
    /// bad preamble, a picture without pixels or a path that cannot be opened. A failed
    /// read leaves the file without an image.
    int read(const unsigned char* data, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);

    /// Pictures are never written: each answers -1 and touches no file.
    int write(unsigned char* data, int length) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;

  protected:
    int read(InputData* in);
    int write(OutputData* out) const;
};

QUOR_API_END
