/*
 * Carries out the animator's play, edit and transform commands on one document and its view. The
 * constructor registers a handler and an enabling rule per command; the handlers read the
 * selection from the document and ask the user through the hooks, so a command whose hook is unset
 * is disabled or does nothing. Most edits follow one pattern: build the undo action, change the
 * frames, hand the action to the document, then close the step with CommitUndoStep, so that a
 * command over many frames is undone at once. The play commands change no frames but move the
 * list's selection to the frame shown.
 */
#include "animator/shell/anm_frame_commands.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/anm_undo_frame_lists.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/transitions/transition_insert.h"
#include "animator/utils/path_names.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_view.h"
#include "core/model/colormap.h"
#include "core/model/image_ptr.h"
#include "platform/save/shown_text.h"
#include "toolkit/properties/image_prop.h"

// Raises the number in a file name by one and keeps its width with leading zeros. With a number of
// 9 in three digits, "9" becomes "10" and is padded to "010"; 999 simply grows to "1000". A name
// for which the split gives a negative value comes back unchanged, so the same name is then
// proposed again.
std::string NextFrameFileName(const std::string& chosen) {
    std::string prefix, suffix;
    int digits = 0;
    const int value = SplitNumberedName(chosen, prefix, suffix, digits);
    if (value < 0) return chosen;
    std::string number = std::to_string(value + 1);
    if (int(number.size()) < digits) number.insert(0, size_t(digits) - number.size(), '0');
    return prefix + number + suffix;
}

// Reverses the selected frames among their own places and leaves the others where they are.
// `selected` has to be in list order. For the list A B C D E with B, C and E selected, the places
// of B, C and E are filled from the back of the selection, which gives A E C D B.
std::vector<AnmFrame*> InvertedFrameOrder(const std::vector<AnmFrame*>& list,
                                          const std::vector<AnmFrame*>& selected) {
    std::vector<AnmFrame*> order = list;
    // Each place is tested before it is overwritten and is visited once, so the test still sees
    // the original frame although `order` changes during the loop.
    auto next = selected.rbegin();
    for (AnmFrame*& frame : order)
        if (next != selected.rend() &&
            std::find(selected.begin(), selected.end(), frame) != selected.end())
            frame = *next++;
    return order;
}

// The handlers and the paste check capture `this` and use the document and view by reference, so
// both must outlive this object and it must stay at its address while handlers can run.
CAnmFrameCommands::CAnmFrameCommands(CAnmDoc& doc, CAnmView& view, AnmFrameCommandHooks hooks)
    : m_doc(doc), m_view(view), m_hooks(std::move(hooks)),
      m_canPaste([this](const QMimeData* data) { return m_doc.CanPaste(data); }) {
    register_play();
    register_edit();
    register_transform();
}

void CAnmFrameCommands::register_play() {
    const auto playing = [this] { return m_view.GetPlayer()->IsPlaying(); };
    on_command(ID_ANM_PLAY_START, [this] { m_view.Play(); });
    // Playing needs at least two image frames; comment frames do not count towards them.
    on_update(ID_ANM_PLAY_START, [this, playing](platform::CCmdUI& ui) {
        ui.Enable(!playing() && m_doc.GetImageFrameCount() >= 2);
    });
    on_command(ID_ANM_PLAY_STOP, [this] {
        m_view.StopPlay();
        select_shown_frame();
    });
    on_update(ID_ANM_PLAY_STOP, [playing](platform::CCmdUI& ui) { ui.Enable(playing()); });
    // Takes the view's method as a member pointer, so the four step commands share the same
    // follow-up: the list selects whatever frame the view ended on.
    const auto step = [this](bool (CAnmView::*show)()) {
        (m_view.*show)();
        select_shown_frame();
    };
    on_command(ID_ANM_PLAY_FIRST, [step] { step(&CAnmView::ShowFirstFrame); });
    on_command(ID_ANM_PLAY_PREVIOUS, [step] { step(&CAnmView::ShowPreviousFrame); });
    on_command(ID_ANM_PLAY_NEXT, [step] { step(&CAnmView::ShowNextFrame); });
    on_command(ID_ANM_PLAY_LAST, [step] { step(&CAnmView::ShowLastFrame); });
    // The range form relies on neighbouring ids: first and previous are 32779 and 32780, next and
    // last are 32781 and 32782. Renumbering them in the header would put other commands under
    // these rules.
    on_update_range(ID_ANM_PLAY_FIRST, ID_ANM_PLAY_PREVIOUS, [this, playing](platform::CCmdUI& ui) {
        ui.Enable(!playing() && m_view.GetPlayer()->GetCurrentImageIndex() >= 1);
    });
    // The index counts image frames from 0. With 5 image frames the last has index 4, and 4 < 4
    // disables both commands.
    on_update_range(ID_ANM_PLAY_NEXT, ID_ANM_PLAY_LAST, [this, playing](platform::CCmdUI& ui) {
        ui.Enable(!playing() &&
                  m_view.GetPlayer()->GetCurrentImageIndex() < m_doc.GetImageFrameCount() - 1);
    });
    // Works as a switch: the canvas is for editing, and choosing the command again returns to the
    // player. The check mark below reads the same state, so the two cannot disagree.
    on_command(ID_ANM_MOVE_RESIZE, [this] {
        if (m_view.GetShownWindow() == CAnmView::shownCanvas)
            m_view.ShowPlayer();
        else
            m_view.EditCurrentFrame();
    });
    on_update(ID_ANM_MOVE_RESIZE, [this](platform::CCmdUI& ui) {
        // The player's current frame is looked up in the document, so the command is off when the
        // player shows no frame that is still part of it.
        ui.Enable(m_doc.FindFrame(m_view.GetPlayer()->GetCurrentFrame()));
        ui.SetCheck(m_view.GetShownWindow() == CAnmView::shownCanvas ? 1 : 0);
    });
}

