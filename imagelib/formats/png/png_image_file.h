#pragma once
// The PNG member of the image file family: the image with everything that decides how its
// PNG file looks (header values, ancillary chunks, private chunks, filter and compression
// settings) and the last messages of the PNG library.

#include <cstdio>

#include "core/api/quor_api.h"
#include "core/io/vfile.h"
#include "core/model/image_file.h"
#include "core/model/xstring.h"
#include "formats/png/png_chunks.h"
#include "formats/png/png_image_info.h"
#include "formats/png/png_private_chunk.h"

QUOR_API_BEGIN

struct png_struct_def;
struct png_info_def;
struct dImageInfoReaderRegistration;

/// Progress ids of PNG reading and writing.
constexpr int dPNGReadProgressId = 15009;
constexpr int dPNGWriteProgressId = 15108;
/// The value of the zlib settings while they are unset.
constexpr int dPNGZlibUnset = -77;
/// Read option that makes grey, grey-and-alpha and palette files read into direct images.
constexpr int32_t dPNGReadDirect = 2;

class dPNGImageFile : public dImageFile {
  public:
    /// No image, colour type -1, depth 0, no chunks, no screen gamma, zlib settings unset.
    dPNGImageFile() = default;
    /// Copies every setting and owns copies of the other's chunk records.
    dPNGImageFile(const dPNGImageFile& other);
    dPNGImageFile& operator=(const dPNGImageFile& other);
    ~dPNGImageFile() override;

    // Image and header -------------------------------------------------------------------
    /// Holds the image (see dImageFile::set_image) with the colour type and depth that fit
    /// it, and removes every chunk. dErrNoImage for no image or one of another colour class.
    int set_image(const dImage* image, bool copy) override;
    int bit_depth() const { return bit_depth_; }
    int color_type() const { return color_type_; }
    int interlace_type() const { return interlace_type_; }
    int compression_type() const { return compression_type_; }
    int filter_type() const { return filter_type_; }
    /// Removes every chunk, then takes each value that is allowed for the image (keeping
    /// the current one, else the default, otherwise). dErrNoImage without an image.
    int set_IHDR(int bit_depth, int color_type, int interlace, int compression, int filter);
    int set_bit_depth(int depth);
    int set_color_type(int type);
    int set_compression_type(int);
    int set_filter_type(int);
    /// Stored as given; the PNG library refuses values other than 0 and 1 when writing.
    int set_interlace_type(int type);

    // Resolution, kept in pHYs -------------------------------------------------------------
    /// Dots per inch from a valid per-metre pHYs, else 0.
    float x_fresolution() const override;
    float y_fresolution() const override;
    int32_t x_resolution() const override;
    int32_t y_resolution() const override;
    /// Sets pixels per metre of one axis (both when there was no per-metre pHYs); a value
    /// that is not positive removes pHYs.
    int set_x_fresolution(float dpi) override;
    int set_y_fresolution(float dpi) override;
    int set_x_resolution(int32_t dpi) override;
    int set_y_resolution(int32_t dpi) override;

    // Ancillary chunks: a test, getters that answer for a valid chunk only, and a setter
    // that replaces the chunk or removes it for input it does not accept. ----------------
    bool valid_bKGD() const;
    const dPNGColor16* background() const;
    int set_background(const dPNGColor16* color);

    bool valid_cHRM() const;
    double white_x() const;
    double white_y() const;
    double red_x() const;
    double red_y() const;
    double green_x() const;
    double green_y() const;
    double blue_x() const;
    double blue_y() const;
    /// Every value must be greater than 0.
    int set_cHRM(double wx, double wy, double rx, double ry, double gx, double gy, double bx,
                 double by);

    bool valid_gAMA() const;
    double file_gamma() const;
    int set_file_gamma(double gamma);

    bool valid_hIST() const;
    const uint16_t* hist() const;
    int num_hist() const;
    int set_hist(const uint16_t* hist, int n);

    bool valid_pHYs() const;
    uint32_t res_x() const;
    uint32_t res_y() const;
    int res_unit_type() const;
    /// Unit 0 or 1 with both values nonzero.
    int set_resolution(int unit, uint32_t x, uint32_t y);

