/*
 * Turns mouse input on the canvas into brush strokes, shapes, fills and zoom requests. BeginStroke
 * reads the tool's settings and colours through the callbacks in sources_ and branches on the
 * tool's kind: a fill or a zoom is finished at once, while a brush or a shape stays open until
 * MouseUp or CancelStroke. A brush stamps its tip on the target along the pointer's path; a shape
 * is shown as a rubber band and rendered as one stamp at the end. The view is told of progress
 * with parameter 0 for each stamp and 1 for finished work.
 */
#include "composer/canvas/com_paint_engine.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "composer/canvas/composer_view.h"
#include "composer/canvas/tool_cursors.h"
#include "composer/document/com_image.h"
#include "composer/paint/brush_tips.h"
#include "composer/res/com_messages.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "effects/paint_out_fill.h"
#include "platform/messages/wait_cursor.h"

using platform::LPARAM;
using platform::WPARAM;

namespace {

constexpr const char* kIdleText = "For Help, press F1.";

// Widened to 64 bits before subtracting, because the square of a distance above 46340 no longer
// fits in 32 bits.
int64_t squared_distance(dPoint a, dPoint b) {
    const int64_t dx = int64_t(b.x) - a.x;
    const int64_t dy = int64_t(b.y) - a.y;
    return dx * dx + dy * dy;
}

} // namespace

CComPaintEngine::CComPaintEngine() = default;

CComPaintEngine::~CComPaintEngine() = default;

// Asks for the settings anew at each call, so the answers follow the tool now chosen, not the one
// settings_ holds for the stroke.
uint32_t CComPaintEngine::current_type() const {
    if (!sources_.paint_settings) return kPaintNone;
    CComPaintSettings settings;
    sources_.paint_settings(settings);
    return settings.type;
}

bool CComPaintEngine::ToolPaints() const {
    return current_type() != kPaintZoom;
}

bool CComPaintEngine::ToolOnlyClears() const {
    return current_type() == kPaintFillTransparent;
}

bool CComPaintEngine::ToolFills() const {
    const uint32_t type = current_type();
    return type == kPaintFill || type == kPaintFillTransparent;
}

bool CComPaintEngine::ToolSnapsToGrid() const {
    const uint32_t type = current_type();
    return type != kPaintFill && type != kPaintFillTransparent && type != kPaintZoom;
}

// True means that a stroke is open and wants MouseMove and MouseUp. False covers both a refused
// start and the fill and zoom tools, which have done their work by then.
bool CComPaintEngine::BeginStroke(CComposerView& view, CComImage* target,
                                  Qt::KeyboardModifiers flags, dPoint doc, dPoint logical) {
    shape_constrain_ = false;
    control_ = flags & Qt::ControlModifier;
    CComPaintSettings settings;
    const auto kind = ComPaintKind(sources_.paint_settings ? sources_.paint_settings(settings)
                                                           : int32_t(kPaintKindNone));
    uint32_t foreground = 0;
    uint32_t background = 0xFFFFFF;
    if (sources_.palette_colors) sources_.palette_colors(foreground, background);
    // Ctrl swaps the two palette colours for this stroke.
    settings.primary = control_ ? background : foreground;
    settings.secondary = control_ ? foreground : background;
    // The zoom is the one kind that needs no target, as it does not paint.
    if (kind == kPaintKindNone || (kind != kPaintKindZoom && !target)) return false;

    target_ = target;
    brush_.reset();
    shape_.reset();
    settings.x = doc.x;
    settings.y = doc.y;
    settings_ = settings;
    kind_ = kind;
    // The clip is read once here, and the stamps and the shape's rendering use it for the rest of
    // the stroke.
    if (kind != kPaintKindZoom) target_->GetBoundRect(clip_);

    bool started = false;
    switch (kind) {
    case kPaintKindFreehand:
        started = start_brush(view, doc);
        break;
    case kPaintKindShape:
        shape_ = CreatePaintShape(settings_);
        // Relies on the order of the type numbers: from kPaintRect upwards, Shift forces equal
        // sides, while the shapes below it may also lock to an axis.
        shape_constrain_ = settings_.type >= kPaintRect;
        started = shape_ != nullptr;
        break;
    case kPaintKindFill:
        run_fill(view, doc);
        return false;
    case kPaintKindZoom: {
        // Alt asks for -1 and takes precedence over Ctrl, which asks for 0; a plain click asks for
        // 1.
        const int direction = (flags & Qt::AltModifier)       ? -1
                              : (flags & Qt::ControlModifier) ? 0
                                                              : 1;
        platform::SendMessage(&view, WM_COM_ZOOMAT, WPARAM(intptr_t(direction)),
                              platform::MakeLParam(doc.x, doc.y));
        return false;
    }
    default:
        return false;
    }
    if (!started) return false;
    // Two coordinate systems are kept side by side: logical points for the rubber band, document
    // points for painting and the status text.
    start_ = end_ = logical;
    start_doc_ = last_ = doc;
    set_tool_name(settings_.type);
    show_stroke_status(false);
    return true;
}

