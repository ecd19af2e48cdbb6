#pragma once
// The file class of TIFF files: one page read into a direct or pseudo image with its
// descriptive, Exif and GPS records, and an image written as a new page, plain or
// Exif-style YCbCr with an Exif sub-directory.

#include <cstdint>
#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/io/in_out_data.h"
#include "core/io/input_data.h"
#include "core/model/image_file.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/tiff_info.h"
#include "formats/tiff/tiff_image_info.h"
#include "formats/tiff/tiff_page_index.h"

QUOR_API_BEGIN

class OTiffRdr;
class OTiffWtr;

/// Progress ids of TIFF reading and writing.
constexpr int dTiffReadProgress = 15004;
constexpr int dTiffWriteProgress = 15104;

/// The dImageCompression kind of a TIFF Compression value.
short dTiffCompressionKind(int compression);

/// What the TIFF file and the layered Wox file share: one page read from a little-endian
/// TIFF file, or an image written as a new page of one, through every kind of source and
/// target, with progress reported to the monitor.
class dTiffPageFile : public dImageFile {
  public:
    /// The number of pages of the file last read (0 before the first read).
    int32_t total_page() const { return page_count_; }
    int compression() const { return compression_; }
    void set_compression(int compression) { compression_ = compression; }

    /// Reports progress to the monitor; false (and -3000) when it asks to stop.
    bool Call_monitor(int id, int total, int current);

    /// Reads page (0-based): width x height, or 0 with the status set. The path and
    /// descriptor forms keep the page count and the directories they find, and reuse them
    /// while the file stays the same, so that reading a file's pages one after another
    /// does not follow its chain of directories from the first page again for each.
    int read(const unsigned char* data, int length, int page = 0);
    int read(HANDLE handle, int page = 0);
    int read(int descriptor, int page = 0);
    int read(FILE* file, int page = 0);
    int read(const char* path, int page = 0);
    int read(InputData* stream, int page);
    /// Reads a page's records without decoding it.
    bool read_info(const unsigned char* data, int length, int page = 0);
    bool read_info(HANDLE handle, int page = 0);
    bool read_info(int descriptor, int page = 0);
    bool read_info(FILE* file, int page = 0);
    bool read_info(const char* path, int page = 0);
    bool read_info(InputData* stream, int page);

    /// Writes the image as a new page (appended when the target already holds a
    /// little-endian TIFF): the target's total size, or 0 with the status set. The path form
    /// replaces the file only once the page is complete; a layered file's path form appends
    /// to a copy of the existing file.
    int write(HANDLE handle);
    int write(unsigned char* block, int capacity, int length, void* user, dGrowCallback grow,
              int step);
    int write(int descriptor);
    int write(FILE* file);
    int write(const char* path);
    int write(InOutData* stream);

  protected:
    /// How a kind of file reads and writes its pages.
    struct PageKind {
        int read_progress;
        int write_progress;
        /// Whether a MinIsBlack pseudo page with 256 levels reads as a greyscale image.
        bool grey_pages;
        /// Whether pages are written to a layered file (its header, appending path saves).
        bool layered;
    };
    explicit dTiffPageFile(const PageKind& kind) : page_kind_(kind) {}

    /// Opens the stream with reader and selects page, taking the page's records: false
    /// with the status set.
    virtual bool read_page_info(OTiffRdr& reader, InputData* stream, int page) = 0;
    /// 0 when the held image can be written as a page of this file, else the code.
    virtual int check_page(const dImage& image) const = 0;
    /// Writes the tags and rows of the page into the opened writer.
    virtual bool write_page(OTiffWtr& writer, const dImage& image) = 0;

    int32_t page_count_ = 0;
    int compression_ = 1;

  private:
    /// read and read_info over a stream, with the index of the stream's file or null.
    int read_page(InputData* stream, int page, dTiffPageIndex* index);
    bool read_page_records(InputData* stream, int page, dTiffPageIndex* index);
    /// The index when it can serve the file open at descriptor, else null.
    dTiffPageIndex* index_for(int descriptor);
    /// Writes a page through the procedures bind sets up; stream, when given, is flushed
    /// and asked for its size.
    template <class Bind> int write_bound(Bind&& bind, InOutData* stream);

