// The Properties command: the object property sheet shows the selected object's place, size
// and transparency, and each Apply or OK changes the object as one undo step.

#include "composer/canvas/composer_view.h"
#include "composer/dialogs/com_object_prop_sheet.h"
#include "composer/document/com_object_list.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_actions.h"
#include "composer/document/view_hints.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"

namespace {

// Compares all four edges, so a change of place and a change of size both count as a difference.
bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// Null stands for no document, an empty selection and several selected objects alike. A result
// that isn't null also proves there is a document, which ApplyObjectProperties relies on when it
// uses doc without a test of its own.
CComDib* CComposerView::single_selection() const {
    const CComposerDoc* doc = GetDocument();
    if (!doc || doc->GetSelection().GetCount() != 1) return nullptr;
    return doc->GetSelection().GetHead();
}

void CComposerView::bind_property_commands() {
    on_command(ID_OBJECT_PROPERTIES, [this] { OnObjectProperties(); });
    on_update(ID_OBJECT_PROPERTIES, [this](platform::CCmdUI& ui) {
        ui.Enable(mode_ != kModeCross && single_selection());
    });
    on_message(WM_COM_OBJECTPROPERTIES, [this](platform::WPARAM, platform::LPARAM) {
        ApplyObjectProperties();
        return platform::LRESULT(0);
    });
}

void CComposerView::OnObjectProperties() {
    CComDib* object = single_selection();
    if (!object || mode_ == kModeCross) return;
    // Made on first use and kept, so the sheet opens where the user left it.
    if (!property_sheet_) property_sheet_ = new CComObjectPropSheet(this, this);
    // Loaded on every opening, because the kept sheet would otherwise still show the values of the
    // object it was last used for.
    property_sheet_->LoadFromObject(*object);
    property_sheet_->exec();
}

void CComposerView::ApplyObjectProperties() {
    CComposerDoc* doc = GetDocument();
    CComDib* object = single_selection();
    if (!object || !property_sheet_ || !property_sheet_->isVisible()) return;
    RECT before;
    object->GetBoundRect(before);
    const uint8_t alpha = object->GetAlpha();
    // The undo action is made while the object still has its old state, so it has to come before
    // ApplyToObject. It stays pending until it is discarded or committed below.
    doc->AddUndoAction(std::make_unique<CComUndoTransform>(object));
    property_sheet_->ApplyToObject(*object);
    RECT after;
    object->GetBoundRect(after);
    const bool moved = !same_rect(before, after);
    // An Apply that leaves the bounds and the alpha as they were drops the pending action, so the
    // user gets no undo step that does nothing.
    if (!moved && object->GetAlpha() == alpha) {
        doc->DiscardUndo();
        return;
    }
    doc->CommitUndo();
    // The old area needs repainting even when only the alpha changed; the new area and the tracker
    // matter only after a move or resize.
    InvalidateDocRect(&before);
    if (moved) {
        InvalidateDocRect(&after);
        UpdateTracker(false);
    }
    FlushDirty();
    doc->UpdateAllViews(this, kHintObjectChanged, object);
}