bool CComPaintEngine::start_brush(CComposerView& view, dPoint doc) {
    brush_ = CreatePaintBrush(settings_);
    if (!brush_) return false;
    const float quarter = float(settings_.size) * 0.25f;
    // Holds a squared distance, so comparisons need no square root. Stamps lie a quarter of the
    // brush size apart: size 20 gives 5 pixels, stored as 25. The minimum of 1 keeps small brushes
    // at one pixel.
    spacing_ = std::max(1.0f, quarter * quarter);
    dDirectImage* tip = brush_->MakeTip();
    if (!tip) {
        brush_.reset();
        return false;
    }
    target_->SetBrush(tip, settings_.type == kPaintEraser ? 1 : 0);
    // Stamping at the press makes a click without movement leave a mark.
    if (brush_->IntersectsClip(clip_, doc.x, doc.y)) stamp(view, doc);
    return true;
}

void CComPaintEngine::stamp(CComposerView& view, dPoint point) {
    target_->AddStrokePoint(point, brush_->TipRect(point.x, point.y));
    platform::PostMessage(&view, WM_COM_PAINTPROGRESS, 0, 0);
}

// Walks pixel by pixel from last_ to the new point with Bresenham's integer line and stamps
// whenever the distance from the previous stamping place reaches the spacing. From (0,0) to (12,0)
// with spacing_ 25 it stamps at x = 5 and 10, then at the end point 12. The caller must set last_
// afterwards.
void CComPaintEngine::walk_to(CComposerView& view, dPoint to) {
    dPoint anchor = last_;
    dPoint at = last_;
    const int32_t dx = std::abs(to.x - at.x);
    const int32_t dy = std::abs(to.y - at.y);
    const int32_t sx = to.x >= at.x ? 1 : -1;
    const int32_t sy = to.y >= at.y ? 1 : -1;
    const bool x_major = dx >= dy;
    const int32_t major = x_major ? dx : dy;
    const int32_t minor = x_major ? dy : dx;
    // For a step of 4 by 2 the error starts at 0, so y advances on the first and third of the four
    // x steps and the walk ends exactly on the target.
    int32_t error = 2 * minor - major;
    for (int32_t step = 0; step < major; ++step) {
        if (x_major)
            at.x += sx;
        else
            at.y += sy;
        if (float(squared_distance(anchor, at)) >= spacing_) {
            if (brush_->IntersectsClip(clip_, at.x, at.y)) stamp(view, at);
            // The anchor advances even where the tip misses the clip, so the spacing stays regular
            // when the stroke comes back inside.
            anchor = at;
        }
        if (error >= 0) {
            if (x_major)
                at.y += sy;
            else
                at.x += sx;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
    }
    if (brush_->IntersectsClip(clip_, to.x, to.y)) stamp(view, to);
}

void CComPaintEngine::MouseMove(CComposerView& view, Qt::KeyboardModifiers flags, dPoint doc,
                                dPoint logical) {
    if (kind_ == kPaintKindFreehand && brush_) {
        // Shorter moves leave last_ alone, so they add up. With spacing_ 25, a move from 0 to 3
        // does nothing, and the next one to 6 walks the whole way from 0.
        if (float(squared_distance(last_, doc)) >= spacing_) {
            walk_to(view, doc);
            last_ = doc;
        }
        show_stroke_status(false);
    } else if (kind_ == kPaintKindShape && shape_) {
        const dPoint end =
            (flags & Qt::ShiftModifier) ? ConstrainEnd(start_, logical, shape_constrain_) : logical;
        // A constrained end often stays put while the pointer moves, and then no repaint is
        // needed.
        if (end.x != end_.x || end.y != end_.y) {
            end_ = end;
            view.viewport()->update();
        }
        last_ = doc;
        show_stroke_status(false);
    }
}

void CComPaintEngine::MouseUp(CComposerView& view, Qt::KeyboardModifiers flags, dPoint doc,
                              dPoint logical) {
    if (kind_ == kPaintKindFreehand && brush_) {
        if (float(squared_distance(last_, doc)) >= spacing_) {
            walk_to(view, doc);
            last_ = doc;
        }
        // Ends the stroke on the target before the view hears that the work is finished.
        target_->EndStroke();
        platform::SendMessage(&view, WM_COM_PAINTPROGRESS, 1, 0);
    } else if (kind_ == kPaintKindShape && shape_) {
        dPoint end = doc;
        if (flags & Qt::ShiftModifier) {
            // The constraint is applied in logical coordinates, as for the rubber band, and
            // converted afterwards, so the painted shape matches the one last shown.
            end = ConstrainEnd(start_, logical, shape_constrain_);
            view.LogicalToDocPoint(end);
        }
        end_shape(view, end);
    }
    // MouseMove, MouseUp and the rubber band test these pointers along with the kind, so dropping
    // them is what closes the stroke; kind_ keeps its value.
    brush_.reset();
    shape_.reset();
    show_stroke_status(true);
}

void CComPaintEngine::end_shape(CComposerView& view, dPoint end) {
    // The rubber band goes with the shape at the next repaint.
    view.viewport()->update();
    shape_->SetEndPoint(end.x, end.y);
    RECT where;
    dDirectImage* image = shape_->Render(clip_, where);
    // With no image to stamp, the target is left as it was, and the repaint requested above still
    // removes the rubber band.
    if (!image) return;
    target_->SetBrush(image, 0);
    // The stamp's centre minus half its size must land on the rectangle's left and top;
    // halving the sum of left and right would truncate toward zero at negative places.
    const dPoint centre(where.left + (where.right - where.left) / 2,
                        where.top + (where.bottom - where.top) / 2);
    // For left -5 and right 0 the centre is -3, and taking off half the width, 2, leads back to
    // -5.
    target_->AddStrokePoint(centre, where);
    target_->EndStroke();
    platform::SendMessage(&view, WM_COM_PAINTPROGRESS, 1, 0);
}

void CComPaintEngine::CancelStroke() {
    brush_.reset();
    shape_.reset();
    target_ = nullptr;
    show_stroke_status(true);
}

// Adds another airbrush stamp at the last point without any pointer movement. False means that
// nothing was stamped: another tool, no open stroke, or a tip outside the clip.
bool CComPaintEngine::RepeatStamp(CComposerView& view) {
    if (settings_.type != kPaintAirBrush || !brush_ ||
        !brush_->IntersectsClip(clip_, last_.x, last_.y))
        return false;
    stamp(view, last_);
    return true;
}

void CComPaintEngine::run_fill(CComposerView& view, dPoint doc) {
    platform::CWaitCursor wait;
    dDirectImage* source = target_->GetImage(kShownImage);
    if (!source) return;
    const dPoint origin = target_->GetPosition();
    // The fill works in the image's own pixels, so the image's position is subtracted; a click
    // outside the image fills nothing.
    const dPoint seed(doc.x - origin.x, doc.y - origin.y);
    if (seed.x < 0 || seed.y < 0 || seed.x >= source->width() || seed.y >= source->height()) return;
    dDirectImagePtr fill(MakeClearImage(source->width(), source->height()));
    if (!fill) return;
    const uint32_t c = settings_.primary;
    // The palette colour has red in its lowest byte, whereas ARGB takes alpha, red, green and blue
    // in turn.
    const ARGB colour(255, uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF));
    dCreatePaintOutImage(source, fill.get(), seed, colour, settings_.tolerance, 0);
    const bool transparent = settings_.type == kPaintFillTransparent;
    if (transparent)
        for (int32_t y = 0; y < fill->height(); ++y) {
            // Inverting whole pixels turns the alpha round as well: 255 becomes 0 and 0 becomes
            // 255, so filled and unfilled places change roles before compositing.
            uint32_t* row = fill->pixels(y);
            for (int32_t x = 0; x < fill->width(); ++x)
                row[x] = ~row[x];
        }
    target_->CompositeOver(fill.get(), uint8_t(AlphaOfTransparency(settings_.transparency)), clip_,
                           transparent);
    platform::SendMessage(&view, WM_COM_PAINTPROGRESS, 1, 0);
}

