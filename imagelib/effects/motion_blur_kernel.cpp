/*
 * Builds a line kernel by stepping along a direction and merging steps that round to the same
 * pixel, so that each element's weight is its number of steps. The path is walked twice with the
 * same angle and range, first to size the array and then to fill it. Size and norm are set only
 * once the array exists, so a failed allocation leaves an empty kernel.
 */
#include "effects/motion_blur_kernel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// Walks the steps first .. last turned by theta and reports each distinct point with the
// number of consecutive steps that fell on it; returns the number of points.
template <class Emit> int walk_steps(float theta, int first, int last, Emit&& emit) {
    const float s = std::sin(theta), c = std::cos(theta);
    int count = 0;
    long px = 0, py = 0;
    for (int u = first; u <= last; ++u) {
        const long x = std::lround(-float(u) * s), y = std::lround(float(u) * c);
        // Both coordinates move monotonically with u, so equal points are always neighbours and
        // comparing with the last one suffices.
        if (count > 0 && x == px && y == py) {
            emit(count - 1, x, y, false);
        } else {
            emit(count, x, y, true);
            ++count;
            px = x, py = y;
        }
    }
    return count;
}

} // namespace

dMotionBlurKernel::dMotionBlurKernel(const dMotionBlurKernel& other) {
    copy_from(other);
}

dMotionBlurKernel& dMotionBlurKernel::operator=(const dMotionBlurKernel& other) {
    // copy_from clears this kernel first, so copying onto itself would lose the elements.
    if (this != &other) copy_from(other);
    return *this;
}

dMotionBlurKernel::dMotionBlurKernel(dMotionBlurKernel&& other) noexcept
    : elements_(std::move(other.elements_)), size_(other.size_), norm_(other.norm_) {
    // The moved-from pointer is null, so its counts must drop to 0 with it.
    other.size_ = other.norm_ = 0;
}

dMotionBlurKernel& dMotionBlurKernel::operator=(dMotionBlurKernel&& other) noexcept {
    if (this != &other) {
        elements_ = std::move(other.elements_);
        size_ = other.size_, norm_ = other.norm_;
        other.size_ = other.norm_ = 0;
    }
    return *this;
}

void dMotionBlurKernel::clear() {
    elements_.reset();
    size_ = norm_ = 0;
}

bool dMotionBlurKernel::copy_from(const dMotionBlurKernel& other) {
    clear();
    if (other.size_ == 0) return true;
    elements_.reset(new (std::nothrow) dKernelElement[size_t(other.size_)]);
    if (!elements_) return false;
    for (int i = 0; i < other.size_; ++i)
        elements_[i] = other.elements_[i];
    size_ = other.size_, norm_ = other.norm_;
    return true;
}

void dMotionBlurKernel::init(int radius, const dPoint& from, const dPoint& to, dMotionType type) {
    clear();
    // Equal points have no direction, and the division by their distance below would be by zero.
    if (from.x == to.x && from.y == to.y) return;
    // 2 x radius + 1 steps must fit an int.
    if (radius < 0 || radius > (INT_MAX - 1) / 2) return;
    int first, last;
    switch (type) {
    case dMotionBoth:
        first = -radius, last = radius;
        break;
    case dMotionForward:
        first = -radius, last = 0;
        break;
    case dMotionBackward:
        first = 0, last = radius;
        break;
    default:
        return;
    }

    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    // A direction straight up puts q just above 1; acos must not see that.
    const double q = std::clamp(1e-8 - dy / std::sqrt(dx * dx + dy * dy), -1.0, 1.0);
    float theta = float(std::acos(q));
    // acos covers only 0 to pi, measured from straight up; leftward directions take the other half
    // turn.
    if (dx < 0) theta = float(2 * M_PI) - theta;

    const int count = walk_steps(theta, first, last, [](int, long, long, bool) {});
    elements_.reset(new (std::nothrow) dKernelElement[size_t(count)]);
    if (!elements_) return;
    // With to - from = (1, -1), radius 2 and dMotionForward, steps -2 and -1 both round to (1, -1)
    // and step 0 gives (0, 0): weights 2 and 1, norm 3.
    walk_steps(theta, first, last, [&](int i, long x, long y, bool fresh) {
        if (fresh)
            elements_[i] = {int32_t(x), int32_t(y), 1};
        else
            ++elements_[i].weight;
    });
    size_ = count;
    norm_ = last - first + 1;
}
