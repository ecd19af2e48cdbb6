#pragma once
// The JPEG kind of the image description: how a JPEG file is written (sampling, tables,
// progressive mode, metadata) and what a file read held.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/image_info.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/tiff_info.h"
#include "formats/jpeg/jpeg_qtable.h"

QUOR_API_BEGIN

/// An owned comment: length bytes, not necessarily terminated.
struct dJPGComment {
    int32_t length = 0;
    char* text = nullptr;
};

/// Copies are deep: the comment and the three records are never shared.
class dJPGImageInfo : public dImageInfo {
  public:
    /// JPEG at 72 dpi, standard tables, sampling 2 x 1, nothing else.
    dJPGImageInfo();
    dJPGImageInfo(const dJPGImageInfo& other);
    dJPGImageInfo& operator=(const dJPGImageInfo& other);
    ~dJPGImageInfo() override;

    int type() const override { return dFileJPEG; }

    /// Frees comment and records; progressive off, 72 dpi, sampling 2 x 1. Tables stay.
    void reset_all();
    void reset_comment();
    void reset_tiff_info();
    void reset_exif_info();
    void reset_gps_info();

    /// Replaces the comment by length bytes (copied from text when given). False, leaving
    /// no comment, when the bytes cannot be allocated.
    bool set_comment(const char* text, int length);
    /// Replaces the TIFF record by a copy of info; false for null or no memory.
    bool set_tiff_info(const _STiffInfo* info);
    /// Replaces the Exif record by a copy of exif (empty for null, true).
    bool Set_exif(const ExifDirInfo* exif);
    /// Replaces the GPS record by a copy of info; false for null or no memory.
    bool set_gps_info(const _SGpsInfo* info);

    bool set_q_level_Y(int level) { return y_qtable.set_q_level(level, true); }
    bool set_q_level_C(int level) { return c_qtable.set_q_level(level, true); }
    bool set_q_level(int level) { return set_q_level_Y(level) && set_q_level_C(level); }
    int get_num_components() const { return num_components; }

    dJPGComment comment;
    int32_t h_sample_factor = 2;
    int32_t v_sample_factor = 1;
    dYQTable y_qtable;
    dCQTable c_qtable;
    bool progressive_mode = false;
    dTiffInfo* tiff_info = nullptr;
    ExifDirInfo* exif = nullptr;
    dGpsInfo* gps_info = nullptr;
    /// Colour components of the file read (1, 3 or 4); 0 otherwise.
    int num_components = 0;

  private:
    void copy_from(const dJPGImageInfo& other);
};

QUOR_API_END