void CAnmFrameCommands::register_edit() {
    const auto always = [](platform::CCmdUI& ui) { ui.Enable(true); };
    // Shared by delete, duplicate, copy and cut, so these four are enabled and disabled together.
    const auto deletable = [this](platform::CCmdUI& ui) { ui.Enable(has_deletable_selection()); };
    on_command(ID_ANM_DELETE, [this] { Delete(); });
    on_update(ID_ANM_DELETE, deletable);
    on_command(ID_ANM_DUPLICATE, [this] { Duplicate(); });
    on_update(ID_ANM_DUPLICATE, deletable);
    on_command(ID_ANM_INSERT_COMMENTS, [this] { InsertComments(); });
    on_update(ID_ANM_INSERT_COMMENTS, always);
    on_command(ID_ANM_SELECT_ALL, [this] { SelectAll(); });
    on_update(ID_ANM_SELECT_ALL, always);
    on_command(ID_ANM_REVERSE_SELECTION, [this] { ReverseSelection(); });
    on_update(ID_ANM_REVERSE_SELECTION, always);
    on_command(ID_ANM_INVERT_ORDER, [this] { InvertFrameOrder(); });
    on_update(ID_ANM_INVERT_ORDER, [this](platform::CCmdUI& ui) {
        std::vector<AnmFrame*> frames;
        ui.Enable(m_doc.GetSelectedFrames(frames, false) >= 2);
    });
    on_command(ID_ANM_TOTAL_TIME, [this] { ChangeTotalTime(); });
    on_update(ID_ANM_TOTAL_TIME, [this](platform::CCmdUI& ui) {
        ui.Enable(m_hooks.total_time_factor && m_doc.GetImageFrameCount() >= 1);
    });
    on_command(ID_ANM_UNDO, [this] { Undo(); });
    on_update(ID_ANM_UNDO,
              [this](platform::CCmdUI& ui) { ui.Enable(m_doc.GetUndoManager().CanUndo()); });
    on_command(ID_ANM_REDO, [this] { Redo(); });
    on_update(ID_ANM_REDO,
              [this](platform::CCmdUI& ui) { ui.Enable(m_doc.GetUndoManager().CanRedo()); });
    on_command(ID_ANM_INSERT_IMAGE, [this] { InsertImage(); });
    on_update(ID_ANM_INSERT_IMAGE,
              [this](platform::CCmdUI& ui) { ui.Enable(bool(m_hooks.image_paths)); });
    on_command(ID_ANM_COPY, [this] { m_doc.OnEditCopy(); });
    on_update(ID_ANM_COPY, deletable);
    on_command(ID_ANM_CUT, [this] { m_doc.OnEditCut(); });
    on_update(ID_ANM_CUT, deletable);
    on_command(ID_ANM_PASTE, [this] { m_doc.OnEditPaste(); });
    on_update(ID_ANM_PASTE, [this](platform::CCmdUI& ui) { ui.Enable(m_canPaste.Offers()); });
    // The transition dialog lives elsewhere: enabled once its hook is there.
    on_command(ID_ANM_ADD_EFFECT, [this] { AddAnimationEffect(); });
    // The order of the tests matters: front() is read only after the count has proved to be
    // exactly one.
    on_update(ID_ANM_ADD_EFFECT, [this](platform::CCmdUI& ui) {
        std::vector<AnmFrame*> frames;
        ui.Enable(m_hooks.add_effect && m_doc.GetSelectedFrames(frames, true) == 1 &&
                  frames.front()->IsImage());
    });
}

