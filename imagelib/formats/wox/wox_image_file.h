#pragma once
// The layered Wox file: a little-endian multi-page TIFF file whose pages each carry an
// image and a private sub-directory saying what the page is (the document's information, a
// layer, a mask, a block of image, text or palette data, or a plain page). Every write
// appends one page: the path form appends to an existing file (or creates one) and
// replaces it only once the page is complete.

#include <cstdint>
#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/io/in_out_data.h"
#include "core/io/input_data.h"
#include "core/model/image_file.h"
#include "formats/exif/exif_dir_info.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/wox/wox_records.h"

QUOR_API_BEGIN

/// Progress ids of layered reading and writing.
constexpr int dWoxReadProgress = 15005;
constexpr int dWoxWriteProgress = 15105;

/// Page kinds of the layered file.
enum dWoxPageKind : int {
    dWoxNoPage = 0,
    dWoxInfoPage = 1,
    dWoxLayerPage = 2,
    dWoxImageStructPage = 3,
    dWoxTextStructPage = 4,
    dWoxPseudoStructPage = 5,
    dWoxPlainPage = 6,
    dWoxMaskPage = 7,
};

/// The private sub-directory's tag table, ended by an all-zero row.
const OTiffFieldInfo* dWoxTagTable();

class dWOXImageFile : public dTiffPageFile {
  public:
    /// No records, page kind 0, compression 1.
    dWOXImageFile();
    /// Copies are deep: records and image are copied, never shared.
    dWOXImageFile(const dWOXImageFile& other);
    dWOXImageFile& operator=(const dWOXImageFile& other);
    ~dWOXImageFile() override { Reset(); }

    /// The information record's resolutions, 72 without one.
    float x_fresolution() const override;
    float y_fresolution() const override;
    /// Not supported: -1.
    int set_x_resolution(int32_t) override { return -1; }
    int set_y_resolution(int32_t) override { return -1; }
    int set_x_fresolution(float) override { return -1; }
    int set_y_fresolution(float) override { return -1; }

    /// Releases all six records.
    void Reset();
    int wox_type() const { return kind_; }
    void set_wox_type(int kind) { kind_ = kind; }

    const dWoxInfo* wox_info() const { return info_; }
    const dWoxLayer* layer_info() const { return layer_; }
    const dWoxMask* mask_info() const { return mask_; }
    const dWoxStruct* image_info() const { return image_struct_; }
    const dWoxStruct* text_info() const { return text_struct_; }
    const dWoxStruct* pseudo_info() const { return pseudo_struct_; }
    /// Each replaces its record with a copy; false with -1000 when the copy fails.
    bool set_wox_info(const _SWoxInfo* info);
    bool set_layer_info(const _SWoxLayer* layer);
    bool set_mask_info(const _SWoxMask* mask);
    bool set_image_info(const void* data, int32_t length);
    bool set_text_info(const void* data, int32_t length);
    bool set_pseudo_info(const void* data, int32_t length);

    /// Stores code and detail (the message is not printed); answers the code.
    int Set_error(int code, int detail, const char* message);

    /// Describes a page: 0 or a negative code (-2110 for a page that is not layered).
    static int read_imageinfo(dImageInfo& info, const unsigned char* data, int length,
                              int page = 0);
    static int read_imageinfo(dImageInfo& info, HANDLE handle, int page = 0);
    static int read_imageinfo(dImageInfo& info, int descriptor, int page = 0);
    static int read_imageinfo(dImageInfo& info, FILE* file, int page = 0);
    static int read_imageinfo(dImageInfo& info, const char* path, int page = 0);
    static int read_imageinfo(dImageInfo& info, InputData* stream, int page = 0);

  protected:
    void Reset_wox();
    void Reset_layer();
    void Reset_mask();
    void Reset_istruct();
    void Reset_tstruct();
    void Reset_pstruct();

    /// Reads the page's kind and record: -1110 for a page that is not layered.
    bool read_page_info(OTiffRdr& reader, InputData* stream, int page) override;
    /// -1110 unless the page kind, its record and the image fit together.
    int check_page(const dImage& image) const override;
    bool write_page(OTiffWtr& writer, const dImage& image) override;

  private:
    bool fill_private_table(OTiffWtr& writer) const;
    void copy_from(const dWOXImageFile& other);

    int kind_ = dWoxNoPage;
    dWoxInfo* info_ = nullptr;
    dWoxLayer* layer_ = nullptr;
    dWoxMask* mask_ = nullptr;
    dWoxStruct* image_struct_ = nullptr;
    dWoxStruct* text_struct_ = nullptr;
    dWoxStruct* pseudo_struct_ = nullptr;
};

QUOR_API_END
