#pragma once
// First- and second-order derivatives of a true-colour image at single pixels, through a
// table of 3 x 3 kernels chosen once when the object is created.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"
#include "edges/derivative_kernel_table.h"

QUOR_API_BEGIN

class dDerivative {
  public:
    /// An empty object: no image, operators -1, channel mode 0, no kernels.
    dDerivative() = default;
    dDerivative(const dDerivative&) = default;
    dDerivative& operator=(const dDerivative&) = default;
    virtual ~dDerivative() = default;

    /// Measures image (kept by reference; the caller keeps it alive and unchanged) with a
    /// first-order operator (0 backward difference, 1 central difference, 2 Prewitt,
    /// 3 Sobel; others become 0), a second-order operator (0 four-neighbour, 1 diagonal,
    /// 2 eight-neighbour Laplacian; others become 0) and a channel mode (0 grey, 1 RGB,
    /// 2 YUV; another mode gives no kernels). The rectangle is used by the cache only.
    /// Returns 0, -1110 without an image, -1100 for an empty image; a failure leaves the
    /// object empty.
    virtual int create(const dDirectImage* image, const dRectangle& rect, int first_order,
                       int second_order, int channel);
    /// Forgets the image and the kernels; operators, channel mode and image rectangle stay.
    virtual void destroy();

    /// The gradient (x to the right, y downwards) of each channel at p. Points off the
    /// interior take the clamped neighbours; a point outside the image, or an overload of
    /// the wrong channel count, leaves the outputs as they are.
    virtual void calc_d1(dPoint& first, dPoint& second, dPoint& third, const dPoint& p);
    virtual void calc_d1(dPoint& out, const dPoint& p);
    /// The Laplacian of each channel at p, under the same rules as calc_d1.
    virtual void calc_d2(long& first, long& second, long& third, const dPoint& p);
    virtual void calc_d2(long& out, const dPoint& p);
    /// As calc_d1 and calc_d2 with neighbours clamped to the image; -1 (outputs untouched)
    /// for a point outside the image or an overload of the wrong channel count, else 0.
    virtual int calc_d1_safe(dPoint& first, dPoint& second, dPoint& third, const dPoint& p);
    virtual int calc_d1_safe(dPoint& out, const dPoint& p);
    virtual int calc_d2_safe(long& first, long& second, long& third, const dPoint& p);
    virtual int calc_d2_safe(long& out, const dPoint& p);
    /// The rectangle whose points the object answers for: the whole image.
    virtual const dRectangle& rect() const { return image_rect_; }

    const dDirectImage* image() const { return image_; }
    const dRectangle& image_rect() const { return image_rect_; }
    int channel() const { return channel_; }
    int first_order() const { return first_order_; }
    int second_order() const { return second_order_; }

  protected:
    /// Whether p lies far enough inside the image for the fast kernels.
    bool interior(const dPoint& p) const {
        return p.x >= 1 && p.y >= 1 && p.x <= image_rect_.w - 2 && p.y <= image_rect_.h - 2;
    }
    const dDerivKernels& kernels() const { return kernels_; }

  private:
    /// Runs the fast kernel at interior points and the safe one elsewhere in the image.
    template <class Kernel, class... Out>
    int measure(Kernel fast, Kernel safe, const dPoint& p, Out&... out) const;

    const dDirectImage* image_ = nullptr;
    dRectangle image_rect_{0, 0, 0, 0};
    int first_order_ = -1;
    int second_order_ = -1;
    int channel_ = 0;
    dDerivKernels kernels_;
};

QUOR_API_END
