#pragma once
// A device-independent bitmap held as stored: the header (with palette or bit masks) and
// the raw rows in file order and file depth. It reads and writes BMP files and packed DIBs
// without converting pixels, and draws onto a surface.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "core/model/base_image.h"
#include "formats/bmp/bmp_base.h"
#include "formats/bmp/draw_surface.h"

QUOR_API_BEGIN

class dBMPImage : public dBaseImage, public dBMPBase {
  public:
    dBMPImage() = default;
    dBMPImage(const dBMPImage&) = default;
    dBMPImage& operator=(const dBMPImage& other);
    ~dBMPImage() override = default;

    int type() const override { return dBMPImageType; }
    /// A 32-bit bottom-up header of w x h at 2834 pels per metre, then the raster: data is
    /// referenced when given, else allocated.
    int set_dimension(int32_t width, int32_t height, unsigned char* data) override;
    /// As set_dimension, with data taken by mode (copy, adopt or reference).
    int set_image(int32_t width, int32_t height, unsigned char* data, int mode) override;
    /// set_info, then a raster of the header's width, |height| and bit count.
    int set_dimension(const BMP_Info* info, unsigned char* data);
    int set_image(const BMP_Info* info, unsigned char* data, int mode);

    unsigned char* bits() const { return buffer(); }

    /// Reads a BMP file (or a packed DIB in DIB mode): the bytes consumed, or a negative
    /// code (also in the status). A path that cannot be opened is dErrOpen.
    int read(const unsigned char* buffer, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);

    /// Writes the bitmap uncompressed or with bit fields: the bytes written, or a negative
    /// code (also in the status). RLE is refused with dErrUnsupported before anything is written.
    int write(unsigned char* buffer, int capacity) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;

    /// Clears the status and draws the source rectangle onto the destination rectangle of
    /// the surface. Both rectangles are inclusive; null means the whole image at (0, 0).
    /// The surface's answer: rows drawn, 0 on failure.
    int stretch_blt(dDrawSurface* surface, const RECT* dest = nullptr, const RECT* src = nullptr,
                    uint32_t rop = SRCCOPY) const;

  protected:
    int read(InputData* in);
    int write(OutputData* out) const;

  private:
    /// True when the raster has the header's width, |height| and bit count.
    bool raster_matches_header() const;
};

/// Progress operation ids of BMP reading and writing.
constexpr int dBMPReadProgressId = 15001;
constexpr int dBMPWriteProgressId = 15101;

QUOR_API_END
