#pragma once
// The base of the library's file classes (one per format). A file object holds one image,
// owned or borrowed, with the file-level settings of its format, and carries a status and
// a progress monitor. Its static operations tell a file's type from its first bytes and
// hand a source to the matching format's description reader.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "core/model/image.h"
#include "core/model/image_info.h"
#include "core/model/monitor.h"
#include "core/status/status.h"

QUOR_API_BEGIN

class dImageFile : public dStatusBase, public dMonitorBase {
  public:
    /// No image, not owned, read options 0, status clear, no monitor callback.
    dImageFile() = default;
    /// Copies the monitor and the read options; the image (if any) is deep-copied and
    /// owned. A failed copy leaves its code in the status and no image.
    dImageFile(const dImageFile& other);
    /// As the copy constructor, after letting go of the held image; self-assignment does
    /// nothing. The status is written only on failure.
    dImageFile& operator=(const dImageFile& other);
    /// Destroys the image when owned.
    virtual ~dImageFile();

    /// Resolution in dots per inch: 72 in the base class.
    virtual int32_t x_resolution() const { return 72; }
    virtual int32_t y_resolution() const { return 72; }
    virtual float x_fresolution() const { return 72.0f; }
    virtual float y_fresolution() const { return 72.0f; }
    /// The held image's size; 0 without an image.
    virtual int32_t width() const { return image_ ? image_->width() : 0; }
    virtual int32_t height() const { return image_ ? image_->height() : 0; }
    /// Lets go of the held image (destroying an owned one), then holds image itself
    /// (copy false, null allowed, not owned) or an owned deep copy of it (copy true). 0, or
    /// the copy's failure code (also in the status).
    virtual int set_image(const dImage* image, bool copy);
    /// -1 in the base class, which keeps no resolution.
    virtual int set_x_resolution(int32_t dpi);
    virtual int set_y_resolution(int32_t dpi);
    virtual int set_x_fresolution(float dpi);
    virtual int set_y_fresolution(float dpi);
    /// dErrUnsupported in the base class.
    virtual int get_imageinfo(dImageInfo& info);
    virtual int set_imageinfo(dImageInfo& info);

    /// Hands an owned image over to the caller: false when the file does not own its image;
    /// otherwise the file stops owning it and, unless keep, forgets it too. True.
    bool remove_image_ownership(bool keep);
    dImage* image() const { return image_; }
    /// Read options; each format defines its bits.
    int32_t read_ops() const { return read_ops_; }
    int set_read_ops(int32_t ops) {
        read_ops_ = ops;
        return 0;
    }

    /// Reads the native image stream into a new owned image (a dPseudoImage, or when the
    /// stream holds none a dDirectImage). The bytes consumed, or a negative code (also in
    /// the status): -1 when neither kind can be read, dErrOpen for a path that cannot be
    /// opened.
    int read(const unsigned char* buffer, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);
    /// Writes the held image as a native image stream. The bytes written, or a negative
    /// code: dErrNoSource (in the status) without an image, dErrOpen (in the status) for a file
    /// that cannot be created, else the image's own code (kept in its status).
    int write(unsigned char* buffer, int capacity) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;

    /// The dFileType of a source from its first 30 bytes (-1 when not recognised), or
    /// dErrRead when 30 bytes cannot be read; a path that cannot be opened gives dErrOpen. The
    /// source is left where it was.
    static int read_filetype(const unsigned char* buffer, int length);
    static int read_filetype(const char* path);
    static int read_filetype(int descriptor);
    static int read_filetype(HANDLE handle);

    /// Describes the source with its format's reader: 0 or that reader's code; -1 when the
    /// type is not recognised or no reader for it is built; dErrOpen for a path that cannot be
    /// opened.
    static int read_imageinfo(dImageInfo& info, const unsigned char* buffer, int length);
    static int read_imageinfo(dImageInfo& info, const char* path);
    static int read_imageinfo(dImageInfo& info, int descriptor);
    static int read_imageinfo(dImageInfo& info, HANDLE handle);
    /// read_imageinfo from the header alone, without decoding any pixel: the size and kind
    /// of a picture before the memory for it is asked for (a PNG's description otherwise
    /// decodes it whole).
    static int read_headerinfo(dImageInfo& info, const unsigned char* buffer, int length);
    static int read_headerinfo(dImageInfo& info, const char* path);

  protected:
    int read(InputData* stream);
    int write(OutputData* stream) const;
    static int read_filetype(InputData* stream);
    static int read_imageinfo(dImageInfo& info, InputData* stream);
    static int read_headerinfo(dImageInfo& info, InputData* stream);

    /// Lets go of the held image: an owned one is destroyed, a borrowed one forgotten.
    void release_image();
    /// Holds image and owns it (for the readers of the format classes).
    void adopt_image(dImage* image);
    /// Marks an image the reader filled with grey pixels as greyscale.
    static void mark_greyscale(dImage* image, bool grey) { image->greyscale_ = grey ? 1 : 0; }

  private:
    /// An owned deep copy of image in the file, or its failure code in the status.
    int copy_in(const dImage* image);

    dImage* image_ = nullptr;
    bool owned_ = false;
    int32_t read_ops_ = 0;
};

QUOR_API_END
