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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "composer/document/com_object_list.h"
#include "composer/document/view_hints.h"
#include "core/model/dib_types.h"
#include "core/model/geometry.h"
#include "core/model/global_memory.h"
#include "platform/documents/document.h"
#include "toolkit/undo/undo_manager.h"

class CComDib;
class CComImage;
class CComTexture;
class QByteArray;
class QMimeData;

/// Where and how a drop lands: the drop mode (-1 plain; 2 fit onto the object under the
/// point or the selection; 3 into the background; 0 to 4 the gallery tab of a gallery
/// item), the drop point in document pixels and the gallery bar's text for logo templates.
struct ComDropContext {
    int mode = -1;
    dPoint point{0, 0};
    std::string text;
};

/// The types of CComposerDoc::ArrangeObject: moves in the stack, then the flips and turns
/// of CComDib::FlipRotate in its order.
enum ComArrangeKind : unsigned {
    kArrangeToTop = 0,
    kArrangeToBottom = 1,
    kArrangeOneUp = 2,
    kArrangeOneDown = 3,
    kArrangeFlipHorizontal = 4,
    kArrangeFlipVertical = 5,
    kArrangeRotateRight = 6,
    kArrangeHalfTurn = 7,
    kArrangeRotateLeft = 8,
};

class CComposerDoc : public platform::CDocument {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// An empty document whose undo history keeps the "Max Undo Count" preference's number
    /// of steps.
    CComposerDoc();
    /// An empty document whose undo history keeps at most `max_undo_count` steps.
    explicit CComposerDoc(int max_undo_count);
    /// Clears the undo history and deletes the objects and the background.
    ~CComposerDoc() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Storing writes the document file (the canvas rendered, the background, the stack);
    /// loading reads one into the emptied document and takes its canvas size and
    /// background. A file that cannot be read or written throws with the reason, so that
    /// a failed save is reported and leaves the old file, and a failed open opens nothing.
    void Serialize(platform::CArchive& ar) override;

    /// Deletes every object, empties the selection, installs a white background without
    /// undo, tells the views (kHintDocumentEmptied) and runs the base's clean-up. The undo history
    /// is cleared by New and Open afterwards.
    void DeleteContents() override;
    /// A new document of the new-canvas size the New commands set, titled
    /// `kNewDocumentTitle`, then an empty undo history.
    bool OnNewDocument() override;
    /// Opens the file on a canvas of the preference size (a file that stores a canvas of
    /// 1 to 2048 pixels a side replaces it), then an empty undo history; also after a
    /// failed open that emptied the document, whose history would otherwise name objects
    /// that are gone. A file that cannot be read at all leaves the document, its canvas
    /// size included, as it was.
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
    /// Grows the canvas where it is smaller than the object's bounding rectangle reaches from
    /// the canvas origin, up to the largest canvas the program makes (2048 pixels a side): a
    /// picture opened on its own is seen whole.
    void GrowCanvasToHold(const CComDib& object);
    dSize GetCanvasSize() const { return dSize(canvas_width_, canvas_height_); }
    /// The background texture (the document's); null only before the first emptying.
    CComTexture* GetBackground() const { return background_.get(); }
    /// Makes `texture` the background (owned from now on) at the canvas size. With `undo`
    /// the replacement is one committed undo step; without, the old texture is deleted.
    /// Sends no hint: the callers repaint everything.
    void SetBackground(CComTexture* texture, bool undo);
    /// Hands the background to the caller and leaves none (the undo actions swap it).
    CComTexture* ReleaseBackground() { return background_.release(); }

    /// Selection. Each takes the view that caused the change (not told), and with `notify`
    /// sends kHintSelection.
    /// The selection becomes exactly `object`, or empty for null.
    void SelectObject(CComDib* object, platform::CView* view = nullptr, bool notify = true);
    /// Removes the object from the selection when it is there, else adds it at the head.
    void ToggleSelection(CComDib* object, platform::CView* view = nullptr, bool notify = true);
    /// Selects every object between the anchor (the oldest selected object) and `object`,
    /// both included, with `object` at the selection's head.
    void ExtendSelection(CComDib* object, platform::CView* view = nullptr, bool notify = true);
    /// The selected object when exactly one is selected and it is a picture; else null.
    CComImage* GetSelectedImage() const;
    /// True when nothing is selected or the one selected object is a picture: the paint
    /// tool may work.
    bool CanPaint() const;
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
    /// sends kHintObjectAdded, with the object only when `notify` is set.
    CComDib* AddObject(CComDib* object, bool notify = true);
    /// `AddObject` with notification, then the step is committed.
    CComDib* InsertObject(CComDib* object);
    /// Takes the object out of the stack with a remove action in the pending step and sends
    /// kHintObjectRemoved. The result is the object that was under it, else the top-most object,
    /// else null; null with nothing changed when the stack does not hold it. The selection is not
    /// touched.
    CComDib* RemoveObject(CComDib* object);
    /// Puts `replacement` in the place of `old` with an insert and a remove action (not
    /// committed); with `notify` kHintObjectMoving (replacement) and kHintObjectChanged (old).
    /// Null, with nothing changed, when the stack does not hold `old`.
    CComDib* ReplaceObject(CComDib* old, CComDib* replacement, bool notify);
    /// Moves, flips or turns the object as ComArrangeKind `type` says; other types do nothing.
    /// Records no undo action (callers do).
    void ArrangeObject(CComDib* object, unsigned type);
    /// A new transparent w x h picture with its top-left at (x, y) on top, committed as one
    /// step; kHintObjectAdded (with the object only when `notify`). Null, with nothing changed,
    /// when the image cannot be made.
    CComImage* NewImageObject(int32_t width, int32_t height, int32_t x, int32_t y, bool notify);
    /// `NewImageObject` with its insert action left in the pending step, for a change that
    /// goes on in the new picture as part of the same step.
    CComImage* AddImageObject(int32_t width, int32_t height, int32_t x, int32_t y, bool notify);
    /// A picture from a packed bitmap in global memory (palette bitmaps become true colour)
    /// at (0, 0) on top, selected and committed as one step. Nothing for a bitmap that
    /// cannot be read.
    void AddImageFromDib(HGLOBAL dib);
    /// Inserts the contents of a file with its top-left (or with `centred` its centre) at
    /// (x, y): the objects of a document file as a group that keeps its layout, else a
    /// picture of any image format. The result is the inserted (top-most) object; null,
    /// with the message "Fail to read the file." followed on a second line by the cause,
    /// and nothing changed, when nothing can be read. A non-empty `logo_text` becomes the
    /// text of every logo read from a document. The pending step is not committed. A given
    /// `data_ended_early` is set when the picture placed came from a file whose picture
    /// data ended early (its missing part shows grey), for the caller to say so.
    CComDib* InsertFile(const std::filesystem::path& path, int32_t x, int32_t y, bool centred,
                        const char* logo_text, bool* data_ended_early = nullptr);
    /// Replaces the object by a picture of itself composited over transparent white (with
    /// `trim` cut to its visible pixels); the step is not committed. Null, with nothing
    /// changed, when the picture cannot be made.
    CComImage* RasterizeObject(CComDib* object, bool trim);
    /// Moves the object at position `from` (from the bottom) next to the one at `to`, as
    /// one committed step: moving down ends at `to`, moving up just under the object that
    /// was at `to`, and `to` at or beyond the count puts it on top.
    void MoveInStack(int from, int to);

