#pragma once
// The FlashPix member of the file classes: reads one resolution of a FlashPix file,
// rendered whole by the FlashPix toolkit, and writes an image as a new FlashPix file with
// optional JPEG tiles, carrying the file's summary information. Calls into the toolkit are
// counted as uses (the toolkit runs while any is held), and reading and writing are
// serialised by one lock once `initialize` has made it.

#include <cstdint>
#include <mutex>

#include "core/api/quor_api.h"
#include "core/model/image_file.h"
#include "formats/fpx/fpx_summary_info.h"

QUOR_API_BEGIN

/// Progress ids of dFPXImageFile::read and write.
constexpr int dFPXReadProgressId = 15006;
constexpr int dFPXWriteProgressId = 15106;

/// Compression of a written file: none, or JPEG tiles.
enum dEncoding : int { dEncodingNone = 0, dEncodingJPEG = 4 };

/// The FlashPix information record: a dImageInfo of type 5 with an owned deep copy of a
/// summary.
class dFPXImageInfo : public dImageInfo {
  public:
    dFPXImageInfo() = default;
    dFPXImageInfo(const dFPXImageInfo& other);
    dFPXImageInfo& operator=(const dFPXImageInfo& other);
    ~dFPXImageInfo() override;

    int type() const override { return dFileFPX; }

    /// Replaces the summary by a deep copy of the fields `info` flags; false, with no
    /// summary, when memory runs out.
    bool set_summary_info(const FpxSummaryInfo* info);
    /// Drops the summary; 0.
    int reset_summary_info();
    const FpxSummaryInfo* summary_info() const { return summary_; }

  private:
    FpxSummaryInfo* summary_ = nullptr;
};

class dFPXImageFile : public dImageFile {
  public:
    /// Encoding none, q level 50, sample factors 0, no summary, multi-image; takes a
    /// toolkit use.
    dFPXImageFile();
    dFPXImageFile(const dFPXImageFile& other);
    dFPXImageFile& operator=(const dFPXImageFile& other);
    /// Frees the summary and gives the use back.
    ~dFPXImageFile() override;

    /// Makes the lock on the first call, then takes a toolkit use with the tile cache limit
    /// (4000000 bytes for 0); false when the toolkit cannot be started.
    static bool initialize(unsigned long memory_limit);
    /// Deletes the lock and gives the use of initialize back.
    static void close();

    int set_multiImage(bool multi);
    int set_sample_factor(int h, int v);
    /// q level = 100 - a.
    int set_q_level(int a);
    /// q level = (s x 25 + 500) / 40 + 75, in integers.
    int set_quality_shift(int s);
    int set_encoding(const dEncoding& encoding);
    int q_level() const { return q_level_; }
    dEncoding encoding() const { return encoding_; }

    /// Reads resolution `level` (0 the smallest; a level outside the file's resolutions
    /// takes the full size). The pixel data size, or a negative code (also in the status):
    /// dErrOpen, dErrMalformed for a viewing transform that cannot be inverted, dErrNoMemory,
    /// dErrRead when the toolkit cannot render.
    int read(const char* path, int level);
    /// Reads the largest stored resolution not above width x height.
    int read(const char* path, unsigned long width, unsigned long height);
    /// Writes the image as a new file; the existing file is replaced only by a whole new
    /// one. The pixel data size, dErrNoImage without an image, dErrOpen, dErrWrite.
    int write(const char* path) const;

    /// -1 without an image; the common fields and, for a dFPXImageInfo, a copy of the
    /// summary. 0.
    int get_imageinfo(dImageInfo& info) override;
    /// Merges a dFPXImageInfo's summary into the file's; 0 (-1 without an image).
    int set_imageinfo(dImageInfo& info) override;

    /// Describes a file from its header: size after the viewing transform, 8 bits a
    /// component, JPEG or none. 0, -1 when the toolkit cannot be started, dErrOpen,
    /// dErrMalformed.
    static int read_imageinfo(dImageInfo& info, const char* path);
    /// The number of stored resolutions, with the full size after the viewing transform;
    /// -1 when the toolkit cannot be started or asked, dErrOpen, dErrMalformed.
    static int get_resolutions(long& width, long& height, const char* path);
    /// Whether the path's last extension is ".fpx", in any case.
    static bool is_flashpix_file(const char* path);

    /// Replaces the kept summary by the file's (null when it has none); the kept one is
    /// returned unchanged when the file cannot be opened. Owned by this object.
    FpxSummaryInfo* get_summary_info(const char* path);
    /// Fills info with the fields its flags ask for that the file holds; afterwards the
    /// flags tell which. 0, -1, dErrNoMemory or dErrOpen (also in the status).
    int get_summary_info(FpxSummaryInfo* info, const char* path);
    /// Merges the flagged fields into the kept summary; 0 or dErrNoMemory.
    int set_summary_info(const FpxSummaryInfo* info);
    /// Releases the strings and thumbnail data of info (not the record).
    static void free_summary_info(FpxSummaryInfo* info);

  private:
    struct Choice;
    int read_with(const char* path, const Choice& choice);
    void copy_settings(const dFPXImageFile& other);

    static void enter();
    static void leave();

    static int m_bInited;
    static std::mutex* m_lock;

    dEncoding encoding_ = dEncodingNone;
    int q_level_ = 50;
    int h_sample_ = 0;
    int v_sample_ = 0;
    FpxSummaryInfo* summary_ = nullptr;
    int multi_image_ = 1;
    bool has_use_ = false;
};

QUOR_API_END
