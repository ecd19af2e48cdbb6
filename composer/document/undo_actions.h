#pragma once
// The undo actions of the composer's document. Each is built with the state before a change,
// goes to the document's pending step and is committed with it; it captures the state after
// the change lazily, at its first undo (`m_state` becomes 1), so the code that makes a
// change never reports the result. Actions do not tell the views; the Undo and Redo
// commands repaint afterwards.
//
// Ownership follows the change: what an action holds that is not in the document when it
// leaves the history is freed by the forget hook for that case, never an object the
// document still holds.

#include <cstdint>

#include "composer/document/com_object_list.h"
#include "composer/document/com_quad.h"
#include "core/model/dib_types.h"
#include "core/model/image_ptr.h"
#include "toolkit/undo/undo_manager.h"

class CComDib;
class CComposerDoc;
class CComTexture;
class dDirectImage;

/// A change of the stack's order: the whole stack before and after.
class CComUndoStack : public CQarUndoAction {
  public:
    /// Keeps the document's stack as it is now.
    explicit CComUndoStack(CComposerDoc& document);

    /// The stack before (the after-stack is taken at the first undo).
    void Undo() override;
    void Redo() override;
    void ForgetDone() override {}
    void ForgetUndone() override {}

    CComDib* GetObject() const { return object_; }

  protected:
    /// For the subclasses: keeps the stack and the object that leaves or enters it.
    CComUndoStack(CComposerDoc& document, CComDib* object);
    CComposerDoc& document() const { return *document_; }
    /// True when the document's stack holds the object, which it then owns.
    bool document_holds_object() const;

    CComDib* object_ = nullptr;

  private:
    CComposerDoc* document_;
    CComObList before_;
    CComObList after_;
};

/// An object taken out of the stack; the action owns it while the removal stands.
class CComUndoRemove : public CComUndoStack {
  public:
    CComUndoRemove(CComDib* object, CComposerDoc& document) : CComUndoStack(document, object) {}
    /// The object comes back and becomes the selection.
    void Undo() override;
    /// The object leaves again, and the selection.
    void Redo() override;
    /// The removal is for good: the object is deleted.
    void ForgetDone() override;
};

/// An object put into the stack; the action owns it while the insertion is undone.
class CComUndoInsert : public CComUndoStack {
  public:
    CComUndoInsert(CComDib* object, CComposerDoc& document) : CComUndoStack(document, object) {}
    /// The object leaves the stack and the selection.
    void Undo() override;
    /// The object comes back and becomes the selection.
    void Redo() override;
    /// The insertion is undone for good (or was discarded while pending): the object is
    /// deleted, unless the document still holds it.
    void ForgetUndone() override;
};

/// Any change of one object's contents: a clone before and, from the first undo, after.
class CComUndoObject : public CQarUndoAction {
  public:
    /// Keeps a clone of the object as it is now.
    explicit CComUndoObject(CComDib* object);
    ~CComUndoObject() override;

    void Undo() override;
    void Redo() override;
    void ForgetDone() override {}
    void ForgetUndone() override {}

  protected:
    /// For the subclasses, which keep their own before-state instead of clones.
    struct NoClone {};
    CComUndoObject(CComDib* object, NoClone) : object_(object) {}

    CComDib* object_;

  private:
    CComDib* before_ = nullptr;
    CComDib* after_ = nullptr;
};

/// A move, resize, warp or opacity change: the quad and the alpha before and after.
class CComUndoTransform : public CComUndoObject {
  public:
    explicit CComUndoTransform(CComDib* object);

    /// A pure translation moves the object back and keeps its display image; any other
    /// change places it on the old quad at full quality. The alpha is restored either way.
    void Undo() override;
    void Redo() override;

  private:
    void apply(const CComQuad& from, const CComQuad& to, uint8_t alpha);

    CComQuad quad_before_;
    CComQuad quad_after_;
    uint8_t alpha_after_ = 255;
    uint8_t alpha_before_;
};

/// A change of pixels inside a rectangle of an object's shown image (a paint stroke).
class CComUndoImageRect : public CComUndoObject {
  public:
    /// Keeps the pixels of `rect` (image coordinates; the whole image when null) clipped to
    /// the shown image. A rectangle that misses the image keeps nothing and does nothing.
    CComUndoImageRect(CComDib* object, const RECT* rect);
    ~CComUndoImageRect() override;

    void Undo() override;
    void Redo() override;

    const RECT& GetRect() const { return rect_; }
    /// Whether the object's pixels in the rectangle differ from those kept.
    bool PixelsChanged() const;

  private:
    dDirectImagePtr capture() const;
    void restore(const dDirectImage* pixels) const;

    RECT rect_{0, 0, 0, 0};
    RECT image_rect_{0, 0, 0, 0};
    dDirectImagePtr before_pixels_;
    dDirectImagePtr after_pixels_;
};

/// The background replaced by another texture. Both textures stay alive while the history
/// can reach them; the one that is out of the document when the action leaves is deleted.
class CComUndoBackground : public CQarUndoAction {
  public:
    CComUndoBackground(CComposerDoc& document, CComTexture* old_texture, CComTexture* new_texture)
        : document_(&document), old_(old_texture), new_(new_texture) {}

    /// The old texture comes back at the current background's size.
    void Undo() override;
    void Redo() override;
    /// The replacement is for good: the old texture is deleted.
    void ForgetDone() override;
    /// The replacement is undone for good: the new texture is deleted.
    void ForgetUndone() override;

  private:
    void swap_in(CComTexture* texture);

    CComposerDoc* document_;
    CComTexture* old_;
    CComTexture* new_;
};
