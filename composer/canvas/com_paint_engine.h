#pragma once
// The paint tool's state machine. The composer view drives it in paint mode: the press,
// the moves while the mouse is held, the release, the air brush's repeat timer, the cursor
// and the status text while the pointer hovers. At each press it takes the Paint Tool bar's
// settings and the palette's colours and then runs a freehand stroke (a tip stamped along
// the pointer's path), a shape (a rubber band while dragging, one stamp at the release), a
// flood fill, or a zoom.
//
// Pixels reach the picture only through its stroke interface: the engine queues stamp
// points with the document rectangle each one changes, and asks the view to repaint them
// with WM_COM_PAINTPROGRESS (posted once per stamp, sent at the end of a stroke).

#include <QCursor>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "composer/paint/com_paint_brush.h"
#include "composer/paint/com_paint_shape.h"
#include "composer/paint/paint_settings.h"
#include "core/model/dib_types.h"
#include "core/model/geometry.h"

class CComImage;
class CComposerView;
class QPainter;
class QWidget;

/// Where the engine takes its settings and colours from, and where its texts go.
struct PaintEngineSources {
    /// Fills the bar's part of the settings and gives the kind; absent: no tool.
    std::function<int32_t(CComPaintSettings&)> paint_settings;
    /// The palette's foreground and background colours (0x00BBGGRR); absent: black, white.
    std::function<void(uint32_t& foreground, uint32_t& background)> palette_colors;
    /// Shows a text in the status bar.
    std::function<void(const QString&)> status_text;
};

class CComPaintEngine {
  public:
    CComPaintEngine();
    virtual ~CComPaintEngine();
    CComPaintEngine(const CComPaintEngine&) = delete;
    CComPaintEngine& operator=(const CComPaintEngine&) = delete;

    void SetSources(PaintEngineSources sources) { sources_ = std::move(sources); }

    /// A press at a document point and its logical point: true when a stroke or a shape
    /// started and the view must hold the mouse until the release. Fills and zooms act
    /// here and give false; so does a press without a tool or, for a painting tool,
    /// without a target.
    bool BeginStroke(CComposerView& view, CComImage* target, Qt::KeyboardModifiers flags,
                     dPoint doc, dPoint logical);
    /// A move while the view holds the mouse.
    void MouseMove(CComposerView& view, Qt::KeyboardModifiers flags, dPoint doc, dPoint logical);
    /// The release: the stroke's last stamps, or the shape rendered and stamped once.
    void MouseUp(CComposerView& view, Qt::KeyboardModifiers flags, dPoint doc, dPoint logical);
    /// One more air-brush stamp at the last point; false when there is nothing to stamp,
    /// which stops the view's timer.
    bool RepeatStamp(CComposerView& view);
    /// Sets the cursor of the bar's current type on `widget`; false for no type.
    bool SetToolCursor(QWidget* widget, bool alt) const;
    /// The hovered tool and document point in the status bar; the idle text without `show`.
    void ShowHoverStatus(dPoint doc, bool show);
    /// Whether the bar's current tool needs a picture (every tool but the zoom).
    bool ToolPaints() const;
    /// Whether the current tool only takes colour away (the transparency fill): on a clear
    /// new layer it has nothing to change.
    bool ToolOnlyClears() const;
    /// Whether the current tool is one of the fills, which are done at the press.
    bool ToolFills() const;
    /// Whether the bar's current tool follows the grid (not the fills and the zoom).
    bool ToolSnapsToGrid() const;

    /// Forgets the running stroke or shape without touching its picture, which may be gone.
    void CancelStroke();
    /// The picture of the current or last press.
    const CComImage* GetTarget() const { return target_; }
    /// The settings of the current or last press.
    const CComPaintSettings& GetSettings() const { return settings_; }
    /// The running shape's rubber band, drawn inverting in client coordinates (logical
    /// minus `scroll`); nothing outside a shape.
    void DrawRubberBand(QPainter& painter, dPoint scroll) const;

    /// The Shift constraint of a shape's end against its start (logical points): the
    /// straight line snaps to an axis when the smaller difference is under half the larger;
    /// otherwise, and always when `square`, the larger difference is cut to the smaller.
    static dPoint ConstrainEnd(dPoint start, dPoint end, bool square);

  private:
    /// The bar's current type; 0 without a bar.
    uint32_t current_type() const;
    bool start_brush(CComposerView& view, dPoint doc);
    /// Stamps from the last point to `to` along the pixels between them.
    void walk_to(CComposerView& view, dPoint to);
    /// Queues a stamp at `point` and asks the view to repaint it.
    void stamp(CComposerView& view, dPoint point);
    void run_fill(CComposerView& view, dPoint doc);
    /// Renders the shape up to `end` (document) and stamps it once.
    void end_shape(CComposerView& view, dPoint end);
    void set_tool_name(uint32_t type);
    void show_stroke_status(bool clear);
    void show_text(const QString& text) const;

    PaintEngineSources sources_;
    CComImage* target_ = nullptr;
    std::unique_ptr<CComPaintBrush> brush_;
    std::unique_ptr<CComPaintShape> shape_;
    CComPaintSettings settings_;
    RECT clip_ = {0, 0, 0, 0};
    float spacing_ = 1.0f;
    bool shape_constrain_ = false;
    bool control_ = false;
    ComPaintKind kind_ = kPaintKindNone;
    dPoint start_ = {0, 0};
    dPoint end_ = {0, 0};
    dPoint start_doc_ = {0, 0};
    dPoint last_ = {0, 0};
    QString tool_name_;
    bool point_format_ = false;
    /// The tools' cursors by picture, made on first use.
    mutable std::map<uint32_t, QCursor> cursors_;
};
