#include "composer/document/composer_doc.h"

#include "composer/document/com_dib.h"
#include "composer/document/com_rect.h"
#include "composer/document/document_classes.h"
#include "composer/document/undo_actions.h"

using platform::CreateSerialObject;
using platform::CRuntimeClass;
using platform::CView;

const CRuntimeClass CComposerDoc::runtimeClass{"CComposerDoc", 0,
                                               &CreateSerialObject<CComposerDoc>,
                                               &platform::CObject::runtimeClass};

CComposerDoc::CComposerDoc(int max_undo_count)
    : canvas_width_(640), canvas_height_(480),
      undo_(std::make_unique<CQarUndoManager>(this, max_undo_count)) {}

CComposerDoc::~CComposerDoc() {
    // The history goes first: its actions look at the stack to tell what they own.
    undo_.reset();
    stack_.DeleteAll();
    selection_.RemoveAll();
}

const platform::ClassRegistry& CComposerDoc::GetSerialClasses() const {
    return DocumentClasses();
}

void CComposerDoc::DeleteContents() {
    stack_.DeleteAll();
    selection_.RemoveAll();
    UpdateAllViews(nullptr, kHintDocumentEmptied, nullptr);
    CDocument::DeleteContents();
    emptied_ = true;
}

bool CComposerDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    undo_->Clear();
    return true;
}

bool CComposerDoc::OnOpenDocument(const std::filesystem::path& path) {
    emptied_ = false;
    const bool ok = CDocument::OnOpenDocument(path);
    if (ok || emptied_) undo_->Clear();
    return ok;
}

bool CComposerDoc::OnSaveDocument(const std::filesystem::path& path) {
    if (!CDocument::OnSaveDocument(path)) return false;
    undo_->MarkSaved();
    return true;
}

bool CComposerDoc::SaveModified() {
    SetModifiedFlag(undo_->IsModified());
    return CDocument::SaveModified();
}

void CComposerDoc::DrawCanvas(CComDib& target, int32_t dx, int32_t dy, const RECT& rect) const {
    const dSize size = target.GetSize();
    const RECT destination = IntersectRect(
        RECT{0, 0, size.w, size.h}, OffsetRect(rect, dx - rect.left, dy - rect.top));
    if (IsRectEmpty(destination)) return;
    // The part of the canvas that lands on the target, in document pixels.
    const RECT area = OffsetRect(destination, rect.left - dx, rect.top - dy);
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        RECT bound;
        (*it)->GetBoundRect(bound);
        const RECT r = IntersectRect(area, bound);
        if (IsRectEmpty(r)) continue;
        (*it)->CompositeOnto(target, r.left - rect.left + dx, r.top - rect.top + dy,
                             r.right - r.left, r.bottom - r.top, r.left - bound.left,
                             r.top - bound.top);
    }
}

void CComposerDoc::SetCanvasSize(int32_t width, int32_t height) {
    canvas_width_ = width;
    canvas_height_ = height;
}

void CComposerDoc::SelectObject(CComDib* object, CView* view, bool notify) {
    selection_.RemoveAll();
    if (object) selection_.AddHead(object);
    if (notify) UpdateAllViews(view, kHintSelection, nullptr);
}

void CComposerDoc::ToggleSelection(CComDib* object, CView* view, bool notify) {
    if (!object) return;
    if (!selection_.Remove(object)) selection_.AddHead(object);
    if (notify) UpdateAllViews(view, kHintSelection, nullptr);
}

void CComposerDoc::ExtendSelection(CComDib* object, CView* view, bool notify) {
    if (selection_.IsEmpty()) {
        SelectObject(object, view, true);
        return;
    }
    const int a = stack_.IndexOf(object);
    const int b = stack_.IndexOf(selection_.GetTail());
    if (a < 0 || b < 0) return;
    if (a == b) {
        SelectObject(object, view, true);
        return;
    }
    selection_.RemoveAll();
    const int step = a > b ? 1 : -1;
    for (int i = b;; i += step) {
        selection_.AddHead(stack_.GetAtPosition(i));
        if (i == a) break;
    }
    if (notify) UpdateAllViews(view, kHintSelection, nullptr);
}

