// Edit Object and the floating property windows of logos, buttons and photo frames: the
// window of the selected object's kind follows the selection while it is shown, and each
// change on one of its pages changes the object as one undo step.

#include "composer/canvas/composer_view.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_actions.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"

namespace {

/// The property window kind of an object: logo, photo frame or button (a frame is a
/// button too, so it is asked for first); 0 for other objects.
int style_kind(const CComDib* object) {
    if (dynamic_cast<const CComLogo*>(object)) return kPropLogo;
    if (dynamic_cast<const CComFrame*>(object)) return kPropFrame;
    if (dynamic_cast<const CComButton*>(object)) return kPropButton;
    return kPropNone;
}

} // namespace

void CComposerView::bind_style_commands() {
    on_command(ID_EDIT_OBJECT, [this] {
        if (mode_ != kModeCross) ShowStyleProperties(true);
    });
    on_update(ID_EDIT_OBJECT, [this](platform::CCmdUI& ui) {
        ui.Enable(mode_ != kModeCross && style_kind(single_selection()) != kPropNone);
    });
    on_message(WM_COM_STYLEPROPERTIES, [this](platform::WPARAM wParam, platform::LPARAM lParam) {
        return ApplyStyleProperties(wParam, lParam);
    });
}

CComPropFrame* CComposerView::GetPropFrame(int kind) const {
    return kind >= kPropLogo && kind <= kPropFrame ? prop_frames_[kind - 1] : nullptr;
}

CComPropFrame* CComposerView::CreatePropFrame(int kind) {
    if (kind < kPropLogo || kind > kPropFrame) return nullptr;
    auto* frame = new CComPropFrame(this, kind, this);
    frame->adjustSize();
    const QRect area = window()->geometry();
    frame->move(area.center() - QPoint(frame->width() / 2, frame->height() / 2));
    prop_frames_[kind - 1] = frame;
    return frame;
}

void CComposerView::ShowStyleProperties(bool show) {
    CComDib* object = single_selection();
    const int kind = style_kind(object);
    CComPropFrame* chosen = GetPropFrame(kind);
    if (kind != kPropNone && (show || (chosen && chosen->isVisible()))) {
        if (!chosen) chosen = CreatePropFrame(kind);
        if (chosen) {
            CComPropSheet* sheet = chosen->Sheet();
            if (kind == kPropLogo)
                sheet->LoadFromLogo(*static_cast<CComLogo*>(object));
            else if (kind == kPropFrame)
                sheet->LoadFromFrame(*static_cast<CComFrame*>(object));
            else
                sheet->LoadFromButton(*static_cast<CComButton*>(object));
        }
    }
    for (CComPropFrame* frame : prop_frames_)
        if (frame && frame != chosen) frame->hide();
    // The sheet the command opens (or finds open) takes the keyboard: keys and F1 are its.
    if (show && chosen) {
        if (!chosen->isVisible()) chosen->show();
        chosen->raise();
        chosen->activateWindow();
    }
}

platform::LRESULT CComposerView::ApplyStyleProperties(platform::WPARAM, platform::LPARAM lParam) {
    CComposerDoc* doc = GetDocument();
    CComDib* object = single_selection();
    const int kind = style_kind(object);
    CComPropFrame* frame = GetPropFrame(kind);
    if (!doc || !frame) return 0;
    platform::LRESULT height = 0;
    if (kind == kPropLogo && lParam != 0) {
        LOGFONT font;
        if (static_cast<CComLogo*>(object)->GetLogFont(font)) height = font.lfHeight;
    }
    RECT before;
    object->GetBoundRect(before);
    doc->AddUndoAction(std::make_unique<CComUndoObject>(object));
    doc->CommitUndo();
    CComPropSheet* sheet = frame->Sheet();
    if (kind == kPropLogo)
        sheet->ApplyToLogo(*static_cast<CComLogo*>(object));
    else if (kind == kPropFrame)
        sheet->ApplyToFrame(*static_cast<CComFrame*>(object), 1);
    else
        sheet->ApplyToButton(*static_cast<CComButton*>(object), 1);
    RECT after;
    object->GetBoundRect(after);
    InvalidateDocRect(&before);
    InvalidateDocRect(&after);
    UpdateTracker(false);
    FlushDirty();
    doc->UpdateAllViews(this, kHintObjectChanged, object);
    return height;
}
