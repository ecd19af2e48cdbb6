/*
 * Carries out the edits of a canvas document, draws it, and loads and saves it. The stack keeps
 * its top object at the head, so code that works from the bottom up walks it in reverse.
 * AddObject, RemoveObject and ReplaceObject put actions in the pending undo step beside their
 * change to the stack; some callers commit that step at once, others leave it open so that several
 * changes undo together. The stack, the selection and the undo actions share raw object pointers,
 * and membership of the stack tells who owns them. New and Open set the canvas size first and
 * clear the history last.
 */
#include "composer/document/composer_doc.h"

#include <algorithm>

#include <stdexcept>
#include <vector>

#include "composer/document/active_document.h"
#include "composer/document/com_dib.h"
#include "composer/document/com_image.h"
#include "composer/document/com_metafile.h"
#include "composer/document/com_rect.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/document_classes.h"
#include "composer/document/mif_file.h"
#include "composer/document/picture_file_check.h"
#include "composer/document/undo_actions.h"
#include "composer/progress/report_progress.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/status/status.h"
#include "formats/bmp/packed_bitmap.h"
#include "platform/documents/archive.h"
#include "platform/files/cfile.h"
#include "toolkit/file_kind.h"
#include "toolkit/status_code.h"

using platform::CreateSerialObject;
using platform::CRuntimeClass;
using platform::CView;

const CRuntimeClass CComposerDoc::runtimeClass{"CComposerDoc", 0, &CreateSerialObject<CComposerDoc>,
                                               &platform::CObject::runtimeClass};

namespace {

/// The canvas size of a new document when the preferences hold none.
constexpr int32_t kDefaultCanvasWidth = 640;
constexpr int32_t kDefaultCanvasHeight = 480;

/// The largest canvas side the program makes; a stored canvas beyond it is not taken.
constexpr int32_t kMaxCanvasSide = 2048;

/// White as a COLORREF.
constexpr uint32_t kWhite = 0x00FFFFFFu;

} // namespace

CComposerDoc::CComposerDoc() : CComposerDoc(ThePreferences().max_undo_count) {}

// No background exists yet: background_ stays null until DeleteContents or SetBackground installs
// one, which is why SetCanvasSize and draw_background test for null.
CComposerDoc::CComposerDoc(int max_undo_count)
    : canvas_width_(kDefaultCanvasWidth), canvas_height_(kDefaultCanvasHeight),
      undo_(std::make_unique<CQarUndoManager>(this, max_undo_count)) {}

CComposerDoc::~CComposerDoc() {
    // Only this document's own registration is withdrawn; another document that has become the
    // active one stays registered.
    if (GetActiveDocument() == this) SetActiveDocument(nullptr);
    // The history goes first: its actions look at the stack to tell what they own.
    undo_.reset();
    stack_.DeleteAll();
    // The selection merely refers to objects the stack has just deleted, so its pointers are
    // dropped and not deleted a second time.
    selection_.RemoveAll();
}

