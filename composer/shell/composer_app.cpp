#include "composer/shell/composer_app.h"

#include <QDir>
#include <QMessageBox>

#include <clocale>
#include <tuple>
#include <utility>

#include "composer/canvas/composer_view.h"
#include "composer/dialogs/com_new_canvas_dlg.h"
#include "composer/dialogs/file_dialog_folder.h"
#include "composer/dialogs/install_dialogs.h"
#include "composer/dialogs/preview_file_dialog.h"
#include "composer/document/active_document.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_paths.h"
#include "composer/document/open_file_filter.h"
#include "composer/document/picture_file_check.h"
#include "composer/res/command_ids.h"
#include "composer/shell/com_clipboard_formats.h"
#include "composer/shell/document_command_target.h"
#include "composer/shell/file_access.h"
#include "composer/shell/frame_bars.h"
#include "composer/shell/frame_placement.h"
#include "composer/shell/main_frame.h"
#include "platform/dialogs/about_box.h"
#include "platform/save/save_name_dialog.h"
#include "platform/save/shown_text.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kDocumentExtension = ".mif";
constexpr int kRecentFileCount = 8;

bool is_document_file(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == kDocumentExtension;
}

/// The name a document is saved under: the chosen one, with the document's extension added
/// to a name of another kind ("photo.png" is saved as "photo.png.mif").
QString with_document_extension(const QString& chosen) {
    return chosen.endsWith(kDocumentExtension, Qt::CaseInsensitive) ? chosen
                                                                    : chosen + kDocumentExtension;
}

} // namespace

std::string SuggestedSaveName(const std::string& title) {
    const std::string name = GetPathTitle(title);
    return (name.empty() ? std::string(kNewDocumentTitle) : name) + kDocumentExtension;
}

CComposerApp::CComposerApp()
    : router_([this]() -> std::vector<platform::CCmdTarget*> {
          return {view_, doc_commands_.get(), frame_, this};
      }),
      recent_files_(kRecentFileCount) {
    bind_commands();
}

CComposerApp::~CComposerApp() = default;

void CComposerApp::SetPrompts(ComposerAppPrompts prompts) {
    prompts_ = std::move(prompts);
    if (document_) connect_document(*document_);
}

void CComposerApp::connect_document(CComposerDoc& document) {
    platform::DocumentPrompts document_prompts;
    document_prompts.askSave = prompts_.ask_save;
    document_prompts.askSavePath = prompts_.save_path;
    document_prompts.report = [this](platform::DocumentFailure failure,
                                     const std::filesystem::path& path, const std::string& detail) {
        report_failure(failure == platform::DocumentFailure::open ? QObject::tr("Cannot open %1.")
                                                                  : QObject::tr("Cannot save %1."),
                       path, detail);
    };
    document.SetPrompts(std::move(document_prompts));
    document.SetMessageHandler([this](int, const std::string& text) {
        if (prompts_.message) prompts_.message(QString::fromStdString(text));
    });
}

void CComposerApp::report_failure(const QString& what, const std::filesystem::path& path,
                                  const std::string& detail) {
    if (!prompts_.message) return;
    QString text = what.arg(platform::ShownPath(path));
    if (!detail.empty()) text += "\n" + QString::fromStdString(detail);
    prompts_.message(text);
}

