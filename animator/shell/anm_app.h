#pragma once
// The animator's application object: it loads the settings, builds the main window, opens
// the file named on the command line, and keeps the open animations, each in its own
// window with its frame commands. It handles New, Open, Save, Save As and Close.

#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "animator/shell/anm_frame_commands.h"
#include "animator/shell/main_frame.h"
#include "platform/commands/command_router.h"
#include "platform/documents/document.h"
#include "platform/save/save_backup_prompt.h"
#include "platform/settings/recent_file_list.h"

class CAnmDirectories;
class CAnmTwainClient;
class CAnmWindowPlacement;
class CChildFrame;
class QMdiSubWindow;

/// How many files the File menu's recent-file list holds.
inline constexpr int kAnmRecentFileCount = 4;

/// The user's part in the application's commands; dialogs by default, tests replace them.
struct AnmAppPrompts {
    /// The file to open; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>()> open_path;
    /// The path to save an untitled or "Save As" animation under, starting from `proposed`
    /// (the animation's title, in the folder of the last save once there was one); nothing
    /// when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& proposed)> save_path;
    /// Whether to save the changes of an animation.
    std::function<platform::SaveAnswer(const std::string& title)> ask_save;
    /// Reports a failure or a fact.
    std::function<void(const QString& text)> message;
    /// The start-up dialog: the choice and the "don't show" box when it ended with a
    /// choice, nothing when it was cancelled.
    std::function<std::optional<std::pair<int, bool>>(bool sampleFolderExists)> startup;
    /// The file to open from the sample folder; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& folder)> open_sample;
    /// What to do about the backup an interrupted save left beside a file being opened;
    /// without it the file opens as it stands.
    platform::SaveBackupQuestion ask_backup;
};

class CAnmApp : public platform::CCmdTarget {
  public:
    CAnmApp();
    ~CAnmApp() override;

    /// Starts the program with its command line (program name first, an optional file
    /// after it). False when the main window cannot be built or the file cannot be opened.
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();

    /// A new empty animation in its own window.
    CAnmDoc* OnFileNew();
    void OnFileOpen();
    void OnOpenSampleFile();
    /// Runs the preferences sheet.
    void OnPreferences();
    CAnmDirectories& GetDirectories() { return *m_directories; }
    /// A new animation made by the wizard; without one, a plain new animation.
    void OnAnimationWizard();
    /// The animation wizard, when the program has one; it fills a new document and answers
    /// whether it ended with Finish.
    void SetWizard(std::function<bool(CAnmDoc& doc)> wizard) { m_wizard = std::move(wizard); }
    /// Opens a GIF in a new window; null when it cannot be read (the user was told).
    CAnmDoc* OpenDocumentFile(const std::filesystem::path& path);
    bool SaveActive(bool saveAs);
    /// Closes the active animation, asking to save changes first; false when kept.
    bool CloseActive();

    void SetPrompts(AnmAppPrompts prompts) { m_prompts = std::move(prompts); }
    /// Hooks for the engine's commands, given to every animation opened from here on.
    void SetFrameCommandHooks(AnmFrameCommandHooks hooks) { m_hooks = std::move(hooks); }

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    /// The scanner session of the main window; null before `InitInstance`.
    CAnmTwainClient* GetTwainClient() const { return m_twain; }
    const CRecentFileList& GetRecentFiles() const { return m_recent; }
    platform::CommandRouter& GetRouter() { return m_router; }
    AnmActiveAnimation GetActive() const;
    CChildFrame* GetActiveChild() const;
    CAnmFrameCommands* GetActiveCommands() const;
    int GetDocumentCount() const { return int(m_documents.size()); }
    /// Sends one update hint to every open animation.
    void UpdateAllDocuments(int hint);

  private:
    struct Animation {
        std::unique_ptr<CAnmDoc> doc;
        QMdiSubWindow* window = nullptr;
        CChildFrame* child = nullptr;
        std::unique_ptr<CAnmFrameCommands> commands;
    };

    void bind_commands();
    void connect_document(CAnmDoc& doc);
    CAnmDoc* add_window(std::unique_ptr<CAnmDoc> doc);
    const Animation* active() const;
    /// The animation that holds the file at `path`; null when it is not open.
    const Animation* find_open(const std::filesystem::path& path) const;
    void close_window(QMdiSubWindow* window);
    bool close_all();
    /// Runs the start-up dialog and does what the user chose.
    void run_startup();
    /// Puts a file opened or saved at the head of the recent files and stores the list.
    void remember_file(const std::filesystem::path& path);
    /// The title of the next untitled animation: "Animation1", "Animation2"...
    static std::string untitled_title();
    /// Opens the recent file at `index`; one that is gone leaves the list.
    void open_recent(size_t index);
    void recent_files_changed();
    /// Asks where to save the animation titled `title`, proposing the folder of the last
    /// save, and remembers the folder chosen.
    std::optional<std::filesystem::path> ask_save_path(const std::string& title);

    platform::CommandRouter m_router;
    std::unique_ptr<CMainFrame> m_frame;
    /// Owned by the main frame, closed with it.
    CAnmTwainClient* m_twain = nullptr;
    std::unique_ptr<CAnmDirectories> m_directories;
    std::unique_ptr<CAnmWindowPlacement> m_placement;
    /// The folder of the last save chosen in the save dialog; empty before the first.
    std::filesystem::path m_saveFolder;
    std::vector<Animation> m_documents;
    AnmAppPrompts m_prompts;
    AnmFrameCommandHooks m_hooks;
    CRecentFileList m_recent{kAnmRecentFileCount};
    std::function<bool(CAnmDoc& doc)> m_wizard;
    /// Set between a wizard request and the next new document.
    bool m_runWizard = false;
    /// Whether the installation has its sample animations, looked at once at start: the
    /// installed tree does not change under a running program, and the command's state is
    /// asked in every idle pass.
    bool m_sampleFolderExists = false;
};
