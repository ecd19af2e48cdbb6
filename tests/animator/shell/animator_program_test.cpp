/*
 * Drives the whole animator through its application object. A typical test writes its files into
 * the sandbox folder, gives a CAnmApp scripted answers in place of its dialogs, starts it with
 * InitInstance and a command line, then runs commands and checks documents, windows, files and the
 * collected messages. SetPrompts has to come before InitInstance, since starting up can already
 * ask or report something. Texts and controls that follow the document are refreshed by idle
 * passes, so the tests run one before reading them. A few tests need no application and check the
 * naming and ordering helpers or the properties bar alone.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/settings/anm_preferences.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_palette_dialogs.h"
#include "animator/shell/anm_preference_sheet.h"
#include "animator/shell/anm_properties_bar.h"
#include "animator/shell/anm_startup_dialog.h"
#include "animator/shell/anm_wizard_file_page.h"
#include "animator/shell/anm_wizard_sheet.h"
#include "animator/shell/gif_save_dialog.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "animator/views/view_fixtures.h"
#include "core/model/image.h"
#include "dialog_script.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "platform/dialogs/about_box.h"
#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "platform/idle/idle_updates.h"
#include "platform/settings/registry.h"
#include "support/busy_machine.h"
#include "support/damaged_pictures.h"
#include "support/gif_bytes.h"
#include "support/libc_faults_impl.h"
#include "support/libc_interposition.h"
#include "support/settings_sandbox.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/toolbar/qar_tool_bar.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector, not
// an error.
std::vector<char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnimatorProgram : public ::testing::Test {
  protected:
    SettingsSandbox sandbox_;
    // Initialised from sandbox_, so it must stay declared after it.
    const fs::path folder_ = sandbox_.folder();

    /// The three-frame animation of the view tests, written as a GIF.
    fs::path write_source() {
        CAnmDoc doc;
        anm_view_test::MakeThreeFrames(doc);
        const fs::path path = folder_ / "source.gif";
        // ASSERT_TRUE would not compile in a function that returns a value, so a failed save is
        // recorded here and the path returned all the same.
        EXPECT_TRUE(doc.FileSaveAs(path));
        return path;
    }

    /// write_source(), with a second name, "other name.gif", for the same file.
    std::pair<fs::path, fs::path> write_linked_source() {
        const fs::path source = write_source();
        const fs::path other = folder_ / "other name.gif";
        // A hard link, not a copy: bytes written in place through one name show under the other,
        // while replacing the file under one name would part the two.
        fs::create_hard_link(source, other);
        return {source, other};
    }

    // Answers the prompts without showing a dialog. The save path is copied in, so another one
    // needs a new SetPrompts call, while messages_ and startup_ are reached through the fixture
    // when the prompt comes. The "no" to ask_save lets a changed animation close without a save.
    AnmAppPrompts prompts(const fs::path& save_to) {
        AnmAppPrompts p;
        p.save_path = [save_to](const std::string&) { return std::optional<fs::path>(save_to); };
        p.ask_save = [](const std::string&) { return platform::SaveAnswer::no; };
        p.message = [this](const QString& text) { messages_.push_back(text); };
        p.startup = [this](bool) { return startup_; };
        return p;
    }

    std::vector<QString> messages_;
    /// The start-up dialog's answer: Esc unless a test chooses.
    std::optional<std::pair<int, bool>> startup_;
};

using anm_view_test::MakeCurrent;

// Walks one animation through opening, editing, undo, redo and saving, then compares the result
// with a file made from the same edits without the program's windows. Edits that follow build on
// the state left by those before, so the order of the steps matters.
TEST_F(AnimatorProgram, OpensEditsAndSavesTheGifOfTheCommandLine) {
    const fs::path source = write_source();
    const fs::path saved = folder_ / "saved.gif";
    CAnmApp app;
    app.SetPrompts(prompts(saved));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
    CAnmDoc* doc = app.GetActive().doc;
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageFrameCount(), 3);
    CMainFrame& frame = *app.GetMainFrame();
    platform::RunIdleUpdate();
    // Green's 200 ms are part of this sum; the other two frames make up the remaining 150 ms.
    EXPECT_EQ(frame.GetTotalText(), "Total number of images : 3 (0.350 sec)");

    // The properties bar edits the green frame's delay and disposal.
    MakeCurrent(*doc, 2);
    frame.ShowPropertiesBar(true);
    platform::RunIdleUpdate();
    CAnmPropertiesBar& bar = *frame.GetPropertiesBar();
    ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageImage);
    EXPECT_EQ(bar.GetCaption(), "Image properties");
    EXPECT_EQ(bar.spin(kPropDelay)->value(), 200);
    // The bar works in milliseconds and the frame in hundredths of a second: 155 becomes 15, and
    // after an idle pass the bar shows 150.
    bar.spin(kPropDelay)->setValue(155);
    bar.ApplyControl(kPropDelay);
    const int oldDisposal = static_cast<ImageFrame*>(doc->GetFrameAt(2))->GetDisposal();
    bar.disposal()->setCurrentIndex(3);
    bar.ApplyControl(kPropDisposal);
    auto* green = static_cast<ImageFrame*>(doc->GetFrameAt(2));
    EXPECT_EQ(green->GetDelay(), 15);
    EXPECT_EQ(green->GetDisposal(), 3);
    platform::RunIdleUpdate();
    EXPECT_EQ(bar.spin(kPropDelay)->value(), 150);
    // A width the frame refuses shows the kept one again and records nothing.
    bar.spin(kPropWidth)->setMaximum(3000);
    // A spin box clamps setValue to its maximum, so the range was widened first; otherwise the
    // frame might not get 3000 to refuse.
    bar.spin(kPropWidth)->setValue(3000);
    bar.ApplyControl(kPropWidth);
    EXPECT_EQ(green->GetWidth(), 20);
    EXPECT_EQ(bar.spin(kPropWidth)->value(), 20);

    // Insert a comment and delete the blue frame, then undo and redo through the commands.
    platform::CommandRouter& router = app.GetRouter();
    // Row 3 is the blue frame. The comment goes in before the current row, so it takes row 3 and
    // the count rises from 4 to 5.
    MakeCurrent(*doc, 3);
    ASSERT_TRUE(router.Execute(ID_ANM_INSERT_COMMENTS));
    EXPECT_EQ(doc->GetFrameCount(), 5);
    EXPECT_TRUE(doc->GetFrameAt(3)->IsComment());
    ASSERT_TRUE(router.Execute(ID_ANM_UNDO));
    EXPECT_EQ(doc->GetFrameCount(), 4);
    // Chosen again, so that the delete does not depend on where the undo left the selection.
    MakeCurrent(*doc, 3);
    ASSERT_TRUE(router.Execute(ID_ANM_DELETE));
    EXPECT_EQ(doc->GetImageFrameCount(), 2);
    ASSERT_TRUE(router.Execute(ID_ANM_UNDO));
    EXPECT_EQ(doc->GetImageFrameCount(), 3);
    ASSERT_TRUE(router.Execute(ID_ANM_REDO));
    EXPECT_EQ(doc->GetImageFrameCount(), 2);
    // Undoing the disposal and redoing it goes through the history of the bar's edits.
    ASSERT_TRUE(router.Execute(ID_ANM_UNDO));
    // The first of the two undos brings the blue frame back and this one reaches the disposal. A
    // step recorded for the refused width would stand between them and make the next check fail.
    ASSERT_TRUE(router.Execute(ID_ANM_UNDO));
    EXPECT_EQ(green->GetDisposal(), oldDisposal);
    ASSERT_TRUE(router.Execute(ID_ANM_REDO));
    // The second redo deletes the blue frame again, so the animation is saved with green at delay
    // 15 and disposal 3, and without blue.
    ASSERT_TRUE(router.Execute(ID_ANM_REDO));
    EXPECT_EQ(green->GetDisposal(), 3);

    // With true the program asks for a path, which the prompts answer with saved.gif; source.gif
    // is left alone.
    ASSERT_TRUE(app.SaveActive(true));
    EXPECT_TRUE(frame.GetStatusText().startsWith("Save "));

    // Built on a bare document with the end values set directly, so that a difference points at
    // the program's handling of the edits.
    CAnmDoc expected;
    anm_view_test::MakeThreeFrames(expected);
    auto* expectedGreen = static_cast<ImageFrame*>(expected.GetFrameAt(2));
    expectedGreen->SetDelay(15);
    expectedGreen->SetDisposal(3);
    // An opened animation sizes its screen to its frames ("Autosize" is on by default).
    expected.GetAttributeFrame()->SetAutoSize(true);
    expected.DeleteFrames({expected.GetFrameAt(3)});
    expected.CommitUndoStep();
    const fs::path expectedPath = folder_ / "expected.gif";
    ASSERT_TRUE(expected.FileSaveAs(expectedPath));
    // Comparing bytes covers whatever the file holds, not just the values checked one by one
    // above.
    EXPECT_EQ(read_bytes(saved), read_bytes(expectedPath));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AnimatorProgram, ThePlaySliderFollowsEachFrameShown) {
    // The second frame stays a minute, so no later frame can pass the slider while it catches
    // up, however slowly a busy machine runs the test.
    CAnmDoc animation;
    anm_view_test::MakeThreeFrames(animation);
    // The delay is in hundredths of a second, so 6000 is one minute.
    static_cast<ImageFrame*>(animation.GetFrameAt(2))->SetDelay(6000);
    const fs::path source = folder_ / "slow.gif";
    ASSERT_TRUE(animation.FileSaveAs(source));
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
    const AnmActiveAnimation active = app.GetActive();
    ASSERT_NE(active.view, nullptr);
    CAnmPlayerWnd& player = *active.view->GetPlayer();
    // Taken before playing starts, so the wait below ends at the first change of frame.
    const int first = player.GetCurrentImageIndex();
    active.view->Play();
    // Each frame shown asks for an idle pass at once, not at the next of its few a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.GetCurrentImageIndex() != first; },
                                test_support::kBusyMachineWaitMs));
    // Lets the idle pass that the new frame asked for run; the slider is read straight afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.GetMainFrame()->GetSlider()->value(), player.GetCurrentImageIndex());
    active.view->StopPlay();
}

TEST_F(AnimatorProgram, TheAboutBoxNamesTheProgram) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    const auto box = MakeAboutBox(app.GetMainFrame(), "Plays.");
    EXPECT_EQ(box->windowTitle(), "About Reelwright");
    EXPECT_TRUE(box->text().contains("Reelwright 4.0"));
    EXPECT_TRUE(box->informativeText().startsWith("Plays."));
}

// Settings that cannot be parsed must not keep the program from starting: it comes up with one new
// animation, as on an ordinary start without a file.
TEST_F(AnimatorProgram, StartsWithACorruptSettingsFile) {
    // Both settings files are spoilt, the user's and the machine's, and this happens before
    // CAnmApp exists, so the start meets them.
    for (const char* root : {"user", "machine"}) {
        fs::create_directories(folder_ / root);
        std::ofstream(folder_ / root / "settings.tree", std::ios::binary) << "\x01\xff garbage {{";
    }
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    EXPECT_EQ(app.GetDocumentCount(), 1);
    ASSERT_NE(app.GetActive().doc, nullptr);
}

TEST_F(AnimatorProgram, AFirstFileThatCannotBeReadIsReportedAndANewAnimationShown) {
    const fs::path broken = folder_ / "broken.gif";
    // A signature and one more byte: enough to look like a GIF, too short to hold a frame.
    std::ofstream(broken, std::ios::binary) << "GIF89a\x10";
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(broken.string())}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].startsWith("Failed to load the file"));
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    // The failed file leaves no document behind; the one counted here is the new animation, which
    // has no path.
    EXPECT_EQ(app.GetDocumentCount(), 1);
    ASSERT_NE(app.GetActive().doc, nullptr);
    EXPECT_TRUE(app.GetActive().doc->GetPathName().empty());
}

// Runs the program once for each answer to the start-up dialog. An answer pairs the choice with
// the "don't show" box, so true in the pair means that the preference must be off afterwards.
TEST_F(AnimatorProgram, TheStartupDialogsChoicesAndItsDontShowBox) {
    struct Case {
        std::optional<std::pair<int, bool>> answer;
        int documents;
        bool showNextTime;
    };
    const Case cases[] = {
        {std::nullopt, 1, true},                                          // Esc: a new animation
        {std::pair{int(CAnmStartupDialog::choiceClose), false}, 0, true}, // Close: none
        {std::pair{int(CAnmStartupDialog::choiceNew), true}, 1, false},
    };
    for (const Case& c : cases) {
        // Switched on and saved before each start, so that no round depends on what the one before
        // it stored.
        AnmAppPreferences().show_startup_dialog = true;
        AnmAppPreferences().Save();
        startup_ = c.answer;
        CAnmApp app;
        app.SetPrompts(prompts(folder_ / "unused.gif"));
        ASSERT_TRUE(app.InitInstance({"Animator"}));
        EXPECT_EQ(app.GetDocumentCount(), c.documents);
        // Reads the preference back from the store, so a value changed in memory but not saved
        // would fail.
        AnmAppPreferences().Load();
        EXPECT_EQ(AnmAppPreferences().show_startup_dialog, c.showNextTime);
    }
}

// Runs the program twice on the same settings, so the recent files of the first run have to reach
// the second through the store. One of the listed files is removed in between.
TEST_F(AnimatorProgram, KeepsFourRecentFilesAndForgetsOneThatIsGone) {
    const fs::path source = write_source();
    {
        CAnmApp app;
        app.SetPrompts(prompts(folder_ / "unused.gif"));
        ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
        for (int i = 0; i < 4; ++i) {
            const fs::path copy = folder_ / ("copy" + std::to_string(i) + ".gif");
            // The prompts hold a fixed path, so each Save As gets a set of its own.
            app.SetPrompts(prompts(copy));
            ASSERT_TRUE(app.SaveActive(true));
        }
        // Five files were in use, the source and four copies. The list keeps four, so the source
        // has dropped out.
        ASSERT_EQ(app.GetRecentFiles().entries().size(), 4u);
        EXPECT_EQ(fs::path(app.GetRecentFiles().entries()[0]).filename(), "copy3.gif");
        app.ExitInstance();
    }
    fs::remove(folder_ / "copy2.gif");
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
    // Opening puts the source at the head; the oldest copy falls off the end.
    const auto& recent = app.GetRecentFiles().entries();
    // The first run left copy3, copy2, copy1, copy0. Opening the source makes it source, copy3,
    // copy2, copy1.
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(fs::path(recent[0]).filename(), "source.gif");
    EXPECT_EQ(fs::path(recent[3]).filename(), "copy1.gif");
    QStringList labels;
    for (QAction* action : app.GetMainFrame()->menuBar()->actions().front()->menu()->actions())
        labels << action->text();
    EXPECT_TRUE(labels.contains("&1 source.gif")) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("&4 copy1.gif"));
    // Choosing a file that is gone reports it and takes it off the list.
    ASSERT_TRUE(app.OnCommand(ID_ANM_MRU_FILE1 + 2));
    // Index 2 of the list was copy2.gif, the file removed above, so no document is added.
    EXPECT_EQ(app.GetDocumentCount(), 1);
    // The name refers to the program's own list, so the removal shows without fetching it again.
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(fs::path(recent[2]).filename(), "copy1.gif");
    // The same command now means copy1.gif, which moved up into the gap and still exists.
    ASSERT_TRUE(app.OnCommand(ID_ANM_MRU_FILE1 + 2));
    EXPECT_EQ(app.GetDocumentCount(), 2);
}

// Starts the program three times on the same settings. What one run changes and leaves by closing
// the main window, the next must show; the blocks end each CAnmApp before the next one begins.
TEST_F(AnimatorProgram, TheBarsComeBackAsLeftThePropertiesBarIncluded) {
    const fs::path source = write_source();
    // Returns a pointer, so it has to use EXPECT: ASSERT would need a function without a result.
    const auto start = [&](CAnmApp& app) {
        app.SetPrompts(prompts(folder_ / "unused.gif"));
        EXPECT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
        return app.GetMainFrame();
    };
    {
        // The first start shows the properties bar docked beside the animations.
        CAnmApp app;
        CMainFrame& frame = *start(app);
        QDockWidget& dock = *frame.GetPropertiesDock();
        EXPECT_TRUE(dock.isVisible());
        EXPECT_FALSE(dock.isFloating());
        EXPECT_EQ(frame.dockWidgetArea(&dock), Qt::RightDockWidgetArea);
        frame.addDockWidget(Qt::LeftDockWidgetArea, &dock);
        // The command toggles the play toolbar; it was showing, so this hides it.
        ASSERT_TRUE(frame.OnCommand(ID_ANM_PLAY_TOOLBAR));
        ASSERT_TRUE(frame.close());
    }
    {
        CAnmApp app;
        CMainFrame& frame = *start(app);
        EXPECT_FALSE(frame.GetPlayToolBar()->isVisible());
        EXPECT_TRUE(frame.GetStandardToolBar()->isVisible());
        EXPECT_TRUE(frame.GetPropertiesDock()->isVisible());
        EXPECT_EQ(frame.dockWidgetArea(frame.GetPropertiesDock()), Qt::LeftDockWidgetArea);
        // Hides the bar while it is docked on the left, for the third start to find.
        ASSERT_TRUE(frame.OnCommand(ID_ANM_PROPERTIES_BAR));
        EXPECT_FALSE(frame.GetPropertiesDock()->isVisible());
        ASSERT_TRUE(frame.close());
    }
    CAnmApp app;
    CMainFrame& frame = *start(app);
    EXPECT_FALSE(frame.GetPropertiesDock()->isVisible());
}

// A window manager stacks a window over the ones mapped before it: the floating properties
// bar restored at start is shown again after its main window, so that it comes out in
// front, at the place it was left.
TEST_F(AnimatorProgram, AFloatingPropertiesBarComesBackInFrontOfItsMainWindow) {
    // Two runs on the same settings: the first leaves the bar floating at a chosen place, the
    // second is watched from its start for the order in which the windows appear.
    const fs::path source = write_source();
    QRect left_at;
    {
        CAnmApp app;
        app.SetPrompts(prompts(folder_ / "unused.gif"));
        ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
        QDockWidget& dock = *app.GetMainFrame()->GetPropertiesDock();
        dock.setFloating(true);
        // Moved off the place it got when it was set floating, so that a bar merely floated afresh
        // would not match left_at.
        dock.move(dock.pos() + QPoint(-40, 30));
        left_at = dock.geometry();
        ASSERT_TRUE(app.GetMainFrame()->close());
    }
    // The order in which the main window and the bar are shown.
    struct ShowOrder : QObject {
        std::vector<std::string> shown;
        // Installed on the application, so it sees the events of the objects in the GUI thread; it
        // sorts out the show events of the two windows in question.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType()) {
                if (dynamic_cast<CMainFrame*>(watched)) shown.push_back("frame");
                if (watched->objectName() == "PropertiesBar") shown.push_back("bar");
            }
            // Passes the event on; true would swallow it and the window would miss its own show
            // event.
            return false;
        }
    } order;
    // Set before the program is built, so that the very first show of the main window is caught.
    qApp->installEventFilter(&order);
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
    QDockWidget& dock = *app.GetMainFrame()->GetPropertiesDock();
    // The bar may come up after InitInstance has returned, so the test waits for it while events
    // are processed.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dock.isVisible(); }, test_support::kBusyMachineWaitMs));
    qApp->removeEventFilter(&order);
    EXPECT_TRUE(dock.isFloating());
    ASSERT_FALSE(order.shown.empty());
    // The last entry counts, since a bar shown early and again after the main window is in front
    // as well. The check after it makes sure that the main window was seen at all.
    EXPECT_EQ(order.shown.back(), "bar");
    EXPECT_NE(std::find(order.shown.begin(), order.shown.end(), "frame"), order.shown.end());
    EXPECT_EQ(dock.geometry(), left_at);
}

// Checks first that the commands have a status tip, then that highlighting a menu item brings its
// tip to the status bar.
TEST_F(AnimatorProgram, PaneZeroShowsThePromptOfTheHighlightedMenuItem) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();
    // Every command of the menus and toolbars has its prompt.
    std::vector<QAction*> commands;
    for (QAction* title : frame.menuBar()->actions())
        for (QAction* action : title->menu()->actions())
            if (!action->isSeparator()) commands.push_back(action);
    // An identifier without an action, or with a hidden one, is passed over: its prompt could not
    // be shown.
    for (CQarToolBar* bar : {frame.GetStandardToolBar(), frame.GetPlayToolBar()})
        for (uint32_t id : bar->GetCommands())
            if (QAction* action = bar->GetAction(id); action && action->isVisible())
                commands.push_back(action);
    for (QAction* action : commands)
        EXPECT_FALSE(action->statusTip().isEmpty()) << action->text().toStdString();

    frame.show();
    QAction* title = frame.menuBar()->actions().value(0);
    QMenu* file = title->menu();
    // Opens the File menu as the user would. Making its first item active then sends the item's
    // status tip to the main window.
    frame.menuBar()->setActiveAction(title);
    file->setActiveAction(file->actions().value(0));
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Create a new animation");
    file->close();
}

// Opens an animation of 300 x 200 in a roomy main window, where its whole screen must show, and
// again in a small one, where the window has to give way to the area.
TEST_F(AnimatorProgram, ANewAnimationWindowShowsItsScreenWithinTheMainWindow) {
    CAnmDoc large;
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(anm_view_test::ColourFrame(nullptr, 300, 200, 1, 0, 0));
    anm_view_test::MakeAnimation(large, 300, 200, std::move(frames));
    ASSERT_TRUE(large.FileSaveAs(folder_ / "large.gif"));
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();
    frame.resize(900, 700);
    // Lets the new size reach the area before a window is placed in it.
    QCoreApplication::processEvents();
    QMdiArea& area = *frame.GetMdiArea();
    // A maximized window hands its state on to the next one activated in the area, and a maximized
    // window would not show how the program sizes a new one.
    area.currentSubWindow()->showNormal();

    ASSERT_NE(app.OpenDocumentFile(folder_ / "large.gif"), nullptr);
    QMdiSubWindow* window = area.currentSubWindow();
    ASSERT_FALSE(window->isMaximized());
    // The room the viewport has when no scroll bars take part of it, so it must hold the full 300
    // x 200.
    const QSize shown = app.GetActive().view->maximumViewportSize();
    EXPECT_GE(shown.width(), 300);
    EXPECT_GE(shown.height(), 200);
    EXPECT_TRUE(area.viewport()->rect().contains(window->geometry()));

    // In a small main window the animation window takes no more than the area.
    fs::copy_file(folder_ / "large.gif", folder_ / "large2.gif");
    frame.resize(400, 300);
    QCoreApplication::processEvents();
    // Opened from a copy under another name, because large.gif is open already and would just get
    // its present window back.
    ASSERT_NE(app.OpenDocumentFile(folder_ / "large2.gif"), nullptr);
    EXPECT_TRUE(area.viewport()->rect().contains(area.currentSubWindow()->geometry()));
}

// Saves twice under changing names and looks at what the program proposes each time.
TEST_F(AnimatorProgram, SaveAsStartsInTheFolderOfTheLastSave) {
    fs::create_directories(folder_ / "saved");
    std::vector<std::string> proposed;
    AnmAppPrompts p = prompts(folder_ / "unused.gif");
    // Captures by reference: the call notes the proposal, and the length of the list numbers the
    // answers copy1.gif and copy2.gif.
    p.save_path = [&](const std::string& start) {
        proposed.push_back(start);
        return std::optional<fs::path>(folder_ / "saved" /
                                       ("copy" + std::to_string(proposed.size()) + ".gif"));
    };
    CAnmApp app;
    app.SetPrompts(p);
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    ASSERT_TRUE(app.SaveActive(true));
    ASSERT_TRUE(app.SaveActive(true));
    ASSERT_EQ(proposed.size(), 2u);
    // The first proposal is a bare name, although the source was opened from a folder: opening
    // does not set the folder for saving. The second is the full path of the save before it.
    EXPECT_EQ(fs::path(proposed[0]).parent_path(), fs::path());
    EXPECT_EQ(fs::path(proposed[1]), folder_ / "saved" / "copy1.gif");
}

/// Answers a save dialog: notes the name it proposes, types `name` and accepts.
std::function<void(QFileDialog*)> TypeName(const QString& name, QString& proposed) {
    // The name is copied but the proposal is written through a reference, so the caller's string
    // has to live until the dialog has been answered.
    return [name, &proposed](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // Rejecting ends the dialog's modal loop, so the test fails with a message where it would
        // otherwise wait for an answer that does not come.
        if (!edit || !buttons || !buttons->button(QDialogButtonBox::Save)) {
            ADD_FAILURE() << "the file dialog has no name field or Save button";
            dialog->reject();
            return;
        }
        // Read before the field is overwritten below.
        proposed = edit->text();
        // Typing into the focused name field drops the list's selection of the proposed
        // file; without the focus, setting the text leaves it.
        if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView")))
            list->clearSelection();
        edit->setText(name);
        buttons->button(QDialogButtonBox::Save)->click();
    };
}

// Answers the real file dialogs through a script, one save after another in the same program. Each
// save leaves its path on the document, and from that the next proposal is made.
TEST_F(AnimatorProgram, SaveAsAndSaveFrameGiveANameTypedWithoutExtensionItsGif) {
    // Save As proposes the title of a new animation with the extension, and a name typed
    // without one is saved as a GIF that the Open dialog lists.
    AnmAppPrompts p = prompts(folder_ / "unused.gif");
    p.save_path = [](const std::string& start) { return AskGifSavePath(nullptr, {}, start); };
    CAnmApp app;
    app.SetPrompts(p);
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    ASSERT_NE(app.GetActive().doc, nullptr);
    const QString title = QString::fromStdString(app.GetActive().doc->GetTitle());
    QString proposed;
    {
        // Set up before the save, which does not return until its dialog is answered. Done()
        // afterwards shows that the expected dialog really came.
        anm_shell_test::DialogScript script;
        script.Then<QFileDialog>(
            TypeName(QString::fromStdString((folder_ / "anim2").string()), proposed));
        EXPECT_TRUE(app.SaveActive(true));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(proposed, title + ".gif");
    EXPECT_TRUE(fs::exists(folder_ / "anim2.gif"));
    // The bare name must not exist beside the one with the extension.
    EXPECT_FALSE(fs::exists(folder_ / "anim2"));
    EXPECT_EQ(app.GetActive().doc->GetPathName(), folder_ / "anim2.gif");

    // A name typed with an extension of its own is kept as it is.
    {
        anm_shell_test::DialogScript script;
        script.Then<QFileDialog>(
            TypeName(QString::fromStdString((folder_ / "copy.anim").string()), proposed));
        EXPECT_TRUE(app.SaveActive(true));
        EXPECT_TRUE(script.Done());
    }
    // The proposal is the name of the save before, without its folder.
    EXPECT_EQ(proposed, "anim2.gif");
    EXPECT_TRUE(fs::exists(folder_ / "copy.anim"));

    // A name of another picture kind gets ".gif" too, and the question about replacing a
    // file is asked of that name: No keeps the file and the dialog.
    std::ofstream(folder_ / "anim2.png.gif") << "kept";
    // The file written above stands where "anim2.png" will end up once it has its extension, so
    // that saving must ask before replacing it.
    QString question;
    {
        anm_shell_test::DialogScript script;
        // Three answers in turn: type the name, say No to replacing, then cancel the file dialog
        // that is there once more. The save therefore reports false.
        script
            .Then<QFileDialog>(
                TypeName(QString::fromStdString((folder_ / "anim2.png").string()), proposed))
            .Then<QMessageBox>([&question](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            })
            .Then<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        EXPECT_FALSE(app.SaveActive(true));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(question.contains("anim2.png.gif")) << question.toStdString();
    std::string kept;
    // The content, not just the presence of the file, proves that No left it untouched.
    std::ifstream(folder_ / "anim2.png.gif") >> kept;
    EXPECT_EQ(kept, "kept");
    EXPECT_FALSE(fs::exists(folder_ / "anim2.png"));

    // Save Frame, through the program's own dialog.
    ASSERT_NE(app.OpenDocumentFile(write_source()), nullptr);
    // Row 1 is the first image; Save Frame works on the current one.
    MakeCurrent(*app.GetActive().doc, 1);
    {
        anm_shell_test::DialogScript script;
        script.Then<QFileDialog>(
            TypeName(QString::fromStdString((folder_ / "first").string()), proposed));
        EXPECT_TRUE(app.GetRouter().Execute(ID_ANM_SAVE_FRAME));
        EXPECT_TRUE(script.Done());
    }
    // Save Frame proposes a numbered name of its own and not the name of the animation.
    EXPECT_EQ(proposed, "frame000.gif");
    EXPECT_TRUE(fs::exists(folder_ / "first.gif"));
    EXPECT_EQ(messages_, std::vector<QString>());
}

// The extension is added to a bare name and to those of the other picture kinds listed here,
// whatever the case of their letters. "anim2.GIF" keeps its spelling, "notes.txt" stays as typed,
// and an empty name stays empty, so that it does not turn into ".gif".
TEST(WithGifExtension, AddsTheExtensionToANameWithoutOneOrOfAnotherPictureKind) {
    EXPECT_EQ(WithGifExtension("anim2"), "anim2.gif");
    EXPECT_EQ(WithGifExtension("anim2.gif"), "anim2.gif");
    EXPECT_EQ(WithGifExtension("anim2.GIF"), "anim2.GIF");
    EXPECT_EQ(WithGifExtension("anim2.png"), "anim2.png.gif");
    EXPECT_EQ(WithGifExtension("/a.b/photo.JPEG"), "/a.b/photo.JPEG.gif");
    EXPECT_EQ(WithGifExtension("card.mif"), "card.mif.gif");
    EXPECT_EQ(WithGifExtension("notes.txt"), "notes.txt");
    EXPECT_EQ(WithGifExtension(""), "");
}

// Asks for help twice: first with no help folder on disk, which must give a message, then with a
// contents page in place, which must reach the opener.
TEST_F(AnimatorProgram, HelpOpensTheMainWindowsPageOrSaysNoneIsInstalled) {
    platform::HelpService& help = platform::HelpService::instance();
    // The help service is one object for the whole process, so its folder is kept here and put
    // back at the end.
    const fs::path saved_folder = help.folder();
    help.set_folder(folder_ / "help");
    std::vector<fs::path> opened;
    // Notes the page and reports success, so no viewer is started. It refers to a local list,
    // which is why the test replaces it before it ends.
    help.set_opener([&](const fs::path& page) {
        opened.push_back(page);
        return true;
    });
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();
    ASSERT_TRUE(frame.OnCommand(ID_ANM_HELP));
    // The request is recorded even though no page could be opened for it.
    EXPECT_EQ(help.last_request(), (platform::HelpRequest{platform::HELP_CONTEXT, 0x20080}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].startsWith("No help is installed")) << messages_[0].toStdString();
    fs::create_directories(folder_ / "help");
    std::ofstream(folder_ / "help" / "contents.md") << "# Contents";
    ASSERT_TRUE(frame.OnCommand(ID_ANM_HELP_FINDER));
    // Still the one message from before: the second request found its page and had nothing to
    // report.
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(opened, std::vector<fs::path>{folder_ / "help" / "contents.md"});
    help.set_folder(saved_folder);
    // Drops the reference to the local list, which is about to go out of scope.
    help.set_opener([](const fs::path&) { return false; });
}

// The desktop's key for Exit, as in the Composer.
TEST_F(AnimatorProgram, CtrlQExits) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();
    frame.activateWindow();
    // Key shortcuts need an active window, and the window system may take a while to grant that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, test_support::kBusyMachineWaitMs));
    // Sent to the animation's view, not to the main window, so the key has to work from where the
    // user normally is.
    QTest::keyClick(app.GetActive().view, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame.isVisible());
}

// Goes through dialogs, sheets and the properties bar and compares the last help request with the
// page number each must ask for. The service keeps just the latest request, so each check has to
// follow its own action at once.
TEST_F(AnimatorProgram, HelpAndF1OpenEachDialogsAndSheetsOwnPage) {
    platform::HelpService& help = platform::HelpService::instance();
    const auto asked = [&help] { return help.last_request(); };
    const auto context = [](uint32_t data) {
        return platform::HelpRequest{platform::HELP_CONTEXT, data};
    };
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();

    // The palette dialogs' Help buttons, and F1 in them.
    CAnmColorIndexDlg colours(&frame);
    CAnmEditPaletteDlg editor(&frame);
    CAnmPresetPaletteDlg presets(&frame);
    // Pairs each palette dialog with its page; the numbers differ, so a mixed-up page fails.
    const std::pair<QDialog*, uint32_t> dialogs[] = {
        {&colours, 0x2008c}, {&editor, 0x200ad}, {&presets, 0x200ae}};
    for (const auto& [dialog, page] : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        QPushButton* button =
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "&Help");
        button->click();
        EXPECT_EQ(asked(), context(page));
        // Puts another request in the place of the button's, so that the check after F1 cannot
        // pass on what the button left behind.
        help.WinHelp(0, platform::HELP_QUIT);
        EXPECT_TRUE(platform::AnswerHelpKey(dialog));
        EXPECT_EQ(asked(), context(page));
        dialog->hide();
    }

    // F1 in the start-up dialog, and on each page of the preferences and of the wizard.
    CAnmStartupDialog startup(true, &frame);
    EXPECT_TRUE(platform::AnswerHelpKey(&startup));
    EXPECT_EQ(asked(), context(0x200a1));
    CAnmPreferences preferences;
    CAnmPreferenceSheet sheet(preferences, app.GetDirectories(), {}, &frame);
    // In tab order: the loop's index is both the tab and the place in this table.
    const uint32_t tabs[] = {0x2009b, 0x2006b, 0x2008d};
    for (int tab = 0; tab < 3; ++tab) {
        sheet.Tabs()->setCurrentIndex(tab);
        EXPECT_TRUE(platform::AnswerHelpKey(&sheet));
        EXPECT_EQ(asked(), context(tabs[tab]));
    }
    CAnmDoc built;
    CAnmWizardSheet wizard(&built, nullptr, &frame);
    wizard.show();
    EXPECT_TRUE(platform::AnswerHelpKey(&wizard));
    EXPECT_EQ(asked(), context(0x200a2));
    // Gives the wizard a file before going on; its next page must then ask for a help page of its
    // own.
    wizard.FilePage()->AddFiles({write_source().string()});
    ASSERT_TRUE(wizard.Next());
    EXPECT_TRUE(platform::AnswerHelpKey(&wizard));
    EXPECT_EQ(asked(), context(0x200a3));
    wizard.hide();

    // F1 in the properties bar opens the page of the frame it shows, docked or floating.
    MakeCurrent(*app.GetActive().doc, 1);
    frame.ShowPropertiesBar(true);
    platform::RunIdleUpdate();
    frame.activateWindow();
    // The keys below go to focused widgets, which needs the main window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, test_support::kBusyMachineWaitMs));
    QSpinBox* delay = frame.GetPropertiesBar()->spin(kPropDelay);
    delay->setFocus();
    // Pressed in a field inside the bar, so the bar's page must win over that of the main window.
    QTest::keyClick(delay, Qt::Key_F1);
    EXPECT_EQ(asked(), context(0x20085));
    // With the focus back in the animation the same key gives the main window's page, although the
    // bar is still showing.
    app.GetActive().view->setFocus();
    QTest::keyClick(app.GetActive().view, Qt::Key_F1);
    EXPECT_EQ(asked(), context(0x20080));
    // Floating makes the bar a window of its own; it must still find the page of the frame it
    // shows.
    frame.GetPropertiesDock()->setFloating(true);
    EXPECT_TRUE(platform::AnswerHelpKey(frame.GetPropertiesDock()));
    EXPECT_EQ(asked(), context(0x20085));
}

// Opens one file by its path and by a symbolic link to it, and expects the existing document both
// times, so that a file is not edited in two windows.
TEST_F(AnimatorProgram, OpeningAnOpenFileShowsItsWindowAgain) {
    const fs::path source = write_source();
    const fs::path link = folder_ / "link.gif";
    fs::create_symlink(source, link);
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(source.string())}));
    CAnmDoc* first = app.GetActive().doc;
    // Puts another animation in front, so that the return of the first one can be seen.
    ASSERT_NE(app.OnFileNew(), nullptr);
    ASSERT_NE(app.GetActive().doc, first);
    // By the same path and through a link to the file: one window, now active again.
    for (const fs::path& path : {source, link}) {
        const int open = app.GetDocumentCount();
        EXPECT_EQ(app.OpenDocumentFile(path), first);
        EXPECT_EQ(app.GetDocumentCount(), open);
        EXPECT_EQ(app.GetActive().doc, first);
        // Covers the first document again before the next path is tried.
        ASSERT_NE(app.OnFileNew(), nullptr);
    }
}

// Takes one file through two torn saves, answered with a copy of the backup the first time and
// with its restoration the second. The file has two names, and the program is given now one, now
// the other.
TEST_F(AnimatorProgram, ATornFileOffersACopyOfItsBackupOrItsRestore) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the calls that tear the file";
    const auto [source, other] = write_linked_source();
    const std::vector<char> whole = read_bytes(source);
    // Leaves the file damaged and the bytes from before the save in a backup, which the program
    // must find.
    ASSERT_TRUE(TearByAKilledSave(source.string(), 400000, 'x'));
    std::vector<std::pair<fs::path, fs::path>> questions;
    // Read by the prompt when it is asked, so a later assignment changes the answer without new
    // prompts.
    platform::SaveBackupChoice answer = platform::SaveBackupChoice::open_copy;
    AnmAppPrompts p = prompts(folder_ / "unused.gif");
    p.ask_backup = [&](const platform::TornFile& torn) {
        questions.emplace_back(torn.file, torn.before);
        return answer;
    };
    CAnmApp app;
    app.SetPrompts(p);
    // A copy of the backup opens untitled, and the backup stays.
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(other.string())}));
    ASSERT_EQ(questions.size(), 1u);
    // The save was torn through the source's name and the file opened through the other, so the
    // backup is found for the file, not for one name.
    EXPECT_EQ(questions[0].first, other);
    const fs::path backup = questions[0].second;
    EXPECT_EQ(read_bytes(backup), whole);
    CAnmDoc* copy = app.GetActive().doc;
    // No path, so the copy is not tied to the torn file.
    EXPECT_TRUE(copy->GetPathName().empty());
    EXPECT_TRUE(copy->GetTitle().starts_with("Animation")) << copy->GetTitle();
    EXPECT_EQ(copy->GetImageFrameCount(), 3);
    // The copy left both versions to the user: the file is asked about no more. Torn
    // again, Restore puts the whole file back under both names.
    ASSERT_EQ(app.OpenDocumentFile(source), nullptr);
    EXPECT_EQ(questions.size(), 1u);
    // Truncates and rewrites the existing file, which keeps the hard link: the other name sees the
    // whole bytes, too.
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        .write(whole.data(), std::streamsize(whole.size()));
    ASSERT_TRUE(TearByAKilledSave(source.string(), 400000, 'x'));
    answer = platform::SaveBackupChoice::restore;
    ASSERT_NE(app.OpenDocumentFile(source), nullptr);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].first, source);
    const fs::path restored = questions[1].second;
    // Both names show the old bytes, so restoring wrote into the file and did not put a new one
    // under a single name.
    EXPECT_EQ(read_bytes(source), whole);
    EXPECT_EQ(read_bytes(other), whole);
    EXPECT_FALSE(app.GetActive().doc->WasCutShort());
    // A restored backup has done its work and is removed; the earlier one, opened as a copy, is
    // still there.
    EXPECT_FALSE(fs::exists(restored));
    EXPECT_EQ(read_bytes(backup), whole);
}

// Keep keeps: a save cut short before it cut the file to its new length leaves the new,
// shorter animation readable; Enter (Keep) opens it through the other name, and the save
// after it leaves the backup, the only whole copy of the version before, in place.
TEST_F(AnimatorProgram, KeepKeepsTheBackupThroughTheNextSave) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the calls that tear the file";
    // The save is torn through the first name, the program opens the second, and the last part
    // returns to the first, so the backup is followed across both.
    const auto [source, other] = write_linked_source();
    const std::vector<char> whole = read_bytes(source);
    {
        CAnmDoc shorter;
        std::vector<std::unique_ptr<ImageFrame>> frames;
        frames.push_back(anm_view_test::ColourFrame(nullptr, 20, 20, 2, 0, 0));
        anm_view_test::MakeAnimation(shorter, 60, 40, std::move(frames));
        ASSERT_TRUE(shorter.FileSaveAs(folder_ / "shorter.gif"));
    }
    const std::vector<char> shorter = read_bytes(folder_ / "shorter.gif");
    // Leaves the shorter animation's bytes at the start with the rest of the old file behind them,
    // so the result can still be read as a GIF.
    ASSERT_TRUE(TearBeforeTheCut(source.string(), {shorter.begin(), shorter.end()}));
    std::vector<fs::path> backups;
    AnmAppPrompts p = prompts(folder_ / "unused.gif");
    p.ask_backup = [&](const platform::TornFile& torn) {
        backups.push_back(torn.before);
        return platform::SaveBackupChoice::keep;
    };
    {
        CAnmApp app;
        app.SetPrompts(p);
        ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(other.string())}));
        ASSERT_EQ(backups.size(), 1u);
        // One frame shows that the new, shorter animation was opened and not the backup with its
        // three.
        EXPECT_EQ(app.GetActive().doc->GetImageFrameCount(), 1);
        // With false the save goes to the document's own path without asking, that is, over the
        // file whose backup is being watched.
        ASSERT_TRUE(app.SaveActive(false));
    }
    // This save went well, yet it must not clear the backup away: the user has not seen that
    // version restored.
    EXPECT_EQ(read_bytes(backups[0]), whole);
    // Opened again, the file is whole: nothing is asked, and the backup still stays.
    CAnmApp again;
    again.SetPrompts(p);
    ASSERT_TRUE(again.InitInstance({"Animator", QString::fromStdString(source.string())}));
    EXPECT_EQ(backups.size(), 1u);
    EXPECT_EQ(read_bytes(backups[0]), whole);
}

// Insert Image of a torn picture asks the question too: a copy of the backup gives its
// frames, Cancel inserts nothing.
TEST_F(AnimatorProgram, InsertingATornPictureAsksAboutItsBackup) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the calls that tear the file";
    const auto [source, other] = write_linked_source();
    ASSERT_TRUE(TearByAKilledSave(source.string(), 400000, 'x'));
    std::vector<fs::path> asked;
    // Cancel comes first, so that the frame count can be shown unchanged before the second answer
    // adds frames.
    platform::SaveBackupChoice answer = platform::SaveBackupChoice::cancel;
    AnmAppPrompts p = prompts(folder_ / "unused.gif");
    p.ask_backup = [&](const platform::TornFile& torn) {
        asked.push_back(torn.file);
        return answer;
    };
    CAnmApp app;
    app.SetPrompts(p);
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    ASSERT_NE(app.OnFileNew(), nullptr);
    CAnmDoc* doc = app.GetActive().doc;
    const int before = doc->GetImageFrameCount();
    EXPECT_FALSE(app.GetActiveCommands()->InsertImageFiles({other}));
    // The path the user picked is the one asked about, though the save was torn under the other
    // name.
    ASSERT_EQ(asked, std::vector<fs::path>{other});
    EXPECT_EQ(doc->GetImageFrameCount(), before);
    answer = platform::SaveBackupChoice::open_copy;
    EXPECT_TRUE(app.GetActiveCommands()->InsertImageFiles({other}));
    EXPECT_EQ(asked.size(), 2u);
    // Three frames are those of the version before the torn save, which the backup holds.
    EXPECT_EQ(doc->GetImageFrameCount(), before + 3);
}

// A JPEG cut off at half is inserted with its lower half grey, as the Composer places it,
// and the user is told that its picture data ends early.
TEST_F(AnimatorProgram, InsertImageSaysAPicturesDataEndsEarly) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    ASSERT_NE(app.OnFileNew(), nullptr);
    CAnmDoc* doc = app.GetActive().doc;
    dDirectImage picture; // its picture data far longer than the file's tables
    ASSERT_EQ(picture.set_dimension(256, 256, nullptr), 0);
    // A changing pattern compresses badly and so gives long picture data; the cut at half the file
    // then falls inside it and not in the tables before it.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            picture.pixels(y)[x] = 0xFF000000u | uint32_t(x * y % 251) << 16 | uint32_t(x ^ y);
    dJPGImageFile writer;
    dJPGImageInfo sampling; // 2 x 2 chroma
    sampling.h_sample_factor = sampling.v_sample_factor = 2;
    writer.set_imageinfo(sampling);
    writer.set_image(&picture, false);
    // Room for 1048576 bytes; write() returns the number it used, and the vector shrinks to that
    // before it is halved.
    std::vector<unsigned char> bytes(1 << 20);
    bytes.resize(size_t(writer.write(bytes.data(), int(bytes.size()))));
    bytes.resize(bytes.size() / 2);
    const fs::path cut = folder_ / "cut.jpg";
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    messages_.clear();
    const int before = doc->GetImageFrameCount();
    // Inserted and reported at once: the call succeeds, the frame count rises by one, and one
    // message is shown.
    EXPECT_TRUE(app.GetActiveCommands()->InsertImageFiles({cut}));
    EXPECT_EQ(doc->GetImageFrameCount(), before + 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].toStdString(), "cut.jpg is damaged: its picture data ends early, so "
                                          "the missing part of the picture shows grey.");
}

// Feeds the shared set of damaged pictures to Insert Image one after another. A case with status 0
// must insert quietly; another must add nothing and give one message with the file and the cause.
TEST_F(AnimatorProgram, InsertImageNamesWhyADamagedPictureIsNotInserted) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    ASSERT_NE(app.OnFileNew(), nullptr);
    CAnmDoc* doc = app.GetActive().doc;
    for (const damaged_pictures::Case& c : damaged_pictures::cases()) {
        const fs::path path = folder_ / c.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        // Each round counts its own messages, and the document goes on growing, so its frame count
        // is taken afresh as well.
        messages_.clear();
        const int before = doc->GetImageFrameCount();
        EXPECT_EQ(app.GetActiveCommands()->InsertImageFiles({path}), c.status == 0) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(doc->GetImageFrameCount(), before + 1) << c.name;
            EXPECT_TRUE(messages_.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(doc->GetImageFrameCount(), before) << c.name;
        ASSERT_EQ(messages_.size(), 1u) << c.name;
        EXPECT_EQ(messages_[0].toStdString(),
                  "Failed to load the file " + path.string() + ".\n" + c.cause);
    }
    // A picture the memory left cannot hold is refused with its size and its need, not
    // with the words for memory that ran out.
    const fs::path picture = folder_ / "photo.bmp";
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged_pictures::cut_bmp(0).data()),
               std::streamsize(damaged_pictures::cut_bmp(0).size()));
    // The room is given in bytes: 100 of them are shown as 0 MB, while the small picture's need is
    // shown as 1 MB, so a refusal does not read as a need of nothing.
    SetMemoryRoomSource([] { return MemoryRoom{100, -1, -1}; });
    messages_.clear();
    EXPECT_FALSE(app.GetActiveCommands()->InsertImageFiles({picture}));
    // The source is shared by the process and is taken away before the checks, so that one that
    // ends the test cannot leave it set.
    SetMemoryRoomSource(nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].toStdString(),
              "Failed to load the file " + picture.string() +
                  ".\nthe picture is 16 x 16 pixels and needs 1 MB of memory to open, but only "
                  "0 MB is free");
}

// Follows the list of open animations in the Window menu, which is brought up to date by idle
// passes; the texts are fetched again after each one.
TEST_F(AnimatorProgram, TheWindowMenuListsTheAnimationsAndMarksChangedOnes) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CAnmDoc* source = app.GetActive().doc;
    CAnmDoc* fresh = app.OnFileNew();
    ASSERT_NE(fresh, nullptr);
    CMainFrame& frame = *app.GetMainFrame();
    platform::RunIdleUpdate();
    QStringList texts = frame.GetWindowListTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "&1 source.gif");
    EXPECT_EQ(texts[1], "&2 " + QString::fromStdString(fresh->GetTitle()));

    // A change marks the title; choosing the entry activates the window.
    MakeCurrent(*fresh, 0);
    ASSERT_TRUE(app.GetRouter().Execute(ID_ANM_INSERT_COMMENTS));
    platform::RunIdleUpdate();
    texts = frame.GetWindowListTexts();
    EXPECT_EQ(texts[1], "&2 " + QString::fromStdString(fresh->GetTitle()) + "*");
    EXPECT_EQ(texts[0], "&1 source.gif");
    // Finds the entry by its text in the fifth menu and triggers it, which must bring the source's
    // window to the front.
    for (QAction* action : frame.menuBar()->actions()[4]->menu()->actions())
        if (action->text() == texts[0]) action->trigger();
    EXPECT_EQ(app.GetActive().doc, source);
    // The "[*]" is Qt's place for the modified mark; windowTitle() returns it as written, whether
    // the mark shows or not.
    EXPECT_EQ(frame.GetMdiArea()->activeSubWindow()->windowTitle(), "source.gif[*]");
}

// A save puts its size in the status bar, and an idle pass alone must leave it there. Deleting a
// frame and opening a new animation are tried in turn, each after a fresh message.
TEST_F(AnimatorProgram, TheSaveMessageLastsUntilAnotherAnimationOrAChange) {
    const fs::path saved = folder_ / "saved.gif";
    CAnmApp app;
    app.SetPrompts(prompts(saved));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();
    CAnmDoc& doc = *app.GetActive().doc;
    const QString idle = "Press [F1] key to show help.";
    ASSERT_TRUE(app.SaveActive(true));
    const QString message = "Save " + QString::number(fs::file_size(saved)) + " byte data.";
    platform::RunIdleUpdate();
    EXPECT_EQ(frame.GetStatusText(), message);
    // A change of the saved animation ends it.
    MakeCurrent(doc, 1);
    ASSERT_TRUE(app.GetRouter().Execute(ID_ANM_DELETE));
    platform::RunIdleUpdate();
    EXPECT_EQ(frame.GetStatusText(), idle);
    // So does another animation.
    ASSERT_TRUE(app.SaveActive(false));
    platform::RunIdleUpdate();
    EXPECT_TRUE(frame.GetStatusText().startsWith("Save "));
    ASSERT_NE(app.OnFileNew(), nullptr);
    platform::RunIdleUpdate();
    EXPECT_EQ(frame.GetStatusText(), idle);
}

// Opens a row of unusable files and checks that each gives one message with the right reason and
// leaves no document. The last part opens a file cut near its end, which must load and say what
// was kept.
TEST_F(AnimatorProgram, BadFilesSayWhatIsWrong) {
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder_ / name, std::ios::binary) << content;
        return folder_ / name;
    };
    // A screen far beyond what the views can draw.
    CAnmDoc huge;
    anm_view_test::MakeThreeFrames(huge);
    // The two sides are set to 65535 on the document alone; the frames stay small, so it is the
    // logical screen that is refused.
    huge.GetAttributeFrame()->SetWidth(65535);
    huge.GetAttributeFrame()->SetHeight(65535);
    ASSERT_TRUE(huge.FileSaveAs(folder_ / "huge.gif"));
    // A whole GIF whose one frame covers a screen of 65535 x 65535: too large, not damaged.
    static const char kHugeFrame[] = "GIF89a\xFF\xFF\xFF\xFF\x80\0\0" // screen, 2 colours
                                     "\0\0\0\xFF\xFF\xFF"             // black, white
                                     ",\0\0\0\0\xFF\xFF\xFF\xFF\0"    // the frame
                                     "\x02\x02\x4C\x01\0;";           // its data, the end
    // The length is passed because the data holds zero bytes, at which a plain string conversion
    // would stop; the 1 taken off is the literal's closing zero.
    const fs::path hugeFrame = write("frame.gif", std::string(kHugeFrame, sizeof kHugeFrame - 1));
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    // A PNG under a GIF's name, so the kind has to be told from the content.
    ASSERT_TRUE(png.save(QString::fromStdString((folder_ / "picture.gif").string()), "PNG"));
    const std::pair<fs::path, const char*> cases[] = {
        {write("empty.gif", ""), "The file is empty."},
        {write("notes.gif", "These are notes, not a picture at all, honestly."),
         "It is not a GIF file."},
        {folder_ / "picture.gif", "It is a PNG picture, not a GIF animation; add it to an "
                                  "animation with Edit > Insert Image..."},
        {write("header.gif", "GIF89a\x10"), "It is a GIF file that ends before its first frame."},
        {folder_ / "huge.gif", "Its logical screen of 65535 x 65535 pixels is larger than the "
                               "animator can show"},
        {hugeFrame, "Its logical screen of 65535 x 65535 pixels is larger than the animator "
                    "can show"},
        // Cut inside its first frame's descriptor, after a table of four colours: no frame
        // was read, as the Composer finds.
        {write("cut-frame.gif", "GIF89a" + std::string("\4\0\3\0\x81\0\0", 7) +
                                    std::string(12, '\x40') + std::string(",\0\0\0\0\4\0\3", 8)),
         "It is a GIF file that ends before its first frame."},
        // Every frame counts, in the memory room the loop below leaves.
        {folder_ / "frames.gif", "The picture is 1500 x 1500 pixels in 120 frames and needs 524 "
                                 "MB of memory to open, but only 200 MB is free."},
    };
    // 120 x 1500 x 1500 is 270 million pixels, more than 200 MB even at one byte each, while a
    // single frame would fit; so the refusal shows that the frames are counted together.
    const Bytes many = many_frames_gif(120, 1500, 1500);
    std::ofstream(folder_ / "frames.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(many.data()), std::streamsize(many.size()));
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator"}));
    const int documents = app.GetDocumentCount();
    // Shifting 200 left by 20 gives 200 MB in bytes, the figure the message must name as free.
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(200) << 20, -1, -1}; });
    for (const auto& [path, reason] : cases) {
        messages_.clear();
        EXPECT_EQ(app.OpenDocumentFile(path), nullptr) << path;
        ASSERT_EQ(messages_.size(), 1u) << path;
        EXPECT_TRUE(messages_[0].startsWith("Failed to load the file " +
                                            QString::fromStdString(path.string())));
        EXPECT_TRUE(messages_[0].contains(reason)) << messages_[0].toStdString();
        // One reason ends in the three dots of a menu name; a full stop added after it would make
        // four.
        EXPECT_FALSE(messages_[0].contains("....")) << messages_[0].toStdString();
    }
    // Lifts the limit before the damaged animation below is opened.
    SetMemoryRoomSource(nullptr);
    EXPECT_EQ(app.GetDocumentCount(), documents);

    // A file cut inside the picture data of its last frame opens with what was read, and
    // says so.
    CAnmDoc large;
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(anm_view_test::ColourFrame(nullptr, 200, 200, 1, 0, 0));
    frames.push_back(anm_view_test::ColourFrame(nullptr, 200, 200, 2, 0, 0));
    anm_view_test::MakeAnimation(large, 200, 200, std::move(frames));
    ASSERT_TRUE(large.FileSaveAs(folder_ / "large.gif"));
    const auto whole = read_bytes(folder_ / "large.gif");
    // Takes a fifth off the end. The two frames are of one size and plain colour, so the second
    // fills about half the file and the cut falls inside its data.
    const fs::path cut =
        write("cut.gif", std::string(whole.begin(), whole.end() - (whole.size() / 5)));
    messages_.clear();
    CAnmDoc* opened = app.OpenDocumentFile(cut);
    ASSERT_NE(opened, nullptr);
    // The frame that was cut counts as well; it is kept with what could be read of it.
    EXPECT_EQ(opened->GetImageFrameCount(), 2);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains("is damaged: it ends early")) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains("The 2 image frames read before the cut were kept"));
}

// Sets up an image with a palette of its own in an animation without a global one, then clears the
// bar's check box for the local palette.
TEST(PropertiesBar, DroppingALocalPaletteWithoutAGlobalOneAdoptsIt) {
    CAnmDoc doc;
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(anm_view_test::ColourFrame(nullptr, 20, 20, 1, 0, 0));
    anm_view_test::MakeAnimation(doc, 40, 40, std::move(frames));
    AttributeFrame& attribute = *doc.GetAttributeFrame();
    attribute.SetGlobalPalette(false);
    auto& frame = *static_cast<ImageFrame*>(doc.GetFrameAt(1));
    ASSERT_TRUE(frame.SetLocalPalette(true));
    CChildFrame child(&doc);
    CAnmPropertiesBar bar;
    bar.SetDocumentSource([&doc] { return &doc; });
    MakeCurrent(doc, 1);
    bar.OnUpdateCmdUI();
    ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageImage);
    bar.check(kPropLocalPalette)->setChecked(false);
    bar.ApplyControl(kPropLocalPalette);
    // Without its own palette the frame would have none at all, so its four colours become the
    // global palette and the frame then uses that.
    EXPECT_TRUE(attribute.HasGlobalPalette());
    EXPECT_EQ(attribute.GetColormap().size(), 4);
    EXPECT_FALSE(frame.HasLocalPalette());
}

// Leading zeros keep their width, as 000 turns into 001, and a full run grows, as 99 turns into
// 100. The 7 in "a7b99" stays, being an earlier run; a name without digits gets a 1 in front.
TEST(NextFrameFileName, CountsTheLastRunOfDigitsUp) {
    for (const auto& [chosen, next] : {std::pair{"frame000.gif", "frame001.gif"},
                                       {"anim09.gif", "anim10.gif"},
                                       {"anim.gif", "1anim.gif"},
                                       {"a7b99.gif", "a7b100.gif"}})
        EXPECT_EQ(NextFrameFileName(chosen), next);
}

// The frames at 1, 3 and 4 trade places among themselves: 1 and 4 change over, 3 is the middle one
// and stays, and 0 and 2 are not selected.
TEST(InvertedFrameOrder, ExchangesOnlyTheSelectedPositions) {
    CommentFrame f[5];
    std::vector<AnmFrame*> list;
    for (CommentFrame& frame : f)
        list.push_back(&frame);
    const auto order = InvertedFrameOrder(list, {list[1], list[3], list[4]});
    EXPECT_EQ(order, (std::vector<AnmFrame*>{list[0], list[4], list[2], list[3], list[1]}));
}

} // namespace

// Spells out the three popup menus in full, so a command added, dropped or moved shows up as a
// changed text.
TEST_F(AnimatorProgram, TheFrameMenuOffersTheCommandsOfItsPopupAndRunsThem) {
    CAnmApp app;
    app.SetPrompts(prompts(folder_ / "unused.gif"));
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(write_source().string())}));
    CMainFrame& frame = *app.GetMainFrame();
    // Builds the popup, copies its texts and lets it go; separators become "-", so their places
    // are compared along with the commands.
    const auto labels = [&](int popup) {
        QStringList texts;
        const std::unique_ptr<QMenu> menu = frame.BuildFrameMenu(popup);
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        return texts.join('|');
    };
    EXPECT_EQ(labels(kAnmFrameMenuNone),
              "&Paste|-|&Insert Image...|Insert Co&mments|-|&Properties Toolbar");
    EXPECT_EQ(labels(kAnmFrameMenuComment),
              "Cu&t|&Copy|&Paste|&Delete|D&uplicate|-|&Insert Image...|Insert Co&mments|-|"
              "&Properties Toolbar");
    EXPECT_EQ(labels(kAnmFrameMenuImage),
              "Cu&t|&Copy|&Paste|&Delete|D&uplicate|-|&Insert Image...|Insert Co&mments|"
              "Add Animation &Effect...|Sa&ve Frame...|-|Flip &Vertically|Flip &Horizontally|"
              "Rotate 90 &Left|Rotate 90 &Right|Rotate &180|-|"
              "C&hange Properties at One Time...|&Properties Toolbar");
    // A chosen command runs as the menu bar's does.
    const std::unique_ptr<QMenu> menu = frame.BuildFrameMenu(kAnmFrameMenuNone);
    CAnmDoc& doc = *app.GetActive().doc;
    const size_t frames = doc.GetFrames().size();
    // The index counts the separator: Paste is 0, the separator 1, Insert Image 2.
    menu->actions()[3]->trigger(); // Insert Comments
    EXPECT_EQ(doc.GetFrames().size(), frames + 1);
}