bool CComposerApp::InitInstance(const QStringList& arguments) {
    std::setlocale(LC_ALL, "");
    platform::SetApplicationTitle("Glyphon Designer");
    ForgetSettingsFailures();
    recent_files_.ReadList();
    LoadPreferences();

    document_ = std::make_unique<CComposerDoc>();
    SetActiveDocument(document_.get());
    owned_frame_ = std::make_unique<CMainFrame>(router_);
    frame_ = owned_frame_.get();
    view_ = new CComposerView(frame_);
    frame_->setCentralWidget(view_);
    document_->AddView(view_);
    make_document_commands();
    if (!new_canvas_dialog_)
        SetNewCanvasDialog([this](int width, int height) -> std::optional<std::pair<int, int>> {
            CComNewCanvasDlg dialog(frame_);
            dialog.SetCanvasSize(width, height);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return std::pair(dialog.GetWidth(), dialog.GetHeight());
        });
    // The bars plug into the frame here, before it restores their stored layout.
    PlugComposerBars(
        *frame_, [this] { return document_.get(); }, router_,
        [this](const std::filesystem::path& path) { OpenDocumentFile(path); });
    if (!frame_->OnCreate()) return false;
    view_->SetHooks(CanvasHooks(*frame_, router_));
    InstallComposerDialogs(
        *frame_, {frame_, frame_, [this]() -> platform::MessageTarget* { return view_; }});
    frame_->SetCloseCheck([this] { return document_->CanCloseFrame(); });
    frame_->SetModifiedSource([this] { return document_->GetUndoManager().IsModified(); });
    if (!prompts_.message)
        SetPrompts(ComposerAppPrompts{
            [this](const std::filesystem::path& folder) -> std::optional<std::filesystem::path> {
                CQarPreviewFileDialog dialog(true, QString(), QString(),
                                             QString::fromStdString(OpenFileFilter()), frame_);
                dialog.setWindowTitle(QObject::tr("Open"));
                dialog.setDirectory(QString::fromStdString(folder.string()));
                if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                    return std::nullopt;
                return dialog.selectedFiles().front().toStdString();
            },
            [this](const std::string& title) -> std::optional<std::filesystem::path> {
                // The dialog asks about replacing the file of the name with its extension.
                platform::SaveNameDialog dialog(frame_, QObject::tr("Save As"),
                                                "Glyphon Files (*.mif)", with_document_extension);
                dialog.selectFile(QDir(FileDialogFolder())
                                      .filePath(QString::fromStdString(SuggestedSaveName(title))));
                if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                const QString chosen = dialog.SettledFile();
                RememberFileDialogFolder(chosen);
                return chosen.toStdString();
            },
            [this](const std::string& title) {
                const auto answer = QMessageBox::question(
                    frame_, QString::fromStdString(platform::ApplicationTitle()),
                    QObject::tr("Save changes to %1?")
                        .arg(platform::ShownText(QString::fromStdString(title))),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                return answer == QMessageBox::Yes  ? platform::SaveAnswer::yes
                       : answer == QMessageBox::No ? platform::SaveAnswer::no
                                                   : platform::SaveAnswer::cancel;
            },
            [this](const QString& text) {
                QMessageBox::warning(frame_, QString::fromStdString(platform::ApplicationTitle()),
                                     text);
            },
            [this](const platform::TornFile& torn) {
                return platform::AskAboutSaveBackup(
                    frame_, QString::fromStdString(platform::ApplicationTitle()), torn);
            }});
    else
        SetPrompts(prompts_);
    report_settings_failure();
    frame_->SetRecentFiles(recent_files_.entries());

    // The command line names at most one file to open; anything else starts a new canvas.
    std::optional<std::filesystem::path> file;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-')) {
            file = arguments[i].toStdString();
            break;
        }
    show_command_ = LoadStartShowCommand();
    // A first file that cannot be opened has had its message: the program goes on with a new
    // canvas, as a start without a file does.
    if (!(file && OpenDocumentFile(*file)) && !OnFileNew()) return false;
    // A first start shows the whole canvas, with the view's frame and a little room round it.
    constexpr int kCanvasRoom = 8;
    const int around = 2 * (view_->frameWidth() + kCanvasRoom);
    frame_->FitFirstWindow(
        QSize(view_->GetZoomedWidth() + around, view_->GetZoomedHeight() + around));
    show_main_window(show_command_);
    LoadCursors();
    RegisterClipboardFormats();
    return true;
}

int CComposerApp::ExitInstance() {
    SavePreferences();
    recent_files_.WriteList();
    report_settings_failure();
    return 0;
}

void CComposerApp::report_settings_failure() {
    const SettingsFailure failure = TakeSettingsFailure();
    if (failure == SettingsFailure::none || !prompts_.message) return;
    const QString file =
        platform::ShownPath(platform::RegistryRootFile(platform::RegistryRoot::CurrentUser));
    prompts_.message(failure == SettingsFailure::unreadable
                         ? QObject::tr("The settings file %1 cannot be read. The program "
                                       "uses its default settings and leaves the file as it is.")
                               .arg(file)
                         : QObject::tr("The settings could not be saved to %1.").arg(file));
}

CComGridSettings* CComposerApp::GetGridSettings(CComGridSettings* grid) const {
    if (grid) *grid = ::GetGridSettings(ThePreferences());
    return grid;
}

void CComposerApp::SetGridSettings(const CComGridSettings* grid) {
    if (grid) ::SetGridSettings(ThePreferences(), *grid);
}

void CComposerApp::LoadCursors() {
    horz_split_cursor_ = QCursor(Qt::SplitHCursor);
    vert_split_cursor_ = QCursor(Qt::SplitVCursor);
}