void CAnmFrameCommands::register_transform() {
    const auto rule_b = [this](platform::CCmdUI& ui) { ui.Enable(has_selected_image_frame()); };
    on_command(ID_ANM_FLIP_VERTICAL, [this] { Flip(1); });
    on_command(ID_ANM_FLIP_HORIZONTAL, [this] { Flip(0); });
    // Angles count clockwise, so a quarter turn to the left is 270 degrees.
    on_command(ID_ANM_ROTATE_LEFT, [this] { Rotate(270); });
    on_command(ID_ANM_ROTATE_RIGHT, [this] { Rotate(90); });
    on_command(ID_ANM_ROTATE_180, [this] { Rotate(180); });
    // Covers both flips and the three rotations, whose ids run without a gap from 32802 to 32806.
    on_update_range(ID_ANM_FLIP_VERTICAL, ID_ANM_ROTATE_180, rule_b);
    on_command(ID_ANM_CHANGE_PROPERTIES, [this] { ChangeProperties(); });
    on_update(ID_ANM_CHANGE_PROPERTIES, [this](platform::CCmdUI& ui) {
        ui.Enable(m_hooks.change_properties && has_selected_image_frame());
    });
    on_command(ID_ANM_SAVE_FRAME, [this] { SaveFrames(); });
    on_update(ID_ANM_SAVE_FRAME, [this, rule_b](platform::CCmdUI& ui) {
        if (m_hooks.save_frame_path)
            rule_b(ui);
        else
            ui.Enable(false);
    });
}

// Makes the frame list follow the player: clears the selection of each row, then puts the caret
// and the selection on the player's row. A negative row means that no frame is shown, and the list
// is left with nothing selected. Without a frame view there is nothing to do.
void CAnmFrameCommands::select_shown_frame() {
    CAnmFrameView* view = m_doc.GetFrameView();
    if (!view) return;
    for (int row = 0; row < m_doc.GetFrameCount(); ++row)
        view->SelectRow(row, false);
    const int row = m_view.GetPlayer()->GetCurrentIndex();
    if (row < 0) return;
    view->SetCaretIndex(row);
    view->SelectRow(row, true);
}

// Keeps the order in which the document lists the selection. The IsImage() test is what makes the
// static_cast valid; other kinds of frame are dropped silently.
std::vector<ImageFrame*> CAnmFrameCommands::selected_image_frames() const {
    std::vector<AnmFrame*> frames;
    m_doc.GetSelectedFrames(frames, false);
    std::vector<ImageFrame*> images;
    for (AnmFrame* frame : frames)
        if (frame->IsImage()) images.push_back(static_cast<ImageFrame*>(frame));
    return images;
}

// Asks for the selection with `true`, a list that can hold the attribute frame. That frame alone
// does not count, but two or more selected frames include at least one that can be deleted.
bool CAnmFrameCommands::has_deletable_selection() const {
    if (!m_doc.GetFrameView()) return false;
    std::vector<AnmFrame*> frames;
    const int count = m_doc.GetSelectedFrames(frames, true);
    return count >= 2 || (count == 1 && !frames.front()->IsAttribute());
}

bool CAnmFrameCommands::has_selected_image_frame() const {
    return m_doc.GetFrameView() && !selected_image_frames().empty();
}

void CAnmFrameCommands::InsertImage() {
    if (!m_hooks.image_paths) return;
    const std::vector<std::filesystem::path> paths = m_hooks.image_paths();
    if (!paths.empty()) InsertImageFiles(paths);
}

