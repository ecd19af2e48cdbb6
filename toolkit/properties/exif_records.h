#pragma once
// The descriptive TIFF record and the Exif record that JPEG and TIFF files both carry. The
// JPEG and TIFF property objects each own such a pair, so the records read from a file of
// one format reach a save in the other.

class dTiffInfo;
class ExifDirInfo;
struct _STiffInfo;

/// A TIFF record and an Exif record, each an owned deep copy or absent.
class vExifRecords {
  public:
    vExifRecords() = default;
    ~vExifRecords();
    vExifRecords(const vExifRecords&) = delete;
    vExifRecords& operator=(const vExifRecords&) = delete;

    /// Replaces the record by a copy of source, which may be the record held; false for
    /// none or a failed copy.
    bool set_tiff_info(const _STiffInfo* source);
    bool set_exif(const ExifDirInfo* source);
    /// Copies both records when both are given; with one or none, keeps those held.
    bool copy_pair(const _STiffInfo* tiff, const ExifDirInfo* exif);
    /// Copies each record that is given; false when a copy fails.
    bool copy_each(const _STiffInfo* tiff, const ExifDirInfo* exif);

    const dTiffInfo* tiff_info() const { return tiff_; }
    const ExifDirInfo* exif() const { return exif_; }

  private:
    dTiffInfo* tiff_ = nullptr;
    ExifDirInfo* exif_ = nullptr;
};
