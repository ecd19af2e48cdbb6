/*
 * Keeps a PNG picture's header settings, one optional record per ancillary chunk, and the gamma,
 * filter and zlib settings. Colour type and depth are checked against the held image, so set_image
 * comes first; a new image or header drops the chunk records. Chunk setters delete the old record
 * and fill a fresh one, while getters answer an unset value unless a valid record exists. The
 * overloads for memory, paths, descriptors and handles lead to the stream forms. A description
 * comes either from a full read or from just the header and the chunks before the image data.
 */
#include "formats/png/png_image_file.h"

#include <climits>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

#include <png.h>

#include "core/io/bytes_left.h"
#include "core/io/stream_overloads.h"
#include "core/model/base_image.h"
#include "core/model/image_info_readers.h"
#include "formats/png/png_library.h"

namespace {

template <class T> T* clone(const T* chunk) {
    // Null means either that there was nothing to copy or that memory ran out; copy_chunks tells
    // the two apart by looking at the source pointer again.
    return chunk ? new (std::nothrow) T(*chunk) : nullptr;
}

template <class T> void remove(T*& chunk) {
    // Setting the pointer to null makes a second remove harmless, which renew relies on when
    // replace has already removed the record.
    delete chunk;
    chunk = nullptr;
}

template <class T> bool is_valid(const T* chunk) {
    return chunk && chunk->valid();
}

// Makes a fresh record in place of chunk; false when memory runs out.
template <class T> bool renew(T*& chunk) {
    remove(chunk);
    chunk = new (std::nothrow) T;
    return chunk != nullptr;
}

// A value of a chunk record, or `unset` when the file holds no valid record of the kind.
template <class T, class Record, class V>
V field(const T* chunk, V (Record::*get)() const, std::type_identity_t<V> unset) {
    // V is deduced from the getter alone, because type_identity_t keeps `unset` out of the
    // deduction; that is why a plain nullptr or 0 can be passed. Record is separate from T so that
    // a getter inherited from a base, such as unit_type of dPNGUnitPairChunk, can be called on a
    // dPNGpHYsChunk.
    return is_valid(chunk) ? (chunk->*get)() : unset;
}

// What a chunk setter does with a record whose filling fails.
enum class OnFailedFill { keep, drop };

// The common course of the chunk setters: the status is cleared and the old record goes;
// when the new value is present a fresh record is filled by `fill`, whose code is the
// result. A record that fails to fill is kept as it is, or with `drop` removed, its code
// then also going into the file's status.
template <class T, class Fill>
int replace(const dStatusBase& file, T*& chunk, bool present, Fill fill,
            OnFailedFill failed = OnFailedFill::keep) {
    file.reset_error();
    // The old record is deleted before `fill` runs, so the new value must live outside it. An
    // absent value ends here as a plain removal with dOk.
    remove(chunk);
    if (!present) return dOk;
    if (!renew(chunk)) return file.set_error(dErrNoMemory);
    const int code = fill(*chunk);
    // With `keep` the code goes back to the caller but not into the file's status, and the record
    // stays, hidden from the getters if its flag is clear.
    if (code == dOk || failed == OnFailedFill::keep) return code;
    remove(chunk);
    return file.set_error(code);
}

// Copies a file's chunk into an information record's embedded one, or unsets that.
template <class T> void copy_into(T& target, const T* chunk) {
    // The target may still hold values from an earlier description, so a missing chunk has to
    // reset it and not just leave it alone.
    if (is_valid(chunk))
        target = *chunk;
    else
        target.reset();
}

bool is_allowed_depth_value(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

// Multiplying pixels per metre by 0.0254 gives dots per inch. The constant below is its reciprocal
// and goes the other way.
constexpr double inches_per_metre = 0.0254;
constexpr double metres_per_inch = 39.37007874015748;

// Pixels per metre of a resolution in dots per inch, truncated; 0 for values that are not
// positive, and at most the largest value PNG allows.
uint32_t pixels_per_metre(float dpi) {
    // 72 dpi gives 2834.6 and so 2834. The negated test below turns NaN into 0, together with
    // negative values and anything under one pixel per metre, such as 0.02 dpi. The upper bound is
    // tested before the cast, because converting a double that does not fit the integer type is
    // undefined.
    double ppm = double(dpi) * metres_per_inch;
    if (!(ppm >= 1.0)) return 0;
    if (ppm > double(INT32_MAX)) return INT32_MAX;
    return uint32_t(ppm);
}

const unsigned char png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

} // namespace

// Registers two ways of describing a PNG: the full read and the one that looks only at the header.
// The cast picks, among the overloads of read_imageinfo, the one with the dImageInfoReader
// signature.
const dImageInfoReaderRegistration
    dPNGImageFile::info_reader_(dFilePNG,
                                static_cast<dImageInfoReader>(&dPNGImageFile::read_imageinfo),
                                &dPNGImageFile::read_headerinfo);

// Construction ---------------------------------------------------------------------------

dPNGImageFile::dPNGImageFile(const dPNGImageFile& other) : dImageFile(other) {
    copy_settings(other);
    copy_chunks(other);
}

dPNGImageFile& dPNGImageFile::operator=(const dPNGImageFile& other) {
    if (this == &other) return *this;
    dImageFile::operator=(other);
    copy_settings(other);
    // The old records must go before copy_chunks, which overwrites the pointers without deleting
    // what they point to.
    reset_ancillary_chunks();
    copy_chunks(other);
    return *this;
}

dPNGImageFile::~dPNGImageFile() {
    reset_ancillary_chunks();
}

void dPNGImageFile::copy_settings(const dPNGImageFile& other) {
    bit_depth_ = other.bit_depth_;
    color_type_ = other.color_type_;
    interlace_type_ = other.interlace_type_;
    compression_type_ = other.compression_type_;
    filter_type_ = other.filter_type_;
    screen_gamma_ = other.screen_gamma_;
    filter_value_ = other.filter_value_;
    zlib_level_ = other.zlib_level_;
    zlib_method_ = other.zlib_method_;
    zlib_window_bits_ = other.zlib_window_bits_;
    zlib_mem_level_ = other.zlib_mem_level_;
    zlib_strategy_ = other.zlib_strategy_;
    error_text_ = other.error_text_;
    warning_text_ = other.warning_text_;
    warning_count_ = other.warning_count_;
}

// Expects the chunk pointers to own nothing yet. Every record is copied deeply, so the two files
// share no chunk data and each deletes its own.
void dPNGImageFile::copy_chunks(const dPNGImageFile& other) {
    bKGD_ = clone(other.bKGD_);
    cHRM_ = clone(other.cHRM_);
    gAMA_ = clone(other.gAMA_);
    hIST_ = clone(other.hIST_);
    pHYs_ = clone(other.pHYs_);
    sBIT_ = clone(other.sBIT_);
    tIME_ = clone(other.tIME_);
    tRNS_ = clone(other.tRNS_);
    text_ = clone(other.text_);
    oFFs_ = clone(other.oFFs_);
    pCAL_ = clone(other.pCAL_);
    sRGB_ = clone(other.sRGB_);
    pchunks_ = clone(other.pchunks_);
    // A source record without a counterpart means its copy could not be allocated. The records
    // that were copied are kept, and the loss shows only in the status, since neither the copy
    // constructor nor the assignment returns a code.
    const bool lost =
        (other.bKGD_ && !bKGD_) || (other.cHRM_ && !cHRM_) || (other.gAMA_ && !gAMA_) ||
        (other.hIST_ && !hIST_) || (other.pHYs_ && !pHYs_) || (other.sBIT_ && !sBIT_) ||
        (other.tIME_ && !tIME_) || (other.tRNS_ && !tRNS_) || (other.text_ && !text_) ||
        (other.oFFs_ && !oFFs_) || (other.pCAL_ && !pCAL_) || (other.sRGB_ && !sRGB_) ||
        (other.pchunks_ && !pchunks_);
    if (lost) set_error(dErrNoMemory);
}

// Shared by the destructor, the assignment and the setters that give the file a new image or
// header. Each pointer is null afterwards, so the call can be repeated.
void dPNGImageFile::reset_ancillary_chunks() {
    remove(bKGD_);
    remove(cHRM_);
    remove(gAMA_);
    remove(hIST_);
    remove(pHYs_);
    remove(sBIT_);
    remove(tIME_);
    remove(tRNS_);
    remove(text_);
    remove(oFFs_);
    remove(pCAL_);
    remove(sRGB_);
    remove(pchunks_);
}

dPNGImageFile* dCreatePNGImageFile() {
    return new (std::nothrow) dPNGImageFile;
}

void dDestroyPNGImageFile(dPNGImageFile* file) {
    delete file;
}

// Image and header -------------------------------------------------------------------------

bool dPNGImageFile::has_image_class() const {
    const dImage* held = image();
    return held &&
           (held->color_class() == dDirectImageClass || held->color_class() == dPseudoImageClass);
}

// Finds the smallest PNG depth whose indices reach every colormap entry: 3 entries need 2 bits, 5
// need 4 and 17 need 8. Without a colormap, or with an empty one, it answers 8.
int dPNGImageFile::minimum_pseudo_depth() const {
    const dColormap* map = image() ? image()->colormap() : nullptr;
    const int n = map ? map->size() : 0;
    if (n < 1) return 8;
    if (n <= 2) return 1;
    if (n <= 4) return 2;
    if (n <= 16) return 4;
    return 8;
}

bool dPNGImageFile::color_type_allowed(int type) const {
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GA ||
        type == PNG_COLOR_TYPE_RGBA)
        return true;
    // A palette type needs a colormapped image; the other four types are open to both image
    // classes.
    return type == PNG_COLOR_TYPE_PALETTE && image() && image()->color_class() == dPseudoImageClass;
}

