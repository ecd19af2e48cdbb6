#pragma once
// Shapes as signed distance fields (negative inside, in pixels) and the grey shading that
// turns one into a button or frame picture: anti-aliased edges in the alpha channel and a
// bevel lit from the top left in the grey levels.

#include <functional>
#include <vector>

#include "core/model/image.h"
#include "core/model/image_ptr.h"

struct ShapePoint {
    double x = 0;
    double y = 0;
};

/// Distance from a point to a shape's edge; negative inside.
using ShapeField = std::function<double(double x, double y)>;

ShapeField CircleField(double cx, double cy, double r);
ShapeField EllipseField(double cx, double cy, double rx, double ry);
/// A rectangle centred on (cx, cy) with half sizes hx, hy and corners rounded by r.
ShapeField RoundBoxField(double cx, double cy, double hx, double hy, double r);
/// A closed polygon; either winding.
ShapeField PolygonField(std::vector<ShapePoint> points);
/// A regular star of `points` tips.
ShapeField StarField(double cx, double cy, double outer, double inner, int points);
ShapeField UnionField(ShapeField a, ShapeField b);
ShapeField IntersectField(ShapeField a, ShapeField b);
/// What of `a` lies outside `b`.
ShapeField SubtractField(ShapeField a, ShapeField b);
/// A band of half width w along the edge of `a`.
ShapeField RingField(ShapeField a, double w);

/// How the shading reads once a texture is laid on.
struct ShapeShading {
    /// Grey of the flat top: 128 leaves an overlaid texture as it is, 255 a multiplied one.
    int flat_grey = 128;
    /// Width of the bevel from the edge inwards, in pixels; 0 shades nothing.
    double bevel = 6;
    /// Grey levels between the lit and the shaded slope.
    double contrast = 180;
    /// A rounded (true) or straight (false) bevel profile.
    bool rounded = true;
};

/// A w x h picture of the shape: alpha from the edge, grey from the shading; transparent
/// outside. Null without memory.
dDirectImagePtr ShadeShape(const ShapeField& field, int w, int h, const ShapeShading& shading);
