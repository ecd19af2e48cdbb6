/*
 * Runs the animator's main window and the list of open animations, each made of a document, its
 * window and its command handler. Commands go through a router that asks for its targets anew,
 * starting with the active animation. Dialogs are reached through callbacks set in the
 * constructor, which documents and handlers call without knowing the windows. `InitInstance` must
 * load the settings before it makes the frame, and opens the first animation last. New and opened
 * documents take the same path: prompts are connected, the content is made or read, and
 * `add_window` takes the document over.
 */
#include "animator/shell/anm_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QIcon>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <algorithm>
#include <tuple>

#include "animator/document/anm_doc.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/settings/anm_directories.h"
#include "animator/settings/anm_window_placement.h"
#include "animator/shell/anm_change_properties_dlg.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_file_filters.h"
#include "animator/shell/anm_preference_sheet.h"
#include "animator/shell/anm_properties_bar.h"
#include "animator/shell/anm_startup_dialog.h"
#include "animator/shell/anm_total_time_dlg.h"
#include "animator/shell/anm_twain_client.h"
#include "animator/shell/anm_wizard_sheet.h"
#include "animator/shell/gif_save_dialog.h"
#include "animator/transition_dialog/anm_transition_dialog.h"
#include "animator/views/anm_player_clock.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "platform/dialogs/about_box.h"
#include "platform/save/shown_text.h"
#include "platform/settings/application_title.h"