// Loads the files one after another into `frames` and inserts them together at the end. A file
// that cannot be loaded, or that settle_file gives no path for, therefore returns false before the
// document has changed, even if earlier files loaded well. An empty list of files counts as
// success and makes no undo step.
bool CAnmFrameCommands::InsertImageFiles(const std::vector<std::filesystem::path>& paths) {
    CAnmDoc::NewFrames frames;
    std::vector<std::filesystem::path> ended_early;
    for (const std::filesystem::path& path : paths) {
        // A picture an interrupted save left torn is asked about first, as when it opens.
        const auto file = m_hooks.settle_file ? m_hooks.settle_file(path) : path;
        // No path back from the hook ends the whole insertion without a message, unlike a failed
        // load.
        if (!file) return false;
        std::string cause;
        bool cut = false;
        // Reads from the settled path but passes the chosen one along too, since the two can
        // differ.
        if (m_doc.LoadFileFrames(file->string(), frames, &cause, path.string(), &cut)) {
            if (cut) ended_early.push_back(path);
            continue;
        }
        if (m_hooks.message) {
            std::string text = LoadAnmString(IDS_ANM_MSG_LOAD_FILE_FAILED);
            if (const size_t at = text.find("%1"); at != std::string::npos)
                text.replace(at, 2, platform::ShownPathText(path));
            if (!cause.empty()) text += "\n" + cause;
            m_hooks.message(text);
        }
        return false;
    }
    if (frames.empty()) return true;
    m_doc.InsertNewFrames(frames, m_doc.GetInsertPosition(), true);
    m_doc.CommitUndoStep();
    // A picture whose data ends early is inserted with the missing part grey, as the
    // Composer places one, and the user is told so.
    if (m_hooks.message)
        for (const std::filesystem::path& path : ended_early)
            m_hooks.message(platform::ShownPathText(path.filename()) +
                            " is damaged: its picture data ends early, so the missing part of "
                            "the picture shows grey.");
    return true;
}

void CAnmFrameCommands::Delete() {
    std::vector<AnmFrame*> frames;
    // Leaving here on an empty selection avoids committing a step in which nothing happened.
    if (m_doc.GetSelectedFrames(frames, false) == 0) return;
    m_doc.DeleteFrames(frames);
    m_doc.CommitUndoStep();
}

// Copies image and comment frames by their copy constructors and skips any other kind. The insert
// position is taken before the list changes. The copies are raw pointers handed to the undo action
// and the document, and nothing here deletes them.
void CAnmFrameCommands::Duplicate() {
    std::vector<AnmFrame*> frames;
    m_doc.GetSelectedFrames(frames, false);
    std::vector<AnmFrame*> copies;
    for (AnmFrame* frame : frames) {
        if (frame->IsImage())
            copies.push_back(new ImageFrame(*static_cast<ImageFrame*>(frame)));
        else if (frame->IsComment())
            copies.push_back(new CommentFrame(*static_cast<CommentFrame*>(frame)));
    }
    if (copies.empty()) return;
    AnmFrame* position = m_doc.GetInsertPosition();
    m_doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(copies, &m_doc));
    m_doc.InsertFrames(copies, position, true);
    m_doc.CommitUndoStep();
}

void CAnmFrameCommands::InsertComments() {
    const std::vector<AnmFrame*> frames{new CommentFrame};
    AnmFrame* position = m_doc.GetInsertPosition();
    m_doc.AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(frames, &m_doc));
    m_doc.InsertFrames(frames, position, true);
    m_doc.CommitUndoStep();
}

void CAnmFrameCommands::SelectAll() {
    for (int row = 0; row < m_doc.GetFrameCount(); ++row)
        m_doc.SelectRow(row, true);
}

// Reads and writes one row at a time, so each new state depends only on the same row's old one.
void CAnmFrameCommands::ReverseSelection() {
    for (int row = 0; row < m_doc.GetFrameCount(); ++row)
        m_doc.SelectRow(row, !m_doc.IsRowSelected(row));
}

// The selected frames swap places among themselves, so they fill the same rows as before. The
// views are told of the new list first; the rows are selected afterwards through each frame's new
// index.
void CAnmFrameCommands::InvertFrameOrder() {
    std::vector<AnmFrame*> selected;
    if (m_doc.GetSelectedFrames(selected, false) < 2) return;
    m_doc.AddUndoAction(std::make_unique<CAnmUndoReorderFrames>(selected, &m_doc));
    m_doc.SetFrameOrder(InvertedFrameOrder(m_doc.GetFrames(), selected));
    m_doc.UpdateAllViews(nullptr, kAnmHintListChanged);
    m_doc.CommitUndoStep();
    for (AnmFrame* frame : selected)
        m_doc.SelectRow(m_doc.GetFrameIndex(frame), true);
    // The frame that was last now stands in the first of the selected places, and the caret goes
    // there. A frame that is not an image cannot be shown, so an image frame found from it is
    // shown instead, or the view stays as it is.
    AnmFrame* last = selected.back();
    m_doc.SetCaretIndex(m_doc.GetFrameIndex(last));
    if (last->IsImage())
        m_view.ShowFrame(last);
    else if (ImageFrame* next = m_doc.GetNextImageFrame(last, true))
        m_view.ShowFrame(next);
}

