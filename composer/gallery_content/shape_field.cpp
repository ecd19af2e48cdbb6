#include "composer/gallery_content/shape_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/image_exports.h"

ShapeField CircleField(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}

ShapeField EllipseField(double cx, double cy, double rx, double ry) {
    // The scaled circle's distance, brought back to pixels by the shorter radius: close
    // enough to the true distance for an edge of one pixel and a bevel of a few.
    return [=](double x, double y) {
        return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * std::min(rx, ry);
    };
}

ShapeField RoundBoxField(double cx, double cy, double hx, double hy, double r) {
    return [=](double x, double y) {
        const double qx = std::abs(x - cx) - hx + r;
        const double qy = std::abs(y - cy) - hy + r;
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
               r;
    };
}

ShapeField PolygonField(std::vector<ShapePoint> points) {
    return [points = std::move(points)](double x, double y) {
        double best = 1e300;
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const ShapePoint& a = points[i];
            const ShapePoint& b = points[j];
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double wx = x - a.x, wy = y - a.y;
            const double length = ex * ex + ey * ey;
            const double t = length > 0 ? std::clamp((wx * ex + wy * ey) / length, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
            // Even-odd crossing of a ray to the right.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

ShapeField StarField(double cx, double cy, double outer, double inner, int points) {
    std::vector<ShapePoint> corners;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double r = i % 2 ? inner : outer;
        corners.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return PolygonField(std::move(corners));
}

ShapeField UnionField(ShapeField a, ShapeField b) {
    return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

ShapeField IntersectField(ShapeField a, ShapeField b) {
    return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

ShapeField SubtractField(ShapeField a, ShapeField b) {
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

ShapeField RingField(ShapeField a, double w) {
    return [=](double x, double y) { return std::abs(a(x, y)) - w; };
}

namespace {

/// Height of the surface at a distance d from the edge: 0 on the edge, 1 on the flat top.
double height(double d, const ShapeShading& shading) {
    if (shading.bevel <= 0) return 1.0;
    const double t = std::clamp(-d / shading.bevel, 0.0, 1.0);
    return shading.rounded ? std::sqrt(1.0 - (1.0 - t) * (1.0 - t)) : t;
}

} // namespace

dDirectImagePtr ShadeShape(const ShapeField& field, int w, int h, const ShapeShading& shading) {
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(w, h, nullptr) != 0) return nullptr;
    // Light from the top left and in front; the flat top keeps flat_grey.
    const double lx = -1, ly = -1, lz = 1.5;
    const double light = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double flat = lz / light;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = image->pixels(y);
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d = field(px, py);
            const double alpha = std::clamp(0.5 - d, 0.0, 1.0);
            if (alpha <= 0) {
                row[x] = 0x00FFFFFFu;
                continue;
            }
            // The slope in bevel heights per pixel, scaled so that the bevel reads as a
            // surface as steep as it is wide.
            const double scale = std::max(shading.bevel, 1.0);
            const double nx =
                -(height(field(px + 0.5, py), shading) - height(field(px - 0.5, py), shading)) *
                scale;
            const double ny =
                -(height(field(px, py + 0.5), shading) - height(field(px, py - 0.5), shading)) *
                scale;
            const double length = std::sqrt(nx * nx + ny * ny + 1.0);
            const double lit = (nx * lx + ny * ly + lz) / (length * light);
            const int grey = std::clamp(
                int(std::lround(shading.flat_grey + (lit - flat) * shading.contrast)), 0, 255);
            const auto a = uint32_t(std::lround(alpha * 255));
            row[x] = (a << 24) | (uint32_t(grey) << 16) | (uint32_t(grey) << 8) | uint32_t(grey);
        }
    }
    return image;
}
