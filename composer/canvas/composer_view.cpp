#include "composer/canvas/composer_view.h"

#include "composer/canvas/canvas_grid.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"

CComposerView::CComposerView(QWidget* parent) : CComView(parent) {
    bind_commands();
    on_message(WM_COM_GRIDCHANGED, [this](platform::WPARAM, platform::LPARAM) {
        RedrawAll();
        return platform::LRESULT(0);
    });
}

CComposerDoc* CComposerView::GetDocument() const {
    return dynamic_cast<CComposerDoc*>(platform::CView::GetDocument());
}

void CComposerView::OnInitialUpdate() {
    const CComposerDoc* doc = GetDocument();
    if (!doc) return;
    const dSize size = doc->GetCanvasSize();
    CreateBuffer(size.w, size.h, true);
    SetZoom(kActualSize);
    CComView::OnInitialUpdate();
    RedrawAll();
}

void CComposerView::RenderRect(const RECT* rect) {
    CComDib* buffer = GetBufferObject();
    const CComposerDoc* doc = GetDocument();
    if (!buffer || !doc) return;
    RECT area;
    buffer->GetBoundRect(area);
    if (rect) area = IntersectRect(area, *rect);
    if (IsRectEmpty(area)) return;
    doc->DrawCanvas(*buffer, area.left, area.top, area);
    const CComposerPreferences& preferences = ThePreferences();
    if (preferences.grid_state & kGridShow)
        DrawGrid(buffer->GetImage(kShownImage), &area, GetGridSettings(preferences));
}

void CComposerView::OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) {
    const CComposerDoc* doc = GetDocument();
    if (!doc) return;
    const ViewHintEffect effect = EffectOfHint(hint);
    if (effect.repaintAll) {
        const dSize canvas = doc->GetCanvasSize();
        const CComDib* buffer = GetBufferObject();
        const dSize current = buffer ? buffer->GetSize() : dSize(0, 0);
        if (canvas.w != current.w || canvas.h != current.h) {
            OnInitialUpdate();
            return;
        }
        RedrawAll();
        return;
    }
    if (effect.addObjectArea)
        if (auto* changed = dynamic_cast<CComDib*>(object)) {
            RECT bound;
            changed->GetBoundRect(bound);
            InvalidateDocRect(&bound);
        }
    if (effect.repaintDirty) FlushDirty();
}

void CComposerView::ZoomTo(int32_t zoom) {
    if (zoom == GetZoom() || !IsZoomLevel(zoom)) return;
    SetZoom(zoom);
    CComView::OnInitialUpdate();
}

void CComposerView::bind_commands() {
    const std::pair<uint32_t, int32_t> zooms[] = {
        {ID_ZOOM_2, 24},  {ID_ZOOM_3, 36},  {ID_ZOOM_4, 48},     {ID_ZOOM_1_2, 6},
        {ID_ZOOM_1_3, 4}, {ID_ZOOM_1_4, 3}, {ID_ZOOM_ACTUAL, 12}};
    for (auto [id, zoom] : zooms) {
        on_command(id, [this, zoom] { ZoomTo(zoom); });
        on_update(id, [this, zoom](platform::CCmdUI& ui) {
            ui.Enable(true);
            ui.SetRadio(GetZoom() == zoom);
        });
    }
    for (auto [id, bit] :
         {std::pair{ID_VIEW_SHOW_GRID, kGridShow}, std::pair{ID_VIEW_SNAP_TO_GRID, kGridSnap}}) {
        on_command(id, [this, bit] {
            ThePreferences().grid_state ^= bit;
            if (bit == kGridShow) RedrawAll();
        });
        on_update(id, [bit](platform::CCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck((ThePreferences().grid_state & bit) ? 1 : 0);
        });
    }
}
