#pragma once
// The animator's document: one GIF animation as an ordered frame list (the attribute frame
// first, then image and comment frames in file order) with its undo history. It maps the
// list to and from a GIF file, offers the list primitives every editing command is built
// on, and tells its views about changes with numbered hints.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QtCore/qnamespace.h>

#include "animator/document/anm_frame.h"
#include "platform/documents/document.h"
#include "toolkit/undo/undo_manager.h"

class AttributeFrame;
class CAnmFrameView;
struct CAnmWizardParams;
class QMimeData;
class QObject;
class dColormap;
class dGifImage;
class dGifImageData;
class dImage;
class dPseudoImage;
class CAnmMainView;
class CommentFrame;
class ImageFrame;
class dDirectImage;

/// Update hints of the animation document.
enum AnmHint : int {
    kAnmHintInitial = 0,
    kAnmHintListChanged = 1,  ///< the list changed as a whole: views rebuild
    kAnmHintInserted = 2,     ///< object: CAnmInsertHint
    kAnmHintFrameChanged = 3, ///< object: the changed frame
    kAnmHintDisplay = 4,      ///< display preferences changed (sent by the application)
    kAnmHintShowActive = 5,   ///< "Show Active Only" switched (sent by the application)
};

/// The object of kAnmHintInserted: the row before the insertion of the frame the new ones were put
/// before (-1 when they were appended), and the new frames in their new order.
class CAnmInsertHint : public platform::CObject {
  public:
    int index = -1;
    std::vector<AnmFrame*> frames;
};

/// What the document needs from the program's windows; any may be left empty.
struct AnmDocPrompts {
    /// A Yes/No question by string id; empty: No.
    std::function<bool(uint32_t id)> askYesNo;
    /// A message by string id; `information` asks for the information icon.
    std::function<void(uint32_t id, bool information)> message;
    /// Sets the properties bar's reload flag.
    std::function<void()> reload;
    /// A message whose text is ready (a string formatted with a file name); empty: none.
    std::function<void(const std::string& text)> messageText;
    /// Runs the animation wizard on a new document when the application asks for it;
    /// true when it ended with Finish. Empty: no wizard.
    std::function<bool(class CAnmDoc& doc)> wizard;
    /// Shows the frame views' context menu at a screen point: popup 0 when neither an image
    /// nor a comment frame is selected, 1 with an image frame, 2 with a comment frame. Its
    /// commands go to the active document through the program's routing. Empty: no menu.
    std::function<void(int popup, int x, int y)> frameMenu;
};

/// The popups of the frame views' context menu.
enum AnmFrameMenu : int { kAnmFrameMenuNone = 0, kAnmFrameMenuImage = 1, kAnmFrameMenuComment = 2 };

class CAnmDoc : public platform::CDocument {
  public:
    /// The largest logical screen a file may bring, in pixels: the views draw the whole
    /// screen in true colour (128 MB at this size).
    static constexpr int64_t kMaxScreenPixels = int64_t(1) << 25;

    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    /// The attribute frame alone, an undo history as deep as "Max History".
    CAnmDoc();
    ~CAnmDoc() override;

    void SetAnmPrompts(AnmDocPrompts prompts) { m_prompts = std::move(prompts); }

    /// The private clipboard formats of frames and of library images, registered by name
    /// when the first document is made; 0 until then.
    static uint16_t FrameClipboardFormat() { return s_frame_format; }
    static uint16_t DImageClipboardFormat() { return s_dimage_format; }

    // Document life cycle.
    /// Reads a GIF file (a file cut short keeps the frames before the cut) or writes one.
    /// A file that is empty, holds another format or a screen over the budget is refused
    /// with the reason in words.
    void Serialize(platform::CArchive& ar) override;
    /// The last file read was cut short: the frames before the cut were kept.
    bool WasCutShort() const { return m_cutShort; }
    bool OnNewDocument() override;
    bool OnSaveDocument(const std::filesystem::path& path) override;
    /// Modified when the flag is set or the undo history left the saved state.
    bool IsModified() override;
    bool SaveModified() override;
    void DeleteContents() override;

