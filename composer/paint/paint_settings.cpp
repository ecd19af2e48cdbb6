/*
 * Answers questions about paint types from one constant table and a switch. The table is read in
 * two ways: by position when the type is known, and by search when only a button id is. Types
 * outside the range give null, zero or the none kind, so callers can pass an unchecked value. The
 * opacity conversion stands apart and feeds the brushes and shapes.
 */
#include "composer/paint/paint_settings.h"

namespace {

// clang-format off
constexpr ComPaintTool kTools[] = {
    {kPaintEraser, 2000, 905, "Eraser", "Erase a part of image.", 0, false, false},
    {kPaintFill, 2001, 907, "Fill", "Fill region in image.", 4, true, true},
    {kPaintFillTransparent, 2002, 917, "Fill with Transparent Color",
     "Fill region in image with transparent color.", 4, false, true},
    {kPaintZoom, 2003, 908, "Zoom In/Out",
     "Zoom in/out image. (Zoom in by left click, zoom out by Alt + left clock)", 4, false, false},
    {kPaintPen, 2004, 912, "Pen", "Draw with pen.", 1, true, false},
    {kPaintBrush, 2005, 902, "Brush", "Draw with brush.", 0, true, false},
    {kPaintAirBrush, 2006, 901, "Air Brush", "Draw with air brush.", 0, true, false},
    {kPaintLine, 2007, 915, "Straight Line", "Draw a straight line.", 1, true, false},
    {kPaintRect, 2008, 909, "Rectangle", "Draw a rectangle.", 3, true, false},
    {kPaintFilledRect, 2011, 916, "Painted Rectangle",
     "Draw a rectangle and fill inside with background color.", 3, true, false},
    {kPaintRectInside, 2015, 913, "Painted Rectangle without Frame",
     "Fill a rectangle with background color.", 4, true, false},
    {kPaintRoundRect, 2016, 910, "Round Rectangle", "Draw a round rectangle.", 2, true, false},
    {kPaintFilledRoundRect, 2017, 918, "Painted Round Rectangle",
     "Draw a round rectangle and fill inside with background color.", 2, true, false},
    {kPaintRoundRectInside, 2018, 911, "Painted Round Rectangle without Frame",
     "Fill a round rectangle with background color.", 4, true, false},
    {kPaintEllipse, 2009, 904, "Ellipse", "Draw a ellipse.", 2, true, false},
    {kPaintFilledEllipse, 2019, 906, "Painted Ellipse",
     "Draw a ellipse and fill inside with background color.", 2, true, false},
    {kPaintEllipseInside, 2020, 914, "Painted Ellipse without Frame",
     "Fill a ellipse with background color.", 4, true, false},
};
// clang-format on

} // namespace

const ComPaintTool* FindPaintTool(uint32_t type) {
    if (type < kPaintEraser || type >= kPaintTypeCount) return nullptr;
    // Works only while the table lists the types in enum order without gaps: type 1 is entry 0 and
    // type 17 is entry 16. A new type must go into the matching position.
    return &kTools[type - 1];
}

uint32_t PaintTypeOfButton(uint32_t button) {
    // Button ids do not follow the order of the types (2011 comes right after 2008), so they are
    // searched for. The 0 that pads a short button row matches no entry.
    for (const ComPaintTool& tool : kTools)
        if (tool.button == button) return tool.type;
    return 0;
}

ComPaintKind PaintKindOfType(uint32_t type) {
    switch (type) {
    case kPaintEraser:
    case kPaintPen:
    case kPaintBrush:
    case kPaintAirBrush:
        return kPaintKindFreehand;
    case kPaintFill:
    case kPaintFillTransparent:
        return kPaintKindFill;
    case kPaintZoom:
        return kPaintKindZoom;
    default:
        // Relies on the shape types being contiguous from line to ellipse inside; a type added
        // between them becomes a shape without a case of its own.
        return type >= kPaintLine && type <= kPaintEllipseInside ? kPaintKindShape : kPaintKindNone;
    }
}

int32_t AlphaOfTransparency(int32_t transparency) {
    // Multiplying before dividing keeps the precision: 30 gives 70 * 255 / 100 = 178, whereas 70 /
    // 100 would already be 0. The ends map to 255 and 0. Nothing is clamped, so the argument has
    // to be in 0..100.
    return (100 - transparency) * 255 / 100;
}