    PageKind page_kind_;
    dTiffPageIndex pages_;
};

class dTIFImageFile : public dTiffPageFile {
  public:
    /// Plain type, empty records, compression 1, extra samples not taken as alpha.
    dTIFImageFile();
    /// Copies are deep: the records and the image are copied, never shared.
    dTIFImageFile(const dTIFImageFile& other);
    dTIFImageFile& operator=(const dTIFImageFile& other);
    ~dTIFImageFile() override;

    /// The record's resolutions; the integer forms round them.
    int32_t x_resolution() const override;
    int32_t y_resolution() const override;
    float x_fresolution() const override { return tiff_.x_resolution; }
    float y_fresolution() const override { return tiff_.y_resolution; }
    int set_x_resolution(int32_t dpi) override { return set_x_fresolution(float(dpi)); }
    int set_y_resolution(int32_t dpi) override { return set_y_fresolution(float(dpi)); }
    int set_x_fresolution(float dpi) override;
    int set_y_fresolution(float dpi) override;
    /// Describes the held image (-1 without one); a dTIFImageInfo also gets the records.
    int get_imageinfo(dImageInfo& info) override;
    /// Takes the records of a dTIFImageInfo; one with an Exif record makes the next write
    /// Exif-style. Always 0.
    int set_imageinfo(dImageInfo& info) override;

    int tiff_type() const { return tiff_type_; }
    void set_tiff_type(int type) { tiff_type_ = type; }
    bool extrasample_as_alpha() const { return extra_as_alpha_; }
    void set_extrasample_as_alpha(bool on) { extra_as_alpha_ = on; }

    const dTiffInfo& tiff_info() const { return tiff_; }
    const ExifDirInfo* exif() const { return exif_; }
    const dGpsInfo* gps_info() const { return gps_; }
    /// A deep copy into the file's record; false when a copy fails.
    bool set_tiff_info(const _STiffInfo* source);
    /// Replaces the Exif record with a deep copy; null leaves none and answers true.
    bool Set_exif(const ExifDirInfo* source);
    /// Replaces the GPS record with a deep copy; null leaves none and answers false.
    bool set_gps_info(const _SGpsInfo* source);

    /// Prints a message when given, stores code and detail; answers the code.
    int Set_error(int code, int detail, const char* message);

    /// Describes a page without decoding it: 0 or a negative code.
    static int read_imageinfo(dImageInfo& info, const unsigned char* data, int length,
                              int page = 0);
    static int read_imageinfo(dImageInfo& info, HANDLE handle, int page = 0);
    static int read_imageinfo(dImageInfo& info, int descriptor, int page = 0);
    static int read_imageinfo(dImageInfo& info, FILE* file, int page = 0);
    static int read_imageinfo(dImageInfo& info, const char* path, int page = 0);
    static int read_imageinfo(dImageInfo& info, InputData* stream, int page = 0);

    /// Decodes the reader's selected page into a new image, a pseudo image with the colour
    /// table as colormap when the page has one colour sample: 0, -1000, or the reader's
    /// translated status. grey marks a MinIsBlack pseudo image as greyscale.
    static int decode_page(OTiffRdr& reader, dImage** image, bool grey);
    /// Writes the tags and rows of image (the directory is left to be finished): false
    /// with the writer's status set.
    static bool write_image(OTiffWtr& writer, const dImage& image, int compression);
    /// Fills info from the reader's selected page, with the given file type.
    static void describe_page(const OTiffRdr& reader, dImageInfo& info, int file_type);

  protected:
    bool read_page_info(OTiffRdr& reader, InputData* stream, int page) override;
    int check_page(const dImage& image) const override;
    bool write_page(OTiffWtr& writer, const dImage& image) override;

  private:
    bool write_exif_page(OTiffWtr& writer, const dImage& image);
    void copy_from(const dTIFImageFile& other);
    void reset_records();

    int tiff_type_ = 0;
    dTiffInfo tiff_;
    ExifDirInfo* exif_ = nullptr;
    dGpsInfo* gps_ = nullptr;
    bool extra_as_alpha_ = false;
};

QUOR_API_END
