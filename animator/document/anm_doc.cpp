/*
 * Owns the animation's frames as raw pointers in one vector, paired with an undo manager whose
 * actions may own frames that have left the vector. That is why the history is emptied before any
 * frame is deleted here. The modified state has two sources, the base class flag and the undo
 * position, and both are consulted before a save prompt. Selection and caret live in the frame
 * view, looked up on each call, so without that view the answers are empty, false, null or -1.
 * Edits queue undo actions, which a commit joins into one step.
 */
#include "animator/document/anm_doc.h"

#include <algorithm>

#include "animator/document/anm_frame_views.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/utils/preset_palettes.h"
#include "core/model/colormap.h"
#include "platform/clipboard/clipboard_format.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/main_window.h"

const platform::CRuntimeClass CAnmDoc::runtimeClass = {
    "CAnmDoc", 1, &platform::CreateSerialObject<CAnmDoc>, &platform::CDocument::runtimeClass};

uint16_t CAnmDoc::s_frame_format = 0;
uint16_t CAnmDoc::s_dimage_format = 0;

// `m_frames` starts from `m_attribute`, so `m_attribute` must stay declared before it in the
// class: members are initialized in declaration order, not in the order written here.
CAnmDoc::CAnmDoc()
    : m_attribute(new AttributeFrame), m_frames{m_attribute},
      m_undo(std::make_unique<CQarUndoManager>(this, AnmAppPreferences().max_history)) {
    register_clipboard_formats();
}

void CAnmDoc::register_clipboard_formats() {
    // The numbers stay the same for the whole process, so asking once is enough.
    if (s_frame_format == 0)
        s_frame_format = platform::RegisterClipboardFormat(LoadAnmString(IDS_ANM_FRAME_FORMAT));
    // The two formats are tested separately, so one whose registration gave 0 is tried again by
    // the next document.
    if (s_dimage_format == 0)
        s_dimage_format = platform::RegisterClipboardFormat(LoadAnmString(IDS_ANM_DIMAGE_FORMAT));
}

CAnmDoc::~CAnmDoc() {
    forget_history();
    m_undo.reset();
    // The attribute frame is element 0 of the list, so this loop frees it too; `m_attribute` needs
    // no delete of its own.
    for (AnmFrame* frame : m_frames)
        delete frame;
}

void CAnmDoc::forget_history() {
    // Pending actions are changes already made: they join the history, and dropping every
    // step lets the actions free the frames that only they hold.
    m_undo->CommitPending();
    m_undo->Clear();
}

// The attribute frame object survives and merely takes default values, so pointers to it stay
// valid when the document is reused.
void CAnmDoc::DeleteContents() {
    forget_history();
    DeleteAllFrames();
    m_attribute->CopyAttributes(AttributeFrame());
}

void CAnmDoc::message(uint32_t id, bool information) const {
    if (m_prompts.message) m_prompts.message(id, information);
}

void CAnmDoc::RequestReload() const {
    if (m_prompts.reload) m_prompts.reload();
}

// Life cycle -------------------------------------------------------------------------------

bool CAnmDoc::OnNewDocument() {
    if (!platform::CDocument::OnNewDocument()) return false;
    ApplyAttributePreferences();
    if (m_prompts.wizard) {
        // A wizard that did not end with Finish makes the whole new document fail.
        if (!m_prompts.wizard(*this)) return false;
        // The wizard's frames leave no undo history, so the history alone would not show the
        // document as modified.
        SetModifiedFlag(true);
    }
    return true;
}