// Axis 0 mirrors left to right, axis 1 upside down. Without the screen option a frame keeps its
// place and only its picture is mirrored.
void CAnmFrameCommands::Flip(int axis) {
    const AttributeFrame& screen = *m_doc.GetAttributeFrame();
    const bool aboutScreen = AnmAppPreferences().transform_axis == 1;
    for (ImageFrame* frame : selected_image_frames()) {
        // Built before the picture changes so that it can hold the old state. When Mirror()
        // returns false the action is simply dropped, and this frame adds nothing to the undo
        // step.
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        if (!frame->Mirror(axis)) continue;
        if (aboutScreen) {
            // Exchanges the gaps on the two sides. On a screen 100 wide, a frame 30 wide at left
            // 10 moves to 100 - 30 - 10 = 60, which leaves 10 free on its right.
            if (axis == 0)
                frame->SetLeft(screen.GetWidth() - frame->GetWidth() - frame->GetLeft(), true);
            else
                frame->SetTop(screen.GetHeight() - frame->GetHeight() - frame->GetTop(), true);
            // Sanitize() is for a screen of fixed size. With automatic size the frame keeps its
            // computed place, and AutoSizeScreen() follows once after the loop.
            if (!screen.IsAutoSize()) frame->Sanitize();
        }
        m_doc.AddUndoAction(std::move(action));
        m_doc.FrameChanged(frame);
    }
    m_doc.AutoSizeScreen();
    m_doc.CommitUndoStep();
}

// Turns each selected image clockwise by 90, 180 or 270 degrees and then places it so that its
// rectangle has turned about the chosen centre: the screen's for a nonzero transform_axis,
// otherwise the frame's own.
void CAnmFrameCommands::Rotate(int degrees) {
    const AttributeFrame& screen = *m_doc.GetAttributeFrame();
    const bool aboutScreen = AnmAppPreferences().transform_axis != 0;
    for (ImageFrame* frame : selected_image_frames()) {
        // Read before the turn, because the formulas below need the old rectangle.
        const int l = frame->GetLeft(), t = frame->GetTop();
        const int w = frame->GetWidth(), h = frame->GetHeight();
        const int cx = aboutScreen ? screen.GetWidth() / 2 : l + w / 2;
        const int cy = aboutScreen ? screen.GetHeight() / 2 : t + h / 2;
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        if (!frame->Rotate(degrees)) continue;
        // These first values are the case of 270 degrees; the branches replace them for 90 and
        // 180. Take a frame at 10, 20 of size 40 x 20 on a 100 x 100 screen, so the centre is 50,
        // 50. For 270 the result is left 50 + (20 - 50) = 20 and top 50 - (50 - 50) = 50. For 90
        // it is left 50 - (40 - 50) = 60 and top 50 + (10 - 50) = 10.
        int left = cx + (t - cy), top = cy - (l + w - cx);
        if (degrees == 90) {
            left = cx - (t + h - cy);
            top = cy + (l - cx);
        } else if (degrees == 180) {
            left = cx - (l + w - cx);
            top = cy - (t + h - cy);
        }
        frame->SetLeft(left, true);
        frame->SetTop(top, true);
        if (!screen.IsAutoSize()) frame->Sanitize();
        m_doc.AddUndoAction(std::move(action));
        m_doc.FrameChanged(frame);
    }
    m_doc.AutoSizeScreen();
    m_doc.CommitUndoStep();
}

