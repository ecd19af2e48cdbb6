/*
 * Runs a document's life cycle and keeps the link between a document and its views. New, open and
 * close first pass through `SaveModified`, and only when it agrees do the overridable `On...`
 * steps change the contents. An open reads the whole file into memory before it drops the old
 * contents, and a save builds all its bytes before it touches the file. Both run `Serialize`
 * inside one wrapper that turns exceptions into false and a text for the report. `views_` and each
 * view's `document_` change together, which lets either side be destroyed first.
 */
#include "platform/documents/document.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>

#include "platform/files/cfile.h"
#include "platform/idle/idle_updates.h"
#include "platform/save/replace_file.h"

namespace platform {

namespace {

constexpr const char* kNoMemoryText = "there is not enough memory";

const char* archive_failure_text(CArchiveException::Cause cause) {
    switch (cause) {
    case CArchiveException::endOfFile:
        return "the file ends early";
    case CArchiveException::badIndex:
        return "the file holds a part that cannot be read";
    case CArchiveException::badClass:
        return "the file names an unknown kind of object";
    case CArchiveException::badSchema:
        return "the file was written in another version";
    default:
        return "the file cannot be read or written";
    }
}

/// Runs the archive work of an open or a save: what it answers, or false with the failure's
/// text in `detail` when it throws.
template <typename Work> bool run_archive_work(Work&& work, std::string& detail) {
    // The specific handlers must stand before `std::exception`, which is a base of both and would
    // otherwise catch them with its generic text. Work that returns false without throwing fills
    // `detail` itself, as the save does.
    try {
        return work();
    } catch (const CArchiveException& error) {
        detail = archive_failure_text(error.m_cause);
    } catch (const std::bad_alloc&) {
        detail = kNoMemoryText;
    } catch (const std::exception& error) {
        detail = error.what();
    }
    return false;
}

} // namespace

CView::~CView() {
    if (document_) document_->RemoveView(this);
}

// The views are not owned here. Clearing their pointers keeps a view that outlives the document
// from calling `RemoveView` on it in its own destructor.
CDocument::~CDocument() {
    for (CView* view : views_)
        view->document_ = nullptr;
}

void CDocument::AddView(CView* view) {
    // Adding a view twice changes nothing, so the list holds no duplicates and one update reaches
    // a view once. A view registered elsewhere leaves that document first.
    if (!view || view->document_ == this) return;
    if (view->document_) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void CDocument::RemoveView(CView* view) {
    auto found = std::find(views_.begin(), views_.end(), view);
    // A view that is not in the list keeps its `document_`, since that may point to another
    // document.
    if (found == views_.end()) return;
    views_.erase(found);
    view->document_ = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, intptr_t hint, CObject* object) {
    // A view may leave the document while it handles the hint, so walk a copy.
    const std::vector<CView*> views = views_;
    for (CView* view : views)
        if (view != sender && view->document_ == this) view->OnUpdate(sender, hint, object);
    // Whatever changed the document (a command, a drag to another program, a timer), the
    // commands' states follow.
    RequestIdleUpdate();
}

void CDocument::SetPathName(const std::filesystem::path& path) {
    path_ = path;
    title_ = path.filename().string();
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    path_.clear();
    title_ = "Untitled";
    SetModifiedFlag(false);
    return true;
}

bool CDocument::read_file(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                          std::string& detail) const {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        // `errno` is read at once, before another library call can overwrite it.
        detail = OpenFailureText(errno);
        return false;
    }
    const int64_t length = file.GetLength();
    // The sign is tested first because the cast would turn -1 into a huge number and report the
    // wrong reason. The limit of 1 << 30 bytes also keeps the length within `int` for the read
    // below.
    if (length < 0 || uintmax_t(length) > kMaxFileSize) {
        detail = length < 0 ? "the file cannot be read" : "the file is too large";
        return false;
    }
    bytes.resize(size_t(length));
    if (file.Read(bytes.data(), int(length)) != int(length)) {
        detail = "the file cannot be read";
        return false;
    }
    return true;
}

bool CDocument::OnOpenDocument(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    std::string detail;
    bool ok = read_file(path, bytes, detail);
    // Tells `FileOpen` after a failure whether the old contents are gone: false when the file
    // could not be read, true once loading was tried.
    emptied_by_open_ = ok;
    if (ok) {
        DeleteContents();
        ok = run_archive_work(
            [&] {
                // The archive only refers to `bytes`, so the vector must live until `Serialize`
                // has returned.
                CArchive archive(bytes, GetSerialClasses());
                Serialize(archive);
                return true;
            },
            detail);
        // `Serialize` may have built part of the document before it threw, so the contents are
        // dropped a second time.
        if (!ok) DeleteContents();
    }
    if (!ok) {
        ReportFailure(DocumentFailure::open, path, detail);
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::filesystem::path& path) {
    std::string detail;
    const bool ok = run_archive_work(
        [&] {
            CArchive archive;
            Serialize(archive);
            // An exception from `Serialize` skips the replacement, and the file is not touched.
            const std::vector<uint8_t> bytes = archive.DetachBuffer();
            int error = 0;
            if (ReplaceFileContents(path, bytes, &error)) return true;
            detail = SaveFailureText(error);
            return false;
        },
        detail);
    if (!ok) {
        ReportFailure(DocumentFailure::save, path, detail);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    DeleteContents();
    path_.clear();
    title_ = "Untitled";
    SetModifiedFlag(false);
}

bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    // Without an `askSave` callback the answer is `no`: the caller goes on and the changes are not
    // saved.
    const SaveAnswer answer = prompts_.askSave ? prompts_.askSave(title_) : SaveAnswer::no;
    if (answer == SaveAnswer::cancel) return false;
    if (answer == SaveAnswer::no) return true;
    // A cancelled path choice or a failed save gives false here, which stops the new, open or
    // close that asked.
    return FileSave();
}

const ClassRegistry& CDocument::GetSerialClasses() const {
    static const ClassRegistry none;
    return none;
}

bool CDocument::FileNew() {
    return SaveModified() && OnNewDocument();
}

bool CDocument::FileOpen(const std::filesystem::path& path) {
    if (!SaveModified()) return false;
    if (OnOpenDocument(path)) return true;
    // A file that could not even be read leaves the old document as it was; one that failed
    // while loading has emptied it, so it becomes a clean new document.
    if (emptied_by_open_) OnNewDocument();
    return false;
}

bool CDocument::FileSave() {
    if (!path_.empty()) return FileSaveAs(path_);
    std::optional<std::filesystem::path> chosen;
    if (prompts_.askSavePath) chosen = prompts_.askSavePath(title_);
    return chosen && !chosen->empty() && FileSaveAs(*chosen);
}

bool CDocument::FileSaveAs(const std::filesystem::path& path) {
    // The path is taken only after the save succeeded, so a failed save under a new name keeps the
    // old one. `FileSave` comes through here too, so a plain save also sets the title back to the
    // file name.
    if (!OnSaveDocument(path)) return false;
    SetPathName(path);
    return true;
}

bool CDocument::FileClose() {
    if (!SaveModified()) return false;
    OnCloseDocument();
    return true;
}

void CDocument::ReportFailure(DocumentFailure failure, const std::filesystem::path& path,
                              const std::string& detail) const {
    if (prompts_.report) prompts_.report(failure, path, detail);
}

} // namespace platform
