#pragma once
// The composer's document: one canvas of a fixed size, a background that fills it, a stack
// of canvas objects drawn over the background, the selection among those objects and the
// undo history of every change. One document object lives for the whole run; New and Open
// empty and refill it. The views draw it with `DrawCanvas` and hear of every change through
// the hints of `view_hints.h`.
//
// The undo history is the only source of the modified state: `SaveModified` takes it from
// the undo manager before it asks whether to save.

#include <filesystem>
#include <memory>

#include "composer/document/com_object_list.h"
#include "composer/document/view_hints.h"
#include "core/dib_types.h"
#include "core/geometry.h"
#include "platform/document.h"
#include "toolkit/undo_manager.h"

class CComDib;

class CComposerDoc : public platform::CDocument {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// An empty document whose undo history keeps at most `max_undo_count` steps.
    explicit CComposerDoc(int max_undo_count = 8);
    /// Clears the undo history and deletes the objects and the background.
    ~CComposerDoc() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    /// Deletes every object, empties the selection, tells the views (hint 2) and runs the
    /// base's clean-up. The undo history is cleared by New and Open afterwards.
    void DeleteContents() override;
    /// A new document, then an empty undo history.
    bool OnNewDocument() override;
    /// Opens the file, then an empty undo history; also after a failed open that emptied the
    /// document, whose history would otherwise name objects that are gone.
    bool OnOpenDocument(const std::filesystem::path& path) override;
    /// Saves; on success the current state becomes the undo history's save point.
    bool OnSaveDocument(const std::filesystem::path& path) override;
    /// Takes the modified state from the undo history, then asks to save when it is set.
    bool SaveModified() override;
    /// Whether the frame may close: `SaveModified`.
    bool CanCloseFrame() { return SaveModified(); }
    /// The canvas object classes, for archives that carry objects.
    const platform::ClassRegistry& GetSerialClasses() const override;

    /// Draws the part `rect` of the canvas (document pixels) into the target's shown image
    /// with the rectangle's top-left at (dx, dy): background first, then every object from
    /// the bottom of the stack up. Only the part that meets the target is touched.
    void DrawCanvas(CComDib& target, int32_t dx, int32_t dy, const RECT& rect) const;
    /// Stores the canvas size (the background takes it as its wanted size).
    void SetCanvasSize(int32_t width, int32_t height);
    dSize GetCanvasSize() const { return dSize(canvas_width_, canvas_height_); }

    /// Selection. Each takes the view that caused the change (not told), and with `notify`
    /// sends hint 10.
    /// The selection becomes exactly `object`, or empty for null.
    void SelectObject(CComDib* object, platform::CView* view = nullptr, bool notify = true);
    /// Removes the object from the selection when it is there, else adds it at the head.
    void ToggleSelection(CComDib* object, platform::CView* view = nullptr, bool notify = true);
    /// Selects every object between the anchor (the oldest selected object) and `object`,
    /// both included, with `object` at the selection's head.
    void ExtendSelection(CComDib* object, platform::CView* view = nullptr, bool notify = true);
    /// Adds the selected objects to the list's head from the bottom of the stack up, so an
    /// empty list ends in stack order; with `clone`, clones (a failed clone is skipped).
    void CopySelection(CComObList& list, bool clone) const;

    /// Undo recording: actions go to the pending step, which is committed as one step.
    /// A null action is ignored.
    void AddUndoAction(std::unique_ptr<CQarUndoAction> action);
    void CommitUndo();
    /// Commits the caller's actions as one step and leaves the list empty.
    void CommitUndoList(CQarUndoManager::Step& actions);
    void DiscardUndo();
    CQarUndoManager& GetUndoManager() { return *undo_; }

    /// Stack operations.
    /// Puts the object on top with an insert action in the pending step (not committed) and
    /// sends hint 3, with the object only when `notify` is set.
    CComDib* AddObject(CComDib* object, bool notify = true);
    /// `AddObject` with notification, then the step is committed.
    CComDib* InsertObject(CComDib* object);
    /// Takes the object out of the stack with a remove action in the pending step and sends
    /// hint 4. The result is the object that was under it, else the top-most object, else
    /// null; null with nothing changed when the stack does not hold it. The selection is not
    /// touched.
    CComDib* RemoveObject(CComDib* object);
    /// Puts `replacement` in the place of `old` with an insert and a remove action (not
    /// committed); with `notify` hints 7 (replacement) and 6 (old). Null, with nothing
    /// changed, when the stack does not hold `old`.
    CComDib* ReplaceObject(CComDib* old, CComDib* replacement, bool notify);
    /// 0 to top, 1 to bottom, 2 one up, 3 one down, 4 flip horizontally, 5 vertically,
    /// 6 rotate right, 7 half turn, 8 rotate left. Records no undo action (callers do).
    void ArrangeObject(CComDib* object, unsigned type);
    /// Moves the object at position `from` (from the bottom) next to the one at `to`, as
    /// one committed step: moving down ends at `to`, moving up just under the object that
    /// was at `to`, and `to` at or beyond the count puts it on top.
    void MoveInStack(int from, int to);

    CComObList& GetObjectStack() { return stack_; }
    const CComObList& GetObjectStack() const { return stack_; }
    CComObList& GetSelection() { return selection_; }
    const CComObList& GetSelection() const { return selection_; }

    /// While false, the program disables every document command and paste (the canvas is
    /// picking a point); the document's own operations do not check it.
    bool GetCommandsEnabled() const { return commands_enabled_; }
    void SetCommandsEnabled(bool enabled) { commands_enabled_ = enabled; }

  private:
    bool commands_enabled_ = true;
    CComObList stack_;
    CComObList selection_;
    int32_t canvas_width_ = 0;
    int32_t canvas_height_ = 0;
    std::unique_ptr<CQarUndoManager> undo_;
    /// Set by `DeleteContents`, so that an open can tell whether it emptied the document.
    bool emptied_ = false;
};
