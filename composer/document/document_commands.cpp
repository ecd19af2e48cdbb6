/*
 * Turns a command id into work on the composer document. Run asks IsEnabled, which asks Handles,
 * and then passes the id to a private handler, so handlers rely on the selection and the hooks
 * that the enable rule has checked. Editing handlers change the document through its own
 * operations and call CommitUndo, so that one Undo takes the whole command back. Saving handlers
 * render the canvas or flatten objects, then write a file or hand the images to the wizard. The
 * selection lives in the document and is shared by the handlers; this class keeps only a reference
 * and the hooks.
 */
#include "composer/document/document_commands.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "composer/document/com_dib.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/com_quad.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_actions.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image_exports.h"
#include "core/status/status.h"
#include "platform/files/cfile.h"
#include "platform/save/replace_file.h"
#include "platform/settings/settings_store.h"
#include "toolkit/file_kind.h"
#include "toolkit/status_code.h"

namespace {

// Writes and reads must name the same section, or a folder stored by one run would not be found by
// the next.
constexpr const char* kFileSection = "File";

// Joins the application key and the section itself, as WriteRegistryString takes a whole key,
// while the ReadAppRegistry calls below are given the section alone.
void write_file_setting(const std::string& name, const std::string& text) {
    WriteRegistryString(GetAppRegistryKey() + "\\" + kFileSection, name, text);
}

// Read afresh for each Combine or Rasterize, so a changed preference counts at once. Save Object
// and the save wizard do not ask it and flatten with false.
bool auto_fit() {
    return ThePreferences().object_auto_fit != 0;
}

// Right and bottom are exclusive: a canvas of 400 by 300 gives 0, 0, 400, 300, so right minus left
// is the width.
RECT canvas_rect(const CComposerDoc& doc) {
    const dSize size = doc.GetCanvasSize();
    return RECT{0, 0, size.w, size.h};
}

/// The canvas part `area` rendered into a new image; null when it cannot be made.
dDirectImage* render_canvas(const CComposerDoc& doc, const RECT& area) {
    // The local holder owns the image while it is drawn; DetachImage passes it to the caller, who
    // must destroy it or hand it on.
    CComDib target;
    if (!target.CreateImage(area.right - area.left, area.bottom - area.top)) return nullptr;
    doc.DrawCanvas(target, 0, 0, area);
    return target.DetachImage();
}

/// Writes the objects as a document file with `canvas` as its canvas page and no
/// background. The old file stays when anything fails; `cause` then says why.
bool write_object_file(const std::filesystem::path& path, const CComObList& objects,
                       dDirectImage* canvas, std::string& cause) {
    // The document is first built completely in memory, so the file on disk is not touched until
    // all its bytes are known to be there.
    platform::CFile memory;
    // Set before the first step that can fail, so the early returns below already carry a cause;
    // only a failed replacement puts another text in its place.
    cause = vErrorText(dErrNoMemory);
    if (!memory.OpenMemory() || !objects.WriteMif(memory, nullptr, canvas)) return false;
    // Writing leaves the position at the end, so it must go back to the start before the read,
    // which has to deliver the full length.
    const int64_t length = memory.GetLength();
    if (length <= 0 || memory.Seek(0, platform::CFile::begin) != 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (memory.Read(bytes.data(), int(length)) != int(length)) return false;
    int error = 0;
    if (platform::ReplaceFileContents(path, std::span<const uint8_t>(bytes), &error)) return true;
    cause = platform::SaveFailureText(error);
    return false;
}

/// Why Export (and Save Object, which also writes documents when `documents`) refuses a
/// name, as a clause for the user: pictures are written as GIF, JPEG, PNG or BMP, chosen by
/// the name's extension; empty for a name they write.
std::string refused_name(const std::filesystem::path& path, bool documents) {
    // Leaving the switch by break means refusal. A name ending in .mif passes for Save Object, but
    // for Export it yields a clause that ends in "not as .mif files".
    switch (FileTypeFromExtension(path.c_str())) {
    case vFileGIF:
    case vFileJPEG:
    case vFilePNG:
    case vFileBMP:
        return {};
    case vFileComposer:
        if (documents) return {};
        break;
    default:
        break;
    }
    const std::string extension = path.extension().string();
    return std::string("pictures are written as GIF, JPEG, PNG or BMP files (.gif, .jpg, .png, "
                       ".bmp)") +
           (documents ? " or as Composer documents (.mif)" : "") + ", not as " +
           (extension.empty() ? "a name without an extension" : extension + " files");
}

} // namespace

// Keeps a reference to the document, which must therefore outlive this object; the hooks are moved
// in and owned.
CComDocCommands::CComDocCommands(CComposerDoc& document, ComCommandHooks hooks)
    : doc_(document), hooks_(std::move(hooks)) {}

bool CComDocCommands::Handles(uint32_t id) {
    switch (id) {
    case kCmdSaveObject:
    case kCmdSaveWizard:
    case kCmdExport:
    case kCmdDelete:
    case kCmdDuplicate:
    case kCmdPasteFile:
    case kCmdCancelSelection:
    case kCmdSelectNext:
    case kCmdSelectPrevious:
    case kCmdCopy:
    case kCmdCut:
    case kCmdPaste:
    case kCmdSelectAll:
    case kCmdUndo:
    case kCmdRedo:
        return true;
    default:
        // The ids from 33300 to 33315 have no gaps, so a range test covers them. An id added
        // inside that range counts as handled at once and needs its own cases in IsEnabled and
        // Run, or it falls into their defaults.
        return id >= kCmdLogoWizard && id <= kCmdFitInSize;
    }
}

bool CComDocCommands::IsEnabled(uint32_t id) const {
    if (!Handles(id) || !doc_.GetCommandsEnabled()) return false;
    // Counts are taken once for the rules below: sel is the number of selected objects, n the
    // number in the whole stack.
    const int sel = doc_.GetSelection().GetCount();
    const int n = doc_.GetObjectStack().GetCount();
    switch (id) {
    case kCmdSaveObject:
        return sel > 0 && bool(hooks_.save_file);
    case kCmdExport:
        return bool(hooks_.save_file);
    case kCmdSaveWizard:
        return bool(hooks_.save_wizard);
    case kCmdPasteFile:
        return bool(hooks_.paste_file);
    case kCmdLogoWizard:
    case kCmdButtonWizard:
    case kCmdFrameWizard:
        return bool(hooks_.object_wizard);
    case kCmdDelete:
    case kCmdDuplicate:
    case kCmdCancelSelection:
    case kCmdCopy:
    case kCmdCut:
        return sel > 0;
    case kCmdSelectNext:
    case kCmdSelectPrevious:
    case kCmdSelectAll:
        return n > 0;
    case kCmdMoveToHead:
    case kCmdMoveToEnd:
    case kCmdMoveForward:
    case kCmdMoveBackward:
        // Changing the order needs a second object to move past, and arrange works on the
        // selection's head alone, hence exactly one selected.
        return n > 1 && sel == 1;
    case kCmdAlign:
        return sel > 1 && bool(hooks_.align_dialog);
    case kCmdCombine:
        return sel > 1;
    case kCmdRasterize:
        // Rasterize and Fit in Size exclude each other: with one object selected, a CComImage can
        // be trimmed but is already a raster, and another kind can only be rasterized.
        return sel == 1 && !dynamic_cast<const CComImage*>(doc_.GetSelection().GetHead());
    case kCmdFitInSize:
        return sel == 1 && dynamic_cast<const CComImage*>(doc_.GetSelection().GetHead());
    case kCmdPaste:
        return hooks_.can_paste && hooks_.can_paste();
    case kCmdUndo:
        return doc_.GetUndoManager().CanUndo();
    case kCmdRedo:
        return doc_.GetUndoManager().CanRedo();
    // What remains here are ids 33307 to 33311, as the other handled ids have cases above.
    default: // flips and rotations
        return sel == 1;
    }
}

bool CComDocCommands::Run(uint32_t id) {
    // The rule is checked again at the moment of running, since the selection or the clipboard may
    // have changed after the menu was last updated.
    if (!IsEnabled(id)) return false;
    switch (id) {
    case kCmdSaveObject:
        save_object();
        break;
    case kCmdSaveWizard:
        save_wizard();
        break;
    case kCmdExport:
        export_canvas();
        break;
    case kCmdDelete:
        delete_selection();
        break;
    case kCmdDuplicate:
        duplicate();
        break;
    case kCmdPasteFile:
        paste_file();
        break;
    case kCmdCancelSelection:
        doc_.SelectObject(nullptr, nullptr, true);
        break;
    case kCmdSelectNext:
    case kCmdSelectPrevious:
        select_next(id == kCmdSelectNext);
        break;
    case kCmdLogoWizard:
    case kCmdButtonWizard:
    case kCmdFrameWizard:
        // Turns the id into the hook's kind, counted from 1: 33300 gives 1 and 33302 gives 3.
        wizard(int(id - kCmdLogoWizard) + 1);
        break;
    case kCmdAlign:
        align();
        break;
    case kCmdCombine:
        combine();
        break;
    case kCmdRasterize:
        rasterize();
        break;
    case kCmdFitInSize:
        fit_in_size();
        break;
    case kCmdCopy:
        doc_.CreateDataSource(true);
        break;
    case kCmdCut:
        // The copy must come first, because delete_selection empties the selection that the data
        // source is made from.
        doc_.CreateDataSource(true);
        delete_selection();
        break;
    case kCmdPaste:
        doc_.Paste(hooks_.clipboard(), nullptr);
        break;
    case kCmdSelectAll:
        select_all();
        break;
    case kCmdUndo:
    case kCmdRedo:
        undo(id == kCmdRedo);
        break;
    default:
        // Reached by ids 33303 to 33311, the moves, flips and rotations.
        arrange(id);
        break;
    }
    return true;
}

void CComDocCommands::placed() const {
    if (hooks_.object_placed) hooks_.object_placed();
}

void CComDocCommands::wait(bool on) const {
    if (hooks_.wait_cursor) hooks_.wait_cursor(on);
}

void CComDocCommands::show_failure(const std::filesystem::path& file,
                                   const std::string& cause) const {
    if (hooks_.message)
        hooks_.message(kFailSaveFileMessage, FileFailureText(kFailSaveFileText, file, cause));
}

void CComDocCommands::save_object() {
    const std::optional<std::filesystem::path> path = hooks_.save_file(9020, "Save Object", true);
    if (!path) return;
    // The folder is remembered as soon as a name is chosen, even if the name is then refused or
    // the save fails.
    write_file_setting("Save Directory", path->parent_path().string());
    wait(true);
    // Checked before any flattening, so a refused name costs no rendering and its message tells
    // the user which extensions work.
    if (const std::string refused = refused_name(*path, true); !refused.empty()) {
        show_failure(*path, refused);
        wait(false);
        return;
    }
    CComObList objects;
    // With false the list receives the selected objects themselves; duplicate passes true to get
    // clones.
    doc_.CopySelection(objects, false);
    std::unique_ptr<CComImage> flat(objects.Flatten(false));
    bool saved = false;
    // Stands as the cause when Flatten returns null; both writers below receive the string to put
    // in their own.
    std::string cause = vErrorText(dErrNoMemory);
    if (flat) {
        if (FileTypeFromExtension(path->c_str()) == vFileComposer) {
            // The flattened picture becomes the canvas page of the document file, so it is first
            // given a white background; the picture branch below exports it without this step.
            flat->FillBackground(0xFFFFFFFFu, true);
            saved = write_object_file(*path, objects, flat->DetachImage(), cause);
        } else {
            saved = flat->ExportFile(path->c_str(), &cause);
        }
    }
    if (!saved) show_failure(*path, cause);
    wait(false);
}

// Prepares two images for the wizard: the visible canvas part, background included, and the
// objects alone. With a selection both are limited to it; without one they cover the whole canvas
// and the whole stack.
void CComDocCommands::save_wizard() {
    wait(true);
    RECT area = canvas_rect(doc_);
    const CComObList& selection = doc_.GetSelection();
    if (!selection.IsEmpty()) {
        const RECT bound = selection.GetBoundRect();
        // Cuts the selection's bounds to the canvas. On a 400 by 300 canvas, bounds of -20, 10,
        // 100, 350 become 0, 10, 100, 300.
        area = RECT{std::max(area.left, bound.left), std::max(area.top, bound.top),
                    std::min(area.right, bound.right), std::min(area.bottom, bound.bottom)};
    }
    dDirectImage* canvas = nullptr;
    // A selection that lies wholly outside the canvas leaves an empty area; canvas then stays null
    // and the wizard still gets the objects' image. Only a failed rendering of a real area ends
    // the command.
    if (area.right > area.left && area.bottom > area.top) {
        canvas = render_canvas(doc_, area);
        if (!canvas) {
            wait(false);
            return;
        }
    }
    CComObList objects;
    if (selection.IsEmpty()) {
        // Walking backwards while adding at the head gives the list the same order as the stack,
        // which Flatten needs to layer the objects alike.
        for (auto it = doc_.GetObjectStack().rbegin(); it != doc_.GetObjectStack().rend(); ++it)
            objects.AddHead(*it);
    } else {
        doc_.CopySelection(objects, false);
    }
    dDirectImage* flat_image = nullptr;
    if (std::unique_ptr<CComImage> flat{objects.Flatten(false)}) flat_image = flat->DetachImage();
    // When both images hold the same bytes, the second offers no choice and is dropped. Sizes are
    // compared first, so memcmp cannot read past the shorter buffer.
    if (canvas && flat_image && canvas->size() == flat_image->size() &&
        std::memcmp(canvas->buffer(), flat_image->buffer(), size_t(canvas->size())) == 0) {
        dDestroyDirectImage(flat_image);
        flat_image = nullptr;
    }
    hooks_.save_wizard(canvas, flat_image);
    wait(false);
}

void CComDocCommands::export_canvas() {
    const std::optional<std::filesystem::path> path =
        hooks_.save_file(9022, "Save in Another Image Format", false);
    if (!path) return;
    write_file_setting("Save Directory", path->parent_path().string());
    wait(true);
    CComDib canvas;
    // Export takes the whole canvas and ignores the selection, which is why its enable rule asks
    // only for the save hook.
    const dSize size = doc_.GetCanvasSize();
    std::string cause;
    if (const std::string refused = refused_name(*path, false); !refused.empty())
        show_failure(*path, refused);
    else if (canvas.CreateImage(size.w, size.h)) {
        doc_.DrawCanvas(canvas, 0, 0, canvas_rect(doc_));
        if (!canvas.ExportFile(path->c_str(), &cause)) show_failure(*path, cause);
    }
    wait(false);
}

void CComDocCommands::delete_selection() {
    CComObList& selection = doc_.GetSelection();
    if (selection.IsEmpty()) return;
    CComDib* last = nullptr;
    while (CComDib* object = selection.GetHead()) {
        // Taking the object out of the selection is what moves the loop on; it ends when GetHead
        // returns null.
        selection.Remove(object);
        last = doc_.RemoveObject(object);
    }
    // Only the object returned by the last removal is selected. One returned earlier may itself
    // have been in the selection and be gone by now.
    if (last) selection.AddHead(last);
    doc_.UpdateAllViews(nullptr, kHintSelection, nullptr);
    doc_.CommitUndo();
}

void CComDocCommands::duplicate() {
    CComObList clones;
    doc_.CopySelection(clones, true);
    if (clones.IsEmpty()) return;
    // The old selection is dropped only after it has been cloned, so that the clones alone end up
    // selected.
    doc_.SelectObject(nullptr, nullptr, true);
    const RECT all = clones.GetBoundRect();
    const dSize canvas = doc_.GetCanvasSize();
    const dPoint centre((all.left + all.right) / 2, (all.top + all.bottom) / 2);
    // The copies are shifted by 20 in both directions if the group's centre stays on the canvas,
    // otherwise the group goes to the top left corner. Bounds 10, 10, 110, 60 on a 200 by 100
    // canvas have the centre 60, 35; 80 and 55 still fit, so the group moves to 30, 30.
    const dPoint to = centre.x + 20 < canvas.w && centre.y + 20 < canvas.h
                          ? dPoint(all.left + 20, all.top + 20)
                          : dPoint(0, 0);
    for (auto it = clones.rbegin(); it != clones.rend(); ++it) {
        CComDib* clone = *it;
        const dPoint own = clone->GetPosition();
        // Keeps each clone's place within the group: with the group going from 10, 10 to 30, 30, a
        // clone at 50, 20 lands at 70, 40.
        clone->MoveTo(to.x + own.x - all.left, to.y + own.y - all.top);
        doc_.AddObject(clone, true);
        doc_.GetSelection().AddHead(clone);
    }
    // The clones are now in the document's stack and selection, so the temporary list lets go of
    // them.
    clones.RemoveAll();
    doc_.UpdateAllViews(nullptr, kHintSelection, nullptr);
    doc_.CommitUndo();
}

void CComDocCommands::paste_file() {
    const std::string folder = ReadAppRegistryString(kFileSection, "Paste Directory", "", false);
    // A missing value counts as on; a stored value other than 1 counts as off.
    const bool preview = ReadAppRegistryDword(kFileSection, "Paste Preview On", 1, false) == 1;
    const std::optional<ComPasteFileChoice> choice = hooks_.paste_file(folder, preview);
    if (!choice) return;
    // Both settings are kept once the dialog is confirmed, whether or not the file can then be
    // inserted.
    write_file_setting("Paste Directory", choice->path.parent_path().string());
    WriteAppRegistryDword(kFileSection, "Paste Preview On", choice->preview ? 1 : 0);
    // A picture an interrupted save left torn is asked about first, as when it opens.
    const auto file = hooks_.settle_file ? hooks_.settle_file(choice->path) : choice->path;
    if (!file) return;
    // InsertFile returns null on failure, and then neither the selection nor the undo history is
    // touched here.
    if (CComDib* object = doc_.InsertFile(*file, 0, 0, false, nullptr)) {
        doc_.SelectObject(object, nullptr, true);
        doc_.CommitUndo();
        placed();
    }
}

// Steps through the stack from the selection's tail and wraps at the ends. In a stack A, B, C,
// next from C gives A and previous from A gives C; with nothing selected, next gives A and
// previous gives C.
void CComDocCommands::select_next(bool next) {
    CComObList& stack = doc_.GetObjectStack();
    CComDib* pick = nullptr;
    if (CComDib* anchor = doc_.GetSelection().GetTail()) {
        for (auto it = stack.begin(); it != stack.end(); ++it) {
            if (*it != anchor) continue;
            if (next && std::next(it) != stack.end()) pick = *std::next(it);
            if (!next && it != stack.begin()) pick = *std::prev(it);
            break;
        }
    }
    if (!pick) pick = next ? stack.GetHead() : stack.GetTail();
    doc_.SelectObject(pick, nullptr, true);
}

void CComDocCommands::select_all() {
    CComObList& selection = doc_.GetSelection();
    selection.RemoveAll();
    // Adding at the head reverses the stack's order, so the selection's tail is the stack's first
    // object, and a following Select Next starts from there.
    for (CComDib* object : doc_.GetObjectStack())
        selection.AddHead(object);
    doc_.UpdateAllViews(nullptr, kHintSelection, nullptr);
}

void CComDocCommands::wizard(int kind) {
    CComDib* object = hooks_.object_wizard(kind);
    if (!object) return;
    // The bounds must be read before the new object is selected, as they belong to the objects the
    // frame is to surround.
    const RECT frame =
        doc_.GetSelection().IsEmpty() ? RECT{0, 0, 0, 0} : doc_.GetSelection().GetBoundRect();
    // A photo frame (kind 3) is stretched over the selection's bounds if these have an area; other
    // objects, or a frame without a selection, go to the top left corner.
    if (kind == 3 && frame.right > frame.left && frame.bottom > frame.top)
        object->SetQuadEx(CComQuad(frame), 1);
    else
        object->MoveTo(0, 0);
    doc_.AddObject(object, true);
    doc_.SelectObject(object, nullptr, true);
    doc_.CommitUndo();
    placed();
}

void CComDocCommands::arrange(uint32_t id) {
    CComDib* object = doc_.GetSelection().GetHead();
    if (!object) return;
    // Ids from 33307 on change the object's shape, so its transform is recorded; the lower ones
    // change only the order, so the stack is. Either must be captured before ArrangeObject alters
    // it.
    if (id >= kCmdFlipHorizontally)
        doc_.AddUndoAction(std::make_unique<CComUndoTransform>(object));
    else
        doc_.AddUndoAction(std::make_unique<CComUndoStack>(doc_));
    doc_.CommitUndo();
    // The operation number counts from the first move command: 0 for 33303, 4 for the horizontal
    // flip, 8 for 33311.
    doc_.ArrangeObject(object, id - kCmdMoveToHead);
    doc_.UpdateAllViews(nullptr, kHintSelection, nullptr);
}

void CComDocCommands::align() {
    const std::optional<int> mode = hooks_.align_dialog();
    if (!mode) return;
    CComObList objects;
    doc_.CopySelection(objects, false);
    // The transforms are recorded before Align moves the objects. If Align reports false,
    // DiscardUndo drops them, so no empty step stays in the history.
    for (CComDib* object : objects)
        doc_.AddUndoAction(std::make_unique<CComUndoTransform>(object));
    if (objects.Align(*mode)) {
        doc_.UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
        doc_.UpdateAllViews(nullptr, kHintSelection, nullptr);
        doc_.CommitUndo();
    } else {
        doc_.DiscardUndo();
    }
}

void CComDocCommands::combine() {
    CComObList objects;
    doc_.CopySelection(objects, false);
    // Flattening comes before the removals, since it draws from the objects; if it fails, the
    // document is still unchanged.
    CComImage* combined = objects.Flatten(auto_fit());
    if (!combined) return;
    CComObList& selection = doc_.GetSelection();
    while (CComDib* object = selection.GetTail()) {
        selection.Remove(object);
        doc_.RemoveObject(object);
    }
    doc_.AddObject(combined, true);
    doc_.SelectObject(combined, nullptr, true);
    // Removals and the addition are committed together, so one Undo brings back the separate
    // objects.
    doc_.CommitUndo();
}

void CComDocCommands::rasterize() {
    // A null result means nothing was replaced, so there is nothing to select or commit.
    if (CComImage* raster = doc_.RasterizeObject(doc_.GetSelection().GetHead(), auto_fit())) {
        doc_.SelectObject(raster, nullptr, true);
        doc_.CommitUndo();
    }
}

void CComDocCommands::fit_in_size() {
    auto* image = dynamic_cast<CComImage*>(doc_.GetSelection().GetHead());
    if (!image) return;
    // Trims a clone and leaves the original as it is until ReplaceObject swaps them. When the cast
    // or the trim fails, the unique_ptr deletes the clone.
    std::unique_ptr<CComDib> made(image->Clone());
    auto* clone = dynamic_cast<CComImage*>(made.get());
    dPoint offset(0, 0);
    if (!clone || !clone->TrimToOpaque(&offset)) return;
    const dPoint at = image->GetPosition();
    // The offset tells how far the kept part lay inside the old image, so the picture does not
    // jump: an image at 30, 40 with offset 5, 8 is placed at 35, 48.
    clone->MoveTo(at.x + offset.x, at.y + offset.y);
    // Ownership is given up before the document takes the clone; if ReplaceObject refuses, it must
    // be deleted by hand.
    made.release();
    if (!doc_.ReplaceObject(image, clone, true)) {
        delete clone;
        return;
    }
    doc_.SelectObject(clone, nullptr, true);
    doc_.CommitUndo();
}

void CComDocCommands::undo(bool redo) {
    wait(true);
    if (redo)
        doc_.GetUndoManager().Redo();
    else
        doc_.GetUndoManager().Undo();
    // An undo step can change pixels as well as the set of objects, so views are told about the
    // canvas and then the selection.
    doc_.UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
    doc_.UpdateAllViews(nullptr, kHintSelection, nullptr);
    wait(false);
}
