/*
 * Draws metafile shapes, text and bitmaps onto a QImage through one QPainter. Logical coordinates
 * pass through logical_to_target(), which combines the world, page and frame transforms from the
 * current state. Most shapes then become paths in target pixels and go to paint(), which either
 * gathers them in an open path bracket or draws them. Each drawing step adds to a running cost
 * with charge(), and once exhausted() is true further drawing is skipped. The clip region is kept
 * in target pixels inside the saved state and is handed to the painter just before each draw.
 */
#include "toolkit/metafile/metafile_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

/// Mapped coordinates beyond this many pixels are clamped (points) or not drawn (shapes).
constexpr double kCoordinateLimit = 1e6;
/// Saved states kept at most; deeper saves are ignored.
constexpr size_t kMaxSavedStates = 1024;
/// The painted area allowed, in multiples of the target's area (plus a fixed share for
/// small targets).
constexpr double kBudgetFactor = 512;
// The fixed share keeps tiny targets usable: a 100 by 100 image gets 16777216 + 512 * 10000 =
// 21897216 units, where the factor alone would give 5120000.
constexpr double kBudgetBase = double(1 << 24);

// The finite test comes first because NaN compares false with both bounds, so clamping alone would
// let it through.
double clamp_coordinate(double v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// The bounds are strict: an edge at exactly kCoordinateLimit fails, and so does any NaN or
// infinite edge.
bool finite_rect(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom()) && std::abs(r.left()) < kCoordinateLimit &&
           std::abs(r.right()) < kCoordinateLimit && std::abs(r.top()) < kCoordinateLimit &&
           std::abs(r.bottom()) < kCoordinateLimit;
}