bool dPNGImageFile::bit_depth_allowed(int depth, int type) const {
    if (!is_allowed_depth_value(depth) || !image()) return false;
    // For a colormapped image with 10 entries the smallest depth is 4, so grey and palette allow 4
    // and 8. A direct image in grey allows 8 and 16, as do the RGB and alpha types for either
    // class. Palette never allows 16.
    const bool pseudo = image()->color_class() == dPseudoImageClass;
    switch (type) {
    case PNG_COLOR_TYPE_GRAY:
        return pseudo ? depth >= minimum_pseudo_depth() && depth <= 8 : depth >= 8;
    case PNG_COLOR_TYPE_PALETTE:
        return pseudo && depth >= minimum_pseudo_depth() && depth <= 8;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GA:
    case PNG_COLOR_TYPE_RGBA:
        return depth >= 8;
    default:
        return false;
    }
}

int dPNGImageFile::default_color_type() const {
    return image() && image()->color_class() == dPseudoImageClass ? PNG_COLOR_TYPE_PALETTE
                                                                  : PNG_COLOR_TYPE_RGBA;
}

// The result passes bit_depth_allowed for the same type as long as the type suits the image; 0
// stands for a type that does not, such as palette without a colormapped image.
int dPNGImageFile::default_bit_depth(int type) const {
    const bool pseudo = image() && image()->color_class() == dPseudoImageClass;
    switch (type) {
    case PNG_COLOR_TYPE_GRAY:
        return pseudo ? minimum_pseudo_depth() : 8;
    case PNG_COLOR_TYPE_PALETTE:
        return pseudo ? minimum_pseudo_depth() : 0;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GA:
    case PNG_COLOR_TYPE_RGBA:
        return 8;
    default:
        return 0;
    }
}