    // Frame list queries. Rows are positions in the whole list (row 0 the attribute frame).
    AttributeFrame* GetAttributeFrame() const { return m_attribute; }
    const std::vector<AnmFrame*>& GetFrames() const { return m_frames; }
    int GetFrameCount() const { return int(m_frames.size()); }
    /// The row of a frame, -1 when it is not in the list.
    int GetFrameIndex(const AnmFrame* frame) const;
    bool FindFrame(const AnmFrame* frame) const { return GetFrameIndex(frame) >= 0; }
    /// Null for a row outside the list.
    AnmFrame* GetFrameAt(int row) const;
    int GetImageFrameCount() const;
    /// The frame's number among the image frames, -1 when it is not one of the list.
    int GetImageFrameNumber(const AnmFrame* frame) const;
    /// The row of image frame n, -1 when there is none.
    int GetImageFrameRow(int n) const;
    /// The first image frame after `frame`; with wrap the search goes on once from the
    /// start (and may end on `frame`). Null when none, or when `frame` is not in the list
    /// or is its last element.
    ImageFrame* GetNextImageFrame(const AnmFrame* frame, bool wrap) const;

    // Selection, through the frame view.
    CAnmFrameView* GetFrameView() const;
    CAnmMainView* GetMainView() const;
    int GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const;
    /// The popup of the frame menu that the selection calls for (AnmFrameMenu).
    int FrameMenuFor() const;
    /// Shows the frame views' context menu for the selection at the screen point.
    void TrackFrameMenu(int x, int y);
    bool SelectRow(int row, bool select);
    bool IsRowSelected(int row) const;
    bool IsFrameSelected(const AnmFrame* frame) const;
    int GetCaretIndex() const;
    bool SetCaretIndex(int row);
    AnmFrame* GetCaretFrame() const;
    /// The frame new frames go before; null: append.
    AnmFrame* GetInsertPosition() const;

    // Editing primitives. Making the undo action and committing the step is the caller's,
    // unless told.
    /// Inserts new frames (the document owns them from here) before `position`, right
    /// after it for the attribute frame, at the end for null or a frame not in the list.
    void InsertFrames(const std::vector<AnmFrame*>& frames, AnmFrame* position, bool select);
    /// Positions inserted image frames by a placement 0..8 (negative: the preference).
    void PlaceFrames(const std::vector<AnmFrame*>& frames, int placement);
    /// Fits the screen to the image frames when autosize is on, with its own undo actions;
    /// true when the screen or the frames changed.
    bool AutoSizeScreen();
    /// Removes the frames (never the attribute frame) with a delete action in the pending
    /// step, which owns them from then on.
    void DeleteFrames(const std::vector<AnmFrame*>& frames);
    /// Deletes every frame but the attribute frame, without undo.
    void DeleteAllFrames();
    /// Replaces the whole list by `order` (which must hold the attribute frame first).
    void SetFrameOrder(const std::vector<AnmFrame*>& order);
    /// Moves every comment frame, in its order, to the end (kAnmHintListChanged, not undoable).
    void MoveCommentsToEnd();
    /// True when some frame that is not a comment follows a comment.
    bool HasCommentsInMiddle() const;
    void SanitizeImageFrames();
    void ApplyGlobalPaletteFlag();
    void RemapToGlobalPalette(bool remap);

    // Undo steps.
    void AddUndoAction(std::unique_ptr<CQarUndoAction> action);
    void CommitUndoStep();
    void DiscardUndoActions();
    void RecordAttributeChange(AttributeFrame* frame);
    CQarUndoManager& GetUndoManager() { return *m_undo; }

    /// Clears the history, deletes every frame but the attribute frame and sets the
    /// attribute frame from the preferences.
    void ApplyAttributePreferences();
    /// Builds the wizard's animation: reads the files again when the list changed, places
    /// every image frame, fits the screen to them, and sets the repetition and every
    /// frame's delay. Leaves no undo history. True when there is an image frame.
    bool BuildWizardFrames(const CAnmWizardParams& params);

    // Rendering.
    /// The background entry of the global palette, else black; as 0x00RRGGBB.
    uint32_t GetBackgroundColor() const;
    /// A new screen-sized image of the animation as it looks when `frame` is shown (with
    /// `frame` itself when asked); null on failure.
    dDirectImage* RenderCanvasAt(const AnmFrame* frame, bool includeFrame) const;