    bool valid_sBIT() const;
    const dPNGColor8* sig_bit() const;
    /// Takes the current colour type; the record is present but invalid without one.
    int set_sig_bit(const dPNGColor8* bits);

    bool valid_tIME() const;
    const dPNGTime* mod_time() const;
    int set_mod_time(const dPNGTime* time);

    bool valid_tRNS() const;
    const unsigned char* trans() const;
    int num_trans() const;
    const dPNGColor16* trans_values() const;
    /// Grey and RGB take the colour, palette the table; -1 for the other colour types.
    int set_trans(const unsigned char* table, int count, const dPNGColor16* color);

    bool valid_text() const;
    const dPNGText* text() const;
    int num_text() const;
    int set_text(const dPNGText* texts, int n);

    bool valid_oFFs() const;
    uint32_t offset_x() const;
    uint32_t offset_y() const;
    int set_offset(int unit, uint32_t x, uint32_t y);

    bool valid_pCAL() const { return false; }

    bool valid_sRGB() const;
    int file_srgb_intent() const;
    int set_file_srgb_intent(int intent);

    // Private chunks ------------------------------------------------------------------------
    bool valid_pchunks() const;
    const dPNGpChunk* pchunk(int i) const;
    const dPNGpChunk* pchunk(const unsigned char name[4]) const;
    int num_pchunk() const;
    /// Appends a copy (null does nothing). 0 or dErrNoMemory.
    int add_pchunk(const dPNGpChunk* chunk);
    /// Replaces the list with a copy of list (null: no list). 0 or dErrNoMemory.
    int set_pchunks(const dPNGPrivateChunk* list);
    void delete_pchunks();

    // Reading and writing settings ------------------------------------------------------------
    double screen_gamma() const { return screen_gamma_; }
    /// A value >= 0 asks for gamma correction when reading; anything else turns it off.
    int set_screen_gamma(double gamma);
    int filter_value() const { return filter_value_; }
    /// Keeps v when its low byte holds any row-filter flag (0x08 none, 0x10 sub, 0x20 up,
    /// 0x40 average, 0x80 Paeth), else 0 (every row unfiltered).
    int set_filter_value(int v);
    int zlib_level() const { return zlib_level_; }
    int zlib_method() const { return zlib_method_; }
    int zlib_window_bits() const { return zlib_window_bits_; }
    int zlib_mem_level() const { return zlib_mem_level_; }
    int zlib_strategy() const { return zlib_strategy_; }
    /// Stores the five together when all are valid, else makes all unset (-77). Always 0.
    int set_zlib(int level, int method, int window_bits, int mem_level, int strategy);

    // Messages of the PNG library ---------------------------------------------------------
    const char* error_message() const { return error_text_; }
    const char* warning_message() const { return warning_text_; }
    int warning_count() const { return warning_count_; }
    void set_error_message(const char* text) const;
    /// Stores the text and counts one warning.
    void set_warning_message(const char* text) const;
    void reset_error_and_warning() const;

    /// Fills the common fields, and all of a dPNGImageInfo. -1 without an image.
    int get_imageinfo(dImageInfo& info) override;

