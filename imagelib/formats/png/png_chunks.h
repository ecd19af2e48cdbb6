#pragma once
// One small record per PNG ancillary chunk. A PNG file object keeps one of each kind that
// is present, its reader fills them and its writer turns every valid one back into a
// chunk. A record that exists but is not valid stands for an absent chunk.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/xstring.h"

QUOR_API_BEGIN

/// A colour as bKGD and tRNS store it; which fields matter depends on the colour type.
struct dPNGColor16 {
    uint8_t index = 0; ///< palette index
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t gray = 0;
};

/// Significant bits per channel (sBIT).
struct dPNGColor8 {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t gray = 0;
    uint8_t alpha = 0;
};

/// Last-modification time (tIME).
struct dPNGTime {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

/// One text entry: compression 0 is written as tEXt, 1 as zTXt.
struct dPNGText {
    int32_t compression = 0;
    xString key;
    xString text;
};

/// One private chunk: its four type letters (no terminator) and length bytes of data
/// (null when length is 0). Inside a dPNGPrivateChunk list the entry owns its data.
struct dPNGpChunk {
    unsigned char name[4] = {0, 0, 0, 0};
    int32_t length = 0;
    unsigned char* data = nullptr;
};

/// A private chunk in the order the PNG layer keeps it.
struct xpng_pchunk_struct {
    unsigned char name[4] = {0, 0, 0, 0};
    unsigned char* data = nullptr;
    uint32_t size = 0;
};

/// Base of the chunk records: the validity flag. Records are not deleted through this
/// base (no virtual destructor); the leaf classes are final.
class dPNGAncillaryChunk {
  public:
    /// Returns the record to its unset state; the base clears only the flag. Always 0.
    virtual int reset() {
        valid_ = 0;
        return 0;
    }
    int valid() const { return valid_; }

  protected:
    dPNGAncillaryChunk() = default;
    dPNGAncillaryChunk(const dPNGAncillaryChunk&) = default;
    dPNGAncillaryChunk& operator=(const dPNGAncillaryChunk&) = default;
    ~dPNGAncillaryChunk() = default;

    int valid_ = 0;
};

/// bKGD: the background colour. reset keeps the colour.
class dPNGbKGDChunk final : public dPNGAncillaryChunk {
  public:
    /// Copies a non-null colour and sets the flag; null clears the flag only.
    int set_value(const dPNGColor16* color);
    const dPNGColor16* background() const { return valid_ ? &color_ : nullptr; }

  private:
    dPNGColor16 color_;
};

/// cHRM: white point and primaries, each -1.0 when unset.
class dPNGcHRMChunk final : public dPNGAncillaryChunk {
  public:
    dPNGcHRMChunk() { clear(); }
    int reset() override;
    /// Stores the eight values when all are >= 0; otherwise makes all -1.0, unset.
    int set_value(double wx, double wy, double rx, double ry, double gx, double gy, double bx,
                  double by);
    double white_x() const { return v_[0]; }
    double white_y() const { return v_[1]; }
    double red_x() const { return v_[2]; }
    double red_y() const { return v_[3]; }
    double green_x() const { return v_[4]; }
    double green_y() const { return v_[5]; }
    double blue_x() const { return v_[6]; }
    double blue_y() const { return v_[7]; }

  private:
    void clear();
    double v_[8];
};

/// gAMA: the file gamma, -1.0 when unset.
class dPNGgAMAChunk final : public dPNGAncillaryChunk {
  public:
    int reset() override;
    /// A value >= 0 is stored and the flag set; anything else unsets.
    int set_value(double gamma);
    double file_gamma() const { return gamma_; }

  private:
    double gamma_ = -1.0;
};

/// hIST: up to 256 frequencies, owned.
class dPNGhISTChunk final : public dPNGAncillaryChunk {
  public:
    dPNGhISTChunk() = default;
    dPNGhISTChunk(const dPNGhISTChunk& other);
    dPNGhISTChunk& operator=(const dPNGhISTChunk& other);
    ~dPNGhISTChunk();
    int reset() override { return set_value(nullptr, 0); }
    /// Copies at most 256 values; null or n <= 0 empties. 0, or dErrNoMemory (left empty).
    int set_value(const uint16_t* hist, int n);
    const uint16_t* hist() const { return valid_ ? hist_ : nullptr; }
    int num_hist() const { return num_; }

  private:
    uint16_t* hist_ = nullptr;
    int num_ = 0;
};

/// The shape shared by pHYs and oFFs: a unit (0 or 1; 2 when unset) and two values. Like
/// the base, it is not deleted through (its destructor is protected); its leaves are final.
class dPNGUnitPairChunk : public dPNGAncillaryChunk {
  public:
    int reset() override;
    /// Unit 0 or 1 stores all three and sets the flag; any other unit unsets.
    int set_value(int unit, uint32_t x, uint32_t y);
    int unit_type() const { return unit_; }