// Scales the delay of each image frame in the document, selected or not, by the factor the hook
// returns. No factor means that nothing changes.
void CAnmFrameCommands::ChangeTotalTime() {
    if (!m_hooks.total_time_factor) return;
    // Delays are in hundredths of a second. `shown` counts a delay of 0 as 1, so delays of 0, 10
    // and 20 give 0.30 in `seconds` and 0.31 in `shown`. The two sums differ exactly when such a
    // frame exists, which is what the hook's second argument says.
    double seconds = 0, shown = 0;
    for (AnmFrame* frame : m_doc.GetFrames())
        if (frame->IsImage()) {
            const int delay = static_cast<ImageFrame*>(frame)->GetDelay();
            seconds += delay * 0.01;
            shown += (delay == 0 ? 1 : delay) * 0.01;
        }
    const std::optional<double> factor = m_hooks.total_time_factor(shown, shown != seconds);
    if (!factor) return;
    for (AnmFrame* frame : m_doc.GetFrames()) {
        if (!frame->IsImage()) continue;
        auto* image = static_cast<ImageFrame*>(frame);
        auto action = std::make_unique<CAnmUndoImageFrame>(image);
        // A delay of 0 is scaled as 1, since no factor could lengthen 0. Adding 0.5 before floor()
        // rounds halves up: 5 * 1.5 = 7.5 becomes 8, while 1 * 0.4 becomes 0.
        const int delay = image->GetDelay() == 0 ? 1 : image->GetDelay();
        // A scaled delay beyond what a frame holds is refused by the setter; it is bounded
        // first so that the conversion to an integer stays defined.
        const double scaled = std::clamp(std::floor(delay * *factor + 0.5), -1.0, 65536.0);
        // A refused delay leaves the frame out of the undo step, as its action is never added.
        if (image->SetDelay(int(scaled))) m_doc.AddUndoAction(std::move(action));
    }
    m_doc.RequestReload();
    m_doc.CommitUndoStep();
}

// Describes the selected image frames to the hook, with the first one's values to start from, then
// sets the ticked properties on each of them.
void CAnmFrameCommands::ChangeProperties() {
    const std::vector<ImageFrame*> frames = selected_image_frames();
    if (frames.empty() || !m_hooks.change_properties) return;
    const AttributeFrame& screen = *m_doc.GetAttributeFrame();
    AnmPropertiesContext context;
    dColormap palette;
    const int colors = frames.front()->GetPalette(palette);
    // Compares the others with the first frame's palette. For a single frame the range is empty
    // and the answer is true. When the palettes differ, commonColors is 0.
    context.samePalette = std::all_of(frames.begin() + 1, frames.end(),
                                      [&](const ImageFrame* f) { return f->HasPalette(palette); });
    context.globalPalette = screen.HasGlobalPalette();
    context.globalColors = screen.GetColormap().size();
    context.commonColors = context.samePalette ? colors : 0;
    context.screenWidth = screen.GetWidth();
    context.screenHeight = screen.GetHeight();
    for (const ImageFrame* frame : frames) {
        context.largestWidth = std::max(context.largestWidth, frame->GetWidth());
        context.largestHeight = std::max(context.largestHeight, frame->GetHeight());
    }
    const ImageFrame& first = *frames.front();
    AnmFrameProperties initial;
    initial.width = first.GetWidth();
    initial.height = first.GetHeight();
    initial.left = first.GetLeft();
    initial.top = first.GetTop();
    initial.transparency = first.IsTransparent() ? 1 : 0;
    initial.interlace = first.IsInterlaced() ? 1 : 0;
    // Stored hundredths of a second become milliseconds for the user. On the way back the division
    // drops the last digit, so 125 ms is stored as 12.
    initial.delayMs = first.GetDelay() * 10;
    initial.palette = first.HasLocalPalette() ? 1 : 0;
    initial.disposal = first.GetDisposal();

    const std::optional<AnmFrameProperties> chosen = m_hooks.change_properties(context, initial);
    if (!chosen) return;
    const AnmFrameProperties& p = *chosen;
    const auto set = [&p](AnmFrameProperty property) { return p.apply[property]; };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (ImageFrame* frame : frames) {
        // Added before the setters run and for each frame, even if its values turn out the same.
        m_doc.AddUndoAction(std::make_unique<CAnmUndoImageFrame>(frame));
        if (set(kAnmPropWidth)) frame->SetWidth(p.width, true);
        if (set(kAnmPropHeight)) frame->SetHeight(p.height, true);
        if (set(kAnmPropLeft)) frame->SetLeft(p.left, true);
        if (set(kAnmPropTop)) frame->SetTop(p.top, true);
        // Comes after size and position, so that it sees the four new values together.
        if (!screen.IsAutoSize()) frame->Sanitize();
        if (set(kAnmPropTransparency)) frame->SetTransparent(p.transparency == 1);
        // The index has no tick of its own here: IndexEnabled() decides from the other choices and
        // the context.
        if (p.IndexEnabled(context)) frame->SetTransparentIndex(p.index);
        if (set(kAnmPropInterlace)) frame->SetInterlace(p.interlace == 1);
        if (set(kAnmPropDelay)) frame->SetDelay(p.delayMs / 10);
        if (set(kAnmPropPalette)) frame->SetLocalPalette(p.palette == 1);
        if (set(kAnmPropDisposal)) frame->SetDisposal(p.disposal);
        m_doc.FrameChanged(frame);
    }
    m_doc.AutoSizeScreen();
    m_doc.RequestReload();
    m_doc.CommitUndoStep();
    QGuiApplication::restoreOverrideCursor();
}

