/*
 * Rasterises a dragged line, rectangle or ellipse in two stages. The shape keeps two document
 * points and bounds derived from them; its virtual draw methods paint coverage in coordinates
 * relative to those bounds. Render clips the bounds, draws an outline mask and an inside mask as
 * the mode asks, and colours one image from them. The bounds must be current before Render runs,
 * which is why the concrete constructors and SetEndPoint call UpdateBounds. The rubber band
 * bypasses the masks and draws straight from the points it is given.
 */
#include "composer/paint/com_paint_shape.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "composer/paint/brush_tips.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"

namespace {

/// The rectangle a GDI-style figure between two points covers, as pixel edges: from the
/// smaller coordinate to the larger one, the larger excluded.
QRectF figure_edges(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Either point may be the upper left one: (8, 3) and (2, 7) give left 2, top 3, width 6 and
    // height 4, so a drag in any direction yields the same figure.
    const int32_t left = std::min(x1, x2);
    const int32_t top = std::min(y1, y2);
    return QRectF(left, top, std::max(x1, x2) - left, std::max(y1, y2) - top);
}

/// The same figure as the line its outline pen is centred on: through the pixel centres
/// of its first and last columns and rows.
QRectF outline_path(const QRectF& edges) {
    // Edges from 2 to 8 become a line from 2.5 to 7.5, the centres of columns 2 and 7. The lower
    // limit of 0 keeps a figure without extent from getting a negative size.
    return QRectF(edges.left() + 0.5, edges.top() + 0.5, std::max(0.0, edges.width() - 1),
                  std::max(0.0, edges.height() - 1));
}

} // namespace

// Integer division makes the corner 0 when either side is shorter than 4. A 40 x 12 figure gives
// min(10, 3) = 3, which is drawn with a radius of 1.5.
int32_t RoundCorner(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::min(std::abs(x2 - x1) / 4, std::abs(y2 - y1) / 4);
}

// The bounds stay zero here, so a derived constructor has to call UpdateBounds before the shape
// can be rendered.
CComPaintShape::CComPaintShape(const CComPaintSettings& settings, bool round, int32_t mode)
    : pen_width(settings.size), transparency(settings.transparency),
      alpha(AlphaOfTransparency(settings.transparency)), round(round), x1(settings.x),
      y1(settings.y), x2(settings.x), y2(settings.y), colour1(settings.primary),
      colour2(settings.secondary), mode(mode) {}

void CComPaintShape::UpdateBounds() {
    // A pen of 3 gives a margin of 2 + 5 = 7, so x from 10 to 30 yields left 3 and width 34. The
    // margin leaves room for the half of the pen that lies outside the points.
    const auto margin = int32_t(std::ceil(pen_width * 0.5)) + 5;
    left = std::min(x1, x2) - margin;
    top = std::min(y1, y2) - margin;
    width = std::max(x1, x2) - std::min(x1, x2) + 2 * margin;
    height = std::max(y1, y2) - std::min(y1, y2) + 2 * margin;
}

void CComPaintShape::DrawOutline(QPainter&) const {}

void CComPaintShape::DrawFill(QPainter&) const {}

void CComPaintShape::SetEndPoint(int32_t x, int32_t y) {
    x2 = x;
    y2 = y;
    UpdateBounds();
}

// Keeps the points in drag order, so right may be less than left. Callers read the four edges,
// which return the points exactly; width() would add one because a QRect built from two points
// includes both.
QRect CComPaintShape::relative_rect() const {
    return QRect(QPoint(x1 - left, y1 - top), QPoint(x2 - left, y2 - top));
}

void CComPaintShape::set_outline_pen(QPainter& painter) const {
    // White serves only as an opaque colour, since the mask stores nothing but alpha. The miter
    // join keeps the corners of a thick rectangle sharp.
    QPen pen(Qt::white, pen_width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

void CComPaintShape::set_fill_brush(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
}

namespace {

/// The coverage of one drawing over the clipped part of the bounds.
QImage draw_mask(const CComPaintShape& shape, int32_t ox, int32_t oy, int32_t w, int32_t h,
                 bool fill) {
    QImage mask(w, h, QImage::Format_Alpha8);
    if (mask.isNull()) return mask;
    // A new QImage has undefined contents, so without this the undrawn pixels could count as
    // covered.
    mask.fill(0);
    QPainter painter(&mask);
    // Without antialiasing a pixel is either fully covered or untouched, so the test for non-zero
    // in covered() does not thicken the edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Moves the clipped part to the mask's origin: with bounds starting at 3 and a clip at 13, ox
    // is 10 and the shape's column 10 lands in mask column 0.
    painter.translate(-ox, -oy);
    if (fill)
        shape.DrawFill(painter);
    else
        shape.DrawOutline(painter);
    painter.end();
    return mask;
}

// A null mask stands for a part that the mode leaves out, so Render can query both masks for every
// pixel.
bool covered(const QImage& mask, int32_t x, int32_t y) {
    return !mask.isNull() && mask.constScanLine(y)[x] != 0;
}

} // namespace

dDirectImage* CComPaintShape::Render(const RECT& clip, RECT& out) const {
    const RECT r = {std::max(left, clip.left), std::max(top, clip.top),
                    std::min(left + width, clip.right), std::min(top + height, clip.bottom)};
    // Leaves `out` unchanged when nothing is visible. It is filled before the masks and the image
    // are made, so only a non-null result tells the caller that the rectangle has an image.
    if (r.right <= r.left || r.bottom <= r.top) return nullptr;
    out = r;
    const int32_t ox = r.left - left;
    const int32_t oy = r.top - top;
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    const QImage outline = mode == kShapeInside ? QImage() : draw_mask(*this, ox, oy, w, h, false);
    const QImage inside = mode == kShapeOutline ? QImage() : draw_mask(*this, ox, oy, w, h, true);
    // A null mask is normal for a part the mode skips, but means failure for one it asked for, so
    // each check is paired with the mode.
    if ((mode != kShapeInside && outline.isNull()) || (mode != kShapeOutline && inside.isNull()))
        return nullptr;
    dDirectImagePtr image(MakeClearImage(w, h));
    if (!image) return nullptr;
    const uint32_t outline_pixel = TipPixel(colour1, alpha);
    const uint32_t inside_pixel = TipPixel(colour2, alpha);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = image->pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            // The outline is tested first and wins where the two masks overlap. Each pixel takes
            // one colour with one alpha, so a translucent frame does not blend with the inside.
            if (covered(outline, x, y))
                row[x] = outline_pixel;
            else if (covered(inside, x, y))
                row[x] = inside_pixel;
        }
    }
    return image.release();
}

