#pragma once
// A straight line through two points in 14-bit fixed point (one unit = 1/16384), in both the
// y(x) and the x(y) form, so that a line can be walked along whichever axis it advances
// faster.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/geometry.h"

QUOR_API_BEGIN

class dLinearEqi {
  public:
    /// Leaves the fields unset.
    dLinearEqi() = default;
    dLinearEqi(const dPoint& p1, const dPoint& p2) { create(p1, p2); }
    dLinearEqi(const dLinearEqi&) = default;
    dLinearEqi& operator=(const dLinearEqi&) = default;

    /// The line through p1 and p2. A vertical line (tested first, so also two equal points)
    /// stores the slopes 2^30 and 1, a horizontal one 1 and 2^30.
    void create(const dPoint& p1, const dPoint& p2) {
        calc_a(p1, p2);
        calc_b(p1);
    }
    /// Keeps both slopes and moves the line through p.
    void modify(const dPoint& p) { calc_b(p); }

    /// The fields rounded to integers.
    long a() const { return round(raw_a_); }
    long b() const { return round(raw_b_); }
    long c() const { return round(raw_c_); }
    long d() const { return round(raw_d_); }
    /// The fields themselves: slope dy/dx and intercept of y(x) = a x + b, slope dx/dy and
    /// intercept of x(y) = c y + d.
    long raw_a() const { return raw_a_; }
    long raw_b() const { return raw_b_; }
    long raw_c() const { return raw_c_; }
    long raw_d() const { return raw_d_; }

    /// The line's y at x and x at y, rounded; 32-bit wrap-around arithmetic.
    int y(int x) const { return round(wrap(int64_t(x) * raw_a_ + raw_b_)); }
    int x(int y) const { return round(wrap(int64_t(y) * raw_c_ + raw_d_)); }

  private:
    static int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
    static int32_t round(int32_t raw) { return wrap(int64_t(raw) + 8192) >> 14; }

    void calc_a(const dPoint& p1, const dPoint& p2);
    void calc_b(const dPoint& p);

    int32_t raw_a_;
    int32_t raw_b_;
    int32_t raw_c_;
    int32_t raw_d_;
};

QUOR_API_END