void CAnmDoc::ApplyAttributePreferences() {
    forget_history();
    DeleteAllFrames();
    const CAnmPreferences& p = AnmAppPreferences();
    AttributeFrame& a = *m_attribute;
    // Autosize starts from a 0 x 0 screen, which AutoSizeScreen later replaces with the bounds of
    // the image frames.
    a.SetAutoSize(p.autosize);
    a.SetWidth(p.autosize ? 0 : p.width);
    a.SetHeight(p.autosize ? 0 : p.height);
    auto take_palette = [&a](const dColormap& colormap) {
        a.SetColormap(colormap);
        // The background index belongs to one palette, so it is chosen again with every new one:
        // the entry nearest to white.
        a.SetBackgroundIndex(colormap.closest_color(255, 255, 255));
    };
    dColormap colormap;
    switch (p.global_palette_type) {
    case 0:
        // The gray palette is stored even though the global flag is off.
        a.SetGlobalPalette(false);
        if (MakeGrayPalette(colormap, 2)) take_palette(colormap);
        break;
    case 1:
        a.SetGlobalPalette(true);
        if (MakePresetPalette(colormap, p.preset_palette_type)) take_palette(colormap);
        break;
    case 2:
        a.SetGlobalPalette(true);
        // A result of 0 or less means the file gave no palette: the user is told, and the
        // attribute frame keeps the colours it had while its global flag stays on.
        if (colormap.read(p.custom_palette_filename.c_str()) > 0)
            take_palette(colormap);
        else
            message(IDS_ANM_MSG_CUSTOM_PALETTE_FAILED, false);
        break;
    default:
        break;
    }
    a.SetInfinite(p.infinite_loop);
    a.SetLoopCount(p.loop_count);
}

bool CAnmDoc::OnSaveDocument(const std::filesystem::path& path) {
    // The comments move before writing, so the file gets the new order; without a prompt handler
    // the order stays as it is.
    if (HasCommentsInMiddle() && m_prompts.askYesNo &&
        m_prompts.askYesNo(IDS_ANM_MSG_MOVE_COMMENTS))
        MoveCommentsToEnd();
    // Cleared first, so that a count from an earlier save cannot be reported for this one.
    m_savedBytes = 0;
    if (!platform::CDocument::OnSaveDocument(path)) return false;
    // The history's saved mark moves after a successful write only, so a failed save leaves the
    // document modified.
    m_undo->MarkSaved();
    // The byte count goes to the status bar only once the file is really written.
    platform::SendMessage(platform::GetMainWindow(), WM_ANM_SAVEDBYTES,
                          platform::WPARAM(m_savedBytes));
    return true;
}

bool CAnmDoc::IsModified() {
    return platform::CDocument::IsModified() || m_undo->IsModified();
}

bool CAnmDoc::SaveModified() {
    // Copies the history's state into the flag before the base class decides whether to ask about
    // saving.
    if (m_undo->IsModified()) SetModifiedFlag(true);
    return platform::CDocument::SaveModified();
}

// Queries ----------------------------------------------------------------------------------

int CAnmDoc::GetFrameIndex(const AnmFrame* frame) const {
    // Compares pointers without following them, so a frame already taken out of the list can be
    // asked about and gives -1.
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    return it == m_frames.end() || !frame ? -1 : int(it - m_frames.begin());
}

AnmFrame* CAnmDoc::GetFrameAt(int row) const {
    return row < 0 || row >= GetFrameCount() ? nullptr : m_frames[size_t(row)];
}

int CAnmDoc::GetImageFrameCount() const {
    return int(std::count_if(m_frames.begin(), m_frames.end(),
                             [](const AnmFrame* f) { return f->IsImage(); }));
}

// Image numbers skip the attribute frame and comments. With the rows attribute, image A, comment,
// image B, frame B has number 1 but row 3; GetImageFrameRow turns 1 back into 3.
int CAnmDoc::GetImageFrameNumber(const AnmFrame* frame) const {
    int n = 0;
    for (const AnmFrame* f : m_frames) {
        if (!f->IsImage()) continue;
        if (f == frame) return n;
        ++n;
    }
    return -1;
}

int CAnmDoc::GetImageFrameRow(int n) const {
    if (n < 0) return -1;
    // `n` counts down on image rows only, because the decrement stands after the IsImage test.
    for (int row = 0; row < GetFrameCount(); ++row)
        if (m_frames[size_t(row)]->IsImage() && n-- == 0) return row;
    return -1;
}

ImageFrame* CAnmDoc::GetNextImageFrame(const AnmFrame* frame, bool wrap) const {
    const int row = GetFrameIndex(frame);
    const int count = GetFrameCount();
    if (row < 0 || row == count - 1) return nullptr;
    // With 4 rows and the frame in row 2, the search without wrap looks at row 3 alone; with wrap
    // it looks at rows 3, 0, 1 and 2, so the frame itself comes last.
    const int steps = wrap ? count : count - 1 - row;
    for (int i = 1; i <= steps; ++i) {
        AnmFrame* f = m_frames[size_t((row + i) % count)];
        if (f->IsImage()) return static_cast<ImageFrame*>(f);
    }
    return nullptr;
}

