/*
 * Resamples true-colour and palette images to a requested size, into a caller's destination or
 * into a new image the caller then owns. Sizes are clamped, a mode is picked from the type for
 * true colour, and an engine runs between the begin and finish reports. Engines just return a
 * code; the functions here put it in the status of src, not of dst. The creating true-colour form
 * picks its mode by different rules, so one type can give different pixels in the two forms.
 */
#include "compose/resize_image.h"

#include <cstring>
#include <new>

#include "compose/colormap_carry.h"
#include "compose/resize_engine.h"
#include "core/model/operation_frame.h"

namespace {

// Zero and negative sizes become 1, which also keeps the divisions in full_mode away from 0.
int32_t at_least_one(long v) {
    if (v < 1) return 1;
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// The engine of the creating form: area averaging whenever an axis does not grow.
dResampleMode full_mode(const dDirectImage* src, int32_t w, int32_t h, int type) {
    // Source size over target size, so 1 or more means the axis does not grow. One such axis is
    // enough: 200 x 100 to 100 x 300 gives sx = 2 and sy = 0.33, and even a cubic request becomes
    // area.
    const float sx = float(src->width()) / float(w), sy = float(src->height()) / float(h);
    const bool interpolating = type >= dInterBilinear && type <= dInterMitchell;
    if (interpolating && (sx >= 1 || sy >= 1)) return dResampleMode::area;
    switch (type) {
    case dInterBilinear:
        return dResampleMode::bilinear;
    case dInterCubic:
        return dResampleMode::keys;
    case dInterMitchell:
        return dResampleMode::mitchell;
    default:
        return dResampleMode::nearest;
    }
}

dResampleMode plain_mode(int type) {
    switch (type) {
    case dInterBilinear:
        return dResampleMode::bilinear;
    case dInterCubic:
        return dResampleMode::keys_plain;
    default:
        return dResampleMode::nearest;
    }
}

// Runs an engine between the begin and finish reports; the finish is reported also after
// a failure.
template <class Engine> int with_progress(const dBaseImage* src, int32_t h, Engine engine) {
    dProgress progress(dResizeProgressId, h + 1, src->monitor_arg());
    progress.begin();
    const int rc = engine(progress);
    progress.finish();
    return rc;
}

template <class Image> Image* new_image(const Image* src, int32_t w, int32_t h) {
    auto* image = new (std::nothrow) Image;
    if (!image) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    if (int rc = image->set_dimension(w, h, nullptr)) {
        src->set_error(rc);
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

dDirectImage* dResizeImage(const dDirectImage* src, long w, long h, dInterType type) {
    if (!src) return nullptr;
    const int32_t out_w = at_least_one(w), out_h = at_least_one(h);
    dDirectImage* dst = new_image(src, out_w, out_h);
    if (!dst) return nullptr;
    // An empty source writes no pixel: hand back a cleared image, not stale memory.
    if (src->width() < 1 || src->height() < 1) std::memset(dst->buffer(), 0, dst->size());
    const dResampleMode mode = full_mode(src, out_w, out_h, type);
    const int rc = with_progress(
        src, out_h, [&](dProgress& progress) { return dResampleDirect(dst, src, mode, progress); });
    // A cancel ends here like any failure: the partly filled image is dropped and src keeps the
    // code.
    if (rc) {
        src->set_error(rc);
        delete dst;
        return nullptr;
    }
    return dst;
}

int dResizeImage(dDirectImage* dst, const dDirectImage* src, long w, long h, dInterType type) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    const int32_t out_w = at_least_one(w), out_h = at_least_one(h);
    // The comparison uses the clamped sizes, so w = 0 asks for a dst that is 1 wide.
    if (dst->width() != out_w || dst->height() != out_h) return src->set_error(dErrInvalidArg);
    const int rc = with_progress(src, out_h, [&](dProgress& progress) {
        return dResampleDirect(dst, src, plain_mode(type), progress);
    });
    return rc ? src->set_error(rc) : dOk;
}

int dResizeImage(dPseudoImage* dst, const dPseudoImage* src, long w, long h) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    const int32_t out_w = at_least_one(w), out_h = at_least_one(h);
    if (dst->width() != out_w || dst->height() != out_h) return src->set_error(dErrInvalidArg);
    const int rc = with_progress(src, out_h, [&](dProgress& progress) {
        // The colormap goes first: if it cannot be carried over, no pixel is resampled.
        if (int carried = dCarryColormap(dst, src)) return carried;
        return dResampleNearest(dst, src, progress);
    });
    return rc ? src->set_error(rc) : dOk;
}

dPseudoImage* dResizeImage(const dPseudoImage* src, long w, long h) {
    if (!src) return nullptr;
    const int32_t out_w = at_least_one(w), out_h = at_least_one(h);
    dPseudoImage* dst = new_image(src, out_w, out_h);
    if (!dst) return nullptr;
    // The called form has already put an engine failure in src, so what remains is to free dst.
    if (dResizeImage(dst, src, out_w, out_h)) {
        delete dst;
        return nullptr;
    }
    return dst;
}