// Shortens the longer side to the shorter one, or locks to an axis when square is false and one
// side is under half the other. From (0,0), the end (10,4) becomes (10,0), or (4,4) with square
// set; (10,6) becomes (6,6).
dPoint CComPaintEngine::ConstrainEnd(dPoint start, dPoint end, bool square) {
    const int32_t dx = end.x - start.x;
    const int32_t dy = end.y - start.y;
    const int32_t ax = std::abs(dx);
    const int32_t ay = std::abs(dy);
    // An end already on an axis or a diagonal is kept, even when square is set.
    if (dx == 0 || dy == 0 || ax == ay) return end;
    if (!square && std::min(ax, ay) * 2 < std::max(ax, ay)) {
        if (ay < ax)
            end.y = start.y;
        else
            end.x = start.x;
        return end;
    }
    // Keeps the drag in its quadrant: from (0,0), the end (10,-6) becomes (6,-6).
    const bool same_sign = (dx > 0) == (dy > 0);
    if (ax < ay)
        end.y = same_sign ? start.y + dx : start.y - dx;
    else
        end.x = same_sign ? start.x + dy : start.x - dy;
    return end;
}

void CComPaintEngine::DrawRubberBand(QPainter& painter, dPoint scroll) const {
    if (kind_ != kPaintKindShape || !shape_) return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // A pen of width 0 is cosmetic and stays one pixel wide under any painter scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Subtracting the scroll position turns logical points into places in the visible part of the
    // view.
    shape_->DrawRubberBand(painter, start_.x - scroll.x, start_.y - scroll.y, end_.x - scroll.x,
                           end_.y - scroll.y);
    painter.restore();
}