// Selection --------------------------------------------------------------------------------

namespace {

/// The bars and the command states show the selection and the current frame in the idle
/// pass. Input asks for a pass, but a selection changed through the document without input
/// would stay unshown until the next one: a change asks for its pass itself. Answers
/// `changed`.
bool anm_selection_shown(bool changed) {
    if (changed) platform::RequestIdleUpdate();
    return changed;
}

} // namespace

CAnmFrameView* CAnmDoc::GetFrameView() const {
    for (platform::CView* view : GetViews())
        if (auto* frameView = dynamic_cast<CAnmFrameView*>(view)) return frameView;
    return nullptr;
}

CAnmMainView* CAnmDoc::GetMainView() const {
    for (platform::CView* view : GetViews())
        if (auto* mainView = dynamic_cast<CAnmMainView*>(view)) return mainView;
    return nullptr;
}

int CAnmDoc::GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const {
    // Cleared before the view is looked up, so a caller's old entries do not survive when there is
    // no view.
    frames.clear();
    CAnmFrameView* view = GetFrameView();
    return view ? view->GetSelectedFrames(frames, includeAttribute) : 0;
}

int CAnmDoc::FrameMenuFor() const {
    std::vector<AnmFrame*> frames;
    GetSelectedFrames(frames, false);
    bool comment = false;
    for (const AnmFrame* frame : frames) {
        // One image frame decides the popup at once, even when comments are selected with it.
        if (frame->IsImage()) return kAnmFrameMenuImage;
        comment = comment || frame->IsComment();
    }
    return comment ? kAnmFrameMenuComment : kAnmFrameMenuNone;
}

void CAnmDoc::TrackFrameMenu(int x, int y) {
    if (m_prompts.frameMenu) m_prompts.frameMenu(FrameMenuFor(), x, y);
}

bool CAnmDoc::SelectRow(int row, bool select) {
    CAnmFrameView* view = GetFrameView();
    return view && anm_selection_shown(view->SelectRow(row, select));
}

bool CAnmDoc::IsRowSelected(int row) const {
    CAnmFrameView* view = GetFrameView();
    return view && view->IsRowSelected(row);
}

bool CAnmDoc::IsFrameSelected(const AnmFrame* frame) const {
    const int row = GetFrameIndex(frame);
    // The row is tested first so that -1 does not reach the view.
    return row >= 0 && IsRowSelected(row);
}

int CAnmDoc::GetCaretIndex() const {
    CAnmFrameView* view = GetFrameView();
    return view ? view->GetCaretIndex() : -1;
}

bool CAnmDoc::SetCaretIndex(int row) {
    CAnmFrameView* view = GetFrameView();
    return view && anm_selection_shown(view->SetCaretIndex(row));
}

AnmFrame* CAnmDoc::GetCaretFrame() const {
    CAnmFrameView* view = GetFrameView();
    return view ? view->GetCaretFrame() : nullptr;
}

// With several frames selected the caret frame wins if it is one of them, otherwise the first
// selected frame. The attribute frame must stay in row 0, so it stands for row 1 instead; when it
// is alone in the list that is null, which means append.
AnmFrame* CAnmDoc::GetInsertPosition() const {
    std::vector<AnmFrame*> selected;
    GetSelectedFrames(selected, true);
    if (selected.empty()) return nullptr;
    AnmFrame* position = selected.front();
    if (selected.size() > 1) {
        AnmFrame* caret = GetCaretFrame();
        if (std::find(selected.begin(), selected.end(), caret) != selected.end()) position = caret;
    }
    return position == m_attribute ? GetFrameAt(1) : position;
}

// Undo steps -------------------------------------------------------------------------------

void CAnmDoc::AddUndoAction(std::unique_ptr<CQarUndoAction> action) {
    m_undo->AddAction(std::move(action));
}

void CAnmDoc::CommitUndoStep() {
    m_undo->CommitPending();
}

void CAnmDoc::DiscardUndoActions() {
    m_undo->DiscardPending();
}

// Call this before changing the frame, as AutoSizeScreen does, because the action is built from
// the frame as it stands.
void CAnmDoc::RecordAttributeChange(AttributeFrame* frame) {
    AddUndoAction(std::make_unique<CAnmUndoAttributes>(frame));
}