void CComposerApp::show_main_window(uint32_t show_command) {
    switch (show_command) {
    case SW_SHOWMINIMIZED:
    case 6: // minimise
    case 7: // minimised, not active
        frame_->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        frame_->showMaximized();
        break;
    default:
        // A stored "hide" would start a program nobody can see: show it normally.
        frame_->show();
        break;
    }
}

bool CComposerApp::OnFileNew() {
    CComposerPreferences& preferences = ThePreferences();
    preferences.new_canvas_width = preferences.canvas_width;
    preferences.new_canvas_height = preferences.canvas_height;
    return new_document();
}

void CComposerApp::SetNewCanvasDialog(NewCanvasDialog dialog) {
    // The command exists (and its menu item is enabled) once there is a dialog to ask.
    if (!new_canvas_dialog_) on_command(ID_FILE_NEW_CANVAS, [this] { OnFileNewCanvas(); });
    new_canvas_dialog_ = std::move(dialog);
}

void CComposerApp::OnFileNewCanvas() {
    CComposerPreferences& preferences = ThePreferences();
    if (!new_canvas_dialog_) return;
    const auto size = new_canvas_dialog_(preferences.canvas_width, preferences.canvas_height);
    if (!size) return;
    preferences.new_canvas_width = size->first;
    preferences.new_canvas_height = size->second;
    const auto kept = std::pair(preferences.canvas_width, preferences.canvas_height);
    if (preferences.snap_to_new_size) {
        preferences.canvas_width = size->first;
        preferences.canvas_height = size->second;
    }
    // A New cancelled at the question to save the changes changes nothing, the default
    // canvas size neither.
    if (!new_document()) std::tie(preferences.canvas_width, preferences.canvas_height) = kept;
}

bool CComposerApp::new_document() {
    if (!document_->FileNew()) return false;
    initial_update();
    return true;
}

void CComposerApp::OnFileOpen() {
    const std::filesystem::path start = FileDialogFolder().toStdString();
    const auto chosen = prompts_.open_path ? prompts_.open_path(start) : std::nullopt;
    if (chosen) RememberFileDialogFolder(QString::fromStdString(chosen->string()));
    const std::filesystem::path folder = chosen ? chosen->parent_path() : start;
    WriteRegistryString(GetAppRegistryKey() + "\\File", "Open Directory", folder.string());
    if (chosen) OpenDocumentFile(*chosen);
}

bool CComposerApp::OpenDocumentFile(const std::filesystem::path& path) {
    const auto file = platform::SettleSaveBackup(path, prompts_.ask_backup, prompts_.message);
    // The backup of a document is read as the document it was.
    return file && open_file(file->path, is_document_file(path), file->as_copy);
}

bool CComposerApp::open_file(const std::filesystem::path& path, bool document, bool as_copy) {
    if (const std::string problem = FileAccessProblem(path); !problem.empty()) {
        report_failure(QObject::tr("Cannot open %1."), path, problem);
        return false;
    }
    // A file named as a document that holds something else is not read as one.
    if (document)
        if (const std::string cause = PictureFailureCause(path); !cause.empty()) {
            report_failure(QObject::tr("Cannot open %1."), path, cause);
            return false;
        }
    if (!document_->SaveModified()) return false;
    // The file is read into a document of its own: one that cannot be read leaves the
    // window with what it showed.
    auto incoming = std::make_unique<CComposerDoc>();
    connect_document(*incoming);
    bool ended_early = false; // a picture whose data ends early opens, and is called damaged
    if (document) {
        if (!incoming->OnOpenDocument(path)) return false; // the document said why
    } else {
        // Any other file is a picture: it becomes the one object of a new canvas of the
        // default size, grown where the picture is larger, so that it is seen whole.
        CComposerPreferences& preferences = ThePreferences();
        preferences.new_canvas_width = preferences.canvas_width;
        preferences.new_canvas_height = preferences.canvas_height;
        // The document's message, then the file, then the cause the document gave.
        incoming->SetMessageHandler([this, &path](int, const std::string& text) {
            const size_t line = text.find('\n');
            const std::string cause = line == std::string::npos ? "" : text.substr(line + 1);
            report_failure(QString::fromStdString(text.substr(0, line)) + "\n%1", path, cause);
        });
        if (!incoming->OnNewDocument()) return false;
        const CComDib* picture = incoming->InsertFile(path, 0, 0, false, nullptr, &ended_early);
        if (!picture) return false; // the document said why
        incoming->GrowCanvasToHold(*picture);
        connect_document(*incoming);
        // The picture is what was opened, not a change to undo: its insertion closes as a
        // step that the cleared history then forgets, so that the first change after the
        // open is a step of its own.
        incoming->CommitUndo();
        incoming->GetUndoManager().Clear();
        incoming->SetTitle(path.filename().string());
    }
    // A copy is untitled: its first save asks for a name, so nothing is saved into the
    // file it was read from.
    if (as_copy) {
        incoming->SetPathName({});
        incoming->SetTitle("Untitled");
    }
    take_document(std::move(incoming));
    if (!as_copy) recent_files_.Add(path);
    initial_update();
    if (ended_early && prompts_.message)
        prompts_.message(QObject::tr("%1 is damaged: its picture data ends early, so the "
                                     "missing part of the picture shows grey.")
                             .arg(platform::ShownPath(path.filename())));
    return true;
}