int dPNGImageFile::set_image(const dImage* image, bool copy) {
    reset_error();
    if (!image ||
        (image->color_class() != dDirectImageClass && image->color_class() != dPseudoImageClass))
        return set_error(dErrNoImage);
    // When the base refuses the image, the settings and chunk records stay as they were.
    if (int code = dImageFile::set_image(image, copy)) return code;
    // The defaults look at the image now held, so they come after the base call, and the depth
    // comes second because it depends on the type. The chunk records belonged to the previous
    // picture and are dropped.
    color_type_ = default_color_type();
    bit_depth_ = default_bit_depth(color_type_);
    reset_ancillary_chunks();
    return dOk;
}

// Takes each requested value if the held image allows it, else keeps the current one if that is
// still allowed, else falls back to the default. The result is dOk in all three cases, so callers
// must look at the stored values to learn what was taken. The last two arguments are ignored.
int dPNGImageFile::set_IHDR(int bit_depth, int color_type, int interlace, int, int) {
    reset_error();
    // The chunk records are dropped even when the call then fails for want of an image.
    reset_ancillary_chunks();
    if (!has_image_class()) return set_error(dErrNoImage);
    if (color_type_allowed(color_type))
        color_type_ = color_type;
    else if (!color_type_allowed(color_type_))
        color_type_ = default_color_type();
    // The depth is judged against the colour type just settled, not the one requested. With a
    // direct image held as 8-bit RGBA, asking for depth 4 and RGB stores RGB and keeps 8.
    if (bit_depth_allowed(bit_depth, color_type_))
        bit_depth_ = bit_depth;
    else if (!bit_depth_allowed(bit_depth_, color_type_))
        bit_depth_ = default_bit_depth(color_type_);
    interlace_type_ = interlace == 1 ? 1 : 0;
    compression_type_ = 0;
    filter_type_ = 0;
    return dOk;
}

int dPNGImageFile::set_bit_depth(int depth) {
    reset_error();
    if (!has_image_class()) return set_error(dErrNoImage);
    // A depth that does not fit the colour type is passed over without an error. To change both,
    // set the type first, because a depth is checked only against the type in force.
    if (bit_depth_allowed(depth, color_type_))
        bit_depth_ = depth;
    else if (!bit_depth_allowed(bit_depth_, color_type_))
        bit_depth_ = default_bit_depth(color_type_);
    return dOk;
}

int dPNGImageFile::set_color_type(int type) {
    reset_error();
    if (!has_image_class()) return set_error(dErrNoImage);
    if (color_type_allowed(type)) {
        color_type_ = type;
        // The depth is changed only if the new type rules it out: going from 16-bit RGBA to
        // palette with 200 colormap entries makes it 8, while going to 16-bit RGB keeps 16.
        if (!bit_depth_allowed(bit_depth_, type)) bit_depth_ = default_bit_depth(type);
    } else if (!color_type_allowed(color_type_)) {
        color_type_ = default_color_type();
        bit_depth_ = default_bit_depth(color_type_);
    }
    return dOk;
}

int dPNGImageFile::set_compression_type(int) {
    // PNG defines only method 0 for compression, so the argument is ignored; the filter method
    // below is treated likewise.
    compression_type_ = 0;
    return reset_error();
}

int dPNGImageFile::set_filter_type(int) {
    filter_type_ = 0;
    return reset_error();
}

int dPNGImageFile::set_interlace_type(int type) {
    interlace_type_ = type;
    return reset_error();
}

// Resolution -------------------------------------------------------------------------------

float dPNGImageFile::x_fresolution() const {
    // Dots per inch can be told only when the unit is the metre. Unit 0 gives no more than the
    // shape of a pixel, so it answers 0, the same as a missing chunk.
    if (!is_valid(pHYs_) || pHYs_->unit_type() != 1) return 0.0f;
    return float(pHYs_->res_x() * inches_per_metre);
}

float dPNGImageFile::y_fresolution() const {
    if (!is_valid(pHYs_) || pHYs_->unit_type() != 1) return 0.0f;
    return float(pHYs_->res_y() * inches_per_metre);
}

