/*
 * Derives both slopes and intercepts of a line in 1/16384 units; calc_b uses the slopes, so calc_a
 * must run first.
 */
#include "core/model/linear_eqi.h"

void dLinearEqi::calc_a(const dPoint& p1, const dPoint& p2) {
    const int64_t dx = int64_t(p1.x) - p2.x, dy = int64_t(p1.y) - p2.y;
    if (dx == 0) {
        raw_a_ = 0x40000000, raw_c_ = 1;
    } else if (dy == 0) {
        raw_a_ = 1, raw_c_ = 0x40000000;
    } else {
        // Points (0, 0) and (4, 2) give 8192 (0.5) and 32768 (2.0).
        raw_a_ = wrap(dy * 16384 / dx);
        raw_c_ = wrap(dx * 16384 / dy);
    }
}

void dLinearEqi::calc_b(const dPoint& p) {
    raw_b_ = wrap(int64_t(p.y) * 16384 - int64_t(p.x) * raw_a_);
    raw_d_ = wrap(int64_t(p.x) * 16384 - int64_t(p.y) * raw_c_);
}
