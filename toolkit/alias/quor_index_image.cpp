/*
 * Presents a palette image's cells and colormap through the index-image interface and gives its
 * masked pixels one transparent index. The constructor copies the colormap but only borrows the
 * image, so entries stored here stay in the copy while rewritten cells change the image itself.
 * prepare_transparency settles the colormap first and rewrites cells afterwards, because the index
 * it writes must already have its entry.
 */
#include "toolkit/alias/quor_index_image.h"

#include "core/model/image.h"
#include "toolkit/alias/ulm_interface.h"
#include "toolkit/display/kro_dib.h"

namespace {
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;
} // namespace

eQuorIndexImage::eQuorIndexImage(dPseudoImage* image) : image_(image) {
    const dColormap* map = image ? image->colormap() : nullptr;
    if (!map) return;
    for (int i = 0; i < map->size() && i < 256; ++i) {
        const dColorPacket& c = (*map)[i];
        colormap_.store(i, uint32_t(c.flag) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
}

eQuorIndexImage::~eQuorIndexImage() {
    image_ = nullptr;
    colormap_.clear();
}

bool eQuorIndexImage::is_valid() const {
    return image_ && image_->width() > 0 && image_->height() > 0 && colormap_.valid_index(0);
}

uint8_t* eQuorIndexImage::pixel_address(int row, int column) const {
    if (!image_ || row < 0 || column < 0 || row >= image_->height() || column >= image_->width())
        return nullptr;
    return reinterpret_cast<uint8_t*>(image_->pixels(row) + column);
}

int* eQuorIndexImage::size(int out[2]) const {
    out[0] = image_ ? image_->width() : 0;
    out[1] = image_ ? image_->height() : 0;
    return out;
}

int eQuorIndexImage::transparent_index() const {
    return Ulm().colormap_transparent_entry(&colormap_);
}

bool eQuorIndexImage::reserve_transparent_entry(int mode) {
    int n = colormap_.count();
    int index = -1;
    if (mode != vTransparencyOpaque) {
        index = transparent_index();
        // With 16 entries and none transparent, index becomes 16 and n 17. With 256 entries there
        // is no room: index stays -1, nothing is stored and the answer is still true, after which
        // prepare_transparency leaves the cells alone.
        if (index < 0 && n < 256) index = n++;
    }
    if (n < 1 || n > 256) return false;
    if (index >= 0 && index <= 255) colormap_.store(index, kTransparentWhite);
    return true;
}

bool eQuorIndexImage::prepare_transparency(int mode) {
    if (!image_ || !reserve_transparent_entry(mode)) return false;
    const int t = transparent_index();
    if (mode == vTransparencyOpaque || t < 0) return true;
    for (int y = 0; y < image_->height(); ++y) {
        uint16_t* cells = image_->pixels(y);
        for (int x = 0; x < image_->width(); ++x)
            if ((cells[x] >> 8) == 0) cells[x] = uint16_t(t); // mask stays 0
    }
    return true;
}
