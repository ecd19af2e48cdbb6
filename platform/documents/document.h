#pragma once
// The document/view core in place of the class library's: a document holds the data of one
// file, knows the views that show it, tells them about changes with numbered hints, and runs
// the new / open / save / close life cycle. Questions to the user (save the changes? under
// which name?) and failure reports go through callbacks that the program answers with its
// message boxes and file dialogs; without them the document asks nothing and saves nothing
// it has no name for.
//
// The file's contents pass through an archive: opening reads the whole file and hands the
// document a loading archive over its bytes; saving collects the bytes in a storing archive
// and replaces the file only when everything was written, so a failed save leaves the old
// file as it was and the document still modified.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/documents/archive.h"
#include "platform/documents/serial_object.h"

namespace platform {

class CDocument;

/// Something that shows a document: it is told about every change through `OnUpdate`.
class CView {
  public:
    CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;
    /// Leaves its document's list of views.
    virtual ~CView();

    /// The document this view is registered with, or null.
    CDocument* GetDocument() const { return document_; }

    /// A change of the document: `sender` is the view that caused it (never told itself),
    /// `hint` the document's number for the kind of change, `object` the changed object or
    /// null.
    virtual void OnUpdate(CView* sender, intptr_t hint, CObject* object) = 0;

  private:
    friend class CDocument;
    CDocument* document_ = nullptr;
};

/// The user's answer to "save the changes?".
enum class SaveAnswer { yes, no, cancel };

/// Which life-cycle step failed, for the program's failure message.
enum class DocumentFailure { open, save };

/// The program's answers to the document's questions. Any of them may be left empty.
struct DocumentPrompts {
    /// Asks whether to save the modified document (its title given); empty: `no`.
    std::function<SaveAnswer(const std::string& title)> askSave;
    /// Asks for the path to save an untitled document under; empty or no path: not saved.
    std::function<std::optional<std::filesystem::path>(const std::string& title)> askSavePath;
    /// Reports a failed open or save of `path`; `detail` says why when that is known.
    std::function<void(DocumentFailure failure, const std::filesystem::path& path,
                       const std::string& detail)>
        report;
};

class CDocument : public CObject {
  public:
    /// The largest file that opening reads into memory.
    static constexpr uintmax_t kMaxFileSize = uintmax_t(1) << 30;

    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    /// Detaches its views (they stay alive; they belong to their windows).
    ~CDocument() override;

    /// Views, in the order they were added. A view belongs to one document at a time.
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return views_; }
    /// Calls `OnUpdate` of every view but `sender`, in order, then asks for an idle pass.
    void UpdateAllViews(CView* sender, intptr_t hint = 0, CObject* object = nullptr);

    /// The modified flag; `SaveModified` asks to save exactly when `IsModified` is true.
    virtual bool IsModified() { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    /// The file the document was last opened from or saved to; empty while untitled.
    const std::filesystem::path& GetPathName() const { return path_; }
    /// Stores the path and takes the title from its file name.
    void SetPathName(const std::filesystem::path& path);
    /// The name shown to the user: the file name, or "Untitled".
    const std::string& GetTitle() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    void SetPrompts(DocumentPrompts prompts) { prompts_ = std::move(prompts); }

    /// Life-cycle steps that documents extend (calling the base first or last as they need).
    /// A new, empty, untitled and unmodified document.
    virtual bool OnNewDocument();
    /// Empties the document and loads the file through `Serialize`. On failure the failure
    /// is reported and the document is emptied again, never left half loaded; on success it
    /// takes the path and is unmodified.
    virtual bool OnOpenDocument(const std::filesystem::path& path);
    /// Stores the document through `Serialize` and replaces the file. On failure the failure
    /// is reported, the old file stands and the modified flag is kept; on success the flag
    /// is cleared.
    virtual bool OnSaveDocument(const std::filesystem::path& path);
    /// Empties the document and forgets its path (the document object lives on).
    virtual void OnCloseDocument();
    /// Frees the document's data; the base does nothing.
    virtual void DeleteContents() {}
    /// Asks to save when `IsModified`: true when the caller may go on (saved, or changes
    /// declined), false when the user cancelled or the save failed.
    virtual bool SaveModified();
    /// The classes a loading archive may create; the base allows none.
    virtual const ClassRegistry& GetSerialClasses() const;

    /// The program's commands. Each first offers to save a modified document.
    /// New: false when the user cancelled or `OnNewDocument` failed.
    bool FileNew();
    /// Open: false when cancelled or the open failed. A file that cannot be read at all
    /// leaves the document as it was; one that fails while loading leaves a new document
    /// (nothing of the failed file and nothing of the old document remains).
    bool FileOpen(const std::filesystem::path& path);
    /// Save under the current path, asking for one while untitled.
    bool FileSave();
    /// Save under `path`; the document takes it on success.
    bool FileSaveAs(const std::filesystem::path& path);
    /// Close: false when cancelled (the document stays as it was).
    bool FileClose();

  protected:
    /// Reports a failure through the prompts.
    void ReportFailure(DocumentFailure failure, const std::filesystem::path& path,
                       const std::string& detail) const;

  private:
    bool read_file(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                   std::string& detail) const;

    std::vector<CView*> views_;
    bool modified_ = false;
    bool emptied_by_open_ = false;
    std::filesystem::path path_;
    std::string title_ = "Untitled";
    DocumentPrompts prompts_;
};

} // namespace platform