    // Pictures from outside as new frames, owned by the attribute frame and the caller's
    // until inserted.
    using NewFrames = std::vector<std::unique_ptr<AnmFrame>>;
    /// Appends the frames of an image file (one per GIF page, else one); false for an
    /// unknown extension or a file that cannot be read (frames already made stay). A
    /// picture the memory left cannot hold is refused before it is decoded. `cause`, when
    /// given, says why a file was refused, as a clause for the user (for a picture too
    /// large, its size and need beside the memory left), and is left empty on success.
    /// `named_as`, when given, is the name whose extension tells the picture's kind and
    /// whose title the frames take (a copy of a backup is read as the file it was).
    /// `data_ended_early`, when given, tells whether a picture other than a GIF was read from
    /// a file whose picture data ended early, the rest filled in.
    bool LoadFileFrames(const std::string& path, NewFrames& frames, std::string* cause = nullptr,
                        const std::string& named_as = {}, bool* data_ended_early = nullptr);
    bool LoadGifFrames(const std::string& path, NewFrames& frames, std::string* cause,
                       const std::string& named_as = {});
    /// One image page of `source` as a new frame with the preferences' timing; null on
    /// failure.
    std::unique_ptr<ImageFrame> GifPageToFrame(dGifImageData& page, const dGifImage& source);
    /// A library image (handed over, destroyed on every path) as a new frame reduced by the
    /// "Palette" and "Dither" preferences, at (0, 0); null on failure.
    std::unique_ptr<ImageFrame> ImageToFrame(dImage* image);
    /// A new palette image of the picture by the "Palette" and "Dither" preferences; a
    /// document without a global palette adopts the result's palette. Null on failure.
    dPseudoImage* QuantizeImage(const dDirectImage* image);
    /// A comment frame of the text; a text of 256 characters or more leaves it empty.
    std::unique_ptr<CommentFrame> NewCommentFrame(const std::string& text);
    /// Inserts `frames` (emptied: the document owns them) before `position` with selection
    /// and an insert action, placed by the "Placement" preference when asked, and fits the
    /// screen; the caller commits the step.
    void InsertNewFrames(NewFrames& frames, AnmFrame* position, bool place);
    /// Gives a document without a global palette this palette (not undoable) and says so.
    void AdoptGlobalPalette(const dColormap& colormap);
    void AdoptFramePalette(const ImageFrame& frame);
    /// Inserts a packed DIB (a scanner's transfer) as one placed frame in one undo step.
    bool InsertAcquiredImage(std::span<const uint8_t> dib);

    // Frames through the clipboard and drag and drop.
    /// True when the data holds frames, files, a library image or a bitmap.
    bool CanPaste(const QMimeData* data) const;
    /// Inserts the frames of the first format the data holds before `position` as one undo
    /// step (committed by the drag during a drag started here); true when a format was taken.
    bool PasteFrames(const QMimeData* data, AnmFrame* position);
    /// A frame or comment of a clip record from outside; null when it cannot be read.
    std::unique_ptr<ImageFrame> FrameFromClipRecord(std::span<const uint8_t> record);
    std::unique_ptr<CommentFrame> CommentFromClipRecord(std::span<const uint8_t> record);
    /// Copy puts the selected frames on the clipboard; Cut also deletes them (one step).
    bool CanCopy() const;
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    /// Drags the selected frames from `source` (a frame view); the drop effect, 0 when
    /// nothing is selected. A move deletes them here; the step is committed either way.
    int DragFrames(QObject* source);
    /// False only while this document drags exactly one frame and `frame` is it.
    bool CanDropOn(const AnmFrame* frame) const;
    /// Runs the drag of `data` with the allowed actions until the drop and returns the
    /// target's action (Qt::IgnoreAction when nothing took it).
    using DragLoop = std::function<Qt::DropAction(const QMimeData& data, Qt::DropActions actions)>;
    /// The drag loop of `DragFrames`; empty: Qt's own (QDrag::exec). Tests script drops here.
    DragLoop m_dragLoop;

    /// Sets the properties bar's reload flag.
    void RequestReload() const;
    /// Hint 3 for one frame.
    void FrameChanged(AnmFrame* frame) { UpdateAllViews(nullptr, kAnmHintFrameChanged, frame); }

    int m_drag = 0;

  private:
    /// Empties the undo history, pending actions included, as changes that stay.
    void forget_history();
    void load_gif(platform::CArchive& ar);
    void store_gif(platform::CArchive& ar);
    void message(uint32_t id, bool information) const;
    /// Shows the first image frame when `shown` is false.
    void show_or_first(bool shown) const;

    static void register_clipboard_formats();

    static uint16_t s_frame_format;
    static uint16_t s_dimage_format;

    AttributeFrame* m_attribute;
    std::vector<AnmFrame*> m_frames;
    std::unique_ptr<CQarUndoManager> m_undo;
    AnmDocPrompts m_prompts;
    /// The size of the GIF the last store produced, told to the main window after a save.
    int m_savedBytes = 0;
    bool m_cutShort = false;
};