int32_t dPNGImageFile::x_resolution() const {
    // The fraction is cut off, not rounded: 2834 pixels per metre are 71.98 dots per inch and come
    // out as 71.
    return int32_t(x_fresolution());
}
int32_t dPNGImageFile::y_resolution() const {
    return int32_t(y_fresolution());
}

int dPNGImageFile::set_x_fresolution(float dpi) {
    reset_error();
    const uint32_t ppm = pixels_per_metre(dpi);
    // One chunk holds both axes, so clearing the resolution of one axis removes that of the other
    // as well.
    if (ppm == 0) {
        remove(pHYs_);
        return dOk;
    }
    // A record in pixels per metre keeps its other axis. Otherwise there is no usable value for
    // it, and both axes get the new one: setting 72 dpi on a file without the chunk stores 2834
    // twice.
    if (is_valid(pHYs_) && pHYs_->unit_type() == 1) return pHYs_->set_value(1, ppm, pHYs_->res_y());
    // A record that exists but is unset or has unit 0 is reused here, so a new one is allocated
    // only when there is none.
    if (!pHYs_ && !(pHYs_ = new (std::nothrow) dPNGpHYsChunk)) return set_error(dErrNoMemory);
    return pHYs_->set_value(1, ppm, ppm);
}

int dPNGImageFile::set_y_fresolution(float dpi) {
    reset_error();
    const uint32_t ppm = pixels_per_metre(dpi);
    if (ppm == 0) {
        remove(pHYs_);
        return dOk;
    }
    // Mirrors set_x_fresolution: the horizontal value survives only if it is already in pixels per
    // metre.
    if (is_valid(pHYs_) && pHYs_->unit_type() == 1) return pHYs_->set_value(1, pHYs_->res_x(), ppm);
    if (!pHYs_ && !(pHYs_ = new (std::nothrow) dPNGpHYsChunk)) return set_error(dErrNoMemory);
    return pHYs_->set_value(1, ppm, ppm);
}

int dPNGImageFile::set_x_resolution(int32_t dpi) {
    return set_x_fresolution(float(dpi));
}
int dPNGImageFile::set_y_resolution(int32_t dpi) {
    return set_y_fresolution(float(dpi));
}

// Ancillary chunks -------------------------------------------------------------------------

bool dPNGImageFile::valid_bKGD() const {
    return is_valid(bKGD_);
}
const dPNGColor16* dPNGImageFile::background() const {
    return field(bKGD_, &dPNGbKGDChunk::background, nullptr);
}
int dPNGImageFile::set_background(const dPNGColor16* color) {
    return replace(*this, bKGD_, color != nullptr,
                   [&](dPNGbKGDChunk& chunk) { return chunk.set_value(color); });
}

bool dPNGImageFile::valid_cHRM() const {
    return is_valid(cHRM_);
}
double dPNGImageFile::white_x() const {
    return field(cHRM_, &dPNGcHRMChunk::white_x, -1.0);
}
double dPNGImageFile::white_y() const {
    return field(cHRM_, &dPNGcHRMChunk::white_y, -1.0);
}
double dPNGImageFile::red_x() const {
    return field(cHRM_, &dPNGcHRMChunk::red_x, -1.0);
}
double dPNGImageFile::red_y() const {
    return field(cHRM_, &dPNGcHRMChunk::red_y, -1.0);
}
double dPNGImageFile::green_x() const {
    return field(cHRM_, &dPNGcHRMChunk::green_x, -1.0);
}
double dPNGImageFile::green_y() const {
    return field(cHRM_, &dPNGcHRMChunk::green_y, -1.0);
}
double dPNGImageFile::blue_x() const {
    return field(cHRM_, &dPNGcHRMChunk::blue_x, -1.0);
}
double dPNGImageFile::blue_y() const {
    return field(cHRM_, &dPNGcHRMChunk::blue_y, -1.0);
}
int dPNGImageFile::set_cHRM(double wx, double wy, double rx, double ry, double gx, double gy,
                            double bx, double by) {
    bool present = true;
    // Stricter than the record itself, which accepts 0: here a single value that is 0, negative or
    // NaN removes the chunk, and the result is still dOk.
    for (double v : {wx, wy, rx, ry, gx, gy, bx, by})
        present = present && v > 0;
    return replace(*this, cHRM_, present, [&](dPNGcHRMChunk& chunk) {
        return chunk.set_value(wx, wy, rx, ry, gx, gy, bx, by);
    });
}

bool dPNGImageFile::valid_gAMA() const {
    return is_valid(gAMA_);
}
double dPNGImageFile::file_gamma() const {
    return field(gAMA_, &dPNGgAMAChunk::file_gamma, -1.0);
}
int dPNGImageFile::set_file_gamma(double gamma) {
    // NaN fails this test as negative values do, so both remove the chunk and report dOk.
    return replace(*this, gAMA_, gamma >= 0,
                   [&](dPNGgAMAChunk& chunk) { return chunk.set_value(gamma); });
}

bool dPNGImageFile::valid_hIST() const {
    return is_valid(hIST_);
}
const uint16_t* dPNGImageFile::hist() const {
    return field(hIST_, &dPNGhISTChunk::hist, nullptr);
}
int dPNGImageFile::num_hist() const {
    return field(hIST_, &dPNGhISTChunk::num_hist, 0);
}
int dPNGImageFile::set_hist(const uint16_t* hist, int n) {
    // A copy that fails for lack of memory leaves the file without a histogram, with dErrNoMemory
    // both returned and in the status. The setters that pass `drop` are those whose records
    // allocate while being filled.
    return replace(
        *this, hIST_, hist && n > 0, [&](dPNGhISTChunk& chunk) { return chunk.set_value(hist, n); },
        OnFailedFill::drop);
}

