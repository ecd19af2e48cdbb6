#include "edges/derivative.h"

int dDerivative::create(const dDirectImage* image, const dRectangle&, int first_order,
                        int second_order, int channel) {
    destroy();
    if (!image) return dErrNoImage;
    image_rect_.set_value(0, 0, image->width(), image->height());
    if (image->width() < 1 || image->height() < 1) return dErrInvalidArg;
    image_ = image;
    first_order_ = first_order >= 0 && first_order <= 3 ? first_order : 0;
    second_order_ = second_order >= 0 && second_order <= 2 ? second_order : 0;
    channel_ = channel;
    kernels_ = dSelectDerivKernels(first_order_, second_order_, channel_);
    return dOk;
}

void dDerivative::destroy() {
    image_ = nullptr;
    kernels_ = dDerivKernels();
}

// The fast forms share the checked path: an interior point still goes to the fast kernel,
// and a border point or a wrong overload can no longer read outside the image.
void dDerivative::calc_d1(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    dDerivative::calc_d1_safe(first, second, third, p);
}

void dDerivative::calc_d1(dPoint& out, const dPoint& p) {
    dDerivative::calc_d1_safe(out, p);
}

void dDerivative::calc_d2(long& first, long& second, long& third, const dPoint& p) {
    dDerivative::calc_d2_safe(first, second, third, p);
}

void dDerivative::calc_d2(long& out, const dPoint& p) {
    dDerivative::calc_d2_safe(out, p);
}

int dDerivative::calc_d1_safe(dPoint& first, dPoint& second, dPoint& third, const dPoint& p) {
    if (!kernels_.d1_safe3 || !image_rect_.contain(p)) return dErrFailure;
    (interior(p) ? kernels_.d1_fast3 : kernels_.d1_safe3)(first, second, third, image_, p);
    return dOk;
}

int dDerivative::calc_d1_safe(dPoint& out, const dPoint& p) {
    if (!kernels_.d1_safe || !image_rect_.contain(p)) return dErrFailure;
    (interior(p) ? kernels_.d1_fast : kernels_.d1_safe)(out, image_, p);
    return dOk;
}

int dDerivative::calc_d2_safe(long& first, long& second, long& third, const dPoint& p) {
    if (!kernels_.d2_safe3 || !image_rect_.contain(p)) return dErrFailure;
    (interior(p) ? kernels_.d2_fast3 : kernels_.d2_safe3)(first, second, third, image_, p);
    return dOk;
}

int dDerivative::calc_d2_safe(long& out, const dPoint& p) {
    if (!kernels_.d2_safe || !image_rect_.contain(p)) return dErrFailure;
    (interior(p) ? kernels_.d2_fast : kernels_.d2_safe)(out, image_, p);
    return dOk;
}