    /// Clipboard and drag data (com_paste.cpp). `CreateDataSource` offers clones of the
    /// selected objects (null when nothing is selected); with `put_on_clipboard` the
    /// clipboard takes it and the result only names it.
    QMimeData* CreateDataSource(bool put_on_clipboard);
    /// Whether the data offers a format that `Paste` reads.
    static bool CanPaste(const QMimeData* data);
    /// Adds what the data holds by the first format it offers of: object list, metafile
    /// picture, native image, DIB, another program's picture (PNG, BMP, GIF, TIFF, JPEG),
    /// file list, gallery item, colour. With a drop context the
    /// new objects are centred on its point, else placed at the canvas origin; one undo step.
    /// False, with nothing changed, when no format is offered or its data does not read.
    bool Paste(const QMimeData* data, const ComDropContext* context);

    CComObList& GetObjectStack() { return stack_; }
    const CComObList& GetObjectStack() const { return stack_; }
    CComObList& GetSelection() { return selection_; }
    const CComObList& GetSelection() const { return selection_; }

    /// How the document shows a message to the user (string id and text); the program
    /// answers with a message box. Without one, messages are dropped.
    void SetMessageHandler(std::function<void(int id, const std::string& text)> handler) {
        message_handler_ = std::move(handler);
    }

    /// While false, the program disables every document command and paste (the canvas is
    /// picking a point); the document's own operations do not check it.
    bool GetCommandsEnabled() const { return commands_enabled_; }
    void SetCommandsEnabled(bool enabled) { commands_enabled_ = enabled; }

  private:
    void draw_background(CComDib& target, const RECT& destination, const RECT& area,
                         int32_t origin_x, int32_t origin_y) const;
    void show_message(int id, const std::string& text) const;
    CComDib* insert_document_file(const std::filesystem::path& path, int32_t x, int32_t y,
                                  bool centred, const char* logo_text);
    bool paste_image_list(const QByteArray& data, const ComDropContext* context);
    bool paste_metafile_pict(const QByteArray& data, const ComDropContext* context);
    bool paste_image(dDirectImage* image, const ComDropContext* context);
    bool paste_files(const std::vector<std::filesystem::path>& files,
                     const ComDropContext* context);
    bool paste_gallery_item(const QByteArray& data, const ComDropContext* context);
    bool paste_color(const QByteArray& data);
    bool paste_into_background(const std::filesystem::path& file);
    void fit_and_paste(const std::filesystem::path& file, dPoint point, bool centred,
                       const char* logo_text);
    void place_new_object(CComDib* object, const ComDropContext* context);

    bool commands_enabled_ = true;
    CComObList stack_;
    CComObList selection_;
    std::unique_ptr<CComTexture> background_;
    int32_t canvas_width_ = 0;
    int32_t canvas_height_ = 0;
    std::unique_ptr<CQarUndoManager> undo_;
    /// Set by `DeleteContents`, so that an open can tell whether it emptied the document.
    bool emptied_ = false;
    std::function<void(int, const std::string&)> message_handler_;
};

/// The title of every new, untitled document.
inline constexpr const char* kNewDocumentTitle = "Glyphon";

/// String id and text of the message shown when a file cannot be inserted.
inline constexpr int kFailReadFileMessage = 9050;
inline constexpr const char* kFailReadFileText = "Fail to read the file.";

/// A failure's message: its fixed words, then on a second line the file and the cause the
/// library gave ("Fail to read the file.\n/x/day.png: the file cannot be opened.").
std::string FileFailureText(const char* words, const std::filesystem::path& file,
                            const std::string& cause);