bool dPNGImageFile::valid_pHYs() const {
    return is_valid(pHYs_);
}
uint32_t dPNGImageFile::res_x() const {
    return field(pHYs_, &dPNGpHYsChunk::res_x, 0u);
}
uint32_t dPNGImageFile::res_y() const {
    return field(pHYs_, &dPNGpHYsChunk::res_y, 0u);
}
int dPNGImageFile::res_unit_type() const {
    return field(pHYs_, &dPNGpHYsChunk::unit_type, 2);
}
int dPNGImageFile::set_resolution(int unit, uint32_t x, uint32_t y) {
    // A resolution of 0 on either axis counts as no resolution and removes the chunk, although the
    // record alone would store it.
    return replace(*this, pHYs_, (unit == 0 || unit == 1) && x != 0 && y != 0,
                   [&](dPNGpHYsChunk& chunk) { return chunk.set_value(unit, x, y); });
}

bool dPNGImageFile::valid_sBIT() const {
    return is_valid(sBIT_);
}
const dPNGColor8* dPNGImageFile::sig_bit() const {
    return field(sBIT_, &dPNGsBITChunk::sig_bit, nullptr);
}
int dPNGImageFile::set_sig_bit(const dPNGColor8* bits) {
    // The bits are stored together with the colour type in force at the time of the call, so the
    // type has to be set first. A later set_color_type does not update the record.
    return replace(*this, sBIT_, bits != nullptr,
                   [&](dPNGsBITChunk& chunk) { return chunk.set_value(color_type_, bits); });
}

bool dPNGImageFile::valid_tIME() const {
    return is_valid(tIME_);
}
const dPNGTime* dPNGImageFile::mod_time() const {
    return field(tIME_, &dPNGtIMEChunk::mod_time, nullptr);
}
int dPNGImageFile::set_mod_time(const dPNGTime* time) {
    return replace(*this, tIME_, time != nullptr,
                   [&](dPNGtIMEChunk& chunk) { return chunk.set_value(time); });
}

bool dPNGImageFile::valid_tRNS() const {
    return is_valid(tRNS_);
}
const unsigned char* dPNGImageFile::trans() const {
    // The record hands out its table without looking at its flag; the check comes from `field`.
    return field(tRNS_, &dPNGtRNSChunk::trans, nullptr);
}
int dPNGImageFile::num_trans() const {
    return field(tRNS_, &dPNGtRNSChunk::num_trans, 0);
}
const dPNGColor16* dPNGImageFile::trans_values() const {
    return field(tRNS_, &dPNGtRNSChunk::trans_values, nullptr);
}
int dPNGImageFile::set_trans(const unsigned char* table, int count, const dPNGColor16* color) {
    // A key colour for grey and RGB images, a table of alphas for palette images.
    if (color_type_ == PNG_COLOR_TYPE_GRAY || color_type_ == PNG_COLOR_TYPE_RGB)
        return replace(
            *this, tRNS_, color != nullptr,
            [&](dPNGtRNSChunk& chunk) { return chunk.set_value(nullptr, 0, color); },
            OnFailedFill::drop);
    // Only the argument that suits the colour type is used: here the colour is ignored, and for
    // grey and RGB the table is. Both therefore depend on the colour type having been set before.
    if (color_type_ == PNG_COLOR_TYPE_PALETTE)
        return replace(
            *this, tRNS_, table && count > 0,
            [&](dPNGtRNSChunk& chunk) { return chunk.set_value(table, count, nullptr); },
            OnFailedFill::drop);
    // Images with an alpha channel carry their transparency in the pixels, and PNG allows them no
    // tRNS chunk. The old record goes even though the call reports dErrFailure.
    reset_error();
    remove(tRNS_);
    return set_error(dErrFailure);
}

bool dPNGImageFile::valid_text() const {
    return is_valid(text_);
}
const dPNGText* dPNGImageFile::text() const {
    return field(text_, &dPNGtextChunk::text, nullptr);
}
int dPNGImageFile::num_text() const {
    return field(text_, &dPNGtextChunk::num_text, 0);
}
int dPNGImageFile::set_text(const dPNGText* texts, int n) {
    // The entries are copied into the new record, so the caller keeps its own array. Null or a
    // count below 1 removes all text.
    return replace(
        *this, text_, texts && n > 0,
        [&](dPNGtextChunk& chunk) { return chunk.set_value(texts, n); }, OnFailedFill::drop);
}

bool dPNGImageFile::valid_oFFs() const {
    return is_valid(oFFs_);
}
uint32_t dPNGImageFile::offset_x() const {
    return field(oFFs_, &dPNGoFFsChunk::offset_x, 0u);
}
uint32_t dPNGImageFile::offset_y() const {
    return field(oFFs_, &dPNGoFFsChunk::offset_y, 0u);
}
int dPNGImageFile::set_offset(int unit, uint32_t x, uint32_t y) {
    // Unlike a resolution, an offset of 0 is a real value, so only the unit decides whether the
    // chunk is present.
    return replace(*this, oFFs_, unit == 0 || unit == 1,
                   [&](dPNGoFFsChunk& chunk) { return chunk.set_value(unit, x, y); });
}