// The document format is read and written through a CFile, while the framework hands over an
// archive, so the bytes pass through a file in memory. When storing, the archive receives nothing
// until the whole document has been written and read back, so a failure or a cancel throws before
// any byte reaches it.
void CComposerDoc::Serialize(platform::CArchive& ar) {
    platform::CFile file;
    if (!file.OpenMemory()) throw std::runtime_error("no memory for the document file");
    if (ar.IsStoring()) {
        CComDib canvas;
        if (!canvas.CreateImage(canvas_width_, canvas_height_))
            throw std::runtime_error("the canvas cannot be rendered for saving");
        DrawCanvas(canvas, 0, 0, RECT{0, 0, canvas_width_, canvas_height_});
        if (!stack_.WriteMif(file, background_.get(), canvas.DetachImage()))
            throw std::runtime_error(ProgressCancelFlag ? "the saving was cancelled"
                                                        : "the document file cannot be written");
        const int64_t length = file.GetLength();
        // The length is narrowed to int for the read below, so anything above INT32_MAX has to be
        // refused first.
        if (length < 0 || length > INT32_MAX) throw std::runtime_error("the document is too large");
        std::vector<uint8_t> bytes(size_t(length), 0);
        if (file.Seek(0, platform::CFile::begin) != 0 ||
            file.Read(bytes.data(), int(length)) != int(length))
            throw std::runtime_error("the document file cannot be written");
        ar.Write(bytes.data(), bytes.size());
        return;
    }
    // Everything left in the archive is taken as the document, so nothing else can follow it
    // there.
    std::vector<uint8_t> bytes(ar.GetRemaining());
    ar.Read(bytes.data(), bytes.size());
    if (!file.Write(bytes.data(), int(bytes.size())))
        throw std::runtime_error("no memory for the document file");
    std::unique_ptr<CComTexture> background;
    MifReadInfo info;
    if (!stack_.ReadMif(file, &background, nullptr, &info)) throw std::runtime_error(info.error);
    const dSize stored = info.canvas_size;
    // Both sides must pass or neither is taken: 800 x 600 replaces the current size, while 3000 x
    // 600 is ignored as a whole and the canvas keeps the size set before loading.
    if (stored.w > 0 && stored.h > 0 && stored.w <= kMaxCanvasSide && stored.h <= kMaxCanvasSide)
        SetCanvasSize(stored.w, stored.h);
    // A file without a background leaves the one already installed, which is the white one from
    // DeleteContents when the document was emptied first.
    if (background) SetBackground(background.release(), false);
}

const platform::ClassRegistry& CComposerDoc::GetSerialClasses() const {
    return DocumentClasses();
}

void CComposerDoc::DeleteContents() {
    stack_.DeleteAll();
    selection_.RemoveAll();
    auto white = std::make_unique<CComTexColor>();
    white->SetColor1(kWhite);
    // The undo flag is false, so the old texture is deleted here. The new one takes the current
    // canvas size, which is why New and Open set that size before they call the base class.
    SetBackground(white.release(), false);
    UpdateAllViews(nullptr, kHintDocumentEmptied, nullptr);
    CDocument::DeleteContents();
    // OnOpenDocument reads this flag after a failed open to tell whether the old contents are
    // gone.
    emptied_ = true;
}

bool CComposerDoc::OnNewDocument() {
    const CComposerPreferences& preferences = ThePreferences();
    // A preference of zero or less on either side leaves the canvas at its present size. That is
    // 640 x 480 only if nothing has changed it since construction.
    if (preferences.new_canvas_width > 0 && preferences.new_canvas_height > 0)
        SetCanvasSize(preferences.new_canvas_width, preferences.new_canvas_height);
    if (!CDocument::OnNewDocument()) return false;
    SetTitle(kNewDocumentTitle);
    undo_->Clear();
    return true;
}

bool CComposerDoc::OnOpenDocument(const std::filesystem::path& path) {
    const CComposerPreferences& preferences = ThePreferences();
    // The size is remembered before the preference replaces it, so that a file that cannot be read
    // can be undone completely.
    const dSize before = GetCanvasSize();
    if (preferences.canvas_width > 0 && preferences.canvas_height > 0)
        SetCanvasSize(preferences.canvas_width, preferences.canvas_height);
    // The flag may still be set from an earlier New or Open, so it is reset just before the call
    // whose effect it reports.
    emptied_ = false;
    const bool ok = CDocument::OnOpenDocument(path);
    if (ok || emptied_) {
        undo_->Clear();
    } else {
        // The file could not even be read: the document stays as it was, canvas included.
        SetCanvasSize(before.w, before.h);
    }
    return ok;
}

bool CComposerDoc::OnSaveDocument(const std::filesystem::path& path) {
    if (!CDocument::OnSaveDocument(path)) return false;
    // The save point moves only after the base class reports success, so a failed save leaves the
    // document modified.
    undo_->MarkSaved();
    return true;
}

