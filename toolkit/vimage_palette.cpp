// The toolkit image's palette queries, its transparent entries, its crop rectangle and
// copies of the whole image.

#include <algorithm>
#include <new>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "toolkit/display/index_dib_copies.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/vimage.h"

int vImage::palette_size() const {
    return is_palette_ && dib_ ? dib_->colour_count() : 0;
}

const uint8_t* vImage::palette_entries() const {
    if (!is_palette_ || !dib_ || dib_->bit_count() > 8) return nullptr;
    return reinterpret_cast<const uint8_t*>(dib_->colour_table());
}

bool vImage::add_transparent_index(int index) {
    if (!is_palette_ || !dib_ || !dib_->set_entry_alpha(index, 0)) return false;
    transparency_ = dib_->transparency_kind();
    return true;
}

void vImage::clear_transparent_index() {
    if (!is_palette_ || !dib_) return;
    dib_->make_opaque();
    transparency_ = dib_->transparency_kind();
}

void vImage::set_crop_rect(int left, int top, int right, int bottom) {
    has_crop_ = right > left && bottom > top;
    crop_[0] = has_crop_ ? left : 0, crop_[1] = has_crop_ ? top : 0;
    crop_[2] = has_crop_ ? right : 0, crop_[3] = has_crop_ ? bottom : 0;
}

bool vImage::crop_rect(int out[4]) const {
    if (!has_crop_) return false;
    std::copy(crop_, crop_ + 4, out);
    return true;
}

dPseudoImage* vImage::copy_palette_image() const {
    if (!has_crop_) return to_pseudo();
    // The crop rectangle in image coordinates, clipped to the image.
    const int left = std::max(crop_[0] - x_, 0), top = std::max(crop_[1] - y_, 0);
    const int right = std::min(crop_[2] - x_, width_), bottom = std::min(crop_[3] - y_, height_);
    return pseudo_of(left, top, right, bottom);
}

bool vImage::assign(const vImage& other) {
    clear();
    if (&other == this || !other.loaded_) return false;
    bool ok = false;
    if (other.is_palette_) {
        kroIndexDib* copy = other.dib_ ? CloneIndexDib(*other.dib_) : nullptr;
        ok = set_image(copy, other.x_, other.y_, other.screen_width_, other.screen_height_);
        if (!ok) delete copy;
    } else {
        dDirectImagePtr copy(other.direct_ ? dCreateDirectImage(other.direct_.get()) : nullptr);
        // The copy measures as the source does: same offset, screen and crop rectangle.
        ok = set_image(copy.get(), other.transparency_, other.x_, other.y_, other.screen_width_,
                       other.screen_height_);
        if (ok) copy.release();
    }
    if (!ok) return false;
    // The screen as the source has it, also where the source's was set smaller than its image.
    screen_width_ = other.screen_width_, screen_height_ = other.screen_height_;
    if (other.has_crop_)
        set_crop_rect(other.crop_[0], other.crop_[1], other.crop_[2], other.crop_[3]);
    return true;
}