void CComposerApp::take_document(std::unique_ptr<CComposerDoc> document) {
    // Every view of the old document (the canvas, the object stack) and the document's
    // commands move to the new one before the old one goes.
    const std::vector<platform::CView*> views = document_->GetViews();
    for (platform::CView* view : views) {
        document_->RemoveView(view);
        document->AddView(view);
    }
    document_ = std::move(document);
    SetActiveDocument(document_.get());
    make_document_commands();
    // What the views showed and kept of the old document (the selection outline and its
    // status panes, the stack's thumbnails, a tool mode) went with it.
    document_->UpdateAllViews(nullptr, kHintDocumentEmptied, nullptr);
}

void CComposerApp::make_document_commands() {
    doc_commands_ = std::make_unique<CComDocCommandTarget>(*document_, frame_);
    // A picture pasted from a file is settled as an opened one, with the same question.
    doc_commands_->Commands().hooks().settle_file = [this](const std::filesystem::path& file) {
        return platform::SettleBeforeReading(file, prompts_.ask_backup, prompts_.message);
    };
    // The dialog gave the keyboard back to whatever had it before (often the gallery): the
    // canvas takes it, so the arrow keys nudge the new object.
    doc_commands_->Commands().hooks().object_placed = [this] {
        if (view_) view_->setFocus(Qt::OtherFocusReason);
    };
}

CComDocCommands& CComposerApp::GetDocumentCommands() {
    return doc_commands_->Commands();
}

bool CComposerApp::OnFileSave() {
    const bool saved = document_->FileSave();
    if (saved) recent_files_.Add(document_->GetPathName());
    document_changed();
    return saved;
}

bool CComposerApp::OnFileSaveAs() {
    const auto path = prompts_.save_path ? prompts_.save_path(document_->GetTitle()) : std::nullopt;
    if (!path) return false;
    const bool saved = document_->FileSaveAs(*path);
    if (saved) recent_files_.Add(*path);
    document_changed();
    return saved;
}

void CComposerApp::initial_update() {
    // As after every New and Open: the view takes the document's canvas size, which the
    // file may have changed after the document was emptied.
    if (view_) view_->OnInitialUpdate();
    document_changed();
}

void CComposerApp::document_changed() {
    if (!frame_) return;
    frame_->UpdateTitle(document_->GetTitle());
    frame_->SetRecentFiles(recent_files_.entries());
}

void CComposerApp::bind_commands() {
    on_command(ID_FILE_NEW, [this] { OnFileNew(); });
    on_command(ID_FILE_OPEN, [this] { OnFileOpen(); });
    on_command(ID_FILE_SAVE, [this] { OnFileSave(); });
    on_command(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    on_command_range(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + kRecentFileCount - 1,
                     [this](uint32_t id) {
                         const size_t index = id - ID_FILE_MRU_FILE1;
                         if (index >= recent_files_.entries().size()) return;
                         const std::filesystem::path path = recent_files_.entries()[index];
                         if (!OpenDocumentFile(path) && !std::filesystem::exists(path)) {
                             recent_files_.Remove(index);
                             document_changed();
                         }
                     });
    on_command(ID_APP_EXIT, [this] {
        if (frame_) frame_->close();
    });
    on_command(ID_APP_ABOUT, [this] {
        ShowAboutBox(frame_, QObject::tr("Composes web graphics from pictures, buttons, photo "
                                         "frames, text logos and textures, and exports them as "
                                         "GIF, JPEG or PNG."));
    });
}
