#pragma once
// The BMP member of the image-file family: decodes BMP files and packed DIBs of every depth
// and header kind (RLE4 and RLE8 included) into direct or palette images, and encodes
// images as BMP files, uncompressed or with bit fields.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/io/vfile.h"
#include "core/model/image_file.h"
#include "formats/bmp/bmp_base.h"

QUOR_API_BEGIN

class dStreamProgress;

/// The description of a BMP file: the common record plus the OS/2 and top-down flags.
class dBMPImageInfo : public dImageInfo {
  public:
    int type() const override { return dFileBMP; }

    int os2 = 0;
    int topdown = 0;
};

/// Read option: decode palette files into a direct image too.
constexpr int32_t dBMPReadDirect = 2;

class dBMPImageFile : public dImageFile, public dBMPBase {
  public:
    dBMPImageFile() = default;
    dBMPImageFile(const dBMPImageFile&) = default;
    dBMPImageFile& operator=(const dBMPImageFile& other);
    ~dBMPImageFile() override = default;

    // Header fields, read without touching the status.
    int bit_count() const { return info().header.biBitCount; }
    uint32_t compression() const { return info().header.biCompression; }
    int32_t x_pels_per_meter() const { return info().header.biXPelsPerMeter; }
    int32_t y_pels_per_meter() const { return info().header.biYPelsPerMeter; }
    uint32_t clr_used() const { return info().header.biClrUsed; }
    uint32_t clr_important() const { return info().header.biClrImportant; }

    /// Dots per inch from pels per metre: truncated, or as a float.
    int32_t x_resolution() const override;
    int32_t y_resolution() const override;
    float x_fresolution() const override;
    float y_fresolution() const override;

    int set_x_pels_per_meter(int32_t v);
    int set_y_pels_per_meter(int32_t v);
    int set_clr_used(uint32_t v);
    int set_clr_important(uint32_t v);
    int set_x_resolution(int32_t dpi) override;
    int set_y_resolution(int32_t dpi) override;
    int set_x_fresolution(float dpi) override;
    int set_y_fresolution(float dpi) override;

    /// 1, 4 or 8 for a palette image whose colormap fits, 16, 24 or 32 for a direct image;
    /// dErrNoSource without an image, dErrBadSize (nothing changed) otherwise.
    int set_bit_count(int bits);
    /// 0 none; 3 bit fields at 16 or 32 bits with the given masks (red, green, blue) or the
    /// defaults of the depth, clearing the OS/2 flag. RLE is dErrUnsupported at its own depth and
    /// dErrBadSize at another; any other kind only clears the OS/2 flag.
    int set_compression(uint32_t kind, const uint32_t* masks);

    /// Holds the image (see dImageFile) and resets the header for it: 24 bits for a direct
    /// image; 8 bits with the colormap's first 256 entries as palette for a palette image.
    int set_image(const dImage* image, bool copy) override;

    /// -1 without an image; fills type, size, bit count, compression and resolution (and
    /// the flags of a dBMPImageInfo).
    int get_imageinfo(dImageInfo& info) override;
    /// -1 without an image; takes bit count, resolution (and the flags of a dBMPImageInfo).
    int set_imageinfo(dImageInfo& info) override;

    /// Describes a BMP file from its headers alone: 0, dErrRead or dErrMalformed; dErrOpen for a
    /// path that cannot be opened.
    static int read_imageinfo(dImageInfo& info, const unsigned char* buffer, int length);
    static int read_imageinfo(dImageInfo& info, const char* path);
    static int read_imageinfo(dImageInfo& info, int descriptor);
    static int read_imageinfo(dImageInfo& info, HANDLE handle);

    /// Decodes a BMP file into a new owned image: the bytes consumed or a negative code
    /// (also in the status); on failure the file holds no image.
    int read(const unsigned char* buffer, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);
    int read(dVFile* file);

    /// Encodes the held image: the bytes written or a negative code (also in the status).
    int write(unsigned char* buffer, int capacity) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;
    int write(dVFile* file) const;

  protected:
    static int read_imageinfo(dImageInfo& info, InputData* in);
    int read(InputData* in);
    int write(OutputData* out) const;

  private:
    int decode(InputData* in, dImage* image, dStreamProgress& progress);
};

QUOR_API_END