// Renders the canvas at the selected frame and at the next image frame, lets the hook make the
// frames between them and inserts these. When no image frame follows, `end` is null and the hook
// has to cope with that. A false result leaves the document as it was.
void CAnmFrameCommands::AddAnimationEffect() {
    std::vector<AnmFrame*> selected;
    if (!m_hooks.add_effect || m_doc.GetSelectedFrames(selected, true) != 1 ||
        !selected.front()->IsImage())
        return;
    AnmFrame* first = selected.front();
    ImageFrame* second = m_doc.GetNextImageFrame(first, false);
    const dDirectImagePtr start(m_doc.RenderCanvasAt(first, true));
    const dDirectImagePtr end(second ? m_doc.RenderCanvasAt(second, true) : nullptr);
    TransitionFrames frames;
    bool swapped = false;
    if (!m_hooks.add_effect(*m_doc.GetAttributeFrame(), start.get(), end.get(), frames, swapped))
        return;
    // A swapped effect runs from its end back into the selected frame.
    if (swapped) std::reverse(frames.begin(), frames.end());
    InsertTransitionFrames(m_doc, frames, swapped ? first : second,
                           LoadAnmString(IDS_ANM_TRANSITION_NAME));
}

// Writes each selected image frame to its own GIF file and asks for a path each time. Cancelling
// stops the rest, but files already written stay. A frame that fails is reported and the loop goes
// on.
void CAnmFrameCommands::SaveFrames() {
    if (!m_hooks.save_frame_path || !has_selected_image_frame()) return;
    const AttributeFrame& screen = *m_doc.GetAttributeFrame();
    std::string proposed = LoadAnmString(IDS_ANM_FIRST_FRAME_FILE_NAME);
    for (ImageFrame* frame : selected_image_frames()) {
        const auto path = m_hooks.save_frame_path(proposed);
        if (!path) return;
        vImageHandle handle;
        vGifProp prop;
        prop.transparent = frame->IsTransparent();
        prop.interlace = frame->IsInterlaced();
        const int l = frame->GetLeft(), t = frame->GetTop();
        vGeneric* loader = handle.assign(frame->GetPicture()) ? handle.loader_to_change() : nullptr;
        bool saved = loader && loader->resize(frame->GetWidth(), frame->GetHeight());
        if (saved) {
            // The crop rectangle is given in screen coordinates, so the offset and the screen size
            // are set before it. A frame of 30 x 20 at 10, 5 is cropped to 10, 5, 40, 25.
            loader->set_offset(l, t);
            loader->set_screen_size(screen.GetWidth(), screen.GetHeight());
            saved = loader->crop(l, t, l + frame->GetWidth(), t + frame->GetHeight()) &&
                    handle.save_gif(path->c_str(), &prop) > 0;
        }
        if (!saved && m_hooks.message) {
            std::string text = LoadAnmString(IDS_ANM_MSG_SAVE_FAILED);
            text.replace(text.find("%1"), 2, platform::ShownPathText(path->filename()));
            m_hooks.message(text);
        }
        // The next proposal follows the name the user actually chose, without its folder.
        proposed = NextFrameFileName(path->filename().string());
    }
}

// Playing stops first, so the player is not running through the frames while they are changed; the
// reload is requested once they are restored.
void CAnmFrameCommands::Undo() {
    m_view.StopPlay();
    m_doc.GetUndoManager().Undo();
    m_doc.RequestReload();
}

void CAnmFrameCommands::Redo() {
    m_view.StopPlay();
    m_doc.GetUndoManager().Redo();
    m_doc.RequestReload();
}
