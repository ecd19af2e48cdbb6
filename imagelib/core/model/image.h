#pragma once
// Library images: true-colour (dDirectImage) and palette (dPseudoImage) images with an
// owned plain copy of their colormap.

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/model/base_image.h"
#include "core/model/colormap.h"

QUOR_API_BEGIN

class InputData;
class OutputData;

enum dColorClass : int {
    dImageClass = 0,
    dDirectImageClass = 1,
    dPseudoImageClass = 2,
};

class dImage : public dBaseImage {
  public:
    ~dImage() override;

    int type() const override { return dImageBaseType; }
    virtual int color_class() const { return dImageClass; }

    /// Replaces the colormap with a plain copy of map (which may be the image's own).
    int set_colormap(const dColormap& map);
    dColormap* colormap() const { return colormap_; }
    int greyscale() const { return greyscale_; }

    /// Reads the native image stream into this image: the stream's kind must match the
    /// image's class; the image takes the stream's colormap and size. The bytes consumed,
    /// or a negative code (also in the status); a path that cannot be opened gives dErrOpen.
    int read(const unsigned char* buffer, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);
    /// Writes the image as a native image stream with raw rows. The bytes written, or a
    /// negative code (also in the status); a file that cannot be created gives dErrOpen.
    int write(unsigned char* buffer, int capacity) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;

  protected:
    dImage() = default;
    dImage(const dImage& other);
    dImage& operator=(const dImage& other);

    int read(InputData* stream);
    int write(OutputData* stream) const;

  private:
    friend class dImageFile;

    void copy_colormap_from(const dImage& other);

    dColormap* colormap_ = nullptr;
    int greyscale_ = 0;
};

/// 32-bit pixels 0xAARRGGBB (bytes B, G, R, A in memory); alpha 255 is opaque.
class dDirectImage : public dImage {
  public:
    dDirectImage() = default;
    dDirectImage(const dDirectImage&) = default;
    dDirectImage& operator=(const dDirectImage&) = default;

    int type() const override { return dDirectImageType; }
    int color_class() const override { return dDirectImageClass; }
    int set_dimension(int32_t width, int32_t height, unsigned char* data) override;
    int set_image(int32_t width, int32_t height, unsigned char* data, int mode) override;

    uint32_t* pixels(int32_t y) const { return row<uint32_t>(y); }
};

/// 16-bit pixels: low byte the colormap index, high byte the alpha.
class dPseudoImage : public dImage {
  public:
    dPseudoImage() = default;
    dPseudoImage(const dPseudoImage&) = default;
    dPseudoImage& operator=(const dPseudoImage&) = default;

    int type() const override { return dPseudoImageType; }
    int color_class() const override { return dPseudoImageClass; }
    int set_dimension(int32_t width, int32_t height, unsigned char* data) override;
    int set_image(int32_t width, int32_t height, unsigned char* data, int mode) override;

    uint16_t* pixels(int32_t y) const { return row<uint16_t>(y); }
};

QUOR_API_END
