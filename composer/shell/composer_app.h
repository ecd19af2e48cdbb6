#pragma once
// The composer's application object: it starts the program (preferences, document, main
// window, command line, clipboard formats), handles the application's commands (New, Open,
// Save, Save As, the recent files, About, Exit) and writes the preferences back at exit.
// Its preference values are the program-wide `ThePreferences()`.

#include <QCursor>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "composer/settings/com_preferences.h"
#include "platform/commands/command_router.h"
#include "platform/documents/document.h"
#include "platform/save/save_backup_prompt.h"
#include "platform/settings/recent_file_list.h"

class CComDocCommandTarget;
class CComDocCommands;
class CComposerDoc;
class CComposerView;
class CMainFrame;

/// The user's part in the application's commands; each has a dialog by default, tests
/// replace them.
struct ComposerAppPrompts {
    /// The file to open, starting in `folder`; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder)>
        open_path;
    /// The path to save an untitled or "Save As" document under; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& title)> save_path;
    /// Whether to save the changes of the document.
    std::function<platform::SaveAnswer(const std::string& title)> ask_save;
    /// Reports a failure or a fact to the user.
    std::function<void(const QString& text)> message;
    /// What to do about the backup an interrupted save left beside a file being opened;
    /// without it the file opens as it stands.
    platform::SaveBackupQuestion ask_backup;
};

/// The file name Save As suggests for a document titled `title`: its name with the
/// document extension in place of its own ("photo.png" gives "photo.mif").
std::string SuggestedSaveName(const std::string& title);

class CComposerApp : public platform::CCmdTarget {
  public:
    CComposerApp();
    ~CComposerApp() override;

    /// Starts the program with its command line (the program name first; an optional file
    /// to open after it). False when the program cannot start: the frame cannot be built or
    /// the named file cannot be opened.
    bool InitInstance(const QStringList& arguments);
    /// Writes the preferences back (telling the user once when the settings could not be
    /// saved); the exit code.
    int ExitInstance();

    void LoadPreferences() { ::LoadPreferences(ThePreferences()); }
    void SavePreferences() { ::SavePreferences(ThePreferences()); }
    /// Copies the grid values out or in; a null pointer is ignored.
    CComGridSettings* GetGridSettings(CComGridSettings* grid) const;
    void SetGridSettings(const CComGridSettings* grid);
    void SetGridState(int state) { ThePreferences().grid_state = state; }
    void LoadCursors();
    const QCursor& GetHorzSplitCursor() const { return horz_split_cursor_; }
    const QCursor& GetVertSplitCursor() const { return vert_split_cursor_; }

    /// New at the default canvas size; false when the user kept the old document.
    bool OnFileNew();
    /// New with Canvas Size: asks for a size (starting from the default one) and makes a
    /// new document of it; with "Snap To New Size" the size also becomes the default.
    /// Nothing changes when the user cancels.
    void OnFileNewCanvas();
    /// The New Canvas dialog: the chosen width and height, nothing when cancelled. The
    /// command is disabled while there is none.
    using NewCanvasDialog =
        std::function<std::optional<std::pair<int, int>>(int width, int height)>;
    void SetNewCanvasDialog(NewCanvasDialog dialog);
    /// Asks for a file and opens it; the folder is remembered as "Open Directory".
    void OnFileOpen();
    /// Opens a *.mif document, or any image the loader reads as a new document holding
    /// that image. When an interrupted save left the file torn, the user is asked first
    /// (`ask_backup`), and the file, restored or not, or an untitled copy of its backup
    /// opens. False
    /// when nothing was opened: the document and the window stay as they were, and the
    /// user was told why.
    bool OpenDocumentFile(const std::filesystem::path& path);
    bool OnFileSave();
    bool OnFileSaveAs();

    void SetPrompts(ComposerAppPrompts prompts);
    /// The show command the main window was first shown with.
    uint32_t GetStartShowCommand() const { return show_command_; }

    CMainFrame* GetMainFrame() const { return frame_; }
    CComposerDoc* GetDocument() const { return document_.get(); }
    CComposerView* GetView() const { return view_; }
    platform::CommandRouter& GetRouter() { return router_; }
    /// The document commands and the dialogs they ask (tests answer them in place).
    CComDocCommands& GetDocumentCommands();
    CRecentFileList& GetRecentFiles() { return recent_files_; }

  private:
    void bind_commands();
    /// The document commands of the shown document, with the settling of pasted files.
    void make_document_commands();
    /// OpenDocumentFile of `path`, read as a document when `document` is set, as an
    /// untitled copy when `as_copy` is.
    bool open_file(const std::filesystem::path& path, bool document, bool as_copy);
    /// Gives the document the program's prompts and messages.
    void connect_document(CComposerDoc& document);
    /// Tells the user `what` (with the path for its %1), with `detail` on a line of its own.
    void report_failure(const QString& what, const std::filesystem::path& path,
                        const std::string& detail);
    /// Makes `document` the program's document, shown in the view; the old one goes.
    void take_document(std::unique_ptr<CComposerDoc> document);
    void document_changed();
    /// The view starts over on the document's canvas, then `document_changed`.
    void initial_update();
    /// File New at the new canvas size already set.
    bool new_document();
    void show_main_window(uint32_t show_command);
    /// Tells the user of the settings' first failure of the run, once.
    void report_settings_failure();

    platform::CommandRouter router_;
    CRecentFileList recent_files_;
    std::unique_ptr<CComposerDoc> document_;
    /// The document's commands in the route, made with the frame.
    std::unique_ptr<CComDocCommandTarget> doc_commands_;
    CMainFrame* frame_ = nullptr;
    std::unique_ptr<CMainFrame> owned_frame_;
    CComposerView* view_ = nullptr;
    ComposerAppPrompts prompts_;
    NewCanvasDialog new_canvas_dialog_;
    uint32_t show_command_ = 0;
    QCursor horz_split_cursor_;
    QCursor vert_split_cursor_;
};