void CComposerDoc::CopySelection(CComObList& list, bool clone) const {
    if (selection_.IsEmpty()) return;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (!selection_.Contains(*it)) continue;
        if (!clone) {
            list.AddHead(*it);
        } else if (CComDib* copy = (*it)->Clone()) {
            list.AddHead(copy);
        }
    }
}

void CComposerDoc::AddUndoAction(std::unique_ptr<CQarUndoAction> action) {
    undo_->AddAction(std::move(action));
}

void CComposerDoc::CommitUndo() {
    undo_->CommitPending();
}

void CComposerDoc::CommitUndoList(CQarUndoManager::Step& actions) {
    undo_->PushStep(actions);
}

void CComposerDoc::DiscardUndo() {
    undo_->DiscardPending();
}

CComDib* CComposerDoc::AddObject(CComDib* object, bool notify) {
    AddUndoAction(std::make_unique<CComUndoInsert>(object, *this));
    stack_.AddHead(object);
    UpdateAllViews(nullptr, kHintObjectAdded, notify ? object : nullptr);
    return object;
}

CComDib* CComposerDoc::InsertObject(CComDib* object) {
    AddObject(object, true);
    CommitUndo();
    return object;
}

CComDib* CComposerDoc::RemoveObject(CComDib* object) {
    if (!stack_.Contains(object)) return nullptr;
    CComDib* below = stack_.Below(object);
    AddUndoAction(std::make_unique<CComUndoRemove>(object, *this));
    stack_.Remove(object);
    UpdateAllViews(nullptr, kHintObjectRemoved, object);
    if (below) return below;
    return stack_.GetHead();
}

CComDib* CComposerDoc::ReplaceObject(CComDib* old, CComDib* replacement, bool notify) {
    if (!stack_.Contains(old)) return nullptr;
    AddUndoAction(std::make_unique<CComUndoInsert>(replacement, *this));
    stack_.InsertAbove(old, replacement);
    AddUndoAction(std::make_unique<CComUndoRemove>(old, *this));
    stack_.Remove(old);
    if (notify) {
        UpdateAllViews(nullptr, kHintObjectMoving, replacement);
        UpdateAllViews(nullptr, kHintObjectChanged, old);
    }
    return replacement;
}

void CComposerDoc::ArrangeObject(CComDib* object, unsigned type) {
    if (type <= 3) {
        if (!stack_.Contains(object)) return;
        CComDib* above = stack_.Above(object);
        CComDib* below = stack_.Below(object);
        if ((type == 0 || type == 2) && !above) return;
        if ((type == 1 || type == 3) && !below) return;
        stack_.Remove(object);
        switch (type) {
        case 0: stack_.AddHead(object); break;
        case 1: stack_.AddTail(object); break;
        case 2: stack_.InsertAbove(above, object); break;
        case 3: stack_.InsertBelow(below, object); break;
        }
        UpdateAllViews(nullptr, kHintStackOrder, object);
        return;
    }
    if (type > 8) return;
    const bool turns = type >= 6;
    if (turns) UpdateAllViews(nullptr, kHintObjectMoving, object);
    if (object->FlipRotate(int(type) - 4)) UpdateAllViews(nullptr, kHintObjectChanged, object);
}

void CComposerDoc::MoveInStack(int from, int to) {
    CComDib* object = stack_.GetAtPosition(from);
    if (!object || to < 0) return;
    CComDib* target = stack_.GetAtPosition(to);
    AddUndoAction(std::make_unique<CComUndoStack>(*this));
    CommitUndo();
    if (target != object) {
        stack_.Remove(object);
        if (target)
            stack_.InsertBelow(target, object);
        else
            stack_.AddHead(object);
    }
    UpdateAllViews(nullptr, kHintStackOrder, object);
}
