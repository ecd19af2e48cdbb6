/*
 * Starts the whole program against a settings sandbox and drives it through its commands, menus
 * and documents. Tests first write settings or files, then call start, which installs scripted
 * dialog answers and runs InitInstance. After that they execute commands and look at the document,
 * the view's buffer, the window title and the stored settings. The dialogs read their answers from
 * fixture members at the moment they are asked, so a test can change an answer between two
 * commands. The torn-file tests also cut saves short or make writes fail to reach the backup
 * question.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "composer/bars/com_crop_bar.h"
#include "composer/canvas/canvas_grid.h"
#include "composer/canvas/composer_view.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_commands.h"
#include "composer/res/command_ids.h"
#include "composer/shell/com_clipboard_formats.h"
#include "composer/shell/composer_app.h"
#include "composer/shell/main_frame.h"
#include "core/model/image.h"
#include "platform/clipboard/clipboard_format.h"
#include "platform/save/replace_file.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/libc_faults_impl.h"
#include "support/libc_interposition.h"
#include "support/settings_sandbox.h"

namespace {

// Turns a size into a pair, which gtest can both compare and print.
std::pair<int32_t, int32_t> wh(const dSize& size) {
    return {size.w, size.h};
}
using WH = std::pair<int32_t, int32_t>;

// Holds a program that is constructed but not yet started. Tests that need stored settings write
// them before calling start, because the preferences are loaded during start-up.
class ComposerApp : public testing::Test {
  protected:
    void SetUp() override {
        // Settings written before start-up go below the program's own key.
        platform::SetApplicationTitle("Glyphon Designer");
        // Retried settings accesses follow at once, so tests with failing settings do not wait.
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
    }

    /// Starts the program with dialogs that answer from the test.
    bool start(QStringList arguments = {"Composer"}) {
        // The prompts go in before InitInstance because opening a file named in the arguments can
        // already show a message or ask about a backup. The lambdas capture this and read the
        // members when called, so later changes to the answers count.
        app.SetPrompts(ComposerAppPrompts{[this](const std::filesystem::path& folder) {
                                              open_folders.push_back(folder);
                                              return open_answer;
                                          },
                                          [this](const std::string&) { return save_answer; },
                                          [this](const std::string&) { return save_changes; },
                                          [this](const QString& text) { messages << text; },
                                          [this](const platform::TornFile& torn) {
                                              backup_questions.emplace_back(torn.file, torn.before);
                                              return backup_answer;
                                          }});
        return app.InitInstance(arguments);
    }
    // Builds a path in the sandbox folder. The file itself need not exist.
    std::filesystem::path file(const char* name) const { return sandbox.folder() / name; }
    /// Starts the program, saves a one-object document as linked.mif, names the file
    /// "other name.mif" too, and tears it by a killed save; whole is its size before.
    void tear_a_linked_document(std::uintmax_t& whole) {
        // A failed ASSERT here returns from this helper alone, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. Such an assertion also requires a void
        // function, hence the size comes back through the reference.
        ASSERT_TRUE(start());
        app.GetDocument()->NewImageObject(10, 10, 0, 0, true);
        save_answer = file("linked.mif");
        ASSERT_TRUE(app.OnFileSaveAs());
        std::filesystem::create_hard_link(file("linked.mif"), file("other name.mif"));
        // Has to be measured before the save is cut short, since it is the size a complete backup
        // or a restored file must have.
        whole = std::filesystem::file_size(file("linked.mif"));
        ASSERT_TRUE(TearByAKilledSave(file("linked.mif"), 400000, 'x'));
    }
    // Coordinates are those of the buffer, and the result is 0xAARRGGBB. The program must have
    // been started, as the view and its buffer are used without a check.
    uint32_t buffer_pixel(int x, int y) const {
        return app.GetView()->GetBufferObject()->GetImage(kShownImage)->pixels(y)[x];
    }

    // Declared before app, so it is constructed first and destroyed last: the program's destructor
    // still runs inside the sandbox.
    SettingsSandbox sandbox;
    CComposerApp app;
    // Empty means that the dialog was cancelled.
    std::optional<std::filesystem::path> open_answer;
    std::optional<std::filesystem::path> save_answer;
    /// The answer to the question whether to save the changes.
    platform::SaveAnswer save_changes = platform::SaveAnswer::no;
    std::vector<std::filesystem::path> open_folders;
    QStringList messages;
    platform::SaveBackupChoice backup_answer = platform::SaveBackupChoice::keep;
    // One entry for each time the question was asked: the file being opened, then the backup from
    // before the cut save.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> backup_questions;
};

TEST_F(ComposerApp, StartsWithAnEmptyCanvasOfThePreferredSize) {
    ASSERT_TRUE(start());
    CComposerDoc* doc = app.GetDocument();
    EXPECT_EQ(wh(doc->GetCanvasSize()), WH(640, 480));
    EXPECT_EQ(doc->GetUndoManager().GetMaximum(), 8);
    const CComDib* buffer = app.GetView()->GetBufferObject();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(wh(buffer->GetSize()), WH(640, 480));
    // The far corner of a 640 x 480 buffer, so the background has to reach the last row and
    // column.
    EXPECT_EQ(buffer_pixel(639, 479), 0xFFFFFFFFu); // the white background, rendered
    // Qt replaces [*] with the modified marker on screen, but windowTitle returns the placeholder
    // as it was set.
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), "Glyphon[*] - Glyphon Designer");
    EXPECT_FALSE(app.GetMainFrame()->isHidden());
}

// Follows out-of-range values through to their users: width 5000 becomes 2048, height 0 becomes 1
// and 50 undo steps become 20. The document and the view's buffer must agree on the limited size.
TEST_F(ComposerApp, StartUpClampsTheStoredPreferences) {
    WriteAppRegistryDword("Preference", "Canvas Width", 5000);
    WriteAppRegistryDword("Preference", "Canvas Height", 0);
    WriteAppRegistryDword("Preference", "Max Undo Count", 50);
    WriteAppRegistryDword("Preference", "Grid Size", 0xFFFFFFFF);
    ASSERT_TRUE(start());
    EXPECT_EQ(ThePreferences().grid_size, 100);
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(2048, 1));
    EXPECT_EQ(app.GetDocument()->GetUndoManager().GetMaximum(), 20);
    EXPECT_EQ(wh(app.GetView()->GetBufferObject()->GetSize()), WH(2048, 1));
}

TEST_F(ComposerApp, ExitWritesThePreferencesAndRecentFiles) {
    ASSERT_TRUE(start());
    ThePreferences().canvas_width = 300;
    ThePreferences().enable_twain = 0;
    app.GetRecentFiles().Add("/pictures/a.mif");
    app.ExitInstance();
    EXPECT_EQ(ReadAppRegistryDword("Preference", "Canvas Width", 0, false), 300u);
    // The fallback 9 comes back, so this preference was not written, although it was changed like
    // the width above.
    EXPECT_EQ(ReadAppRegistryDword("Preference", "Enable Twain", 9, false), 9u);
    EXPECT_EQ(ReadAppRegistryString("Recent File List", "File1", "", false), "/pictures/a.mif");
}

TEST_F(ComposerApp, ASettingsFileThatCannotBeReadIsToldOnceAndLeftAlone) {
    const auto file = platform::RegistryRootFile(platform::RegistryRoot::CurrentUser);
    std::filesystem::create_directories(file.parent_path());
    // A FIFO has a name but no stored contents, and a plain blocking open for reading would wait
    // for a writer. Start-up has to notice this, report it and still succeed.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ASSERT_TRUE(start());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("cannot be read")) << messages[0].toStdString();
    app.ExitInstance();
    EXPECT_EQ(messages.size(), 1);
    // Had the exit saved by putting a new file in place of this one, the name would now belong to
    // a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(file));
}

TEST_F(ComposerApp, ExitTellsOnceThatTheSettingsCouldNotBeSaved) {
    ASSERT_TRUE(start());
    app.ExitInstance(); // makes the keys, so that each later exit writes only values
    // The counters are static so that the writer below can use them without capturing anything.
    static int writes = 0;
    static int failure = 0;
    // Takes the writer out again on every way out of the test, including a failed ASSERT.
    // Otherwise later tests would save through it.
    struct WriterGuard {
        ~WriterGuard() { platform::SetReplaceFileWriter(nullptr); }
    } guard;
    // Stands in for the write step of a save: it returns 0 for success or an error number. A short
    // write counts as EIO.
    platform::SetReplaceFileWriter([](int descriptor, std::span<const uint8_t> bytes) {
        ++writes;
        if (failure) return failure;
        return ::write(descriptor, bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : EIO;
    });
    app.ExitInstance();
    // The number of writes a normal exit takes. The failing exit below must need exactly as many;
    // a higher count would mean that values were retried.
    const int writes_of_an_exit = writes;
    EXPECT_TRUE(messages.isEmpty());

    // With the disk full each value is tried once: nothing waits on it.
    writes = 0;
    failure = ENOSPC;
    ThePreferences().canvas_width = 300;
    app.ExitInstance();
    EXPECT_EQ(writes, writes_of_an_exit);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("could not be saved")) << messages[0].toStdString();
    // The normal writer is back before the check. The 300 must not have reached the store, which
    // still holds what the earlier exits wrote.
    platform::SetReplaceFileWriter(nullptr);
    EXPECT_NE(ReadAppRegistryDword("Preference", "Canvas Width", 0, false), 300u);
}

TEST_F(ComposerApp, AFirstStartShowsTheWholeCanvasOnTheScreen) {
    WriteAppRegistryDword("Preference", "Canvas Width", 300);
    WriteAppRegistryDword("Preference", "Canvas Height", 200);
    ASSERT_TRUE(start());
    // Showing a window queues resize and layout events. They are handled first, so that the
    // viewport has its final size when it is measured.
    QCoreApplication::processEvents();
    const QSize client = app.GetView()->viewport()->size();
    EXPECT_GE(client.width(), 300);
    EXPECT_GE(client.height(), 200);
    // The part of the screen that the desktop leaves to windows. The main window must fit into it
    // even though it was made large enough for the canvas.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(app.GetMainFrame()->geometry()))
        << app.GetMainFrame()->geometry().width() << " x "
        << app.GetMainFrame()->geometry().height();
}

// A window manager stacks a window over the ones mapped before it: a tool bar restored
// floating at start is shown again after the main window, so that it comes out in front of
// it, at the place it was left.
TEST_F(ComposerApp, AFloatingToolBarComesBackInFrontOfTheMainWindow) {
    QRect left_at;
    {
        // A first run of the program that leaves a layout behind. It ends with this block, before
        // the fixture's own program is started.
        CComposerApp first;
        first.SetPrompts(ComposerAppPrompts{{}, {}, {}, [](const QString&) {}, {}});
        ASSERT_TRUE(first.InitInstance({"Composer"}));
        QDockWidget& bar = *first.GetMainFrame()->GetBar(FrameBar::EffectPalette);
        bar.show();
        bar.setFloating(true);
        bar.setGeometry(120, 140, 300, 200);
        // Read back instead of using the numbers above, because the window system may adjust a
        // requested geometry.
        left_at = bar.geometry();
        // ExitInstance is not called in this run, so closing the window has to be enough to store
        // the bar's place.
        ASSERT_TRUE(first.GetMainFrame()->close());
    }
    // The order in which the main window and the bar are shown.
    struct ShowOrder : QObject {
        std::vector<std::string> shown;
        // Installed on the application, the filter sees the events of all objects. isWidgetType
        // leaves out the native window objects, which receive Show events too. Returning false
        // lets each event go on to its receiver.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType()) {
                if (dynamic_cast<CMainFrame*>(watched)) shown.push_back("frame");
                if (watched->objectName() == "EffectPaletteBar") shown.push_back("bar");
            }
            return false;
        }
    } order;
    // In place before the start, so that the very first Show of the main window is recorded.
    qApp->installEventFilter(&order);
    ASSERT_TRUE(start());
    QDockWidget& bar = *app.GetMainFrame()->GetBar(FrameBar::EffectPalette);
    // The bar's second showing may come after InitInstance has returned, so the event loop runs
    // until the last recorded entry is the bar. Being visible alone would not do: the bar could
    // have been shown before the frame and now lie behind it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bar.isVisible() && !order.shown.empty() && order.shown.back() == "bar"; }));
    qApp->removeEventFilter(&order);
    EXPECT_TRUE(bar.isFloating());
    EXPECT_NE(std::find(order.shown.begin(), order.shown.end(), "frame"), order.shown.end());
    EXPECT_EQ(bar.geometry(), left_at);
}

TEST_F(ComposerApp, AStoredMinimisedShowCommandStartsMinimised) {
    // 2 is the Windows show command for a minimised window. It has to survive as a number in
    // GetStartShowCommand and also take effect on the frame.
    WriteAppRegistryDword("Window", "ShowCmd", 2);
    ASSERT_TRUE(start());
    EXPECT_EQ(app.GetStartShowCommand(), 2u);
    EXPECT_TRUE(app.GetMainFrame()->isMinimized());
}

TEST_F(ComposerApp, SaveNewAndOpenRunFromTheFramesCommands) {
    ASSERT_TRUE(start());
    platform::CommandRouter& router = app.GetRouter();
    save_answer = file("first.mif");
    // The new document has no path yet, so Save asks for one like Save As and takes save_answer.
    ASSERT_TRUE(router.Execute(ID_FILE_SAVE));
    EXPECT_TRUE(std::filesystem::exists(file("first.mif")));
    EXPECT_EQ(app.GetDocument()->GetPathName(), file("first.mif"));
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), "first.mif[*] - Glyphon Designer");
    EXPECT_EQ(app.GetRecentFiles().entries().front(), file("first.mif").string());

    // New reads the preferences in memory, so the change counts without being stored: the width is
    // 200 while the height keeps its default 480.
    ThePreferences().canvas_width = 200;
    router.Execute(ID_FILE_NEW);
    EXPECT_TRUE(app.GetDocument()->GetPathName().empty());
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(200, 480));
    EXPECT_EQ(wh(app.GetView()->GetBufferObject()->GetSize()), WH(200, 480));

    open_answer = file("first.mif");
    router.Execute(ID_FILE_OPEN);
    // The first dialog starts in the folder the program was started from.
    EXPECT_EQ(open_folders.back(), QDir::currentPath().toStdString());
    EXPECT_EQ(app.GetDocument()->GetPathName(), file("first.mif"));
    EXPECT_EQ(ReadAppRegistryString("File", "Open Directory", "", false),
              sandbox.folder().string());

    open_answer.reset(); // cancelled: the start folder is stored all the same
    router.Execute(ID_FILE_OPEN);
    EXPECT_EQ(open_folders.back(), sandbox.folder().string()); // where the last file was
    EXPECT_EQ(ReadAppRegistryString("File", "Open Directory", "", false),
              sandbox.folder().string());
    EXPECT_EQ(app.GetDocument()->GetPathName(), file("first.mif"));
}

TEST_F(ComposerApp, AnOpenedDocumentKeepsItsCanvasSizeOnTheView) {
    // The preferences are shared by the whole process and outlive a test. With an impossible width
    // here, a start that failed to load the stored 300 would show.
    ThePreferences().canvas_width = 0; // loaded at start-up
    WriteAppRegistryDword("Preference", "Canvas Width", 300);
    WriteAppRegistryDword("Preference", "Canvas Height", 200);
    ASSERT_TRUE(start());
    save_answer = file("small.mif");
    ASSERT_TRUE(app.OnFileSaveAs());
    // The default is now larger than the saved canvas. If opening kept the buffer made by New, it
    // would still be 640 x 480 and differ from the document's canvas.
    ThePreferences().canvas_width = 640;
    ThePreferences().canvas_height = 480;
    app.OnFileNew();
    ASSERT_EQ(wh(app.GetView()->GetBufferObject()->GetSize()), WH(640, 480));
    ASSERT_TRUE(app.OpenDocumentFile(file("small.mif")));
    const WH canvas = wh(app.GetDocument()->GetCanvasSize());
    EXPECT_EQ(wh(app.GetView()->GetBufferObject()->GetSize()), canvas);
}

TEST_F(ComposerApp, TheMenusAndTheRecentFileListRunTheSameCommands) {
    ASSERT_TRUE(start());
    // Finds a menu action by the command number kept in its commandId property. An action without
    // that property reads as 0 and so matches no real command. Null means that no action carries
    // the number.
    auto action = [&](uint32_t id) -> QAction* {
        for (QAction* a : app.GetMainFrame()->findChildren<QAction*>())
            if (a->property("commandId").toUInt() == id) return a;
        return nullptr;
    };
    save_answer = file("menu.mif");
    ASSERT_NE(action(ID_FILE_SAVE_AS), nullptr);
    action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(std::filesystem::exists(file("menu.mif")));
    action(ID_FILE_NEW)->trigger();
    EXPECT_TRUE(app.GetDocument()->GetPathName().empty());

    // Looked up after the save, when the list has an entry for it to open. Triggering it must
    // bring back the path that New has just cleared.
    QAction* recent = action(ID_FILE_MRU_FILE1);
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    EXPECT_EQ(app.GetDocument()->GetPathName(), file("menu.mif"));

    // A recent file that has gone is dropped from the list.
    std::filesystem::remove(file("menu.mif"));
    // The file is gone, so the open fails, and that failure is what removes the entry.
    app.GetRouter().Execute(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(app.GetRecentFiles().entries().empty());
}

TEST_F(ComposerApp, NewWithCanvasSizeChangesTheDefaultOnlyWhenSnapping) {
    ASSERT_TRUE(start());
    platform::CommandRouter& router = app.GetRouter();
    EXPECT_TRUE(router.HasCommandHandler(ID_FILE_NEW_CANVAS)); // the program's own dialog
    std::optional<std::pair<int, int>> answer{{300, 200}};
    std::pair<int, int> offered;
    // Replaces the program's own dialog. It captures answer and offered by reference, so setting
    // answer later changes what the next command gets, and offered shows the size proposed to the
    // user.
    app.SetNewCanvasDialog([&](int w, int h) {
        offered = {w, h};
        return answer;
    });
    ThePreferences().snap_to_new_size = 0;
    router.Execute(ID_FILE_NEW_CANVAS);
    EXPECT_EQ(offered, (std::pair{640, 480}));
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(300, 200));
    router.Execute(ID_FILE_NEW); // the default size is unchanged
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(640, 480));

    // Now the chosen size also becomes the default, so the plain New that follows gives 300 x 200
    // again.
    ThePreferences().snap_to_new_size = 1;
    router.Execute(ID_FILE_NEW_CANVAS);
    router.Execute(ID_FILE_NEW);
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(300, 200));
    EXPECT_EQ(ThePreferences().canvas_width, 300);

    answer.reset(); // cancelled: nothing changes
    ThePreferences().canvas_width = 100;
    router.Execute(ID_FILE_NEW_CANVAS);
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(300, 200));
    EXPECT_EQ(ThePreferences().canvas_width, 100);

    // Cancelled at the question to save the changes: the default size stays too.
    app.GetDocument()->NewImageObject(10, 10, 0, 0, true);
    // The added object makes the document modified, so the question comes up. Cancel must win over
    // both snapping and the size 50 x 40 already chosen: the default may change only once the new
    // canvas is really made.
    save_changes = platform::SaveAnswer::cancel;
    answer = {{50, 40}};
    router.Execute(ID_FILE_NEW_CANVAS);
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(300, 200));
    EXPECT_EQ(ThePreferences().canvas_width, 100);
    EXPECT_EQ(ThePreferences().canvas_height, 200);
}

TEST_F(ComposerApp, AnOpenedPictureBecomesTheOnlyObjectOfANewCanvas) {
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(file("red.png").string())));
    // The first argument is the program's name and the second the file to open, as on a command
    // line.
    ASSERT_TRUE(start({"Composer", QString::fromStdString(file("red.png").string())}));
    CComposerDoc* doc = app.GetDocument();
    ASSERT_EQ(doc->GetObjectStack().GetCount(), 1);
    // Placing the picture is part of opening it, so it leaves no step that would undo to an empty
    // canvas.
    EXPECT_FALSE(doc->GetUndoManager().CanUndo());
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), "red.png[*] - Glyphon Designer");
    EXPECT_EQ(buffer_pixel(0, 0), 0xFFFF0000u);
    // x = 4 is the first column right of the 4 pixel wide picture, so the white background must
    // show there.
    EXPECT_EQ(buffer_pixel(4, 0), 0xFFFFFFFFu);
    // Every view and the document's commands follow the opened document: the object stack
    // shows it and the commands' states are read from it.
    for (platform::CView* view : doc->GetViews())
        EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->GetViews().size(), 2u);
    // Refreshes the state of the commands from the document. If they still referred to the
    // document from start-up, Select All and Delete below would not act on the opened picture.
    app.GetMainFrame()->Actions().update_all();
    EXPECT_TRUE(app.GetRouter().Execute(kCmdSelectAll));
    EXPECT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_TRUE(app.GetRouter().Execute(kCmdDelete));
    EXPECT_EQ(doc->GetObjectStack().GetCount(), 0);
}

// A picture opened on its own is seen whole: the default canvas, which the last New with
// Canvas Size may have made small, grows where the picture is larger, up to the largest
// canvas.
TEST_F(ComposerApp, AnOpenedPictureIsSeenWholeOnItsCanvas) {
    ASSERT_TRUE(start());
    // Snapping turns the dialog's 468 x 60 into the default size, from which each picture below
    // starts.
    ThePreferences().snap_to_new_size = 1;
    app.SetNewCanvasDialog([](int, int) { return std::optional<std::pair<int, int>>{{468, 60}}; });
    app.GetRouter().Execute(ID_FILE_NEW_CANVAS);
    ASSERT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(468, 60));
    // Each side is the larger of the default and the picture, at most 2048. For 320 x 240 the
    // width stays 468 and the height grows to 240. The last row is back at 468 x 60, so growth
    // starts from the default and not from the canvas shown before.
    const struct {
        const char* name;
        int width, height;
        WH canvas;
    } cases[] = {{"photo.png", 320, 240, {468, 240}},
                 {"strip.png", 3000, 10, {2048, 60}},
                 {"small.png", 40, 30, {468, 60}}};
    for (const auto& c : cases) {
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(qRgb(0, 128, 0));
        ASSERT_TRUE(picture.save(QString::fromStdString(file(c.name).string())));
        ASSERT_TRUE(app.OpenDocumentFile(file(c.name))) << c.name;
        EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), c.canvas) << c.name;
        EXPECT_EQ(wh(app.GetView()->GetBufferObject()->GetSize()), c.canvas) << c.name;
        // The last pixel of the picture that the canvas can show. For the strip this is column
        // min(3000, 2048) - 1 = 2047 and row 9. Its colour proves that the picture is visible to
        // its end.
        const int right = std::min(c.width, c.canvas.first) - 1;
        const int bottom = std::min(c.height, c.canvas.second) - 1;
        EXPECT_EQ(buffer_pixel(right, bottom), 0xFF008000u) << c.name;
    }
    // New gives the default canvas again.
    app.GetRouter().Execute(ID_FILE_NEW);
    EXPECT_EQ(wh(app.GetDocument()->GetCanvasSize()), WH(468, 60));
}

// A first file that cannot be opened (missing, or not a picture) is reported, and the
// program goes on with the main window and a new canvas.
class ComposerFirstFile : public ComposerApp, public ::testing::WithParamInterface<const char*> {};

TEST_P(ComposerFirstFile, ThatCannotBeOpenedIsReportedAndANewCanvasShown) {
    // Written for both parameters, though one of them names a file that does not exist. The
    // temporary stream closes at the end of the statement, so the bytes are on disk before the
    // program starts.
    std::ofstream(file("broken.png"), std::ios::binary) << "\x89PNG but no picture";
    const std::string name = file(GetParam()).string();
    // InitInstance still returns true: an unreadable first file is no reason to stop the program.
    ASSERT_TRUE(start({"Composer", QString::fromStdString(name)}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(name))) << messages[0].toStdString();
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    const CComposerDoc* doc = app.GetDocument();
    EXPECT_EQ(wh(doc->GetCanvasSize()), WH(640, 480));
    EXPECT_EQ(doc->GetObjectStack().GetCount(), 0);
    EXPECT_TRUE(doc->GetPathName().empty());
}

// Runs the test once for a file that is absent and once for one that exists but cannot be decoded.
INSTANTIATE_TEST_SUITE_P(MissingOrBroken, ComposerFirstFile,
                         ::testing::Values("missing.mif", "broken.png"));

TEST_F(ComposerApp, AFailedOpenLeavesTheWindowAsItWas) {
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(file("blue.png").string())));
    ASSERT_TRUE(start({"Composer", QString::fromStdString(file("blue.png").string())}));
    // Kept as a pointer, because a failed open must leave the very same document object in place
    // and not an equal new one.
    const CComposerDoc* before = app.GetDocument();
    std::ofstream(file("damaged.mif")) << "MIMG but nothing a document holds";
    std::ofstream(file("damaged.png")) << "\x89PNG but no picture";
    // A folder with a picture's extension passes any choice made by name, so it has to be told
    // apart from a file when it is opened.
    std::filesystem::create_directory(file("folder.png"));

    const struct {
        const char* name;
        QString message;
    } cases[] = {
        {"damaged.mif", "Cannot open %1."},
        {"damaged.png", "Fail to read the file.\n%1"},
        {"folder.png", "Cannot open %1.\nit is a folder, not a file"},
        {"gone.png", "Cannot open %1.\nthe file does not exist"},
    };
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_FALSE(app.OpenDocumentFile(file(c.name))) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        // Compares the beginning only, since a reason may follow the text listed here.
        EXPECT_TRUE(
            messages[0].startsWith(c.message.arg(QString::fromStdString(file(c.name).string()))))
            << messages[0].toStdString();
        EXPECT_EQ(app.GetDocument(), before);
        EXPECT_EQ(app.GetDocument()->GetObjectStack().GetCount(), 1);
        EXPECT_EQ(app.GetMainFrame()->windowTitle(), "blue.png[*] - Glyphon Designer");
        EXPECT_EQ(buffer_pixel(0, 0), 0xFF0000FFu);
    }
    // The one entry is the picture from start-up. Files that failed to open are not listed.
    EXPECT_EQ(app.GetRecentFiles().entries().size(), 1u);
}

TEST_F(ComposerApp, AnOpenedDocumentReplacesTheShownOneAndNewIsAlwaysGlyphon) {
    ASSERT_TRUE(start());
    save_answer = file("saved.mif");
    ASSERT_TRUE(app.OnFileSaveAs());
    // This object is not in the saved file. save_changes is still no, so opening drops it, and the
    // count of 0 below shows that the contents came from disk.
    app.GetDocument()->NewImageObject(10, 10, 0, 0, true);
    ASSERT_TRUE(app.OpenDocumentFile(file("saved.mif")));
    EXPECT_EQ(app.GetDocument()->GetObjectStack().GetCount(), 0);
    EXPECT_EQ(app.GetView()->GetDocument(), app.GetDocument());
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), "saved.mif[*] - Glyphon Designer");
    EXPECT_FALSE(app.OpenDocumentFile(file("gone.mif")));
    // The title must return to the standard name, neither keeping that of the saved file nor
    // taking that of the file that failed to open.
    app.OnFileNew();
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), "Glyphon[*] - Glyphon Designer");
}

TEST_F(ComposerApp, ATornFileOffersItsBackupAndNoAnswerSavesIntoTheBackup) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the calls that tear the file";
    std::uintmax_t whole = 0;
    ASSERT_NO_FATAL_FAILURE(tear_a_linked_document(whole));

    // The order matters. Cancel settles nothing, so the question comes again for the next row,
    // while opening the copy settles it and therefore has to come last.
    const struct {
        platform::SaveBackupChoice answer;
        bool opens;
        const char* title;
    } cases[] = {{platform::SaveBackupChoice::cancel, false, ""},
                 {platform::SaveBackupChoice::open_copy, true, "Untitled"}};
    std::filesystem::path backup;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        backup_questions.clear();
        backup_answer = c.answer;
        // Asked through the other name: the versions belong to the file, not to a name.
        EXPECT_EQ(app.OpenDocumentFile(file("other name.mif")), c.opens);
        ASSERT_EQ(backup_questions.size(), 1u);
        EXPECT_EQ(backup_questions[0].first, file("other name.mif"));
        backup = backup_questions[0].second;
        EXPECT_EQ(backup.parent_path(), sandbox.folder());
        // The backup is named after linked.mif, the name the cut save was made through, although
        // the file is being opened by its other name.
        EXPECT_TRUE(backup.filename().string().starts_with("linked.mif.backup-"));
        if (!c.opens) continue;
        EXPECT_EQ(app.GetDocument()->GetObjectStack().GetCount(), 1);
        EXPECT_EQ(app.GetDocument()->GetTitle(), c.title);
        // The copy's first save asks for a name; the backup keeps its bytes.
        EXPECT_TRUE(app.GetDocument()->GetPathName().empty());
        save_answer = file("from the backup.mif");
        // OnFileSave, not Save As: the copy has no path, so it must ask for one. Had it kept the
        // backup's path, this save would have overwritten the backup.
        ASSERT_TRUE(app.OnFileSave());
        EXPECT_EQ(std::filesystem::file_size(backup), whole);
        EXPECT_EQ(app.GetRecentFiles().entries().front(), file("from the backup.mif").string());
    }
    // Open a Copy left both versions to the user: the next open asks nothing, the backup
    // stays.
    backup_questions.clear();
    app.OpenDocumentFile(file("linked.mif"));
    EXPECT_TRUE(backup_questions.empty());
    EXPECT_EQ(std::filesystem::file_size(backup), whole);
}

// Restore puts the version from before the cut save back under both names; the next open
// asks nothing.
TEST_F(ComposerApp, RestoreBringsTheWholeVersionBackUnderEveryName) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the calls that tear the file";
    std::uintmax_t whole = 0;
    ASSERT_NO_FATAL_FAILURE(tear_a_linked_document(whole));
    backup_answer = platform::SaveBackupChoice::restore;
    EXPECT_TRUE(app.OpenDocumentFile(file("other name.mif")));
    ASSERT_EQ(backup_questions.size(), 1u);
    // After a successful restore the backup is used up and removed.
    EXPECT_FALSE(std::filesystem::exists(backup_questions[0].second));
    EXPECT_EQ(app.GetDocument()->GetTitle(), "other name.mif");
    // Both names must show the full size, so the bytes go back into the file that the names share.
    // Putting a new file under one name would leave the other one torn.
    EXPECT_EQ(std::filesystem::file_size(file("other name.mif")), whole);
    EXPECT_EQ(std::filesystem::file_size(file("linked.mif")), whole);
    backup_questions.clear();
    EXPECT_TRUE(app.OpenDocumentFile(file("linked.mif")));
    EXPECT_TRUE(backup_questions.empty());
}

// A restore that fails partway (the disk full) says why, keeps the backup and opens
// nothing; Paste File of a torn picture asks the same question as opening it.
TEST_F(ComposerApp, AFailedRestoreOpensNothingAndPasteFileAsksToo) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the calls that tear the file";
    std::uintmax_t whole = 0;
    ASSERT_NO_FATAL_FAILURE(tear_a_linked_document(whole));
    // The torn size, to prove later that the failed restore did not change the file.
    const auto torn = std::filesystem::file_size(file("linked.mif"));
    CComposerDoc* shown = app.GetDocument();
    backup_answer = platform::SaveBackupChoice::restore;
    struct stat st {};
    ASSERT_EQ(::stat(file("linked.mif").c_str(), &st), 0);
    // The failure is tied to the inode, so it strikes whichever of the two names the restore
    // writes through. With 0 writes before it, the first one already fails.
    failing_inode = st.st_ino;
    writes_before_failure = 0;
    messages.clear();
    EXPECT_FALSE(app.OpenDocumentFile(file("other name.mif")));
    // The hook clears the inode when it fails a write, so 0 shows that the failure really took
    // place. It is cleared by hand below in case it did not, so that later saves are not hit.
    EXPECT_EQ(failing_inode, 0u) << "the restore wrote nothing";
    failing_inode = 0;
    ASSERT_EQ(backup_questions.size(), 1u);
    const std::filesystem::path backup = backup_questions[0].second;
    EXPECT_EQ(app.GetDocument(), shown);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("could not be restored")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("the disk is full")) << messages[0].toStdString();
    // The backup must stay complete, because after the failed restore it is the one whole version
    // left.
    EXPECT_EQ(std::filesystem::file_size(backup), whole);
    EXPECT_EQ(std::filesystem::file_size(file("linked.mif")), torn);

    // A picture pasted from a file: Cancel pastes nothing, a copy pastes the backup's.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(file("pic.bmp").string()), "BMP"));
    std::filesystem::create_hard_link(file("pic.bmp"), file("other pic.bmp"));
    ASSERT_TRUE(TearByAKilledSave(file("pic.bmp"), 400000, 'x'));
    // Answers the Paste File dialog with the second name of the torn picture, so the backup has to
    // be found through the shared file here as well.
    app.GetDocumentCommands().hooks().paste_file = [this](const std::string&, bool) {
        return std::optional<ComPasteFileChoice>(ComPasteFileChoice{file("other pic.bmp"), false});
    };
    // Counted first, because the document shown may already hold objects. The checks below compare
    // with this number.
    const int objects = app.GetDocument()->GetObjectStack().GetCount();
    backup_questions.clear();
    backup_answer = platform::SaveBackupChoice::cancel;
    app.GetRouter().Execute(kCmdPasteFile);
    ASSERT_EQ(backup_questions.size(), 1u);
    EXPECT_EQ(backup_questions[0].first, file("other pic.bmp"));
    EXPECT_EQ(app.GetDocument()->GetObjectStack().GetCount(), objects);
    backup_answer = platform::SaveBackupChoice::open_copy;
    app.GetRouter().Execute(kCmdPasteFile);
    // The second paste asks again, since the earlier Cancel left the matter open. The copy then
    // adds one object.
    EXPECT_EQ(backup_questions.size(), 2u);
    EXPECT_EQ(app.GetDocument()->GetObjectStack().GetCount(), objects + 1);
}

TEST_F(ComposerApp, ZoomAndGridCommandsReachTheCanvas) {
    ASSERT_TRUE(start());
    platform::CommandRouter& router = app.GetRouter();
    router.Execute(ID_ZOOM_4);
    // Zoom is counted in twelfths: four times is 4 x 12 = 48, and one third is 12 / 3 = 4.
    EXPECT_EQ(app.GetView()->GetZoom(), 48);
    EXPECT_EQ(app.GetView()->GetZoomedWidth(), 640 * 4);
    router.Execute(ID_ZOOM_1_3);
    EXPECT_EQ(app.GetView()->GetZoom(), 4);

    // The colour is 0x00BBGGRR, so 0x0000FF is red and appears in the buffer as 0xFFFF0000. State
    // 0 starts with the grid hidden, and the show command then toggles it.
    CComGridSettings grid{0x0000FF, 10, kGridSolid, 0};
    app.SetGridSettings(&grid);
    router.Execute(ID_VIEW_SHOW_GRID);
    EXPECT_EQ(ThePreferences().grid_state, kGridShow);
    EXPECT_EQ(buffer_pixel(0, 5), 0xFFFF0000u); // red grid line, drawn into the buffer
    // With a spacing of 10, x = 0 lies on a line, while (5, 5) lies between the lines in both
    // directions.
    EXPECT_EQ(buffer_pixel(5, 5), 0xFFFFFFFFu);
    router.Execute(ID_VIEW_SHOW_GRID);
    EXPECT_EQ(buffer_pixel(0, 5), 0xFFFFFFFFu);
    CComGridSettings out;
    // The function fills the struct it is given and returns the same pointer. A null pointer comes
    // back as null and nothing is written.
    EXPECT_EQ(app.GetGridSettings(&out), &out);
    EXPECT_EQ(out.size, 10);
    EXPECT_EQ(app.GetGridSettings(nullptr), nullptr);
}

TEST_F(ComposerApp, TheCropBarDrivesRegionModeAndItsFuzzinessReachesTheCrop) {
    ASSERT_TRUE(start());
    CComposerView* view = app.GetView();
    auto* frame = dynamic_cast<CMainFrame*>(view->window());
    ASSERT_TRUE(frame);
    app.GetRouter().Execute(ID_TOOL_CROP);
    ASSERT_TRUE(frame->IsCropBarVisible());
    EXPECT_EQ(view->GetMode(), kModeRegion);
    EXPECT_EQ(view->GetSelectTool().GetType(), kRegionTypeRectangle);
    auto* bar = dynamic_cast<CComCropBar*>(frame->GetBar(FrameBar::CropTool)->widget());
    ASSERT_TRUE(bar);
    // Sets the fuzziness before the selection is drawn. Its effect shows in the bounds after the
    // crop.
    bar->GetSlider()->setValue(2);

    // A rectangle over document (100, 100) to (150, 130), cropped through the commands.
    const dPoint scroll = view->GetScrollPosition();
    // The place of document point (0, 0) in the viewport: the canvas offset less what is scrolled
    // away. Adding a document point gives the mouse position at this zoom.
    const QPoint origin(view->GetXOffset() - scroll.x, view->GetYOffset() - scroll.y);
    for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, QPoint(100, 100)},
                            std::pair{QEvent::MouseMove, QPoint(150, 130)},
                            std::pair{QEvent::MouseButtonRelease, QPoint(150, 130)}}) {
        // Follows Qt's rules for mouse events: a move names no button of its own but reports the
        // left one as held, and a release names the left button with none held any more.
        QMouseEvent event(type, origin + at, view->viewport()->mapToGlobal(origin + at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &event);
    }
    EXPECT_TRUE(app.GetRouter().Execute(ID_REGION_CROP));
    RECT cut;
    app.GetDocument()->GetObjectStack().GetHead()->GetBoundRect(cut);
    // The selection of 50 x 30 comes out as 54 x 34, 2 pixels more on each side from the slider.
    // The new object is also shifted by 20: 100 - 2 + 20 = 118 and 150 + 2 + 20 = 172.
    EXPECT_EQ(cut, (RECT{118, 118, 172, 152}));

    app.GetRouter().Execute(ID_TOOL_CROP); // closing the bar leaves region mode
    EXPECT_FALSE(frame->IsCropBarVisible());
    EXPECT_EQ(view->GetMode(), kModeSelect);
}

TEST_F(ComposerApp, RegistersThePrivateClipboardFormatsOnce) {
    ASSERT_TRUE(start());
    const uint16_t colour = CF_COM_COLOR;
    EXPECT_NE(colour, 0);
    EXPECT_EQ(platform::GetClipboardFormatName(CF_COM_OBJECTLIST), "Vesk IMAGE Format");
    EXPECT_EQ(platform::GetClipboardFormatName(CF_COM_RAWIMAGE), "WOX JAF DIMAGE FORMAT");
    // Start-up has registered the formats already. Doing it again must give the same numbers, or
    // data put on the clipboard earlier would no longer be recognised.
    RegisterClipboardFormats();
    EXPECT_EQ(CF_COM_COLOR, colour);
    // Names are matched without regard to case, so the lower-case spelling finds the number
    // already registered.
    EXPECT_EQ(platform::RegisterClipboardFormat("vesk color format"), colour);
}

} // namespace

namespace {

TEST(SuggestedSaveName, TakesTheDocumentExtension) {
    EXPECT_EQ(SuggestedSaveName("Glyphon"), "Glyphon.mif");
    EXPECT_EQ(SuggestedSaveName("photo.png"), "photo.mif");
    EXPECT_EQ(SuggestedSaveName("card.mif"), "card.mif");
    // With nothing before the dot there is no name to keep, so the standard one is used.
    // std::filesystem would treat ".png" as a stem without an extension, so this case needs its
    // own rule.
    EXPECT_EQ(SuggestedSaveName(".png"), "Glyphon.mif");
}

} // namespace