  protected:
    dPNGUnitPairChunk() = default;
    dPNGUnitPairChunk(const dPNGUnitPairChunk&) = default;
    dPNGUnitPairChunk& operator=(const dPNGUnitPairChunk&) = default;
    ~dPNGUnitPairChunk() = default;

    int unit_ = 2;
    uint32_t x_ = 0;
    uint32_t y_ = 0;
};

/// pHYs: pixels per unit (unit 0 aspect ratio only, 1 per metre; 2 when unset).
class dPNGpHYsChunk final : public dPNGUnitPairChunk {
  public:
    uint32_t res_x() const { return x_; }
    uint32_t res_y() const { return y_; }
};

/// sBIT: significant bits with the colour type they were given for (-1 when unset).
class dPNGsBITChunk final : public dPNGAncillaryChunk {
  public:
    int reset() override;
    /// Colour type 0, 2, 3, 4 or 6 with a record stores both; anything else unsets.
    int set_value(int color_type, const dPNGColor8* bits);
    const dPNGColor8* sig_bit() const { return valid_ ? &bits_ : nullptr; }
    int color_type() const { return color_type_; }
    int red() const { return bits_.red; }
    int green() const { return bits_.green; }
    int blue() const { return bits_.blue; }
    int gray() const { return bits_.gray; }
    int alpha() const { return bits_.alpha; }

  private:
    int color_type_ = -1;
    dPNGColor8 bits_;
};

/// tIME: the last-modification time.
class dPNGtIMEChunk final : public dPNGAncillaryChunk {
  public:
    int reset() override;
    /// Copies a non-null time and sets the flag; null zeroes it and unsets.
    int set_value(const dPNGTime* time);
    const dPNGTime* mod_time() const { return valid_ ? &time_ : nullptr; }
    int year() const { return time_.year; }
    int month() const { return time_.month; }
    int day() const { return time_.day; }
    int hour() const { return time_.hour; }
    int minute() const { return time_.minute; }
    int second() const { return time_.second; }

  private:
    dPNGTime time_;
};

/// tRNS: a palette alpha table (owned, at most 256 values) or a transparent colour.
class dPNGtRNSChunk final : public dPNGAncillaryChunk {
  public:
    dPNGtRNSChunk() = default;
    dPNGtRNSChunk(const dPNGtRNSChunk& other);
    dPNGtRNSChunk& operator=(const dPNGtRNSChunk& other);
    ~dPNGtRNSChunk();
    int reset() override { return set_value(nullptr, 0, nullptr); }
    /// Copies the table (at most 256 values) and the colour; valid when either is given.
    /// 0, or dErrNoMemory when the table cannot be copied (or count is negative).
    int set_value(const unsigned char* table, int count, const dPNGColor16* color);
    const unsigned char* trans() const { return table_; }
    int num_trans() const { return count_; }
    const dPNGColor16* trans_values() const { return valid_ ? &color_ : nullptr; }
    int red() const { return color_.red; }
    int green() const { return color_.green; }
    int blue() const { return color_.blue; }
    int gray() const { return color_.gray; }

  private:
    unsigned char* table_ = nullptr;
    int count_ = 0;
    dPNGColor16 color_;
};

/// tEXt and zTXt: the text entries, owned, in order.
class dPNGtextChunk final : public dPNGAncillaryChunk {
  public:
    dPNGtextChunk() = default;
    dPNGtextChunk(const dPNGtextChunk& other);
    dPNGtextChunk& operator=(const dPNGtextChunk& other);
    ~dPNGtextChunk();
    int reset() override { return set_value(nullptr, 0); }
    /// Replaces the entries with copies of n entries; null or n <= 0 empties. 0 or dErrNoMemory.
    int set_value(const dPNGText* texts, int n);
    /// Appends a copy of entry (null changes nothing) in amortised constant time: the
    /// room doubles when it runs out. 0, or dErrNoMemory leaving it unchanged.
    int add_value(const dPNGText* entry);
    const dPNGText* text() const { return texts_; }
    int num_text() const { return count_; }

  private:
    void destroy();
    dPNGText* texts_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

/// oFFs: the image position (unit 0 pixels, 1 micrometres; 2 when unset).
class dPNGoFFsChunk final : public dPNGUnitPairChunk {
  public:
    uint32_t offset_x() const { return x_; }
    uint32_t offset_y() const { return y_; }
};

/// pCAL is neither read nor written; the record never becomes valid.
class dPNGpCALChunk final : public dPNGAncillaryChunk {};

/// sRGB: the rendering intent 0 to 3 (4 when unset).
class dPNGsRGBChunk final : public dPNGAncillaryChunk {
  public:
    int reset() override;
    /// 0 to 3 is stored and the flag set; anything else unsets.
    int set_value(int intent);
    int file_srgb_intent() const { return intent_; }

  private:
    int intent_ = 4;
};

QUOR_API_END
