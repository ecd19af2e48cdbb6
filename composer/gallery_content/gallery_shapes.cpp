/*
 * Builds the outlines of button and photo-frame pictures by uniting, intersecting and subtracting
 * simple fields, then shades each one and writes it as a TIFF. The helpers work in pixel
 * coordinates of the finished picture, with y growing downwards, and keep a small margin to its
 * edge. ButtonShapes and FrameShapes pair each field with a category, name, size and shading, and
 * WriteShapes turns that list into files. Category and name form the file path that the button and
 * frame templates load, so renaming a shape means changing its template too.
 */
#include "composer/gallery_content/gallery_shapes.h"

#include <cmath>
#include <numbers>

#include "composer/gallery_content/picture_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRound = 80;   // round and square buttons
constexpr int kWide = 112;   // wide buttons
constexpr int kLow = 56;     // their height
constexpr int kFrameW = 160; // photo frames
constexpr int kFrameH = 120;

// Only the bevel differs between these buttons; the other shading fields keep their defaults.
ShapeShading button_shading(double bevel) {
    ShapeShading shading;
    shading.bevel = bevel;
    return shading;
}

/// A tag: a rectangle with a pointed left end and a punched hole.
ShapeField tag() {
    // The body runs from x = 26 to 108 and the point reaches x = 4 at mid-height. The hole is
    // centred at (24, 28), where the point joins the body.
    const double m = 4, w = kWide, h = kLow;
    return SubtractField(
        PolygonField({{m + 22, m}, {w - m, m}, {w - m, h - m}, {m + 22, h - m}, {m, h / 2}}),
        CircleField(m + 20, h / 2, 5));
}

/// A ticket: a rectangle with half-round notches in both short sides.
ShapeField ticket() {
    const double w = kWide, h = kLow;
    // The notch circles are centred on the box's own short sides, at x = 4 and x = 108, so just
    // half of each cuts into it: 10 pixels deep and 20 high.
    return SubtractField(SubtractField(RoundBoxField(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 4),
                                       CircleField(4, h / 2, 10)),
                         CircleField(w - 4, h / 2, 10));
}

/// A gem: a flat hexagon.
ShapeField gem() {
    const double c = kRound / 2.0, r = kRound / 2.0 - 4;
    std::vector<ShapePoint> corners;
    for (int i = 0; i < 6; ++i) {
        const double angle = i * std::numbers::pi / 3;
        // The factor 0.8 squeezes only the vertical: the corners span x = 4 to 76 but only about y
        // = 15 to 65. The first corner lies at (76, 40), the next at about (58, 65).
        corners.push_back({c + r * std::cos(angle), c + r * 0.8 * std::sin(angle)});
    }
    return PolygonField(std::move(corners));
}

/// A leaf: the lens where two circles overlap, tilted by the placement of their centres.
ShapeField leaf() {
    const double c = kRound / 2.0;
    // The centres (22, 58) and (58, 22) lie about 51 apart, so circles of radius 46 overlap in a
    // lens about 41 wide. Its tips point to the top left and bottom right, near (13, 13) and (67,
    // 67).
    return IntersectField(CircleField(c - 18, c + 18, 46), CircleField(c + 18, c - 18, 46));
}

/// A drop: a circle below a point, joined by the two lines from the point that touch it.
ShapeField drop() {
    const double c = kRound / 2.0, top = 3, cy = c + 10, r = 24;
    // The lines touch the circle where the radius stands square to them.
    const double sine = r / (cy - top), cosine = std::sqrt(1 - sine * sine);
    return UnionField(
        CircleField(c, cy, r),
        PolygonField({{c, top}, {c + r * cosine, cy - r * sine}, {c - r * cosine, cy - r * sine}}));
}

/// A cloud: overlapping puffs on a rounded base.
ShapeField cloud() {
    const double w = kWide, h = kLow;
    // The base spans x = 6 to 106 and y = 25 to 51, and its radius of 13 equals half its height,
    // so the ends are fully round. Every puff ends above y = 51, which keeps the underside flat.
    ShapeField shape = RoundBoxField(w / 2, h - 18, w / 2 - 6, 13, 13);
    shape = UnionField(shape, CircleField(36, h - 26, 17));
    shape = UnionField(shape, CircleField(62, 24, 20));
    return UnionField(shape, CircleField(84, h - 26, 15));
}

ShapeField arrow() {
    const double w = kWide, h = kLow;
    // The corners run clockwise from the shaft's top left. The shaft is 20 high, from y = 18 to
    // 38, and the head takes the full height from 4 to 52 between x = 74 and 108.
    return PolygonField({{4, h / 2 - 10},
                         {w - 38, h / 2 - 10},
                         {w - 38, 4},
                         {w - 4, h / 2},
                         {w - 38, h - 4},
                         {w - 38, h / 2 + 10},
                         {4, h / 2 + 10}});
}

ShapeField diamond() {
    const double c = kRound / 2.0, r = kRound / 2.0 - 3;
    return PolygonField({{c, c - r}, {c + r, c}, {c, c + r}, {c - r, c}});
}

/// A frame: the outer edge less the window.
ShapeField frame(ShapeField outer, ShapeField window) {
    return SubtractField(std::move(outer), std::move(window));
}

