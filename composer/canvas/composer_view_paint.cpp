// Paint mode of the canvas: a press starts a stroke, a shape, a fill or a zoom through the
// paint engine, the moves and the release while the button is held continue and end it,
// and the air brush's timer stamps again while the pointer rests. Every stroke is one undo
// step holding the picture as it was before.

#include <memory>

#include "composer/canvas/canvas_grid.h"
#include "composer/canvas/composer_view.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_actions.h"
#include "composer/settings/com_preferences.h"

namespace {

constexpr uint32_t kRepeatTimer = 1;
constexpr uint32_t kRepeatInterval = 20;

} // namespace

void CComposerView::bind_paint() {
    timers_ = new platform::WindowTimers([this](uint32_t id) { OnTimer(id); }, this);
    PaintEngineSources sources;
    sources.paint_settings = [this](CComPaintSettings& settings) {
        return hooks_.paint_settings ? hooks_.paint_settings(settings) : int32_t(kPaintKindNone);
    };
    sources.palette_colors = [this](uint32_t& foreground, uint32_t& background) {
        if (hooks_.palette_colors) hooks_.palette_colors(foreground, background);
    };
    sources.status_text = [this](const QString& text) { ShowStatusText(text); };
    paint_engine_.SetSources(std::move(sources));
}

void CComposerView::ShowStatusText(const QString& text) {
    // The message pane, where the progress of long work writes too: a message of the status
    // bar's own would hide that pane for as long as it is shown.
    if (hooks_.set_pane_text) hooks_.set_pane_text(0, text);
}

void CComposerView::paint_points(QPoint client, Qt::KeyboardModifiers modifiers, bool snaps,
                                 dPoint& doc, dPoint& logical) const {
    doc = dPoint(client.x(), client.y());
    ClientToDocPoint(doc);
    const dPoint scroll = GetScrollPosition();
    logical = dPoint(client.x() + scroll.x, client.y() + scroll.y);
    if (!(ThePreferences().grid_state & kGridSnap) || !snaps || (modifiers & Qt::AltModifier))
        return;
    SnapToGrid(doc, GetGridSettings(ThePreferences()).size);
    logical = doc;
    DocToLogicalPoint(logical);
}

void CComposerView::paint_press(QPoint client, Qt::KeyboardModifiers modifiers) {
    CComposerDoc* doc = GetDocument();
    if (!doc) return;
    CComObList& selection = doc->GetSelection();
    const bool paints = paint_engine_.ToolPaints();
    if (paints && selection.GetCount() == 0) {
        // The new layer would be clear: a fill that only takes colour away would change no
        // pixel and leave an invisible picture behind.
        if (paint_engine_.ToolOnlyClears()) return;
        // The new layer's insertion waits in the pending step: the stroke's own actions join
        // it, so the user's one press is one step to undo.
        const dSize canvas = doc->GetCanvasSize();
        if (CComImage* layer = doc->AddImageObject(canvas.w, canvas.h, 0, 0, true)) {
            doc->SelectObject(layer, this, true);
            UpdateTracker(true);
        }
    }
    if (selection.GetCount() > 1) {
        mode_ = kModeSelect;
        UpdateTracker(true);
        return;
    }
    stroke_snaps_ = paint_engine_.ToolSnapsToGrid();
    dPoint point(0, 0);
    dPoint logical(0, 0);
    paint_points(client, modifiers, stroke_snaps_, point, logical);

    CComImage* image = nullptr;
    if (paints) {
        image = selection.GetCount() == 1 ? dynamic_cast<CComImage*>(selection.GetHead()) : nullptr;
        if (!image) return;
        if (CComImage* replacement = doc->RasterizeObject(image, false)) {
            doc->SelectObject(replacement, this, false);
            image = replacement;
        }
        auto before = std::make_unique<CComUndoImageRect>(image, nullptr);
        const CComUndoImageRect& fill = *before;
        doc->AddUndoAction(std::move(before));
        // A fill is done at the press. One that changes no pixel is taken back whole, the
        // picture's rasterised copy (or a new layer) with it, and leaves no step.
        if (paint_engine_.ToolFills()) {
            paint_engine_.BeginStroke(*this, image, modifiers, point, logical);
            if (fill.PixelsChanged()) {
                doc->CommitUndo();
            } else {
                doc->GetUndoManager().RevertPending();
                doc->UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
                doc->UpdateAllViews(nullptr, kHintSelection, nullptr);
            }
            return;
        }
        doc->CommitUndo();
    }
    if (!paint_engine_.BeginStroke(*this, image, modifiers, point, logical)) return;
    painting_ = true;
    if (paint_engine_.GetSettings().type == kPaintAirBrush)
        timers_->SetTimer(kRepeatTimer, kRepeatInterval);
}

void CComposerView::paint_move(QPoint client, Qt::KeyboardModifiers modifiers) {
    dPoint point(0, 0);
    dPoint logical(0, 0);
    if (!painting_) {
        paint_points(client, modifiers, paint_engine_.ToolSnapsToGrid(), point, logical);
        paint_engine_.ShowHoverStatus(point, true);
        if (!paint_engine_.SetToolCursor(viewport(), modifiers & Qt::AltModifier))
            viewport()->unsetCursor();
        return;
    }
    paint_points(client, modifiers, stroke_snaps_, point, logical);
    // Repeats come only while the pointer rests.
    timers_->KillTimer(kRepeatTimer);
    paint_engine_.MouseMove(*this, modifiers, point, logical);
    if (paint_engine_.GetSettings().type == kPaintAirBrush)
        timers_->SetTimer(kRepeatTimer, kRepeatInterval);
}

void CComposerView::paint_release(QPoint client, Qt::KeyboardModifiers modifiers) {
    dPoint point(0, 0);
    dPoint logical(0, 0);
    paint_points(client, modifiers, stroke_snaps_, point, logical);
    timers_->KillTimer(kRepeatTimer);
    painting_ = false;
    paint_engine_.MouseUp(*this, modifiers, point, logical);
}

void CComposerView::OnTimer(uint32_t id) {
    if (id != kRepeatTimer || (!painting_ && mode_ != kModePaint)) return;
    if (!paint_engine_.RepeatStamp(*this)) timers_->KillTimer(kRepeatTimer);
}

bool CComposerView::IsRepeatTimerRunning() const {
    return timers_->interval(kRepeatTimer) >= 0;
}

void CComposerView::check_stroke_target() {
    const CComposerDoc* doc = GetDocument();
    if (!painting_ || !doc) return;
    const CComImage* target = paint_engine_.GetTarget();
    if (!target || doc->GetObjectStack().Contains(target)) return;
    // The picture left the canvas under the stroke (an undo from the keyboard): the rest of
    // the stroke goes nowhere.
    timers_->KillTimer(kRepeatTimer);
    painting_ = false;
    paint_engine_.CancelStroke();
}