// Only the low four bits select the line style, so 0x10002 is dotted just like 2. Values without a
// case, such as 6, draw solid.
Qt::PenStyle pen_style(int style) {
    switch (style & 0xF) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Hatch 5 and every value outside 0 to 4 give the diagonal cross.
Qt::BrushStyle hatch_style(int hatch) {
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

/// Pixels per unit of the fixed mapping modes (2 to 6), for a reference device of
/// `pixels` over `millimetres`.
double metric_scale(int mode, double pixels, double millimetres) {
    // Without a physical size the device is taken as 96 pixels per inch. A device of 1920 pixels
    // over 508 mm has about 3.78 pixels per mm, so in mode 3 a length of 1000 units (10 mm) covers
    // about 37.8 pixels.
    const double per_mm = millimetres > 0 ? pixels / millimetres : 96.0 / 25.4;
    switch (mode) {
    case 2:
        return per_mm / 10; // 0.1 mm
    case 3:
        return per_mm / 100; // 0.01 mm
    case 4:
        return per_mm * 0.254; // 0.01 inch
    case 5:
        return per_mm * 0.0254; // 0.001 inch
    default:
        return per_mm * 25.4 / 1440; // twips
    }
}

// Numbers without a stock object here, 9 and those above 17, return an object of type none, which
// select_stock() matches against nothing and so ignores.
MetafileObject stock_object(uint32_t stock) {
    MetafileObject o;
    if (stock <= 5) {
        static const int greys[] = {255, 192, 128, 64, 0};
        o.type = MetafileObject::Type::brush;
        o.style = stock == 5 ? 1 : 0;
        // Stock 5 is the empty brush and has no entry in the five greys, hence the narrower test
        // around the lookup.
        if (stock < 5) o.color = QColor(greys[stock], greys[stock], greys[stock]);
    } else if (stock <= 8) {
        o.type = MetafileObject::Type::pen;
        o.style = stock == 8 ? 5 : 0;
        o.color = stock == 6 ? Qt::white : Qt::black;
    } else if (stock >= 10 && stock <= 17) {
        o.type = MetafileObject::Type::font;
        // The height is positive and so counts as a cell height: at scale 1, text() turns 16 into
        // a font of 14 pixels (16 * 0.85, rounded).
        o.height = 16;
    }
    return o;
}

} // namespace

MetafileCanvas::MetafileCanvas(QImage& target, const MetafileHeader& header)
    : target_(target), painter_(&target), header_(header) {
    // A black pen, a white brush and a stock font are in place from the start, so that drawing
    // works before any object has been selected.
    state_.pen = stock_object(7);
    state_.brush = stock_object(0);
    state_.font = stock_object(13);
    budget_ = kBudgetBase + kBudgetFactor * double(target.width()) * double(target.height());
    if (header.kind == MetafileKind::placeable) {
        // A placeable metafile's logical space is its bounding box until the records
        // set their own window.
        state_.window_org = QPointF(header.box[0], header.box[1]);
        state_.window_ext =
            QSizeF(double(header.box[2]) - header.box[0], double(header.box[3]) - header.box[1]);
        // A box without width or height leaves the flag unset, so page_transform() does not divide
        // by that zero extent.
        state_.window_ext_set = state_.window_ext.width() != 0 && state_.window_ext.height() != 0;
    }
}

MetafileCanvas::~MetafileCanvas() {
    painter_.end();
}

// QTransform products apply their left factor first, so each step below works on the result of the
// one before. For a Windows metafile with window origin (100, 50), extent 200 by 100 and a 400 by
// 200 target, the point (200, 100) moves to (100, 50) and is scaled to (200, 100).
QTransform MetafileCanvas::page_transform() const {
    const MetafileDcState& s = state_;
    if (header_.kind != MetafileKind::enhanced) {
        // Windows metafiles are played with the viewport on the whole target: the window
        // maps onto it.
        QTransform t = QTransform::fromTranslate(-s.window_org.x(), -s.window_org.y());
        if (s.window_ext_set)
            t *= QTransform::fromScale(target_.width() / s.window_ext.width(),
                                       target_.height() / s.window_ext.height());
        return t;
    }
    QTransform t = QTransform::fromTranslate(-s.window_org.x(), -s.window_org.y());
    if (s.map_mode == 7 || s.map_mode == 8) {
        // A zero window extent skips the scaling, which would divide by it. Modes outside 2 to 8,
        // such as 1, also stay unscaled, at one device pixel per unit.
        if (s.window_ext.width() != 0 && s.window_ext.height() != 0)
            t *= QTransform::fromScale(s.viewport_ext.width() / s.window_ext.width(),
                                       s.viewport_ext.height() / s.window_ext.height());
    } else if (s.map_mode >= 2 && s.map_mode <= 6) {
        const double sx = metric_scale(s.map_mode, header_.device_cx, header_.millimetres_cx);
        const double sy = metric_scale(s.map_mode, header_.device_cy, header_.millimetres_cy);
        // The y axis of the metric modes points up while image rows run down, hence the negative
        // vertical scale.
        t *= QTransform::fromScale(sx, -sy);
    }
    // The viewport origin is in device pixels, so it must be added after the scaling.
    t *= QTransform::fromTranslate(s.viewport_org.x(), s.viewport_org.y());
    return t;
}

// With 1920 pixels over 508 mm, one frame unit is about 0.0378 pixels. A frame 5080 units wide is
// then 192 device pixels, which a 384 pixel target doubles.
QTransform MetafileCanvas::frame_to_target() const {
    if (header_.kind != MetafileKind::enhanced) return QTransform();
    // The picture frame (0.01 mm) in reference-device pixels fills the target.
    const double px = header_.millimetres_cx > 0
                          ? double(header_.device_cx) / (header_.millimetres_cx * 100.0)
                          : 96.0 / 2540;
    const double py = header_.millimetres_cy > 0
                          ? double(header_.device_cy) / (header_.millimetres_cy * 100.0)
                          : 96.0 / 2540;
    const double left = header_.frame_left * px;
    const double top = header_.frame_top * py;
    const double width = (header_.frame_right - header_.frame_left) * px;
    const double height = (header_.frame_bottom - header_.frame_top) * py;
    QTransform t = QTransform::fromTranslate(-left, -top);
    // An empty or inverted frame keeps only the shift of its corner, without scaling.
    if (width > 0 && height > 0)
        t *= QTransform::fromScale(target_.width() / width, target_.height() / height);
    return t;
}

// Built anew on each call, so a change to the state takes effect with the next shape. The order
// matters: world, then page, then frame.
QTransform MetafileCanvas::logical_to_target() const {
    return state_.world * page_transform() * frame_to_target();
}

void MetafileCanvas::save() {
    if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

// With three saved states, -1 takes the third and keeps two, while 2 takes the second and keeps
// one. The state restored and all those saved after it are dropped, so none can be restored twice.
void MetafileCanvas::restore(int level) {
    size_t keep;
    if (level < 0) {
        // Widened before the sign change, because the smallest int has no positive counterpart in
        // its own type.
        const size_t back = size_t(-int64_t(level));
        if (back > saved_.size()) return;
        keep = saved_.size() - back;
    } else {
        if (level == 0 || size_t(level) > saved_.size()) return;
        keep = size_t(level) - 1;
    }
    state_ = saved_[keep];
    saved_.resize(keep);
}

// Later records name an object by its slot number, so the lowest free slot must be taken. With a
// full table the object is dropped.
void MetafileCanvas::create_object(const MetafileObject& object) {
    for (MetafileObject& slot : table_) {
        if (slot.type == MetafileObject::Type::none) {
            slot = object;
            // An object of type none would leave the slot looking free, and the next object would
            // take it and shift the numbering. Type other keeps it occupied.
            if (slot.type == MetafileObject::Type::none) slot.type = MetafileObject::Type::other;
            return;
        }
    }
}

void MetafileCanvas::set_object(uint32_t index, const MetafileObject& object) {
    if (index < table_.size()) table_[index] = object;
}

void MetafileCanvas::select_object(uint32_t index) {
    // The high bit marks a stock object: 0x80000005 selects stock object 5, the empty brush.
    if (index & 0x80000000u) {
        select_stock(index & 0x7FFFFFFFu);
        return;
    }
    if (index >= table_.size()) return;
    const MetafileObject& o = table_[index];
    // The state receives a copy, so deleting or replacing the slot later leaves the selected
    // object as it was.
    if (o.type == MetafileObject::Type::pen) state_.pen = o;
    if (o.type == MetafileObject::Type::brush) state_.brush = o;
    if (o.type == MetafileObject::Type::font) state_.font = o;
    // Selecting a region makes it the clip region.
    if (o.type == MetafileObject::Type::region) select_clip(o.region, false, 5);
}

void MetafileCanvas::select_stock(uint32_t stock) {
    const MetafileObject o = stock_object(stock);
    if (o.type == MetafileObject::Type::pen) state_.pen = o;
    if (o.type == MetafileObject::Type::brush) state_.brush = o;
    if (o.type == MetafileObject::Type::font) state_.font = o;
}

// The emptied slot is free again for create_object().
void MetafileCanvas::delete_object(uint32_t index) {
    if (index < table_.size()) table_[index] = MetafileObject{};
}

QPen MetafileCanvas::current_pen() const {
    const MetafileObject& p = state_.pen;
    if (pen_style(p.style) == Qt::NoPen) return QPen(Qt::NoPen);
    const QTransform t = logical_to_target();
    // A pen has a single width, so uneven scales are merged through the area factor: 2 across and
    // 8 down give 4, and a pen 3 units wide becomes 12 pixels.
    const double scale = std::sqrt(std::abs(t.determinant()));
    const double limit = 2.0 * std::max(target_.width(), target_.height()) + 1;
    double width = p.width * scale;
    // Width 0, thin scaled pens and a width that is not finite all end up one pixel wide.
    if (!std::isfinite(width) || width < 1) width = 1;
    QPen pen(p.color, std::min(width, limit), pen_style(p.style), Qt::FlatCap, Qt::MiterJoin);
    // One pixel lines keep flat caps and mitred corners, while wider ones get round caps and
    // joins.
    if (width > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// The order of the tests decides: empty and hatched brushes go by style alone, and everything else
// is a pattern if it has an image and plain colour if not.
QBrush MetafileCanvas::current_brush() const {
    const MetafileObject& b = state_.brush;
    if (b.style == 1) return QBrush(Qt::NoBrush);
    if (b.style == 2) return QBrush(b.color, hatch_style(b.hatch));
    if (b.pattern.isNull()) return QBrush(b.color);
    if (!b.mono) return QBrush(b.pattern);
    // The colour table is set on a copy, so the brush keeps its own bitmap and takes up later
    // changes of the text and background colours.
    QImage coloured = b.pattern;
    coloured.setColorTable({state_.text_color.rgb(), state_.background.rgb()});
    return QBrush(coloured.convertToFormat(QImage::Format_RGB32));
}

// Points are clamped one by one, so a line with one far end is still drawn, where map_path()
// rejects the whole shape.
QPolygonF MetafileCanvas::map_points(const QPolygonF& points) const {
    const QTransform t = logical_to_target();
    QPolygonF mapped;
    mapped.reserve(points.size());
    for (const QPointF& p : points) {
        const QPointF m = t.map(p);
        mapped.append(QPointF(clamp_coordinate(m.x()), clamp_coordinate(m.y())));
    }
    return mapped;
}

// The mapped path is written even when the result is false, so callers must test the result before
// using it.
bool MetafileCanvas::map_path(const QPainterPath& logical, QPainterPath& mapped) const {
    mapped = logical_to_target().map(logical);
    return finite_rect(mapped.boundingRect());
}

void MetafileCanvas::charge(const QRectF& device_bounds) {
    const QRectF visible = device_bounds.intersected(QRectF(target_.rect()));
    // The extra 1 makes shapes outside the target cost something too, so an endless run of them
    // still uses up the budget. A visible 10 by 10 area costs 101.
    spent_ += 1 + std::max(0.0, visible.width()) * std::max(0.0, visible.height());
}

// Must run while the painter has no transform of its own, because the region is in target pixels
// and setClipRegion() reads it through the current transform.
void MetafileCanvas::apply_clip() {
    if (state_.clipped)
        painter_.setClipRegion(state_.clip);
    else
        painter_.setClipping(false);
}

// Expects the shape in target pixels. While a path bracket is open the shape is only gathered, at
// no cost, and is charged when the path is drawn.
void MetafileCanvas::paint(const QPainterPath& shape, bool fill_it, bool stroke_it) {
    if (in_path_) {
        // Lines that go on from where the figure stands continue it, so that a figure
        // drawn segment by segment can be filled.
        if (!path_.isEmpty() && shape.elementCount() > 0 &&
            QPointF(shape.elementAt(0)) == path_.currentPosition())
            path_.connectPath(shape);
        else
            path_.addPath(shape);
        return;
    }
    // Tested before the charge, so the shape that crosses the budget is still drawn whole and the
    // next one is skipped.
    if (exhausted()) return;
    const QPen pen = stroke_it ? current_pen() : QPen(Qt::NoPen);
    // The bounds grow by a full pen width on each side to take in the outline.
    charge(shape.boundingRect().adjusted(-pen.widthF(), -pen.widthF(), pen.widthF(), pen.widthF()));
    apply_clip();
    QPainterPath filled = shape;
    filled.setFillRule(state_.fill_mode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    painter_.setPen(pen);
    painter_.setBrush(fill_it ? current_brush() : QBrush(Qt::NoBrush));
    painter_.drawPath(filled);
}

void MetafileCanvas::line_to(QPointF p) {
    polyline(QPolygonF({state_.position, p}));
    // The position stays in logical units and moves even when the line was only gathered or was
    // skipped.
    state_.position = p;
}

void MetafileCanvas::polyline(const QPolygonF& points) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(map_points(points));
    paint(path, false, true);
}

void MetafileCanvas::polyline_to(const QPolygonF& points) {
    if (points.isEmpty()) return;
    QPolygonF all({state_.position});
    all += points;
    polyline(all);
    state_.position = points.back();
}

void MetafileCanvas::polybezier(const QPolygonF& points, bool to) {
    QPolygonF all;
    if (to) all.append(state_.position);
    all += points;
    // One segment needs four points, counting the start. With fewer, nothing is drawn and the
    // current position stays.
    if (all.size() < 4) return;
    const QPolygonF mapped = map_points(all);
    QPainterPath path(mapped[0]);
    // Each round takes two control points and an end point. Seven points make two segments, while
    // the last two of six points are left out.
    for (qsizetype k = 1; k + 2 < mapped.size(); k += 3)
        path.cubicTo(mapped[k], mapped[k + 1], mapped[k + 2]);
    paint(path, false, true);
    if (to) state_.position = points.back();
}

// All polygons share one path, so the fill mode decides about overlaps: in alternate mode a square
// inside another leaves a hole.
void MetafileCanvas::polygons(const std::vector<QPolygonF>& shapes) {
    QPainterPath path;
    for (const QPolygonF& shape : shapes) {
        if (shape.size() < 2) continue;
        path.addPolygon(map_points(shape));
        path.closeSubpath();
    }
    if (!path.isEmpty()) paint(path, true, true);
}

// The corners may come in either order, hence the normalizing. Mapping a path rather than a
// rectangle keeps the shape right when the transform rotates or shears it.
void MetafileCanvas::rectangle(const QRectF& rect) {
    QPainterPath logical, mapped;
    logical.addRect(rect.normalized());
    if (map_path(logical, mapped)) paint(mapped, true, true);
}

void MetafileCanvas::round_rectangle(const QRectF& rect, QSizeF corner) {
    QPainterPath logical, mapped;
    // The corner gives the full size of the rounding ellipse, and Qt wants radii: 20 by 10 becomes
    // 10 and 5.
    logical.addRoundedRect(rect.normalized(), std::abs(corner.width()) / 2,
                           std::abs(corner.height()) / 2);
    if (map_path(logical, mapped)) paint(mapped, true, true);
}

void MetafileCanvas::ellipse(const QRectF& rect) {
    QPainterPath logical, mapped;
    logical.addEllipse(rect.normalized());
    if (map_path(logical, mapped)) paint(mapped, true, true);
}

// Text inside a path bracket is neither gathered nor drawn.
void MetafileCanvas::text(QPointF at, const QString& text, bool opaque) {
    if (text.isEmpty() || in_path_ || exhausted()) return;
    const bool update = state_.text_align & 1;
    const QTransform t = logical_to_target();
    const QPointF origin = t.map(update ? state_.position : at);
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()) ||
        std::abs(origin.x()) > kCoordinateLimit || std::abs(origin.y()) > kCoordinateLimit)
        return;
    const MetafileObject& f = state_.font;
    // Without rotation or shear this is the plain vertical scale with its sign dropped. At scale 2
    // a height of 20 gives size 40 and a font of 34 pixels, while -20 gives the full 40.
    const double yscale = std::sqrt(t.m12() * t.m12() + t.m22() * t.m22());
    double size = (f.height == 0 ? 16.0 : std::abs(f.height)) * yscale;
    const double limit = 4.0 * std::max(target_.width(), target_.height()) + 16;
    if (!std::isfinite(size) || size < 1) size = 1;
    size = std::min(size, limit);
    QFont font(f.face.isEmpty() ? QStringLiteral("Sans Serif") : f.face);
    // A positive height is the cell height: the character height is a little less.
    font.setPixelSize(std::max(1, int(std::lround(f.height > 0 ? size * 0.85 : size))));
    font.setWeight(QFont::Weight(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strike_out);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double dx = 0;
    // Centring (6) contains the bit for right alignment (2), so it must be tested first. The same
    // holds for 24 and 8 below.
    if ((state_.text_align & 6) == 6)
        dx = -width / 2;
    else if (state_.text_align & 2)
        dx = -width;
    // drawText() places the baseline, so dy is the baseline's distance from the origin: one ascent
    // down for top alignment, 0 for baseline, one descent up for bottom.
    double dy = metrics.ascent();
    if ((state_.text_align & 24) == 24)
        dy = 0;
    else if (state_.text_align & 8)
        dy = -metrics.descent();
    const double height = metrics.ascent() + metrics.descent();
    // A box three times the text's size, with the origin inside, holds unrotated text in every
    // alignment, at the price of charging more than is painted.
    charge(QRectF(origin.x() - width, origin.y() - height, 3 * width, 3 * height));
    apply_clip();
    // Saved after apply_clip() and before the move, so that the shift, rotation, font and pen end
    // with this text.
    painter_.save();
    painter_.translate(origin);
    // Escapement counts tenths of a degree counterclockwise, whereas Qt turns clockwise: 900
    // becomes -90 and the text reads upwards.
    painter_.rotate(-double(f.escapement) / 10.0);
    // Filled under the same rotation as the text, and before it, so the background turns with the
    // letters and stays behind them.
    if (opaque || state_.background_mode == 2)
        painter_.fillRect(QRectF(dx, dy - metrics.ascent(), width, height), state_.background);
    painter_.setFont(font);
    painter_.setPen(state_.text_color);
    painter_.drawText(QPointF(dx, dy), text);
    painter_.restore();
    if (update && yscale > 0) {
        // The current position moves by the text's width, back in logical units.
        const double xscale = std::sqrt(t.m11() * t.m11() + t.m21() * t.m21());
        // Text 50 pixels wide at a horizontal scale of 2 moves the position by 25 units. Only x
        // changes, and a zero scale would divide by zero.
        if (xscale > 0) state_.position.rx() += width / xscale;
    }
}

// A negative width or height of the destination asks for a mirrored image.
void MetafileCanvas::bitmap(const QRectF& dest, const QImage& image, QRectF source) {
    if (image.isNull() || in_path_ || exhausted()) return;
    const QTransform t = logical_to_target();
    const QRectF mapped = t.mapRect(dest.normalized());
    if (!finite_rect(mapped)) return;
    // Cut to the image before any mirroring, because the mirrored place below is worked out from
    // the part that remains.
    source = source.normalized().intersected(QRectF(image.rect()));
    if (source.isEmpty()) return;
    charge(mapped);
    apply_clip();
    QImage shown = image.mirrored(dest.width() < 0, dest.height() < 0);
    // The wanted part has moved with the mirroring: in an image 100 wide, columns 10 to 30 are now
    // found at 70 to 90.
    if (dest.width() < 0) source.moveLeft(image.width() - source.right());
    if (dest.height() < 0) source.moveTop(image.height() - source.bottom());
    painter_.save();
    // The painter maps the image itself, so rotation and shear work. The clip is already set in
    // target pixels by then.
    painter_.setTransform(t);
    painter_.drawImage(dest.normalized(), shown, source);
    painter_.restore();
}

// Draws at once without going through paint(), so it has no outline and is not gathered into an
// open path.
void MetafileCanvas::fill(const QRectF& rect, const QColor* colour) {
    QPainterPath logical, mapped;
    logical.addRect(rect.normalized());
    if (!map_path(logical, mapped) || exhausted()) return;
    charge(mapped.boundingRect());
    apply_clip();
    painter_.fillPath(mapped, colour ? QBrush(*colour) : current_brush());
}

// The whole 32-bit code must match. The two colours are static objects because fill() takes a
// pointer, with null meaning the current brush.
void MetafileCanvas::blit_without_bitmap(uint32_t raster_operation, const QRectF& rect) {
    static const QColor black(Qt::black), white(Qt::white);
    if (raster_operation == 0x00000042u) // BLACKNESS
        fill(rect, &black);
    else if (raster_operation == 0x00FF0062u) // WHITENESS
        fill(rect, &white);
    else if (raster_operation == 0x00F00021u) // PATCOPY
        fill(rect, nullptr);
}

void MetafileCanvas::intersect_clip(const QRectF& rect) {
    const QRectF mapped = logical_to_target().mapRect(rect.normalized());
    if (!finite_rect(mapped)) return;
    // Grows outwards to whole pixels: 10.2 to 20.7 becomes 10 to 21. Under a rotation this is the
    // box around the turned rectangle.
    const QRegion region(mapped.toAlignedRect());
    state_.clip = state_.clipped ? state_.clip.intersected(region) : region;
    state_.clipped = true;
}

void MetafileCanvas::exclude_clip(const QRectF& rect) {
    const QRectF mapped = logical_to_target().mapRect(rect.normalized());
    if (!finite_rect(mapped)) return;
    // There must be a region to cut from, so without a clip the whole target is the start.
    if (!state_.clipped) state_.clip = QRegion(target_.rect());
    state_.clip = state_.clip.subtracted(QRegion(mapped.toAlignedRect()));
    state_.clipped = true;
}

// The painter itself keeps its old clip until the next apply_clip().
void MetafileCanvas::reset_clip() {
    state_.clipped = false;
    state_.clip = QRegion();
}

void MetafileCanvas::AddRegionRect(std::vector<QRect>& rects, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom) {
    const int32_t limit = kMaxMetafileRegionCoordinate;
    left = std::clamp(left, -limit, limit);
    top = std::clamp(top, -limit, limit);
    right = std::clamp(right, -limit, limit);
    bottom = std::clamp(bottom, -limit, limit);
    // This QRect constructor includes its second corner, hence the 1 taken off: edges 0 and 10
    // give pixels 0 to 9. A rectangle wholly beyond the limit collapses in the clamping and is
    // dropped.
    if (right > left && bottom > top)
        rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Too many rectangles give an empty region, not a partial one.
QRegion MetafileCanvas::RegionOf(const std::vector<QRect>& rects) {
    if (rects.size() > kMaxMetafileRegionRects) return QRegion();
    // Pairwise unions keep each step small, where adding one rectangle at a time to a
    // region of many would redo the whole region every time.
    std::vector<QRegion> parts;
    parts.reserve(rects.size());
    for (const QRect& r : rects)
        if (r.isValid()) parts.emplace_back(r);
    // Each round halves the list, with an odd last part carried over: five parts become three,
    // then two, then one.
    while (parts.size() > 1) {
        std::vector<QRegion> merged;
        merged.reserve(parts.size() / 2 + 1);
        for (size_t k = 0; k + 1 < parts.size(); k += 2)
            merged.push_back(parts[k].united(parts[k + 1]));
        if (parts.size() % 2) merged.push_back(parts.back());
        parts = std::move(merged);
    }
    return parts.empty() ? QRegion() : parts.front();
}

void MetafileCanvas::select_clip(const QRegion& region, bool device_units, int mode) {
    if (mode < 1 || mode > 5) return;
    // Device units have already passed the world and page steps, so only the frame step remains
    // for them.
    const QTransform t = device_units ? frame_to_target() : logical_to_target();
    if (!finite_rect(t.mapRect(QRectF(region.boundingRect())))) return;
    // Each rectangle is charged, so that records of large regions end playing too.
    spent_ += double(region.rectCount());
    // Mapped only after the bounds check, since a QRegion holds integer coordinates that a huge
    // transform could overflow.
    combine_clip(t.map(region), mode);
}

void MetafileCanvas::combine_clip(const QRegion& target_region, int mode) {
    // A copy, taken before the clip is overwritten. It lies in target pixels, as the other region
    // must.
    const QRegion current = state_.clipped ? state_.clip : QRegion(target_.rect());
    switch (mode) {
    case 1:
        state_.clip = current.intersected(target_region);
        break;
    case 2:
        state_.clip = current.united(target_region);
        break;
    case 3:
        state_.clip = current.xored(target_region);
        break;
    case 4:
        state_.clip = current.subtracted(target_region);
        break;
    // Both callers let through only modes 1 to 5, so this is mode 5, plain replacement.
    default:
        state_.clip = target_region;
        break;
    }
    // An empty result still counts as a clip region, which is not the same as having none.
    state_.clipped = true;
}

void MetafileCanvas::select_clip_path(int mode) {
    // The bracket is closed and the path emptied before any test, so a bad mode or an oversized
    // path is forgotten too.
    in_path_ = false;
    const QPainterPath shape = path_;
    path_ = QPainterPath();
    if (mode < 1 || mode > 5 || !finite_rect(shape.boundingRect()) || exhausted()) return;
    // The gathered shapes are in target pixels already; each figure's area counts once
    // for the winding rule and flips the area for the alternate rule.
    const Qt::FillRule rule = state_.fill_mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
    QRegion area;
    for (const QPolygonF& figure : shape.toFillPolygons()) {
        // QRegion takes only integer polygons, so curves arrive flattened and corners are rounded
        // to whole pixels.
        const QRegion part(figure.toPolygon(), rule);
        area = rule == Qt::WindingFill ? area.united(part) : area.xored(part);
    }
    charge(shape.boundingRect());
    combine_clip(area, mode);
}

void MetafileCanvas::select_clip_region(uint32_t index) {
    if (index < table_.size() && table_[index].type == MetafileObject::Type::region)
        select_clip(table_[index].region, false, 5);
}

void MetafileCanvas::offset_clip(QPointF offset) {
    if (!state_.clipped) return;
    const QTransform t = logical_to_target();
    // An offset is a distance, so the mapped origin is subtracted to cancel the shift: with scale
    // 2 and shift 30, an offset of 10 gives 50 - 30 = 20 pixels.
    const QPointF moved = t.map(offset) - t.map(QPointF(0, 0));
    // Offsets that would carry the region out of bounds are not followed.
    const QRectF bounds = QRectF(state_.clip.boundingRect()).translated(moved);
    if (!finite_rect(bounds)) return;
    state_.clip.translate(int(std::lround(moved.x())), int(std::lround(moved.y())));
}

// Anything gathered earlier and not yet drawn is discarded.
void MetafileCanvas::begin_path() {
    path_ = QPainterPath();
    in_path_ = true;
}

void MetafileCanvas::close_figure() {
    if (in_path_) path_.closeSubpath();
}

void MetafileCanvas::abort_path() {
    path_ = QPainterPath();
    in_path_ = false;
}

void MetafileCanvas::draw_path(bool fill_it, bool stroke_it) {
    // Must be cleared before paint(), which would otherwise add the shape to the path again and
    // draw nothing.
    in_path_ = false;
    const QPainterPath shape = path_;
    path_ = QPainterPath();
    // Pen, brush, clip and fill mode are those of this moment, while the points keep the transform
    // they were gathered under. A point clamped to the limit fails finite_rect(), and the whole
    // path is then dropped.
    if (!shape.isEmpty() && finite_rect(shape.boundingRect())) paint(shape, fill_it, stroke_it);
}
