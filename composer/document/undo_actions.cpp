/*
 * Restores document state for undo and redo, as whole stacks, object clones, quads, pixels or
 * background textures. The actions that capture lazily save the current state in their first Undo,
 * before they overwrite it, and Redo needs that capture. Later undos reuse it. The stack actions
 * and the background action also hold objects that may be outside the document, and their forget
 * hooks decide whether to delete them.
 */
#include "composer/document/undo_actions.h"

#include <cstring>

#include "composer/document/com_dib.h"
#include "composer/document/com_rect.h"
#include "composer/document/com_texture.h"
#include "composer/document/composer_doc.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/crop_image.h"

namespace {

// Alpha is included so that restoring pixels also brings back their transparency.
constexpr int kAllChannels = dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue;

} // namespace

CComUndoStack::CComUndoStack(CComposerDoc& document) : document_(&document) {
    before_.Copy(document.GetObjectStack());
}

CComUndoStack::CComUndoStack(CComposerDoc& document, CComDib* object)
    : object_(object), document_(&document) {
    before_.Copy(document.GetObjectStack());
}

// The after-stack must be copied before the last line replaces the document's stack, or Redo would
// bring back the old order.
void CComUndoStack::Undo() {
    if (m_state == 0) {
        after_.Copy(document_->GetObjectStack());
        m_state = 1;
    }
    document_->GetObjectStack().Copy(before_);
}

void CComUndoStack::Redo() {
    document_->GetObjectStack().Copy(after_);
}

bool CComUndoStack::document_holds_object() const {
    return document_->GetObjectStack().Contains(object_);
}

// The stack is restored first, so the object is back in the document by the time it is selected.
void CComUndoRemove::Undo() {
    CComUndoStack::Undo();
    if (object_) document().SelectObject(object_, nullptr, false);
}

void CComUndoRemove::Redo() {
    CComUndoStack::Redo();
    if (object_) document().GetSelection().Remove(object_);
}

// The stack is asked first because an object the document holds is not the action's to delete.
// Clearing the pointer keeps a repeated call from deleting it twice.
void CComUndoRemove::ForgetDone() {
    if (!document_holds_object()) delete object_;
    object_ = nullptr;
}

void CComUndoInsert::Undo() {
    CComUndoStack::Undo();
    if (object_) document().GetSelection().Remove(object_);
}

void CComUndoInsert::Redo() {
    CComUndoStack::Redo();
    if (object_) document().SelectObject(object_, nullptr, false);
}

void CComUndoInsert::ForgetUndone() {
    // A pending insert that is discarded leaves its object in the stack: it stays the
    // document's. Only an object that is out of the document is the action's to free.
    if (!document_holds_object()) delete object_;
    object_ = nullptr;
}

// A null object leaves no before-clone. Undo then returns early and takes no after-clone, so Redo
// does nothing either.
CComUndoObject::CComUndoObject(CComDib* object)
    : object_(object), before_(object ? object->Clone() : nullptr) {}

CComUndoObject::~CComUndoObject() {
    delete before_;
    delete after_;
}

// Copies the clone's contents into the existing object instead of replacing it, so its address
// stays the same for whoever points to it. The object must still be alive here.
void CComUndoObject::Undo() {
    if (!before_) return;
    if (m_state == 0) {
        after_ = object_->Clone();
        m_state = 1;
    }
    object_->Copy(*before_);
}

void CComUndoObject::Redo() {
    if (after_) object_->Copy(*after_);
}

// Reads the object at once, so it must not be null. The base keeps no clones, which is why both
// Undo and Redo are overridden without calling it.
CComUndoTransform::CComUndoTransform(CComDib* object)
    : CComUndoObject(object, NoClone{}), alpha_before_(object->GetAlpha()) {
    object->GetQuad(quad_before_);
}

void CComUndoTransform::Undo() {
    if (m_state == 0) {
        object_->GetQuad(quad_after_);
        alpha_after_ = object_->GetAlpha();
        m_state = 1;
    }
    apply(quad_after_, quad_before_, alpha_before_);
}

void CComUndoTransform::Redo() {
    apply(quad_before_, quad_after_, alpha_after_);
}