bool CComposerDoc::SaveModified() {
    // The flag is overwritten from the history each time, so a value set elsewhere with
    // SetModifiedFlag does not affect the question.
    SetModifiedFlag(undo_->IsModified());
    return CDocument::SaveModified();
}

// Works in two coordinate systems that differ by (dx - rect.left, dy - rect.top). With rect
// (100,50)-(300,250) drawn at (10,20) on a 150 x 400 target, destination is (10,20)-(150,220) and
// area is (100,50)-(240,250). An object bounded by (80,100)-(140,180) then contributes its pixels
// from (20,0), 40 x 80 in size, at target position (10,70).
void CComposerDoc::DrawCanvas(CComDib& target, int32_t dx, int32_t dy, const RECT& rect) const {
    const dSize size = target.GetSize();
    const RECT destination =
        IntersectRect(RECT{0, 0, size.w, size.h}, OffsetRect(rect, dx - rect.left, dy - rect.top));
    if (IsRectEmpty(destination)) return;
    // The part of the canvas that lands on the target, in document pixels.
    const RECT area = OffsetRect(destination, rect.left - dx, rect.top - dy);
    draw_background(target, destination, area, dx - rect.left, dy - rect.top);
    // The reverse walk starts at the bottom of the stack, so higher objects are composited over
    // lower ones.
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

// The origin is where the canvas's (0,0) falls on the target, and it may be negative: drawing from
// canvas x = 100 at target x = 10 gives -90. A null background, or a texture of none of the three
// kinds below, paints nothing.
void CComposerDoc::draw_background(CComDib& target, const RECT& destination, const RECT& area,
                                   int32_t origin_x, int32_t origin_y) const {
    const CComTexture* background = background_.get();
    if (!background) return;
    const platform::CRuntimeClass* kind = background->GetRuntimeClass();
    if (kind == &CComTexColor::runtimeClass) {
        // A COLORREF leaves its top byte zero, so the alpha is added here: white 0x00FFFFFF
        // becomes the opaque 0xFFFFFFFF.
        FillObjectImage(target, background->GetColor1() | 0xFF000000u, &destination);
    } else if (background->IsKindOf(&CComTexGrad::runtimeClass)) {
        // Gradients are laid out over the whole canvas, whatever part is drawn.
        background->FillRect(target.GetImage(kShownImage), destination.left, destination.top, area,
                             true);
    } else if (kind == &CComTexImage::runtimeClass) {
        // Tiles line up with the canvas origin, whatever part is drawn.
        if (const CComDib* picture = background->GetImageObject())
            TileObjectImage(*picture, target, &destination, origin_x, origin_y);
    }
}

// Takes the values as given, records no undo action and sends no hint, so range checks and
// repainting are up to the caller.
void CComposerDoc::SetCanvasSize(int32_t width, int32_t height) {
    canvas_width_ = width;
    canvas_height_ = height;
    if (background_) background_->SetSize(width, height);
}

void CComposerDoc::GrowCanvasToHold(const CComDib& object) {
    RECT bound;
    object.GetBoundRect(bound);
    // Compares the canvas side with the object's right or bottom edge, not with its width or
    // height. On a 640 x 480 canvas an object reaching to (1000, 300) gives 1000 x 480, and one
    // reaching to x = 3000 gives a width of 2048. Parts left of or above the origin add nothing.
    const auto side = [](int32_t canvas, int32_t reach) {
        return std::clamp(std::max(canvas, reach), int32_t(1), kMaxCanvasSide);
    };
    SetCanvasSize(side(canvas_width_, bound.right), side(canvas_height_, bound.bottom));
}

void CComposerDoc::SetBackground(CComTexture* texture, bool undo) {
    if (undo) {
        // The action receives both textures while the document still holds the old one.
        AddUndoAction(std::make_unique<CComUndoBackground>(*this, background_.get(), texture));
        // Actions already pending are committed together with this one as a single step.
        CommitUndo();
        // The undo action still refers to the old texture, so the document lets go of it here;
        // otherwise the reset below would delete it.
        background_.release();
    }
    background_.reset(texture);
    if (background_) background_->SetSize(canvas_width_, canvas_height_);
}

void CComposerDoc::show_message(int id, const std::string& text) const {
    if (message_handler_) message_handler_(id, text);
}

void CComposerDoc::SelectObject(CComDib* object, CView* view, bool notify) {
    selection_.RemoveAll();
    if (object) selection_.AddHead(object);
    if (notify) UpdateAllViews(view, kHintSelection, nullptr);
}

void CComposerDoc::ToggleSelection(CComDib* object, CView* view, bool notify) {
    if (!object) return;
    // Remove reports whether the object was there, so one call both tests for it and takes it out.
    if (!selection_.Remove(object)) selection_.AddHead(object);
    if (notify) UpdateAllViews(view, kHintSelection, nullptr);
}

void CComposerDoc::ExtendSelection(CComDib* object, CView* view, bool notify) {
    if (selection_.IsEmpty()) {
        SelectObject(object, view, true);
        return;
    }
    const int a = stack_.IndexOf(object);
    // New selections go in at the head, so the tail is the oldest one and serves as the anchor.
    const int b = stack_.IndexOf(selection_.GetTail());
    // With either end missing from the stack there is no range to select, and the selection stays
    // as it was.
    if (a < 0 || b < 0) return;
    if (a == b) {
        SelectObject(object, view, true);
        return;
    }
    selection_.RemoveAll();
    const int step = a > b ? 1 : -1;
    // Runs from the anchor to the object, both included, adding each at the head. With the anchor
    // at position 2 and the object at 5 it adds 2, 3, 4, 5, leaving 5 at the head and 2 at the
    // tail. A following extension to 0 therefore starts from 2 again and selects 2, 1, 0.
    for (int i = b;; i += step) {
        selection_.AddHead(stack_.GetAtPosition(i));
        if (i == a) break;
    }
    if (notify) UpdateAllViews(view, kHintSelection, nullptr);
}

CComImage* CComposerDoc::GetSelectedImage() const {
    // Several selected pictures count as none, so CanPaint is false for them as well.
    if (selection_.GetCount() != 1) return nullptr;
    CComDib* object = selection_.GetHead();
    return object->IsKindOf(&CComImage::runtimeClass) ? static_cast<CComImage*>(object) : nullptr;
}

bool CComposerDoc::CanPaint() const {
    return selection_.IsEmpty() || GetSelectedImage() != nullptr;
}

void CComposerDoc::CopySelection(CComObList& list, bool clone) const {
    if (selection_.IsEmpty()) return;
    // Walks the stack and not the selection, so the order in which objects were selected does not
    // matter. With A above B above C, and C and A selected in any order, the list ends as A, C.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (!selection_.Contains(*it)) continue;
        if (!clone) {
            // Without cloning the list holds the document's own objects, so the caller must not
            // delete them through it. Clones belong to the caller.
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
    // The history and the stack now hold the same pointer, so from here on the object must not be
    // deleted elsewhere.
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
    // The neighbour has to be looked up before the removal, after which the object has no place in
    // the stack. With A above B above C, removing B returns C, and removing C returns A.
    CComDib* below = stack_.Below(object);
    AddUndoAction(std::make_unique<CComUndoRemove>(object, *this));
    // The object is taken out but not deleted, because the remove action still needs it to put it
    // back.
    stack_.Remove(object);
    UpdateAllViews(nullptr, kHintObjectRemoved, object);
    if (below) return below;
    return stack_.GetHead();
}

CComDib* CComposerDoc::ReplaceObject(CComDib* old, CComDib* replacement, bool notify) {
    if (!stack_.Contains(old)) return nullptr;
    AddUndoAction(std::make_unique<CComUndoInsert>(replacement, *this));
    // The old object marks the place, so the replacement goes in before the old one leaves: A,
    // old, B becomes A, new, old, B and then A, new, B.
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
    if (type <= kArrangeOneDown) {
        if (!stack_.Contains(object)) return;
        // Both neighbours are read while the object is still in the stack, since the one-step
        // moves use them as reference points afterwards.
        CComDib* above = stack_.Above(object);
        CComDib* below = stack_.Below(object);
        // An object already at the end it would move towards is left alone, and no hint is sent.
        if ((type == kArrangeToTop || type == kArrangeOneUp) && !above) return;
        if ((type == kArrangeToBottom || type == kArrangeOneDown) && !below) return;
        stack_.Remove(object);
        switch (type) {
        case kArrangeToTop:
            stack_.AddHead(object);
            break;
        case kArrangeToBottom:
            stack_.AddTail(object);
            break;
        case kArrangeOneUp:
            stack_.InsertAbove(above, object);
            break;
        case kArrangeOneDown:
            stack_.InsertBelow(below, object);
            break;
        }
        UpdateAllViews(nullptr, kHintStackOrder, object);
        return;
    }
    if (type > kArrangeRotateLeft) return;
    const bool turns = type >= kArrangeRotateRight;
    // The turns announce themselves before the change, while the object still has its old bounds;
    // the flips send only the hint afterwards.
    if (turns) UpdateAllViews(nullptr, kHintObjectMoving, object);
    // The flips and turns follow the stack moves in FlipRotate's order.
    if (object->FlipRotate(int(type - kArrangeFlipHorizontal)))
        UpdateAllViews(nullptr, kHintObjectChanged, object);
}

CComImage* CComposerDoc::NewImageObject(int32_t width, int32_t height, int32_t x, int32_t y,
                                        bool notify) {
    CComImage* object = AddImageObject(width, height, x, y, notify);
    // The step is committed only on success, so a failed creation leaves pending actions as they
    // were.
    if (object) CommitUndo();
    return object;
}

CComImage* CComposerDoc::AddImageObject(int32_t width, int32_t height, int32_t x, int32_t y,
                                        bool notify) {
    auto image = std::make_unique<CComImage>();
    if (!image->CreateImage(width, height)) return nullptr;
    // A pixel value of 0 is fully transparent, so the new picture hides nothing beneath it.
    FillObjectImage(*image, 0);
    image->MoveTo(x, y);
    CComImage* object = image.release();
    AddObject(object, notify);
    return object;
}

void CComposerDoc::AddImageFromDib(HGLOBAL dib) {
    dImagePtr read(dCreateImage(dib));
    if (!read) return;
    // For a moment two owners hold the same image, so one of them must let go at once. When the
    // cast fails, the image is a palette image and a true-colour copy is made from it instead.
    dDirectImagePtr direct(dynamic_cast<dDirectImage*>(read.get()));
    if (direct)
        read.release();
    else
        direct.reset(dPromoteImage(static_cast<dPseudoImage*>(read.get())));
    // Frees the palette original after its conversion; for a direct image this pointer is already
    // null.
    read.reset();
    if (!direct) return;
    auto image = std::make_unique<CComImage>();
    image->SetImage(direct.release());
    CComImage* object = image.release();
    AddObject(object, true);
    SelectObject(object, nullptr, true);
    CommitUndo();
}

CComDib* CComposerDoc::insert_document_file(const std::filesystem::path& path, int32_t x, int32_t y,
                                            bool centred, const char* logo_text) {
    platform::CFile file;
    // The file is read into a separate list, so a file that fails or holds no objects leaves the
    // document and its history untouched.
    CComObList group;
    if (!file.Open(path, platform::CFile::modeRead) || !group.ReadMif(file, nullptr, logo_text) ||
        group.IsEmpty())
        return nullptr;
    const RECT all = group.GetBoundRect();
    // The reference point of the whole group, its centre or its top-left; each object keeps its
    // distance from it. For a group bounded by (20,30)-(120,90) the centre is (70,60), so an
    // object centred on (30,40) lands at (160,80) when the group is placed at (200,100).
    const dPoint at = centred ? dPoint((all.left + all.right) / 2, (all.top + all.bottom) / 2)
                              : dPoint(all.left, all.top);
    CComDib* top = nullptr;
    // AddObject puts each object on top, so going from the bottom up keeps the group's order, and
    // the last one added is its top object.
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        const dPoint own = (*it)->GetPosition(centred);
        (*it)->MoveTo(x + own.x - at.x, y + own.y - at.y, centred);
        top = AddObject(*it, true);
    }
    // The document's stack has taken over the objects, so the group gives up its pointers without
    // deleting them.
    group.RemoveAll();
    return top;
}

// Tries the readers in turn, the extension choosing where to begin. A document file that cannot be
// read or is empty falls through to the image loader, as does an unreadable metafile, and only a
// failure of that last loader is shown to the user.
CComDib* CComposerDoc::InsertFile(const std::filesystem::path& path, int32_t x, int32_t y,
                                  bool centred, const char* logo_text, bool* data_ended_early) {
    if (FileTypeFromExtension(path.c_str()) == vFileComposer) {
        if (CComDib* top = insert_document_file(path, x, y, centred, logo_text)) return top;
    }
    // A metafile is placed like a picture; one that cannot be read is tried as an image.
    if (FileTypeFromExtension(path.c_str()) == vFileMetafile) {
        auto metafile = std::make_unique<CComMetafile>();
        if (metafile->LoadFile(path.c_str())) {
            metafile->MoveTo(x, y, centred);
            return AddObject(metafile.release(), true);
        }
    }
    auto image = std::make_unique<CComImage>();
    int status = 0;
    std::string cause;
    if (!image->LoadImageFile(path.c_str(), status, data_ended_early, &cause)) {
        // The user stopped it with Escape: nothing to tell.
        if (status == vStatusToCode(dErrCancelled)) return nullptr;
        // The message, then why the file could not be read: the memory a picture needs
        // beyond what is left, else what its bytes show when they show more than the
        // loader's cause, else that cause.
        if (status != vStatusToCode(dErrNoMemory))
            if (std::string shown = PictureFailureCause(path); !shown.empty()) cause = shown;
        show_message(kFailReadFileMessage, FileFailureText(kFailReadFileText, path, cause));
        return nullptr;
    }
    // The position is set after loading, because centring depends on the picture's size.
    image->MoveTo(x, y, centred);
    return AddObject(image.release(), true);
}

CComImage* CComposerDoc::RasterizeObject(CComDib* object, bool trim) {
    if (!stack_.Contains(object)) return nullptr;
    std::unique_ptr<CComImage> copy(CopyObjectAsImage(*object, trim));
    if (!copy) return nullptr;
    copy->FillBackground(0xFFFFFFFFu, true);
    CComImage* raster = copy.release();
    // The trim flag also serves as the notify flag, so an untrimmed raster sends no hint from
    // here. The membership test at the top ensures that ReplaceObject accepts the raster, which no
    // smart pointer owns any more.
    ReplaceObject(object, raster, trim);
    return raster;
}

// The closing full stop is added here, so the cause should come without one. An empty cause is
// replaced by the library's general failure text.
std::string FileFailureText(const char* words, const std::filesystem::path& file,
                            const std::string& cause) {
    return std::string(words) + "\n" + file.string() + ": " +
           (cause.empty() ? vErrorText(dErrFailure) : cause) + ".";
}

void CComposerDoc::MoveInStack(int from, int to) {
    CComDib* object = stack_.GetAtPosition(from);
    if (!object || to < 0) return;
    // The target is kept as a pointer because positions shift once the object is removed. With A,
    // B, C, D from the bottom up, moving 3 to 1 gives A, D, B, C, and moving 0 to 2 gives B, A, C,
    // D. Moving 0 to 4 finds no target and puts A on top.
    CComDib* target = stack_.GetAtPosition(to);
    // The action is created and committed while the stack still has its old order.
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
