#pragma once
// A discrete motion kernel: the integer offsets met along a direction, each with the number
// of steps that fell on it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/api/quor_api.h"
#include "core/model/geometry.h"

QUOR_API_BEGIN

/// One offset of a kernel and its weight.
struct dKernelElement {
    int32_t x;
    int32_t y;
    int32_t weight;
};

/// Which offsets along the direction a kernel covers.
enum dMotionType : int {
    dMotionBoth = 0,     ///< -radius .. +radius
    dMotionForward = 1,  ///< -radius .. 0: the side towards `to`
    dMotionBackward = 2, ///< 0 .. +radius: the side towards `from`
};

class dMotionBlurKernel {
  public:
    /// An empty kernel.
    dMotionBlurKernel() = default;
    /// Copies own their elements apart from the original.
    dMotionBlurKernel(const dMotionBlurKernel& other);
    dMotionBlurKernel& operator=(const dMotionBlurKernel& other);
    dMotionBlurKernel(dMotionBlurKernel&& other) noexcept;
    dMotionBlurKernel& operator=(dMotionBlurKernel&& other) noexcept;
    ~dMotionBlurKernel() = default;

    /// Rebuilds the kernel for steps u of type's range turned onto the direction from `from`
    /// to `to` (step u lands at about -u times the unit vector). Equal points, a negative
    /// radius, an unknown type or a lack of memory leave it empty.
    void init(int radius, const dPoint& from, const dPoint& to, dMotionType type);

    /// Element i, 0 <= i < size().
    const dKernelElement& operator[](int i) const { return elements_[std::size_t(i)]; }
    int size() const { return size_; }
    /// The sum of the weights: the number of steps.
    int norm() const { return norm_; }

  private:
    void clear();
    bool copy_from(const dMotionBlurKernel& other);

    std::unique_ptr<dKernelElement[]> elements_;
    int size_ = 0;
    int norm_ = 0;
};

QUOR_API_END
