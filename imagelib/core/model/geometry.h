#pragma once
// Integer geometry of the library's interface.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

struct dPoint {
    int32_t x;
    int32_t y;

    dPoint() = default;
    dPoint(int32_t px, int32_t py) : x(px), y(py) {}

    void set_value(int32_t px, int32_t py) { x = px, y = py; }
    void offset(int32_t dx, int32_t dy) { x += dx, y += dy; }
    void offset(const dPoint& p) { offset(p.x, p.y); }
    dPoint& operator+=(const dPoint& p) { return offset(p), *this; }
    dPoint& operator-=(const dPoint& p) { return x -= p.x, y -= p.y, *this; }
    dPoint& operator*=(int k) { return x *= k, y *= k, *this; }
    dPoint& operator/=(int k) { return x /= k, y /= k, *this; }
};

struct dSize {
    int32_t w;
    int32_t h;

    dSize() = default;
    dSize(int32_t width, int32_t height) : w(width), h(height) {}

    void set_value(int32_t width, int32_t height) { w = width, h = height; }
    bool valid() const { return w > 0 && h > 0; }
};

/// Holds the points with x <= px < x + w and y <= py < y + h.
struct dRectangle {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;

    dRectangle() = default;
    dRectangle(int32_t rx, int32_t ry, int32_t rw, int32_t rh) : x(rx), y(ry), w(rw), h(rh) {}

    void set_value(const dRectangle& r) { *this = r; }
    void set_value(int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
        x = rx, y = ry, w = rw, h = rh;
    }
    int32_t right() const { return x + w; }
    int32_t bottom() const { return y + h; }
    int contain(const dPoint& p) const {
        return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h;
    }
    int contain(const dRectangle& r) const {
        return x <= r.x && r.x + r.w <= x + w && y <= r.y && r.y + r.h <= y + h;
    }
};

/// Clips a copy of a w x h block from source (sx, sy) to destination (dx, dy) against both
/// images, adjusting all six values in place. Returns 0, or dErrBadSize when nothing is left.
int dClipCompositeRect(int& w, int& h, int& dx, int& dy, int dst_width, int dst_height, int& sx,
                       int& sy, int src_width, int src_height);

QUOR_API_END