bool CComPaintEngine::SetToolCursor(QWidget* widget, bool alt) const {
    const uint32_t type = current_type();
    const ComPaintTool* tool = FindPaintTool(type);
    if (!tool || !widget) return false;
    // The zoom's two magnifiers are kept under the numbers of its two cursors.
    const uint32_t key = type == kPaintZoom ? (alt ? 150 : 151) : tool->icon;
    // Cursors are built at first use and kept by key. Another tool's icon number must not be 150
    // or 151, or it would get a magnifier.
    auto at = cursors_.find(key);
    if (at == cursors_.end()) {
        const QCursor cursor = key == 150   ? ZoomOutCursor()
                               : key == 151 ? ZoomInCursor()
                                            : PaintToolCursor(tool->icon);
        at = cursors_.emplace(key, cursor).first;
    }
    widget->setCursor(at->second);
    return true;
}

void CComPaintEngine::set_tool_name(uint32_t type) {
    const ComPaintTool* tool = FindPaintTool(type);
    tool_name_ = tool ? QString::fromUtf8(tool->name) : QString();
    // Fill, zoom and unknown types leave the format as the last brush or shape set it.
    const ComPaintKind kind = PaintKindOfType(type);
    if (kind == kPaintKindFreehand)
        point_format_ = true;
    else if (kind == kPaintKindShape)
        point_format_ = false;
}

void CComPaintEngine::show_stroke_status(bool clear) {
    // A brush shows its latest point, a shape its start and its latest point; the idle text
    // replaces both when the stroke ends or the tool has no name.
    if (clear || tool_name_.isEmpty()) return show_text(QString::fromUtf8(kIdleText));
    const QByteArray name = tool_name_.toUtf8();
    if (point_format_)
        show_text(QString::asprintf("%s : (%d,%d)", name.constData(), last_.x, last_.y));
    else
        show_text(QString::asprintf("%s : (%d,%d) -> (%d,%d)", name.constData(), start_doc_.x,
                                    start_doc_.y, last_.x, last_.y));
}

void CComPaintEngine::ShowHoverStatus(dPoint doc, bool show) {
    // Refreshes the stored name even when the text is to be hidden, so it follows a change of tool
    // between strokes.
    set_tool_name(current_type());
    if (!show || tool_name_.isEmpty()) return show_text(QString::fromUtf8(kIdleText));
    show_text(QString::asprintf("%s : (%d,%d)", tool_name_.toUtf8().constData(), doc.x, doc.y));
}

void CComPaintEngine::show_text(const QString& text) const {
    if (sources_.status_text) sources_.status_text(text);
}
