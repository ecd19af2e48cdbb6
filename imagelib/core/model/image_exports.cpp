/*
 * Creates, destroys and copies images, and turns an image's alpha into a picture. The dCopyImage
 * overloads lead to the two with plain coordinates, which translate channel bits into a pixel mask
 * and run copy_block on 32-bit or 16-bit pixels. copy_block checks, clips and then merges row by
 * row through dForEachRow. The size, buffer and channel errors found here are recorded on the
 * source image, not on the destination.
 */
#include "core/model/image_exports.h"

#include "core/model/operation_frame.h"

namespace {

// A null source gives an empty image. A copy constructor cannot return a code, so a failed copy
// shows in error() and is deleted here; the caller gets a complete copy or null.
template <class Image> Image* create_copy(const Image* src) {
    if (!src) return new (std::nothrow) Image;
    auto* copy = new (std::nothrow) Image(*src);
    if (copy && copy->error()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Alpha and blue together, 1 | 8 = 9, give 0xFF0000FF. Unknown bits are ignored, so channels
// without a known bit give 0, which copy_block refuses.
uint32_t direct_mask(int channels) {
    uint32_t mask = 0;
    if (channels & dChannelAlpha) mask |= 0xFF000000u;
    if (channels & dChannelRed) mask |= 0x00FF0000u;
    if (channels & dChannelGreen) mask |= 0x0000FF00u;
    if (channels & dChannelBlue) mask |= 0x000000FFu;
    return mask;
}

uint32_t pseudo_mask(int channels) {
    uint32_t mask = 0;
    if (channels & dChannelIndex) mask |= 0x00FFu;
    if (channels & dChannelIndexAlpha) mask |= 0xFF00u;
    return mask;
}

template <class Pixel, class Image>
int copy_block(Image* dst, int x, int y, int32_t w, int32_t h, const Image* src, int sx, int sy,
               uint32_t mask) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    int cw = w, ch = h;
    // The clip also moves x, y, sx and sy, and keeps every row and column used below inside both
    // images. A rectangle that fits only partly is copied in part, without an error.
    if (dClipCompositeRect(cw, ch, x, y, dst->width(), dst->height(), sx, sy, src->width(),
                           src->height()))
        return src->set_error(dErrBadSize);
    if (!src->buffer() || !dst->buffer()) return src->set_error(dErrBadSize);
    // An empty mask is refused only after the clip, so a block wholly outside answers dErrBadSize
    // whatever the channels.
    if (!mask) return src->set_error(dErrInvalidArg);
    // The cast trims the 32-bit complement to the pixel: for 16 bits and mask 0x00FF, keep is
    // 0xFF00. With mask 0xFFFF it is 0, which selects the plain copy below.
    const auto keep = static_cast<Pixel>(~mask);
    const auto take = static_cast<Pixel>(mask);
    return dForEachRow(src, src->monitor_arg(), dCopyImageProgressId, src->height() + 1, 0, ch,
                       [&](int row) {
                           const Pixel* in = src->template row<Pixel>(sy + row) + sx;
                           Pixel* out = dst->template row<Pixel>(y + row) + x;
                           // Taking every channel keeps nothing of the destination: its
                           // pixels are not read, so a fresh buffer may be the target.
                           if (keep == 0) {
                               for (int i = 0; i < cw; ++i)
                                   out[i] = in[i];
                               return;
                           }
                           for (int i = 0; i < cw; ++i)
                               out[i] = Pixel((in[i] & take) | (out[i] & keep));
                       });
}

template <class Image> bool same_size(const Image* a, const dBaseImage* b) {
    return a->width() == b->width() && a->height() == b->height();
}

} // namespace

dDirectImage* dCreateDirectImage() {
    return new (std::nothrow) dDirectImage;
}
dDirectImage* dCreateDirectImage(const dDirectImage* src) {
    return create_copy(src);
}
dPseudoImage* dCreatePseudoImage() {
    return new (std::nothrow) dPseudoImage;
}
dPseudoImage* dCreatePseudoImage(const dPseudoImage* src) {
    return create_copy(src);
}
void dDestroyImage(dImage* image) {
    delete image;
}
void dDestroyDirectImage(dDirectImage* image) {
    delete image;
}
void dDestroyPseudoImage(dPseudoImage* image) {
    delete image;
}

int dCopyImage(dDirectImage* dst, int x, int y, int32_t w, int32_t h, const dDirectImage* src,
               int sx, int sy, int channels) {
    return copy_block<uint32_t>(dst, x, y, w, h, src, sx, sy, direct_mask(channels));
}

int dCopyImage(dDirectImage* dst, const dRectangle& r, const dDirectImage* src,
               const dPoint& origin, int channels) {
    return dCopyImage(dst, r.x, r.y, r.w, r.h, src, origin.x, origin.y, channels);
}

int dCopyImage(dDirectImage* dst, const dDirectImage* src, int channels) {
    // Asks for the destination's whole size and lets the clip cut it to the source. A null dst is
    // not read here but goes on with size 0 to dBeginInPlace.
    return dCopyImage(dst, 0, 0, dst ? dst->width() : 0, dst ? dst->height() : 0, src, 0, 0,
                      channels);
}

int dCopyImage(dPseudoImage* dst, int x, int y, int32_t w, int32_t h, const dPseudoImage* src,
               int sx, int sy, int channels) {
    return copy_block<uint16_t>(dst, x, y, w, h, src, sx, sy, pseudo_mask(channels));
}

int dCopyImage(dPseudoImage* dst, const dRectangle& r, const dPseudoImage* src,
               const dPoint& origin, int channels) {
    return dCopyImage(dst, r.x, r.y, r.w, r.h, src, origin.x, origin.y, channels);
}

int dCopyImage(dPseudoImage* dst, const dPseudoImage* src, int channels) {
    return dCopyImage(dst, 0, 0, dst ? dst->width() : 0, dst ? dst->height() : 0, src, 0, 0,
                      channels);
}

int dCreateAlphamapImage(dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    // Unlike copy_block, nothing is clipped: the sizes must match exactly.
    if (!same_size(dst, src) || !src->buffer() || !dst->buffer())
        return src->set_error(dErrBadSize);
    return dForEachRow(src, src->monitor_arg(), dAlphamapProgressId, src->height() + 1, 0,
                       src->height(), [&](int y) {
                           const uint32_t* in = src->pixels(y);
                           // The multiplication repeats the alpha in all four bytes: 0x80 becomes
                           // 0x80808080, so the result carries it as grey level and as its own
                           // alpha.
                           uint32_t* out = dst->pixels(y);
                           for (int32_t i = 0; i < src->width(); ++i)
                               out[i] = (in[i] >> 24) * 0x01010101u;
                       });
}

dDirectImage* dCreateAlphamapImage(const dDirectImage* src) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrBadSize, [&](dDirectImage* dst) { return dCreateAlphamapImage(dst, src); });
}