CComLineShape::CComLineShape(const CComPaintSettings& settings)
    : CComPaintShape(settings, settings.round != 0, kShapeOutline) {
    colour2 = 0xFFFFFF;
    UpdateBounds();
}

void CComLineShape::DrawOutline(QPainter& painter) const {
    // Sets its own pen instead of the shared one because the ends of a line follow the round
    // setting.
    QPen pen(Qt::white, pen_width, Qt::SolidLine, round ? Qt::RoundCap : Qt::SquareCap,
             Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    const QRect rect = relative_rect();
    // Adding half a pixel runs the line through the centres of the end pixels.
    painter.drawLine(QPointF(rect.left() + 0.5, rect.top() + 0.5),
                     QPointF(rect.right() + 0.5, rect.bottom() + 0.5));
}

void CComLineShape::DrawRubberBand(QPainter& painter, int32_t ax, int32_t ay, int32_t bx,
                                   int32_t by) const {
    if (ax == bx && ay == by) return;
    painter.drawLine(ax, ay, bx, by);
}

CComRectShape::CComRectShape(const CComPaintSettings& settings, bool round, int32_t mode)
    : CComPaintShape(settings, round, mode) {
    UpdateBounds();
}

namespace {

void draw_rect_figure(QPainter& painter, const QRectF& rect, bool round, int32_t corner) {
    if (round)
        painter.drawRoundedRect(rect, corner / 2.0, corner / 2.0);
    else
        painter.drawRect(rect);
}

} // namespace

void CComRectShape::DrawOutline(QPainter& painter) const {
    set_outline_pen(painter);
    const QRect p = relative_rect();
    const QRectF edges = figure_edges(p.left(), p.top(), p.right(), p.bottom());
    // The corner comes from document points, though the figure is relative; only differences
    // count, so the offset of the bounds cancels out.
    draw_rect_figure(painter, outline_path(edges), round, RoundCorner(x1, y1, x2, y2));
}

void CComRectShape::DrawFill(QPainter& painter) const {
    set_fill_brush(painter);
    const QRect p = relative_rect();
    // The inside uses the full pixel edges, not the inset outline path, because without a pen
    // nothing else would cover the last column and row.
    draw_rect_figure(painter, figure_edges(p.left(), p.top(), p.right(), p.bottom()), round,
                     RoundCorner(x1, y1, x2, y2));
}

void CComRectShape::DrawRubberBand(QPainter& painter, int32_t ax, int32_t ay, int32_t bx,
                                   int32_t by) const {
    draw_rect_figure(painter, outline_path(figure_edges(ax, ay, bx, by)), round,
                     RoundCorner(ax, ay, bx, by));
}

CComEllipseShape::CComEllipseShape(const CComPaintSettings& settings, int32_t mode)
    : CComPaintShape(settings, true, mode) {
    UpdateBounds();
}

void CComEllipseShape::DrawOutline(QPainter& painter) const {
    set_outline_pen(painter);
    const QRect p = relative_rect();
    painter.drawEllipse(outline_path(figure_edges(p.left(), p.top(), p.right(), p.bottom())));
}

void CComEllipseShape::DrawFill(QPainter& painter) const {
    set_fill_brush(painter);
    const QRect p = relative_rect();
    painter.drawEllipse(figure_edges(p.left(), p.top(), p.right(), p.bottom()));
}

void CComEllipseShape::DrawRubberBand(QPainter& painter, int32_t ax, int32_t ay, int32_t bx,
                                      int32_t by) const {
    painter.drawEllipse(outline_path(figure_edges(ax, ay, bx, by)));
}

std::unique_ptr<CComPaintShape> CreatePaintShape(const CComPaintSettings& settings) {
    // Corner style comes from this setting and not from the type, so plain and round rectangle
    // types can share a case and differ only by mode.
    const bool round = settings.round != 0;
    switch (settings.type) {
    case kPaintLine:
        return std::make_unique<CComLineShape>(settings);
    case kPaintRect:
    case kPaintRoundRect:
        return std::make_unique<CComRectShape>(settings, round, kShapeOutline);
    case kPaintFilledRect:
    case kPaintFilledRoundRect:
        return std::make_unique<CComRectShape>(settings, round, kShapeOutlineAndInside);
    case kPaintRectInside:
    case kPaintRoundRectInside:
        return std::make_unique<CComRectShape>(settings, round, kShapeInside);
    case kPaintEllipse:
        return std::make_unique<CComEllipseShape>(settings, kShapeOutline);
    case kPaintFilledEllipse:
        return std::make_unique<CComEllipseShape>(settings, kShapeOutlineAndInside);
    case kPaintEllipseInside:
        return std::make_unique<CComEllipseShape>(settings, kShapeInside);
    default:
        return nullptr;
    }
}