namespace {

/// Closing an animation's window asks the application first.
class CloseFilter : public QObject {
  public:
    // The filter is a child of `parent`, so it and its callback go when the parent is deleted.
    CloseFilter(QObject* parent, std::function<bool()> may_close)
        : QObject(parent), may_close_(std::move(may_close)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A refused close is swallowed here, so the window does not see the event and stays open.
        // An allowed one goes on to the window as usual.
        if (event->type() == QEvent::Close && !may_close_()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool()> may_close_;
};

/// Grows a shown, normal animation window until its view shows the whole animation screen
/// at its zoom, within the main window's area for animations.
void fit_to_screen(QMdiSubWindow& window, CChildFrame& child, const QSize& area) {
    CAnmView& view = *child.GetView();
    // The second pass measures again after the first resize and makes up what is still missing.
    // With an image of 400 x 300 and room for 250 x 320, the first pass adds 150 to the width and
    // nothing to the height.
    for (int pass = 0; pass < 2; ++pass) {
        // A window just shown may not have laid out its view yet; without this the sizes below
        // could be out of date.
        if (QLayout* layout = window.layout()) layout->activate();
        const QSize missing =
            (view.GetImageRect().size() - view.maximumViewportSize()).expandedTo(QSize(0, 0));
        const QSize wanted = (window.size() + missing).boundedTo(area);
        // Nothing is missing, or the area allows no more.
        if (wanted == window.size()) break;
        window.resize(wanted);
    }
    // A grown window moves back into the area when it would cross its edge.
    window.move(std::max(0, std::min(window.x(), area.width() - window.width())),
                std::max(0, std::min(window.y(), area.height() - window.height())));
}

} // namespace

CAnmApp::CAnmApp()
    : m_router([this] {
          // The route is built from the animation active at that moment. Its window and its
          // commands come before the main frame and the application.
          std::vector<platform::CCmdTarget*> route;
          if (const Animation* animation = active()) {
              route.push_back(animation->child);
              route.push_back(animation->commands.get());
          }
          route.push_back(m_frame.get());
          route.push_back(this);
          return route;
      }) {
    // The callbacks look up `m_frame` and `m_directories` when they are called, not now; both are
    // still null here and are made in `InitInstance`.
    m_prompts.open_path = [this]() -> std::optional<std::filesystem::path> {
        const QString path =
            QFileDialog::getOpenFileName(m_frame.get(), QString(), QString(), GifFileFilter());
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    m_prompts.save_path = [this](const std::string& proposed) {
        return AskGifSavePath(m_frame.get(), QString(), proposed);
    };
    m_prompts.ask_save = [this](const std::string& title) {
        const auto answer = QMessageBox::question(
            m_frame.get(), QString::fromStdString(LoadAnmString(IDS_ANM_APP_TITLE)),
            QObject::tr("Save changes to %1?")
                .arg(platform::ShownText(QString::fromStdString(title))),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Anything but Yes or No, such as closing the box, counts as cancel.
        return answer == QMessageBox::Yes  ? platform::SaveAnswer::yes
               : answer == QMessageBox::No ? platform::SaveAnswer::no
                                           : platform::SaveAnswer::cancel;
    };
    m_prompts.ask_backup = [this](const platform::TornFile& torn) {
        return platform::AskAboutSaveBackup(
            m_frame.get(), QString::fromStdString(LoadAnmString(IDS_ANM_APP_TITLE)), torn);
    };
    m_prompts.startup = [this](bool sampleExists) -> std::optional<std::pair<int, bool>> {
        CAnmStartupDialog dialog(sampleExists, m_frame.get());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return std::pair{dialog.GetChoice(), dialog.GetDontShow()};
    };
    m_prompts.open_sample =
        [this](const std::string& folder) -> std::optional<std::filesystem::path> {
        const QString path = QFileDialog::getOpenFileName(
            m_frame.get(), QString(), QString::fromStdString(folder), GifFileFilter());
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    m_hooks.save_frame_path = [this](const std::string& proposed) {
        return AskGifSavePath(m_frame.get(),
                              QObject::tr("Save %1 as")
                                  .arg(QString::fromStdString(LoadAnmString(IDS_ANM_IMAGE_NAME))),
                              proposed);
    };
    m_hooks.settle_file = [this](const std::filesystem::path& file) {
        return platform::SettleBeforeReading(file, m_prompts.ask_backup, m_prompts.message);
    };
    m_hooks.image_paths = [this] {
        const QStringList chosen = QFileDialog::getOpenFileNames(
            m_frame.get(), QString::fromStdString(LoadAnmString(IDS_ANM_INSERT_IMAGE_TITLE)),
            QString::fromStdString(m_directories->add_image_default_directory), ImageFileFilter());
        std::vector<std::filesystem::path> paths;
        for (const QString& path : chosen)
            paths.push_back(path.toStdString());
        // A cancelled dialog gives no paths and leaves the remembered folder alone. Otherwise the
        // folder of the last chosen file is kept with a trailing slash, "/a/b/c.png" giving
        // "/a/b/", and is stored at once.
        if (!paths.empty()) {
            m_directories->add_image_default_directory = paths.back().parent_path().string() + '/';
            m_directories->Save();
        }
        return paths;
    };
    m_hooks.add_effect = [this](AttributeFrame& attribute, const dDirectImage* start,
                                const dDirectImage* end, TransitionFrames& frames, bool& swapped) {
        CAnmTransitionDialog dialog(&attribute, start, end, *m_directories, m_frame.get());
        // `frames` and `swapped` are touched only after OK, so on a cancel the caller's values are
        // unchanged.
        if (dialog.exec() != QDialog::Accepted) return false;
        frames = dialog.TakeFrames();
        swapped = dialog.IsSwapped();
        return true;
    };
    m_hooks.message = [this](const std::string& text) {
        m_prompts.message(QString::fromStdString(text));
    };
    m_hooks.change_properties =
        [this](const AnmPropertiesContext& context,
               const AnmFrameProperties& initial) -> std::optional<AnmFrameProperties> {
        CAnmChangePropertiesDlg dialog(context, initial, m_frame.get());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.GetProperties();
    };
    m_hooks.total_time_factor = [this](double seconds,
                                       bool hadZeroDelays) -> std::optional<double> {
        CAnmTotalTimeDlg dialog(seconds, hadZeroDelays, 1.0, m_frame.get());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.GetFactor();
    };
    m_wizard = [this](CAnmDoc& doc) {
        CAnmWizardSheet sheet(&doc, m_directories.get(), m_frame.get());
        // The sheet starts from the current preferences, so this has to come before it is run.
        sheet.LoadPreferences(AnmAppPreferences());
        return sheet.exec() == QDialog::Accepted;
    };
    m_prompts.message = [this](const QString& text) {
        QMessageBox::information(m_frame.get(),
                                 QString::fromStdString(LoadAnmString(IDS_ANM_APP_TITLE)), text);
    };
}

// The windows are also children of the main window's area, so they are deleted here while the
// frame still exists; left to the members' destruction, the order would no longer be under
// control.
CAnmApp::~CAnmApp() {
    // Windows (and their views) go before their documents.
    for (Animation& animation : m_documents)
        delete animation.window;
    m_documents.clear();
}

// False only when the frame could not be created; a first file that fails to open does not end the
// start.
bool CAnmApp::InitInstance(const QStringList& arguments) {
    platform::SetApplicationTitle(LoadAnmString(IDS_ANM_APP_TITLE));
    CAnmPreferences& preferences = AnmAppPreferences();
    m_directories = std::make_unique<CAnmDirectories>();
    m_placement = std::make_unique<CAnmWindowPlacement>();
    for (CAnmSettings* settings :
         {static_cast<CAnmSettings*>(&preferences), static_cast<CAnmSettings*>(m_directories.get()),
          static_cast<CAnmSettings*>(m_placement.get())}) {
        // The section name has to be known before `Load` reads below it.
        settings->LoadSectionName();
        settings->Load();
    }
    m_frame = std::make_unique<CMainFrame>(m_router, [this] { return GetActive(); });
    m_frame->SetPlacementStore(m_placement.get());
    if (!m_frame->OnCreate()) return false;
    // Closing the main window asks about every open animation through `close_all`.
    m_frame->SetCloseCheck([this] { return close_all(); });
    m_frame->SetMessageBox([this](const QString& text) { m_prompts.message(text); });
    m_twain = new CAnmTwainClient(
        *m_frame, [this] { return GetActive().doc; }, [this] { OnFileNew(); });
    m_twain->SetMessageBox([this](const QString& text) { m_prompts.message(text); });
    m_recent.ReadList();
    m_frame->SetRecentFiles(m_recent.entries());
    // Checked once per run; the start-up dialog and the sample command both use this answer, so a
    // folder made later is noticed at the next start.
    m_sampleFolderExists = SampleFolderExists();
    bind_commands();
    // The frame is shown before anything is opened, so the messages and the start-up dialog have a
    // visible window behind them.
    m_frame->show();
    // Entry 0 is the program itself. With a file given, the start-up dialog is skipped; further
    // arguments are ignored.
    if (arguments.size() >= 2) {
        // A first file that cannot be opened has had its message: the program goes on with a
        // new animation.
        if (!OpenDocumentFile(arguments.at(1).toStdString())) OnFileNew();
        return true;
    }
    if (preferences.show_startup_dialog)
        run_startup();
    else
        OnFileNew();
    return true;
}

// Asks what to begin with and does it. Choosing to open a file or a sample and then cancelling the
// file dialog leaves the main window without an animation.
void CAnmApp::run_startup() {
    const auto answer = m_prompts.startup(m_sampleFolderExists);
    // Esc opens a new empty animation, as a start without the dialog does.
    if (!answer) {
        OnFileNew();
        return;
    }
    // Stored before the choice is carried out, whatever comes of it. After Esc there is no answer,
    // so the dialog is shown again next time.
    if (answer->second) {
        AnmAppPreferences().show_startup_dialog = false;
        AnmAppPreferences().Save();
    }
    switch (answer->first) {
    case CAnmStartupDialog::choiceWizard:
        OnAnimationWizard();
        break;
    case CAnmStartupDialog::choiceNew:
        OnFileNew();
        break;
    case CAnmStartupDialog::choiceOpen:
        OnFileOpen();
        break;
    case CAnmStartupDialog::choiceSample:
        OnOpenSampleFile();
        break;
    default:
        break;
    }
}

void CAnmApp::OnPreferences() {
    // The callback lets the sheet have all open views updated.
    CAnmPreferenceSheet sheet(
        AnmAppPreferences(), *m_directories, [this] { UpdateAllDocuments(kAnmHintDisplay); },
        m_frame.get());
    sheet.exec();
}

void CAnmApp::OnOpenSampleFile() {
    if (const auto path = m_prompts.open_sample(SampleFolder())) OpenDocumentFile(*path);
}

void CAnmApp::OnAnimationWizard() {
    // `OnFileNew` takes no argument for the wizard, so the wish is passed in this flag:
    // `connect_document` reads it and gives the new document its wizard. It is cleared afterwards
    // even if no document was made.
    m_runWizard = m_wizard != nullptr;
    OnFileNew();
    m_runWizard = false;
}

int CAnmApp::ExitInstance() {
    m_directories.reset();
    m_placement.reset();
    return 0;
}

void CAnmApp::bind_commands() {
    on_command(ID_ANM_FILE_NEW, [this] { OnFileNew(); });
    on_command(ID_ANM_FILE_OPEN, [this] { OnFileOpen(); });
    on_command(ID_ANM_FILE_SAVE, [this] { SaveActive(false); });
    on_command(ID_ANM_FILE_SAVE_AS, [this] { SaveActive(true); });
    on_command(ID_ANM_FILE_CLOSE, [this] { CloseActive(); });
    on_command(ID_ANM_OPEN_SAMPLE, [this] { OnOpenSampleFile(); });
    on_command(ID_ANM_TWAIN_ACQUIRE, [this] { m_twain->OnTwainAcquire(); });
    // The numbers of the recent files are consecutive, so the distance from the first is the index
    // in the list: the third command opens entry 2.
    on_command_range(ID_ANM_MRU_FILE1, ID_ANM_MRU_FILE1 + kAnmRecentFileCount - 1,
                     [this](uint32_t id) { open_recent(id - ID_ANM_MRU_FILE1); });
    on_update(ID_ANM_OPEN_SAMPLE,
              [this](platform::CCmdUI& ui) { ui.Enable(m_sampleFolderExists); });
    on_command(ID_ANM_WIZARD, [this] { OnAnimationWizard(); });
    on_command(ID_ANM_PREFERENCES, [this] { OnPreferences(); });
    // The view switches are program-wide preferences, saved at once.
    const std::tuple<uint32_t, bool CAnmPreferences::*, int> switches[] = {
        {ID_ANM_SHOW_GRID, &CAnmPreferences::show_grid, kAnmHintDisplay},
        {ID_ANM_SNAP_GRID, &CAnmPreferences::snap_grid, kAnmHintDisplay},
        {ID_ANM_SHOW_ACTIVE_ONLY, &CAnmPreferences::show_active_only, kAnmHintShowActive}};
    // The three switches behave alike, so one pair of handlers is bound per row; only the member
    // and the hint differ.
    for (const auto& [id, flag, hint] : switches) {
        // Member and hint are copied into the handler, since the table is local and gone by the
        // time the command is used.
        on_command(id, [this, flag = flag, hint = hint] {
            CAnmPreferences& preferences = AnmAppPreferences();
            preferences.*flag = !(preferences.*flag);
            preferences.Save();
            UpdateAllDocuments(hint);
        });
        // The mark is read from the preference each time, so it also follows a change made
        // elsewhere.
        on_update(id, [flag = flag](platform::CCmdUI& ui) {
            ui.SetCheck(AnmAppPreferences().*flag ? 1 : 0);
        });
    }
    on_update(ID_ANM_WIZARD, [this](platform::CCmdUI& ui) { ui.Enable(m_wizard != nullptr); });
    const auto with_document = [this](platform::CCmdUI& ui) { ui.Enable(active() != nullptr); };
    on_update(ID_ANM_FILE_SAVE, with_document);
    on_update(ID_ANM_FILE_SAVE_AS, with_document);
    on_update(ID_ANM_FILE_CLOSE, with_document);
    on_command(ID_ANM_ABOUT, [this] {
        ShowAboutBox(m_frame.get(), QObject::tr("Opens, edits, plays and saves GIF animations."));
    });
}

// Gives a document its ways of asking and telling. It must run before `FileNew` or `FileOpen`, so
// that a failure during either can be reported and the wizard can be run.
void CAnmApp::connect_document(CAnmDoc& doc) {
    platform::DocumentPrompts prompts;
    prompts.askSave = [this](const std::string& title) { return m_prompts.ask_save(title); };
    prompts.askSavePath = [this](const std::string& title) { return ask_save_path(title); };
    prompts.report = [this](platform::DocumentFailure failure, const std::filesystem::path& path,
                            const std::string& detail) {
        // Any failure other than opening is worded as a failed save.
        const uint32_t id = failure == platform::DocumentFailure::open ? IDS_ANM_MSG_LOAD_FAILED
                                                                       : IDS_ANM_MSG_SAVE_FAILED;
        QString text =
            QString::fromStdString(LoadAnmString(id)).replace("%1", platform::ShownPath(path));
        if (!detail.empty()) {
            // The reason reads as a sentence of its own under the first line; one that
            // ends with a menu command's dots takes no further stop.
            QString reason = QString::fromStdString(detail);
            // `detail` is not empty here, so there is a first letter; "disk full" becomes "Disk
            // full." on its own line.
            reason[0] = reason[0].toUpper();
            text += "\n" + reason + (reason.endsWith('.') ? "" : ".");
        }
        m_prompts.message(text);
    };
    doc.SetPrompts(std::move(prompts));
    AnmDocPrompts anm;
    anm.askYesNo = [this](uint32_t id) {
        return QMessageBox::question(m_frame.get(),
                                     QString::fromStdString(LoadAnmString(IDS_ANM_APP_TITLE)),
                                     QString::fromStdString(LoadAnmString(id))) == QMessageBox::Yes;
    };
    anm.message = [this](uint32_t id, bool) {
        m_prompts.message(QString::fromStdString(LoadAnmString(id)));
    };
    anm.reload = [this] { m_frame->GetPropertiesBar()->RequestReload(); };
    // The wizard runs on the one new document that asked for it; any other new document
    // starts unchanged.
    if (m_runWizard && m_wizard)
        anm.wizard = [this](CAnmDoc& document) {
            // Cleared before the modal sheet opens, so a document made while it is up does not get
            // a wizard as well.
            m_runWizard = false;
            return m_wizard(document);
        };
    anm.frameMenu = [this](int popup, int x, int y) {
        m_frame->TrackFrameMenu(popup, QPoint(x, y));
    };
    doc.SetAnmPrompts(std::move(anm));
}

// Takes the document over, builds its window and commands, and makes it the active animation. The
// pointer returned stays good until that animation is closed.
CAnmDoc* CAnmApp::add_window(std::unique_ptr<CAnmDoc> doc) {
    Animation animation;
    animation.child = new CChildFrame(doc.get());
    animation.window = m_frame->GetMdiArea()->addSubWindow(animation.child);
    // A closed window must not delete itself, because `close_window` deletes it together with its
    // commands and its list entry.
    animation.window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Kept apart because `animation` is moved into the list below and its own members can no
    // longer be relied on.
    QMdiSubWindow* window = animation.window;
    CChildFrame* child = animation.child;
    window->installEventFilter(new CloseFilter(window, [this, window] {
        for (Animation& a : m_documents)
            if (a.window == window) {
                // False means that the close was cancelled or the save failed, and the window
                // stays.
                if (!a.doc->SaveModified()) return false;
                // The window is still handling its close event, so deleting it now would pull it
                // away from under its own code. The queued call runs once control is back in the
                // event loop.
                QMetaObject::invokeMethod(
                    m_frame.get(), [this, window] { close_window(window); }, Qt::QueuedConnection);
            }
        return true;
    }));
    // Needs both the document and the view, so it follows the child frame and comes before `doc`
    // is moved away.
    animation.commands =
        std::make_unique<CAnmFrameCommands>(*doc, *animation.child->GetView(), m_hooks);
    animation.child->GetView()->m_statusSink = [this](const std::string& text) {
        m_frame->SetStatusText(QString::fromStdString(text));
    };
    // Only the pointer moves; the document keeps its address, so what was built from it above
    // stays valid.
    animation.doc = std::move(doc);
    CAnmDoc* result = animation.doc.get();
    m_documents.push_back(std::move(animation));
    window->setWindowIcon(QIcon(":/icons/163.svg"));
    // The first animation fills the area; later ones open beside it, large enough to show
    // their animation where the area allows.
    if (m_documents.size() == 1) {
        window->showMaximized();
    } else {
        window->show();
        // Qt may open a further window maximised when the current one is; such a window keeps its
        // size.
        if (!window->isMaximized())
            fit_to_screen(*window, *child, m_frame->GetMdiArea()->viewport()->size());
    }
    m_frame->GetMdiArea()->setActiveSubWindow(window);
    return result;
}

// Does not ask about unsaved changes; the callers have done so. The pointer is only compared until
// its entry is found, so a second queued call for a window already gone does nothing.
void CAnmApp::close_window(QMdiSubWindow* window) {
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it)
        if (it->window == window) {
            // The commands were made from the view and the document, so they go first, then the
            // window with its view, and the document last with the entry.
            it->commands.reset();
            delete it->window;
            m_documents.erase(it);
            return;
        }
}

// Null when the document refuses to start. The title's number is drawn only after success, so a
// failed attempt uses none up.
CAnmDoc* CAnmApp::OnFileNew() {
    auto doc = std::make_unique<CAnmDoc>();
    connect_document(*doc);
    if (!doc->FileNew()) return nullptr;
    doc->SetTitle(untitled_title());
    return add_window(std::move(doc));
}

// Counts from "Animation1" for the whole run and does not reuse the number of a closed animation.
// Copies opened from a backup draw from the same count.
std::string CAnmApp::untitled_title() {
    static int untitled = 0;
    return "Animation" + std::to_string(++untitled);
}

void CAnmApp::OnFileOpen() {
    if (const auto path = m_prompts.open_path()) {
        OpenDocumentFile(*path);
        // Remembered even when the file could not be opened; a cancelled dialog leaves it as it
        // was.
        m_directories->file_open_default_directory = path->parent_path().string() + "/";
        m_directories->Save();
    }
}

// Returns the document that shows `path`, whether just read or open before, and null when nothing
// was opened.
CAnmDoc* CAnmApp::OpenDocumentFile(const std::filesystem::path& path) {
    // A file that is open already is shown, not read a second time.
    if (const Animation* open = find_open(path)) {
        m_frame->GetMdiArea()->setActiveSubWindow(open->window);
        // Uses the name the document was opened under, so reaching the same file by another path
        // adds no second entry.
        remember_file(open->doc->GetPathName());
        return open->doc.get();
    }
    // A file an interrupted save left torn is reported first: the file, restored or not,
    // or an untitled copy of its backup opens.
    const auto file = platform::SettleSaveBackup(path, m_prompts.ask_backup, m_prompts.message);
    if (!file) return nullptr;
    auto doc = std::make_unique<CAnmDoc>();
    connect_document(*doc);
    if (!doc->FileOpen(file->path)) return nullptr;
    // A copy has no name, so that no save writes into the backup it was read from.
    if (file->as_copy) {
        doc->SetPathName({});
        doc->SetTitle(untitled_title());
    } else {
        remember_file(path);
    }
    CAnmDoc* opened = add_window(std::move(doc));
    // An early end is not a failure: the document stays open and is returned, and the user is told
    // how many frames it holds.
    if (opened->WasCutShort())
        m_prompts.message(
            QObject::tr("The file %1 is damaged: it ends early.\nThe %2 image frames read "
                        "before the cut were kept; the last of them may be incomplete.")
                .arg(platform::ShownPath(file->path))
                .arg(opened->GetImageFrameCount()));
    return opened;
}

const CAnmApp::Animation* CAnmApp::find_open(const std::filesystem::path& path) const {
    for (const Animation& animation : m_documents) {
        std::error_code error;
        const std::filesystem::path& open = animation.doc->GetPathName();
        // Compares the files themselves, so a relative path or a link finds its open document.
        // Untitled documents have no path and are passed over. With the error code, a missing file
        // counts as different instead of throwing.
        if (!open.empty() && std::filesystem::equivalent(open, path, error)) return &animation;
    }
    return nullptr;
}

void CAnmApp::remember_file(const std::filesystem::path& path) {
    m_recent.Add(path);
    recent_files_changed();
}

// The stored list and the menu are brought up to date together after each change.
void CAnmApp::recent_files_changed() {
    m_recent.WriteList();
    if (m_frame) m_frame->SetRecentFiles(m_recent.entries());
}

void CAnmApp::open_recent(size_t index) {
    // There are commands for a full list, which may hold fewer entries.
    if (index >= m_recent.entries().size()) return;
    // A copy, because a successful open changes the list through `remember_file`.
    const std::filesystem::path path = m_recent.entries()[index];
    // An entry is dropped only when its file is gone; one that exists but cannot be read stays. A
    // failed open returns before it touches the list, so `index` still means the same entry below.
    if (OpenDocumentFile(path) || std::filesystem::exists(path)) return;
    m_recent.Remove(index);
    recent_files_changed();
}

// True only when the file was written. A first save of an untitled document goes the way of Save
// As, since there is no path to write to.
bool CAnmApp::SaveActive(bool saveAs) {
    const Animation* animation = active();
    if (!animation) return false;
    CAnmDoc& doc = *animation->doc;
    if (!saveAs && !doc.GetPathName().empty()) {
        if (!doc.FileSave()) return false;
        remember_file(doc.GetPathName());
        return true;
    }
    const auto path = ask_save_path(doc.GetTitle());
    if (!path || !doc.FileSaveAs(*path)) return false;
    // The document has a new name from here on, which a plain save does not bring about.
    animation->child->UpdateTitle();
    remember_file(*path);
    return true;
}

std::optional<std::filesystem::path> CAnmApp::ask_save_path(const std::string& title) {
    const std::string name = WithGifExtension(title);
    // Without an earlier choice the bare name is proposed, otherwise the name in the folder last
    // chosen.
    const std::string proposed = m_saveFolder.empty() ? name : (m_saveFolder / name).string();
    auto path = m_prompts.save_path(proposed);
    // Kept as soon as a path is chosen, even if the save itself then fails; a cancel keeps the old
    // folder.
    if (path && !path->empty()) m_saveFolder = path->parent_path();
    return path;
}

// Asks about changes itself and then deletes the window directly. No close event is sent, so the
// window's filter does not ask a second time.
bool CAnmApp::CloseActive() {
    const Animation* animation = active();
    if (!animation || !animation->doc->SaveModified()) return false;
    close_window(animation->window);
    return true;
}

// Stops at the first animation whose question is cancelled or whose save fails, which keeps the
// program open. Those saved before it stay saved, and no window is closed here.
bool CAnmApp::close_all() {
    for (const Animation& animation : m_documents)
        if (!animation.doc->SaveModified()) return false;
    return true;
}

// The pointer leads into `m_documents`, so it must not be kept once an animation is opened or
// closed.
const CAnmApp::Animation* CAnmApp::active() const {
    if (!m_frame) return nullptr;
    QMdiSubWindow* window = m_frame->GetMdiArea()->activeSubWindow();
    // If the area names no active window, a single open animation still counts as active. With two
    // or more there is no telling which is meant, and the result is null.
    if (!window && m_documents.size() == 1) window = m_documents.front().window;
    for (const Animation& animation : m_documents)
        if (animation.window == window) return &animation;
    return nullptr;
}

AnmActiveAnimation CAnmApp::GetActive() const {
    const Animation* animation = active();
    if (!animation) return {};
    // Both pointers belong to the animation and end with it; without an active one the pair is
    // empty.
    return {animation->doc.get(), animation->child->GetView()};
}

CChildFrame* CAnmApp::GetActiveChild() const {
    const Animation* animation = active();
    return animation ? animation->child : nullptr;
}

CAnmFrameCommands* CAnmApp::GetActiveCommands() const {
    const Animation* animation = active();
    return animation ? animation->commands.get() : nullptr;
}

// Used after a change to the program-wide preferences, which concerns every open animation and not
// just the active one.
void CAnmApp::UpdateAllDocuments(int hint) {
    for (Animation& animation : m_documents)
        animation.doc->UpdateAllViews(nullptr, hint);
}