// The inset is counted from the picture's edge on all four sides: 16 gives a box from (16, 16) to
// (144, 104). A frame's band is therefore the window's inset less the outer one.
ShapeField frame_box(double inset, double r) {
    return RoundBoxField(kFrameW / 2.0, kFrameH / 2.0, kFrameW / 2.0 - inset, kFrameH / 2.0 - inset,
                         r);
}

/// A border whose outer edge runs in half-round scallops.
ShapeField scalloped() {
    // The straight edge lies 8 inside the picture so that circles of radius 8 centred on it just
    // reach the border. The step of 16 is their diameter, so neighbours touch; along the top they
    // sit at x = 8, 24 and on to 152.
    ShapeField outer = frame_box(8, 0);
    for (int x = 8; x <= kFrameW - 8; x += 16) {
        outer = UnionField(outer, CircleField(x, 8, 8));
        outer = UnionField(outer, CircleField(x, kFrameH - 8, 8));
    }
    for (int y = 8; y <= kFrameH - 8; y += 16) {
        outer = UnionField(outer, CircleField(8, y, 8));
        outer = UnionField(outer, CircleField(kFrameW - 8, y, 8));
    }
    // The circles reach at most 16 inwards, so the window at 26 keeps a straight edge.
    return frame(outer, frame_box(26, 0));
}

} // namespace

// Insets of 3 keep these outlines clear of the picture's edge. The pill is the rounded box whose
// corner radius, 25, equals half its height, which turns the ends into half circles.
std::vector<GalleryShape> ButtonShapes() {
    const double c = kRound / 2.0;
    const double wc = kWide / 2.0, hc = kLow / 2.0;
    return {
        {"Circle", "Ball", kRound, kRound, CircleField(c, c, c - 3), button_shading(30)},
        {"Circle", "Oval", kWide, kLow, EllipseField(wc, hc, wc - 3, hc - 3), button_shading(12)},
        {"Circle", "Ring", kRound, kRound, RingField(CircleField(c, c, c - 14), 11),
         button_shading(8)},
        {"Quadra",
         "Bevel",
         kWide,
         kLow,
         RoundBoxField(wc, hc, wc - 3, hc - 3, 0),
         {128, 7, 200, false}},
        {"Quadra", "Pill", kWide, kLow, RoundBoxField(wc, hc, wc - 3, hc - 3, hc - 3),
         button_shading(14)},
        {"Quadra", "Rounded", kWide, kLow, RoundBoxField(wc, hc, wc - 3, hc - 3, 10),
         button_shading(8)},
        {"Goods", "Gem", kRound, kRound, gem(), {128, 12, 200, false}},
        {"Goods", "Tag", kWide, kLow, tag(), button_shading(6)},
        {"Goods", "Ticket", kWide, kLow, ticket(), button_shading(6)},
        {"Nature", "Cloud", kWide, kLow, cloud(), button_shading(12)},
        {"Nature", "Drop", kRound, kRound, drop(), button_shading(14)},
        {"Nature", "Leaf", kRound, kRound, leaf(), button_shading(10)},
        {"Shape", "Arrow", kWide, kLow, arrow(), button_shading(6)},
        {"Shape", "Diamond", kRound, kRound, diamond(), {128, 10, 200, false}},
        {"Shape",
         "Star",
         kRound,
         kRound,
         StarField(c, c + 2, c - 2, c / 2.3, 5),
         {128, 9, 200, false}},
    };
}

// The three shadings are shared between the shapes. The solid oval's band is not even: 19 pixels
// at the sides, from 79 less 60, and 17 at top and bottom.
std::vector<GalleryShape> FrameShapes() {
    const ShapeShading flat{128, 0, 0, false};
    const ShapeShading solid{235, 10, 140, false};
    const ShapeShading moulded{235, 12, 150, true};
    const double cx = kFrameW / 2.0, cy = kFrameH / 2.0;
    return {
        {"Flat", "Border", kFrameW, kFrameH, frame(frame_box(2, 0), frame_box(16, 0)), flat},
        {"Flat", "Oval", kFrameW, kFrameH,
         frame(frame_box(2, 12), EllipseField(cx, cy, cx - 18, cy - 16)), flat},
        {"Flat", "Scallop", kFrameW, kFrameH, scalloped(), flat},
        {"Solid", "Bevel", kFrameW, kFrameH, frame(frame_box(1, 0), frame_box(20, 0)), solid},
        {"Solid", "Moulding", kFrameW, kFrameH, frame(frame_box(1, 0), frame_box(24, 4)), moulded},
        {"Solid", "Oval", kFrameW, kFrameH,
         frame(EllipseField(cx, cy, cx - 1, cy - 1), EllipseField(cx, cy, cx - 20, cy - 18)),
         moulded},
    };
}

// Stops at the first shape that cannot be drawn or written and returns an empty list; files
// already written stay on disk. An empty input gives the same result, so a caller cannot tell it
// from a failure.
std::vector<fs::path> WriteShapes(const std::vector<GalleryShape>& shapes, const fs::path& folder) {
    std::vector<fs::path> written;
    for (const GalleryShape& shape : shapes) {
        const dDirectImagePtr picture =
            ShadeShape(shape.field, shape.width, shape.height, shape.shading);
        const fs::path path = folder / shape.category / (shape.name + ".tif");
        if (!picture || !WriteTiff(path, *picture)) return {};
        written.push_back(path);
    }
    return written;
}