bool dPNGImageFile::valid_sRGB() const {
    return is_valid(sRGB_);
}
int dPNGImageFile::file_srgb_intent() const {
    // 4 lies just past the four intents PNG defines, so it cannot be confused with a stored one.
    return field(sRGB_, &dPNGsRGBChunk::file_srgb_intent, 4);
}
int dPNGImageFile::set_file_srgb_intent(int intent) {
    return replace(*this, sRGB_, intent >= 0 && intent <= 3,
                   [&](dPNGsRGBChunk& chunk) { return chunk.set_value(intent); });
}

// Private chunks ---------------------------------------------------------------------------

bool dPNGImageFile::valid_pchunks() const {
    return is_valid(pchunks_);
}
const dPNGpChunk* dPNGImageFile::pchunk(int i) const {
    // Without a valid list the lookup answers null and the list is not asked.
    return is_valid(pchunks_) ? pchunks_->pchunk(i) : nullptr;
}
const dPNGpChunk* dPNGImageFile::pchunk(const unsigned char name[4]) const {
    return is_valid(pchunks_) ? pchunks_->pchunk(name) : nullptr;
}
int dPNGImageFile::num_pchunk() const {
    return field(pchunks_, &dPNGPrivateChunk::num_pchunk, 0);
}

int dPNGImageFile::add_pchunk(const dPNGpChunk* chunk) {
    reset_error();
    if (!chunk) return dOk;
    // The list is made on the first addition. If the addition itself then fails, the list stays in
    // place and the error goes into the status.
    if (!pchunks_ && !(pchunks_ = new (std::nothrow) dPNGPrivateChunk))
        return set_error(dErrNoMemory);
    return pchunks_->add_pchunk(chunk) ? dOk : set_error(dErrNoMemory);
}

int dPNGImageFile::set_pchunks(const dPNGPrivateChunk* list) {
    reset_error();
    // The file's own list is already what the caller asks for; deleting it first would
    // leave nothing to copy from.
    if (list && list == pchunks_) return dOk;
    remove(pchunks_);
    if (!list) return dOk;
    if (!(pchunks_ = new (std::nothrow) dPNGPrivateChunk)) return set_error(dErrNoMemory);
    // The entries are handed to the file's own new list, so the caller's list stays a separate
    // object.
    if (int code = pchunks_->set_pchunks(list)) return set_error(code);
    return dOk;
}

void dPNGImageFile::delete_pchunks() {
    remove(pchunks_);
}

// Reading and writing settings ---------------------------------------------------------------

int dPNGImageFile::set_screen_gamma(double gamma) {
    // NaN fails the comparison too, so it ends up as -1.0 just as a negative gamma does.
    screen_gamma_ = gamma >= 0 ? gamma : -1.0;
    return reset_error();
}

int dPNGImageFile::set_filter_value(int v) {
    // 0xF8 covers libpng's five filter flags, 0x08 to 0x80. A value with none of them, such as 3,
    // becomes 0, while 0x18 is stored unchanged.
    filter_value_ = (v & 0xF8) ? v : 0;
    return reset_error();
}

int dPNGImageFile::set_zlib(int level, int method, int window_bits, int mem_level, int strategy) {
    // The five values stand or fall together: a level of 10 makes all of them unset, even if the
    // others are in range. Method 8 is deflate, the only one zlib has.
    const bool valid = level >= -1 && level <= 9 && method == 8 && window_bits >= 8 &&
                       window_bits <= 15 && mem_level >= 1 && mem_level <= 9 && strategy >= 0 &&
                       strategy <= 2;
    zlib_level_ = valid ? level : dPNGZlibUnset;
    zlib_method_ = valid ? method : dPNGZlibUnset;
    zlib_window_bits_ = valid ? window_bits : dPNGZlibUnset;
    zlib_mem_level_ = valid ? mem_level : dPNGZlibUnset;
    zlib_strategy_ = valid ? strategy : dPNGZlibUnset;
    return reset_error();
}

// Messages ---------------------------------------------------------------------------------

void dPNGImageFile::set_error_message(const char* text) const {
    // Null keeps the previous text. The messages can change in a const file, which lets const
    // operations such as the writes report.
    if (text) error_text_ = text;
}

void dPNGImageFile::set_warning_message(const char* text) const {
    if (!text) return;
    // Only the latest warning text is kept; the count tells how many there have been since the
    // last reset.
    warning_text_ = text;
    ++warning_count_;
}

void dPNGImageFile::reset_error_and_warning() const {
    error_text_ = "";
    warning_text_ = "";
    warning_count_ = 0;
}

// Description ------------------------------------------------------------------------------