    // Reading: the bytes consumed, or a negative code (also in the status) ------------------
    int read(const unsigned char* data, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(FILE* file);
    int read(HANDLE handle);
    int read(dVFile* file);

    // Writing: the bytes written, or a negative code (also in the status) -------------------
    int write(unsigned char* data, int capacity) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(FILE* file) const;
    int write(HANDLE handle) const;
    int write(dVFile* file) const;

    /// 1 when the first n bytes (n taken as unsigned, at most 8) are those of the PNG
    /// signature, else 0; n = 0 compares nothing.
    static int check_sig(const unsigned char* bytes, int n);

    /// Describes a PNG source by reading it whole: 0 or the read's code.
    static int read_imageinfo(dImageInfo& info, const unsigned char* data, int length);
    static int read_imageinfo(dImageInfo& info, const char* path);
    static int read_imageinfo(dImageInfo& info, int descriptor);
    static int read_imageinfo(dImageInfo& info, FILE* file);
    static int read_imageinfo(dImageInfo& info, HANDLE handle);
    static int read_imageinfo(dImageInfo& info, InputData* stream);
    /// Describes a PNG source from its header and the chunks before its image data, decoding
    /// nothing: the size as stated, the depth, colour type and interlace and, in a
    /// dPNGImageInfo, the transparency (tRNS). 0, dErrRead when the source ends before the
    /// size, or dErrMalformed when its signature or header is not a PNG's or states a side
    /// beyond PNG's 2^31 - 1 pixels.
    static int read_headerinfo(dImageInfo& info, InputData* stream);

  protected:
    int read(InputData* stream);
    int write(OutputData* stream) const;
    /// Deletes every chunk record and the private list.
    void reset_ancillary_chunks();

  private:
    struct ReadState;
    struct WriteState;
    /// The libpng parts of reading: the signature, header and chunks before the image data
    /// with the set-up of the rows, then the rows and the rest of the file. Library errors
    /// jump back into them, so they keep no object with a destructor alive.
    int decode_header(ReadState& s);
    int decode_rows(ReadState& s);
    /// The libpng part of writing, from the header to the end chunk.
    int encode(WriteState& s) const;
    /// The PLTE entries of a palette file: the colormap's, or 256 grey levels without one.
    /// dErrNoSource for an image that is not a pseudo image.
    int fill_palette(WriteState& s) const;
    /// Takes the chunks before the image data from the PNG library's records into this
    /// object (the reader, between library calls). 0 or dErrNoMemory.
    int take_chunks(png_struct_def* png, png_info_def* info);
    /// Hands the valid chunks and the private list to the PNG library's record (the
    /// writer). palette_size is the PLTE entry count (0 without PLTE).
    void give_chunks(png_struct_def* png, png_info_def* info, int palette_size) const;
    bool color_type_allowed(int type) const;
    bool bit_depth_allowed(int depth, int type) const;
    int default_color_type() const;
    int default_bit_depth(int type) const;
    int minimum_pseudo_depth() const;
    bool has_image_class() const;
    void copy_settings(const dPNGImageFile& other);
    void copy_chunks(const dPNGImageFile& other);

    /// Binds the PNG description reader into dImageFile::read_imageinfo.
    static const dImageInfoReaderRegistration info_reader_;

    int bit_depth_ = 0;
    int color_type_ = -1;
    int interlace_type_ = 0;
    int compression_type_ = 0;
    int filter_type_ = 0;

    dPNGbKGDChunk* bKGD_ = nullptr;
    dPNGcHRMChunk* cHRM_ = nullptr;
    dPNGgAMAChunk* gAMA_ = nullptr;
    dPNGhISTChunk* hIST_ = nullptr;
    dPNGpHYsChunk* pHYs_ = nullptr;
    dPNGsBITChunk* sBIT_ = nullptr;
    dPNGtIMEChunk* tIME_ = nullptr;
    dPNGtRNSChunk* tRNS_ = nullptr;
    dPNGtextChunk* text_ = nullptr;
    dPNGoFFsChunk* oFFs_ = nullptr;
    dPNGpCALChunk* pCAL_ = nullptr;
    dPNGsRGBChunk* sRGB_ = nullptr;
    dPNGPrivateChunk* pchunks_ = nullptr;

    double screen_gamma_ = -1.0;
    int filter_value_ = 0;
    int zlib_level_ = dPNGZlibUnset;
    int zlib_method_ = dPNGZlibUnset;
    int zlib_window_bits_ = dPNGZlibUnset;
    int zlib_mem_level_ = dPNGZlibUnset;
    int zlib_strategy_ = dPNGZlibUnset;

    mutable xString error_text_;
    mutable xString warning_text_;
    mutable int warning_count_ = 0;
};

/// A new default PNG file object, or null when memory runs out.
dPNGImageFile* dCreatePNGImageFile();
/// Deletes a PNG file object; null is accepted.
void dDestroyPNGImageFile(dPNGImageFile* file);

QUOR_API_END
