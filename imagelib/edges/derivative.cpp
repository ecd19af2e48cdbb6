/*
 * Answers derivative queries for single pixels by running a kernel from the table that create
 * selects. The fast forms call the virtual checked forms, which pass the matching pair of kernels
 * to measure, where the point is checked and one of the two is run.
 */
#include "edges/derivative.h"

#include "edges/derivative_kernels.h"

int dDerivative::create(const dDirectImage* image, const dRectangle&, int first_order,
                        int second_order, int channel) {
    destroy();
    if (!image) return dErrNoImage;
    image_rect_.set_value(0, 0, image->width(), image->height());
    if (image->width() < 1 || image->height() < 1) return dErrInvalidArg;
    image_ = image;
    // Both orders index the kernel arrays unchecked, so they are brought into range here.
    first_order_ = first_order >= 0 && first_order <= 3 ? first_order : 0;
    second_order_ = second_order >= 0 && second_order <= 2 ? second_order : 0;
    channel_ = channel;
    kernels_ = dSelectDerivKernels(first_order_, second_order_, channel_);
    return dOk;
}

// The image rectangle stays, but queries still fail because measure tests for an empty kernel
// first.
void dDerivative::destroy() {
    image_ = nullptr;
    kernels_ = dDerivKernels();
}

// The fast forms take the checked path (the cache's own through the virtual call): an
// interior point still goes to the fast kernel, and a border point or a wrong overload can
// no longer read outside the image.
void dDerivative::calc_d1(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    calc_d1_safe(first, second, third, p);
}

// The result code is dropped, so a refused query shows only as an unchanged output.
void dDerivative::calc_d1(dPoint& out, const dPoint& p) {
    calc_d1_safe(out, p);
}

void dDerivative::calc_d2(long& first, long& second, long& third, const dPoint& p) {
    calc_d2_safe(first, second, third, p);
}

void dDerivative::calc_d2(long& out, const dPoint& p) {
    calc_d2_safe(out, p);
}

// Testing safe alone is enough, because dSelectDerivKernels fills a fast entry and its safe one
// together. In a 3 x 3 image only (1, 1) takes the fast kernel; an image under three pixels wide
// or high has no interior.
template <class Kernel, class... Out>
int dDerivative::measure(Kernel fast, Kernel safe, const dPoint& p, Out&... out) const {
    if (!safe || !image_rect_.contain(p)) return dErrFailure;
    (interior(p) ? fast : safe)(out..., image_, p);
    return dOk;
}

int dDerivative::calc_d1_safe(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    return measure(kernels_.d1_fast3, kernels_.d1_safe3, p, first, second, third);
}

int dDerivative::calc_d1_safe(dPoint& out, const dPoint& p) {
    return measure(kernels_.d1_fast, kernels_.d1_safe, p, out);
}

int dDerivative::calc_d2_safe(long& first, long& second, long& third, const dPoint& p) {
    return measure(kernels_.d2_fast3, kernels_.d2_safe3, p, first, second, third);
}

int dDerivative::calc_d2_safe(long& out, const dPoint& p) {
    return measure(kernels_.d2_fast, kernels_.d2_safe, p, out);
}