int dPNGImageFile::get_imageinfo(dImageInfo& info) {
    // This failure is returned only and does not touch the file's status.
    if (!image()) return dErrFailure;
    info.file_type = dFilePNG;
    info.screen_width = info.width = image()->width();
    info.screen_height = info.height = image()->height();
    info.x_offset = is_valid(oFFs_) ? int(oFFs_->offset_x()) : 0;
    info.y_offset = is_valid(oFFs_) ? int(oFFs_->offset_y()) : 0;
    // 16-bit RGBA has 4 channels and so gives 64 bits a pixel.
    info.bit_count = short(dPNGImageInfo::channels_of(color_type_) * bit_depth_);
    info.compression = dCompressionDeflate;
    info.x_resolution = x_fresolution();
    info.y_resolution = y_fresolution();
    // file_type was set above for any record, whereas type() tells which kind the caller passed.
    // The cast below is valid only for a PNG record, so a general one stops here with the common
    // fields filled.
    if (info.type() != dFilePNG) return dOk;

    auto& png = static_cast<dPNGImageInfo&>(info);
    png.color_type = color_type_;
    png.bit_depth = bit_depth_;
    png.interlace_type = interlace_type_;
    png.compression_type = compression_type_;
    png.filter_type = filter_type_;
    copy_into(png.bKGD, bKGD_);
    copy_into(png.cHRM, cHRM_);
    copy_into(png.gAMA, gAMA_);
    copy_into(png.hIST, hIST_);
    copy_into(png.pHYs, pHYs_);
    copy_into(png.sBIT, sBIT_);
    copy_into(png.tIME, tIME_);
    copy_into(png.tRNS, tRNS_);
    copy_into(png.text, text_);
    copy_into(png.oFFs, oFFs_);
    // No valid pCAL record can exist, so there is nothing to copy.
    png.pCAL.reset();
    copy_into(png.sRGB, sRGB_);
    if (is_valid(pchunks_))
        png.pchunks.set_pchunks(pchunks_);
    else
        png.pchunks.reset();
    return dOk;
}

int dPNGImageFile::check_sig(const unsigned char* bytes, int n) {
    // A negative n turns into a huge unsigned number and is cut to 8, so it compares the whole
    // signature. Fewer bytes compare just that prefix, and none at all count as a match.
    unsigned count = unsigned(n);
    if (count > 8) count = 8;
    if (count == 0) return 1;
    return bytes && std::memcmp(bytes, png_signature, count) == 0 ? 1 : 0;
}

// Stream overloads -------------------------------------------------------------------------

int dPNGImageFile::read(const unsigned char* data, int length) {
    // Each overload wraps its source as an InputData and hands it to the stream form of read, so
    // the decoding exists once; the write overloads do the same with an OutputData.
    return dReadFrom(data, length, [this](InputData* in) { return read(in); });
}

int dPNGImageFile::read(const char* path) {
    return dReadFrom(
        path, [this](InputData* in) { return read(in); }, this);
}

int dPNGImageFile::read(int descriptor) {
    return dReadFrom(descriptor, [this](InputData* in) { return read(in); });
}

int dPNGImageFile::read(FILE* file) {
    // A null file is turned away here, with the error in the status, before any stream is made for
    // it.
    if (!file) return set_error(dErrNoSource);
    return dReadFrom(file, [this](InputData* in) { return read(in); });
}

int dPNGImageFile::read(HANDLE handle) {
    return dReadFrom(handle, [this](InputData* in) { return read(in); });
}

int dPNGImageFile::read(dVFile* file) {
    if (!file) return set_error(dErrNoSource);
    return dReadFrom(static_cast<const dVFile*>(file), [this](InputData* in) { return read(in); });
}

int dPNGImageFile::write(unsigned char* data, int capacity) const {
    // The buffer belongs to the caller, and capacity is the room it has.
    return dWriteTo(data, capacity, [this](OutputData* out) { return write(out); });
}

int dPNGImageFile::write(const char* path) const {
    return dWriteTo(
        path, [this](OutputData* out) { return write(out); }, this);
}

int dPNGImageFile::write(int descriptor) const {
    return dWriteTo(descriptor, [this](OutputData* out) { return write(out); });
}

int dPNGImageFile::write(FILE* file) const {
    if (!file) return set_error(dErrNoSource);
    return dWriteTo(file, [this](OutputData* out) { return write(out); });
}

int dPNGImageFile::write(HANDLE handle) const {
    return dWriteTo(handle, [this](OutputData* out) { return write(out); });
}

int dPNGImageFile::write(dVFile* file) const {
    if (!file) return set_error(dErrNoSource);
    return dWriteTo(file, [this](OutputData* out) { return write(out); });
}

int dPNGImageFile::read_imageinfo(dImageInfo& info, InputData* stream) {
    // Decodes the whole picture into a temporary file object and then describes that. It costs far
    // more than read_headerinfo but fills in all the chunk records.
    dPNGImageFile file;
    const int result = file.read(stream);
    // Only negative results are failures; a positive one still leaves a picture to describe.
    if (result < 0) return result;
    file.get_imageinfo(info);
    return dOk;
}

namespace {

// The transparency of a tRNS chunk's data: one alpha per palette entry, or the one
// transparent grey level or colour.
void take_transparency(dPNGtRNSChunk& chunk, int color_type, const unsigned char* data,
                       int length) {
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        chunk.set_value(data, length, nullptr);
        return;
    }
    // Samples are 16-bit big-endian whatever the bit depth, so bytes 1 and 2 make 258. The caller
    // must hold 2 * i + 2 bytes, which the length tests below ensure.
    const auto sample = [&](int i) { return uint16_t(data[2 * i] << 8 | data[2 * i + 1]); };
    dPNGColor16 key;
    if (color_type == PNG_COLOR_TYPE_GRAY && length >= 2) {
        key.gray = sample(0);
    } else if (color_type == PNG_COLOR_TYPE_RGB && length >= 6) {
        key.red = sample(0);
        key.green = sample(1);
        key.blue = sample(2);
    } else {
        // Too few bytes, or a colour type that takes no tRNS, leave the record as the caller had
        // it.
        return;
    }
    chunk.set_value(nullptr, 0, &key);
}

} // namespace