// `from` must be the quad the object has now. It is shifted to the target's top-left corner and
// compared: a quad that only went from (10, 10) to (40, 25) then equals `to` and takes MoveTo,
// while a resized one differs and takes SetQuadEx. Equal quads leave only the alpha to set.
void CComUndoTransform::apply(const CComQuad& from, const CComQuad& to, uint8_t alpha) {
    if (from != to) {
        const dPoint target = to.GetTopLeft();
        CComQuad moved = from;
        moved.MoveTo(target.x, target.y);
        if (moved == to)
            object_->MoveTo(target.x, target.y);
        else
            object_->SetQuadEx(to, 1);
    }
    object_->SetAlpha(alpha);
}

CComUndoImageRect::CComUndoImageRect(CComDib* object, const RECT* rect)
    : CComUndoObject(object, NoClone{}) {
    const dDirectImage* shown = object->GetImage(kShownImage);
    if (!shown || !shown->buffer()) return;
    image_rect_ = RECT{0, 0, shown->width(), shown->height()};
    // On a 200 x 100 image, a rectangle of (150, 50, 300, 300) is clipped to (150, 50, 200, 100).
    rect_ = rect ? IntersectRect(image_rect_, *rect) : image_rect_;
    if (!IsRectEmpty(rect_)) before_pixels_ = capture();
}

CComUndoImageRect::~CComUndoImageRect() = default;

// Returns a new image of the rectangle's present pixels. The full copy is used only while the
// shown image still has the size seen at construction; otherwise the rectangle is cropped out.
dDirectImagePtr CComUndoImageRect::capture() const {
    const dDirectImage* shown = object_->GetImage(kShownImage);
    if (!shown || !shown->buffer()) return nullptr;
    if (rect_ == image_rect_ && shown->width() == image_rect_.right &&
        shown->height() == image_rect_.bottom) {
        dDirectImagePtr copy(dCreateDirectImage(shown));
        if (copy && !copy->buffer()) return nullptr;
        return copy;
    }
    return dDirectImagePtr(dCropImage(shown, rect_.left, rect_.top, rect_.right - rect_.left,
                                      rect_.bottom - rect_.top));
}

// A failed capture or a different size counts as changed. Otherwise rows are compared one by one
// through their own pointers, so they need not be contiguous in memory.
bool CComUndoImageRect::PixelsChanged() const {
    if (IsRectEmpty(rect_) || !before_pixels_) return false;
    const dDirectImagePtr now = capture();
    if (!now || now->width() != before_pixels_->width() ||
        now->height() != before_pixels_->height())
        return true;
    const size_t row = size_t(now->width()) * sizeof(uint32_t);
    for (int32_t y = 0; y < now->height(); ++y)
        if (std::memcmp(now->pixels(y), before_pixels_->pixels(y), row) != 0) return true;
    return false;
}

void CComUndoImageRect::restore(const dDirectImage* pixels) const {
    dDirectImage* shown = object_->GetImage(kShownImage);
    if (!shown || !pixels) return;
    dCopyImage(shown, rect_.left, rect_.top, pixels->width(), pixels->height(), pixels, 0, 0,
               kAllChannels);
}

// The painted pixels are captured before the old ones are written over them. If that capture
// fails, Redo has nothing to restore and returns.
void CComUndoImageRect::Undo() {
    if (IsRectEmpty(rect_) || !before_pixels_) return;
    if (m_state == 0) {
        after_pixels_ = capture();
        m_state = 1;
    }
    restore(before_pixels_.get());
}

void CComUndoImageRect::Redo() {
    if (IsRectEmpty(rect_) || !after_pixels_) return;
    restore(after_pixels_.get());
}

// The incoming texture takes over the size of the one it replaces, since its own may date from an
// earlier canvas size. Nothing happens if either is missing or the texture is already in place.
void CComUndoBackground::swap_in(CComTexture* texture) {
    CComTexture* current = document_->GetBackground();
    if (!current || !texture || current == texture) return;
    const dSize size = current->GetSize();
    // The texture that leaves stays alive: the action keeps both.
    document_->ReleaseBackground();
    document_->SetBackground(texture, false);
    texture->SetSize(size.w, size.h);
}

void CComUndoBackground::Undo() {
    swap_in(old_);
}

void CComUndoBackground::Redo() {
    swap_in(new_);
}

// The old texture is deleted only if it is not the current background; ForgetUndone applies the
// same test to the new one.
void CComUndoBackground::ForgetDone() {
    if (old_ != document_->GetBackground()) delete old_;
    old_ = nullptr;
}

void CComUndoBackground::ForgetUndone() {
    if (new_ != document_->GetBackground()) delete new_;
    new_ = nullptr;
}