int dPNGImageFile::read_headerinfo(dImageInfo& info, InputData* stream) {
    // The signature, then the header chunk: length 13, "IHDR" and its 13 bytes. The size is
    // described as stated, zero included; only one beyond what PNG allows is no size.
    bool ended_early = false;
    // The amount of image data is found before anything else is read. The stream has to be back at
    // its start afterwards, since the signature is read from it next.
    const long long image_data = dPNGImageDataBytes(stream, dBytesLeft(stream), ended_early);
    unsigned char head[8 + 8 + 13];
    // These 24 bytes are the signature, the header chunk's length and type, and the width and
    // height. The last five header bytes are read apart, so that a source cut off between them can
    // still give its size.
    if (stream->read(head, 24) != 24) return dErrRead;
    if (!check_sig(head, 8) || png_get_uint_32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4))
        return dErrMalformed;
    const uint32_t width = png_get_uint_32(head + 16), height = png_get_uint_32(head + 20);
    // Larger values would not fit the int fields filled below.
    if (width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX) return dErrMalformed;
    info.file_type = dFilePNG;
    info.screen_width = info.width = int(width);
    info.screen_height = info.height = int(height);
    info.x_offset = info.y_offset = 0;
    info.compression = dCompressionDeflate;
    // A source that ends within the header describes its size alone.
    if (stream->read(head + 24, 5) != 5) return dOk;
    // The five bytes are, in order, bit depth, colour type, compression, filter and interlace, at
    // offsets 24 to 28.
    const int depth = head[24], color_type = head[25];
    // A size within what a picture may have that the image data cannot make is damage,
    // as the read finds, and is told before anyone asks whether the memory holds it; a
    // size beyond it is described, for the caller to name.
    const bool beyond = uint64_t(width) * height > uint64_t(dMaxDirectPixels);
    if (!beyond && !dPNGDataHoldsRows(image_data, width, height, depth,
                                      dPNGImageInfo::channels_of(color_type)))
        return ended_early ? dErrRead : dErrMalformed;
    info.bit_count = short(dPNGImageInfo::channels_of(color_type) * depth);
    if (info.type() != dFilePNG) return dOk;
    auto& png = static_cast<dPNGImageInfo&>(info);
    png.color_type = color_type;
    png.bit_depth = depth;
    png.compression_type = head[26];
    png.filter_type = head[27];
    png.interlace_type = head[28];
    // The walk below may find no tRNS chunk, so a value left from an earlier description is
    // cleared first.
    png.tRNS.reset();
    // The header's CRC.
    if (stream->seek(4, SEEK_CUR) < 0) return dOk;
    // The chunks up to the image data, for the transparency; each step moves on by at least
    // the 12 bytes of a chunk's frame, so a source ends the walk by its end.
    unsigned char frame[8];
    // A frame is the chunk's length and type. From here on the header is already described, so a
    // source that ends or cannot seek just stops the search, and the result is still dOk.
    while (stream->read(frame, 8) == 8) {
        const uint32_t length = png_get_uint_32(frame);
        // PNG puts tRNS before the image data, so nothing of interest follows the first IDAT.
        if (length > PNG_UINT_31_MAX || !std::memcmp(frame + 4, "IDAT", 4) ||
            !std::memcmp(frame + 4, "IEND", 4))
            break;
        // The step covers the chunk's data and its 4-byte CRC: a gAMA chunk with 4 bytes of data
        // is passed with 8.
        long skip = long(length) + 4;
        // A tRNS chunk longer than the buffer is skipped like any other chunk.
        if (!std::memcmp(frame + 4, "tRNS", 4) && length <= 256) {
            unsigned char data[256];
            if (stream->read(data, int(length)) != int(length)) break;
            take_transparency(png.tRNS, color_type, data, int(length));
            // The data has been read by now, so only the CRC is left to pass.
            skip = 4;
        }
        if (stream->seek(skip, SEEK_CUR) < 0) break;
    }
    return dOk;
}

// The static forms have no file object whose status could hold an error, so the return value is
// all the caller gets. Each one goes through the full read, not the header walk.
int dPNGImageFile::read_imageinfo(dImageInfo& info, const unsigned char* data, int length) {
    return dReadFrom(data, length, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dPNGImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    return dReadFrom(path, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dPNGImageFile::read_imageinfo(dImageInfo& info, int descriptor) {
    return dReadFrom(descriptor, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dPNGImageFile::read_imageinfo(dImageInfo& info, FILE* file) {
    return dReadFrom(file, [&info](InputData* in) { return read_imageinfo(info, in); });
}

int dPNGImageFile::read_imageinfo(dImageInfo& info, HANDLE handle) {
    return dReadFrom(handle, [&info](InputData* in) { return read_imageinfo(info, in); });
}
