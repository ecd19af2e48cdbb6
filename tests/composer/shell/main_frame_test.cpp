/*
 * Drives a CMainFrame with the messages, commands and Qt events it gets in use, then reads back
 * its gauge, status panes, bars, menus, stored placement and help requests. A fixture builds the
 * frame over sandboxed settings and gathers its message texts in a list. A progress step also lets
 * queued events run, so the tests on input during a run post the input first and then send the
 * step that is to meet it. ProgressCancelFlag and the main window are shared by the whole process.
 * The placement functions are tested at the end on plain rectangles, without a frame.
 */
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <memory>

#include "composer/progress/report_progress.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/shell/frame_placement.h"
#include "composer/shell/main_frame.h"
#include "platform/help/help_service.h"
#include "platform/messages/main_window.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/busy_machine.h"
#include "support/settings_sandbox.h"

using platform::MakeLParam;
using platform::SendMessage;

namespace {

/// Counts the cancels a dialog that runs an effect would hear of.
class CancelListener : public platform::MessageTarget {
  public:
    // The frame reports to its progress target by message, so the count rises only on the
    // cancelled kind; steps and ends that arrive here would leave it alone.
    CancelListener() {
        on_message(WM_COM_PROGRESS, [this](platform::WPARAM kind, platform::LPARAM) {
            if (kind == kProgressCancelled) ++cancels;
            return platform::LRESULT(0);
        });
    }
    int cancels = 0;
};

// Members are destroyed in reverse order, so the frame goes before the router it refers to, and
// the settings sandbox goes last.
class MainFrame : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetApplicationTitle("Glyphon Designer");
        // Without a pause between registry retries the tests do not wait on them.
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
        frame = make_frame();
    }
    // Builds a frame up to the end of OnCreate, which also brings back a stored placement and bar
    // layout. The bars are plugged first so that this layout has something to act on. A test calls
    // it again to stand for the program's next start.
    std::unique_ptr<CMainFrame> make_frame() {
        auto made = std::make_unique<CMainFrame>(router);
        made->SetMessageBox([this](const QString& text) { messages << text; });
        made->PlugBar(FrameBar::Gallery, new QWidget, "Template Gallery");
        made->PlugBar(FrameBar::ObjectStack, new QWidget, "Object Stack");
        EXPECT_TRUE(made->OnCreate());
        return made;
    }
    // Packs a step as the frame expects it: the Esc permission in the first word of the LPARAM and
    // the percent in the second.
    void progress(platform::WPARAM kind, int percent, bool escape) {
        SendMessage(frame.get(), WM_COM_PROGRESS, kind, MakeLParam(escape ? 1 : 0, percent));
    }

    SettingsSandbox sandbox;
    platform::CCmdTarget app;
    // The lambda reads the frame pointer when it is called, so the router can be built before the
    // frame exists. Commands are offered to the frame first and then to app.
    platform::CommandRouter router{[this] {
        return std::vector<platform::CCmdTarget*>{frame.get(), &app};
    }};
    std::unique_ptr<CMainFrame> frame;
    QStringList messages;
};

TEST_F(MainFrame, IsTheMainWindowWithBothToolbars) {
    EXPECT_EQ(platform::GetMainWindow(), frame.get());
    EXPECT_EQ(platform::ApplicationTitle(), "Glyphon Designer");
    // QToolBar::actions() counts separators too, so these totals are not the number of buttons.
    EXPECT_EQ(frame->StandardToolBar()->actions().size(), 22);
    EXPECT_EQ(frame->ImageToolBar()->actions().size(), 11);
    frame.reset();
    // The frame takes itself out as the main window when it is destroyed, so no pointer to it
    // stays behind.
    EXPECT_EQ(platform::GetMainWindow(), nullptr);
}

TEST_F(MainFrame, ProgressDrawsEachPercentOnceAndHintsEscOnlyWhenAllowed) {
    // Set as a stopped run would leave it, so that the zero below can only come from the first
    // step.
    ProgressCancelFlag = 1;
    progress(kProgressStep, 10, false);
    EXPECT_FALSE(frame->GetGauge()->isHidden());
    EXPECT_EQ(ProgressCancelFlag, 0); // showing the gauge clears the flag
    EXPECT_EQ(frame->GetGauge()->text(), " 10%");
    EXPECT_EQ(frame->GetStatusText(), "");

    progress(kProgressStep, 20, true);
    EXPECT_EQ(frame->GetStatusText(), "Quit by ESC");
    EXPECT_EQ(frame->GetGauge()->text(), " 20%");
    EXPECT_EQ(frame->GetLastPercent(), 20);

    // Emptying the pane makes a second drawing visible: had the repeated 20 been drawn, the hint
    // would be back.
    frame->SetStatusText("");
    progress(kProgressStep, 20, true); // the same percent is not drawn again
    EXPECT_EQ(frame->GetStatusText(), "");

    // The percent sent with the end is ignored: the gauge goes to 100 and is hidden, and the last
    // percent returns to 0, so the next run's first percent is not taken for a repeat.
    progress(kProgressDone, 0, false);
    EXPECT_TRUE(frame->GetGauge()->isHidden());
    EXPECT_EQ(frame->GetGauge()->value(), 100);
    EXPECT_EQ(frame->GetLastPercent(), 0);
    EXPECT_EQ(frame->GetStatusText(), "");
}

// The end of a run does its full clearing even when no step came before it, as with an operation
// too short to report any.
TEST_F(MainFrame, DoneWithoutProgressLeavesTheGaugeHiddenAtFull) {
    frame->SetStatusText("old");
    progress(kProgressDone, 0, false);
    EXPECT_TRUE(frame->GetGauge()->isHidden());
    EXPECT_EQ(frame->GetGauge()->value(), 100);
    EXPECT_EQ(frame->GetStatusText(), "");
    progress(7, 0, false); // an unknown kind does nothing
    EXPECT_TRUE(frame->GetGauge()->isHidden());
}

TEST_F(MainFrame, EscapeCancelsTheRunAndTellsItsDialogOnce) {
    CancelListener dialog;
    frame->SetProgressTarget(&dialog);
    progress(kProgressStep, 5, true);
    ASSERT_EQ(ProgressCancelFlag, 0);

    // Typing into another window while the operation runs is held back; Escape is seen.
    auto* edit = new QLineEdit(frame.get());
    QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    // It is the release of Escape that is posted, not the press. Both events wait in the queue
    // until the next step polls.
    QApplication::postEvent(frame.get(),
                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    // Within this one call the poll finds Escape, sets the flag, tells the dialog, writes the pane
    // and hides the gauge. It also drops the progress target, which is why the cancel sent below
    // no longer reaches the dialog.
    progress(kProgressStep, 6, true);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(ProgressCancelFlag, 1);
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_EQ(frame->GetStatusText(), "Stop progress by user.");
    EXPECT_TRUE(frame->GetGauge()->isHidden());
    EXPECT_EQ(frame->GetProgressTarget(), nullptr);

    progress(kProgressCancelled, 0, false); // the callback's own cancel that follows
    EXPECT_EQ(dialog.cancels, 1);
    progress(kProgressDone, 0, false); // the end of the stopped run leaves its word
    EXPECT_EQ(frame->GetStatusText(), "Stop progress by user.");

    // Without the Esc permission the key is never looked for.
    progress(kProgressStep, 1, false);
    QApplication::postEvent(frame.get(),
                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    // The first step of this new run has already cleared the flag left at 1, and this one, sent
    // without the permission, must not set it again.
    progress(kProgressStep, 2, false);
    EXPECT_FALSE(frame->GetGauge()->isHidden());
    EXPECT_EQ(ProgressCancelFlag, 0);
    QApplication::processEvents();
    progress(kProgressDone, 0, false); // a run that ends on its own clears the pane
    EXPECT_EQ(frame->GetStatusText(), "");
}

// The message pane is the one pane of messages: a prompt of a control under the pointer
// waits while a run says how to stop it, and what is written takes the place of a prompt.
TEST_F(MainFrame, WhileARunShowsTheGaugePromptsLeaveTheMessagePaneShown) {
    // isVisible() is false for a child of a hidden window, so the checks on the pane need the
    // frame shown.
    frame->show();
    QLabel* pane = frame->GetStatusPane(0);
    QStatusTipEvent before("A control's prompt.");
    QApplication::sendEvent(frame.get(), &before);
    // A status tip becomes a temporary message of the status bar, and QStatusBar hides its normal
    // widgets while one is shown. The step below has to remove the message to bring the pane back.
    EXPECT_FALSE(pane->isVisible());
    progress(kProgressStep, 10, true);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(frame->GetStatusText(), "Quit by ESC");
    QStatusTipEvent during("Another prompt.");
    QApplication::sendEvent(frame.get(), &during);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");
    progress(kProgressDone, 0, false);
    QStatusTipEvent after("A prompt after the run.");
    QApplication::sendEvent(frame.get(), &after);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "A prompt after the run.");
}

// A double click that starts a run leaves its button's release to come while the run
// polls for Escape. The release ends the press in the window, so that the pointer is no
// longer routed to the pressed widget (which took hover, tooltips and prompts from every
// other one), but the widget is not told in the middle of the run.
TEST_F(MainFrame, AButtonReleasedDuringARunEndsThePressWithoutReachingTheWidget) {
    // Counts events before the widget handles them. Mouse tracking is on because a move without a
    // pressed button would otherwise not be delivered.
    struct Watched : QWidget {
        Watched() { setMouseTracking(true); }
        bool event(QEvent* event) override {
            if (event->type() == QEvent::Enter) ++enters;
            if (event->type() == QEvent::MouseMove) ++moves;
            if (event->type() == QEvent::MouseButtonRelease) ++releases;
            return QWidget::event(event);
        }
        int enters = 0, moves = 0, releases = 0;
    };
    auto* row = new QWidget;
    auto* pressed = new Watched;
    auto* other = new Watched;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(pressed);
    layout->addWidget(other);
    frame->setCentralWidget(row);
    frame->resize(600, 400);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get(), test_support::kBusyMachineWaitMs));
    QWindow* window = frame->windowHandle();
    // The events are sent to the frame's window, so a widget's centre has to be given in the
    // frame's coordinates.
    const auto at = [&](QWidget* widget) {
        return widget->mapTo(frame.get(), widget->rect().center());
    };
    QTest::mouseMove(window, at(pressed));
    QTest::mousePress(window, Qt::LeftButton, {}, at(pressed));
    // Queued, so that the release happens inside the poll of the step below. Called directly, it
    // would reach the widget before the run began.
    QMetaObject::invokeMethod(
        qApp, [&] { QTest::mouseRelease(window, Qt::LeftButton, {}, at(pressed)); },
        Qt::QueuedConnection);
    // Escape released in the same poll is still seen.
    QApplication::postEvent(frame.get(),
                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    progress(kProgressStep, 10, true);
    EXPECT_EQ(ProgressCancelFlag, 1);
    progress(kProgressDone, 0, false);
    EXPECT_EQ(pressed->releases, 0);

    // If the press were still held by the window, this move would go to the pressed widget,
    // raising its count, and the other would get neither the enter nor the move.
    const int moves_before = pressed->moves;
    QTest::mouseMove(window, at(other));
    EXPECT_EQ(other->enters, 1);
    EXPECT_EQ(other->moves, 1);
    EXPECT_EQ(pressed->moves, moves_before);
}

// A window's close asked by the window system (its title bar's button) is refused while a
// run polls for Escape, like the user's other input: nothing closes under the operation.
// The program's own closes still pass.
TEST_F(MainFrame, ARunRefusesTheWindowSystemsCloseButNotTheProgramsOwn) {
    QWidget asked, closed;
    asked.show();
    closed.show();
    // windowHandle() is null until the widget has a native window, hence the show() calls first.
    // An event posted to the QWindow stands for the window system's request, while close() called
    // on the widget is the program's own.
    QApplication::postEvent(asked.windowHandle(), new QCloseEvent);
    QMetaObject::invokeMethod(
        &closed, [&] { closed.close(); }, Qt::QueuedConnection);
    progress(kProgressStep, 10, true);
    EXPECT_TRUE(asked.isVisible());
    EXPECT_FALSE(closed.isVisible());
    progress(kProgressDone, 0, false);

    // The same request works once the run has ended, so the refusal lasts no longer than the run.
    QApplication::postEvent(asked.windowHandle(), new QCloseEvent);
    QApplication::processEvents();
    EXPECT_FALSE(asked.isVisible());
}

TEST_F(MainFrame, EveryProgressStepLetsTheWindowRepaint) {
    struct PaintCounter : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { ++paints; }
        int paints = 0;
    };
    auto* canvas = new PaintCounter;
    frame->setCentralWidget(canvas);
    frame->show();
    // Gets the paints of the first showing out of the way, so that they are not counted as the
    // step's.
    QApplication::processEvents();
    for (bool escape : {false, true}) {
        const int before = canvas->paints;
        canvas->update(); // as after a dialog closed over the canvas
        // update() only schedules a paint, so the count can rise before the check only if the step
        // itself lets the paint through. The two percents differ because a repeated one is not
        // drawn.
        progress(kProgressStep, escape ? 40 : 30, escape);
        EXPECT_GT(canvas->paints, before) << escape;
    }
}

TEST_F(MainFrame, ToolPanesKeepOnlyOneOpen) {
    for (FrameBar bar : {FrameBar::ColorPalette, FrameBar::PaintTool, FrameBar::EffectPalette,
                         FrameBar::RedEyes, FrameBar::CropTool})
        EXPECT_TRUE(frame->PlugBar(bar, new QWidget, "bar")->isHidden()); // tool bars start hidden
    QWidget* cross = nullptr;
    // The frame makes the Cross dialog through this factory; keeping the pointer lets the test
    // look at the dialog directly.
    frame->SetCrossDialogFactory(
        [&](QWidget* parent) { return cross = new QWidget(parent, Qt::Dialog); });
    auto pane = [&](ComToolPane which) { SendMessage(frame.get(), WM_COM_SHOWTOOLPANE, which); };
    auto visible = [&](FrameBar bar) { return !frame->GetBar(bar)->isHidden(); };

    pane(kPaneEffectPalette);
    pane(kPaneCross);
    pane(kPaneCross); // not a toggle
    ASSERT_NE(cross, nullptr);
    EXPECT_FALSE(cross->isHidden());
    EXPECT_TRUE(frame->IsColorPaletteVisible());
    // Shown directly and not by its pane message, so that Red Eyes and Cross are open together and
    // the next message has both to close.
    frame->GetBar(FrameBar::RedEyes)->show();

    pane(kPanePaintTool); // closes Red Eyes and the Cross dialog, shows the palette
    EXPECT_TRUE(frame->IsPaintBarVisible());
    EXPECT_FALSE(frame->IsRedEyesBarVisible());
    EXPECT_TRUE(cross->isHidden());
    EXPECT_TRUE(frame->IsColorPaletteVisible());

    // Hidden by hand to tell the panes apart: Paint brought the palette up, while Red Eyes must
    // leave it hidden.
    frame->GetBar(FrameBar::ColorPalette)->hide();
    frame->GetBar(FrameBar::CropTool)->show();
    pane(kPaneRedEyes); // closes Paint and Crop, leaves the palette as it is
    EXPECT_TRUE(frame->IsRedEyesBarVisible());
    EXPECT_FALSE(frame->IsPaintBarVisible());
    EXPECT_FALSE(frame->IsCropBarVisible());
    EXPECT_FALSE(visible(FrameBar::ColorPalette));

    pane(kPaneCropTool);
    EXPECT_TRUE(frame->IsCropBarVisible());
    EXPECT_FALSE(frame->IsRedEyesBarVisible());
    pane(kPaneCropTool); // a second time hides it
    EXPECT_FALSE(frame->IsCropBarVisible());
    EXPECT_TRUE(frame->IsEffectPaletteVisible()); // never closed by another pane
}

// The fixture plugs only the gallery and the object stack and sets no dialog factory, so both
// requests have nothing to show and must pass without a crash.
TEST_F(MainFrame, PanesWithoutTheirBarsDoNothing) {
    SendMessage(frame.get(), WM_COM_SHOWTOOLPANE, kPanePaintTool);
    SendMessage(frame.get(), WM_COM_SHOWTOOLPANE, kPaneCross);
    EXPECT_FALSE(frame->IsPaintBarVisible());
    EXPECT_EQ(frame->GetCrossDialog(), nullptr);
}

TEST_F(MainFrame, PlacementAndBarLayoutComeBackAtTheNextStart) {
    const QRect default_geometry = frame->geometry();
    frame->setGeometry(100, 120, 500, 400);
    frame->GetBar(FrameBar::Gallery)->hide();
    frame->SaveWindowPlacement();
    EXPECT_EQ(ReadAppRegistryDword("Window", "NormalPositionLeft", 0, false), 100u);
    // The stored edge is top plus height, 120 + 400 = 520. QRect::bottom() would give 519, so it
    // cannot be stored as it stands.
    EXPECT_EQ(ReadAppRegistryDword("Window", "NormalPositionBottom", 0, false), 520u);
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 0, false), 1u);

    auto next = make_frame();
    EXPECT_EQ(next->geometry(), QRect(100, 120, 500, 400));
    EXPECT_TRUE(next->GetBar(FrameBar::Gallery)->isHidden());
    EXPECT_FALSE(next->GetBar(FrameBar::ObjectStack)->isHidden());

    // A first start has no placement and keeps the default one; so does a stored window
    // far larger than any screen.
    DeleteAppRegistryKey("Window");
    EXPECT_EQ(make_frame()->geometry(), default_geometry);
    // Read as signed 32-bit numbers, these are the lowest and the highest there are. The width
    // between them, 4294967295, does not fit an int, so a plain subtraction could not be trusted
    // to show that the window is too large.
    WriteAppRegistryDword("Window", "NormalPositionLeft", 0x80000000u);
    WriteAppRegistryDword("Window", "NormalPositionRight", 0x7FFFFFFFu);
    WriteAppRegistryDword("Window", "NormalPositionBottom", 100);
    EXPECT_EQ(make_frame()->geometry(), default_geometry);
}

TEST_F(MainFrame, AMinimisedFrameStoresShowCommandTwoAndItsRestoredRectangle) {
    frame->setGeometry(50, 60, 300, 200);
    frame->show();
    frame->showMinimized();
    frame->SaveWindowPlacement();
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 0, false), 2u);
    // Left plus width of the restored window, 50 + 300 = 350, although the frame is minimised when
    // it is saved.
    EXPECT_EQ(ReadAppRegistryDword("Window", "NormalPositionRight", 0, false), 350u);
}

TEST_F(MainFrame, FileCommandsFollowTheBarsState) {
    app.on_command(ID_FILE_NEW, [] {});
    // Keeps the last state that the command update asked for, so it can be read after DoUpdate.
    // The second argument of DoUpdate, true, disables a command that no target handles.
    struct Probe : platform::CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(bool on) override {
            CCmdUI::Enable(on);
            enabled = on;
        }
        bool enabled = false;
    };
    Probe probe_new(ID_FILE_NEW), probe_preferences(ID_FILE_PREFERENCES);
    probe_new.DoUpdate(router, true);
    probe_preferences.DoUpdate(router, true);
    EXPECT_TRUE(probe_new.enabled);
    EXPECT_FALSE(probe_preferences.enabled); // no sheet handles it yet

    // The application still handles the command, so it is the state of the bars alone that
    // disables it here.
    frame->EnableBars(false);
    probe_new.DoUpdate(router, true);
    EXPECT_FALSE(probe_new.enabled);
    EXPECT_FALSE(frame->StandardToolBar()->isEnabled());
    EXPECT_FALSE(frame->GetBar(FrameBar::Gallery)->isEnabled());
    frame->EnableBars(true);
    probe_new.DoUpdate(router, true);
    EXPECT_TRUE(probe_new.enabled);
}

TEST_F(MainFrame, ViewTogglesShowAndHideTheirBars) {
    router.Execute(ID_VIEW_OBJECT_STACK);
    EXPECT_TRUE(frame->GetBar(FrameBar::ObjectStack)->isHidden());
    router.Execute(ID_VIEW_OBJECT_STACK);
    EXPECT_FALSE(frame->GetBar(FrameBar::ObjectStack)->isHidden());
    router.Execute(ID_VIEW_IMAGE_TOOLBAR);
    EXPECT_TRUE(frame->ImageToolBar()->isHidden());
    // The gallery starts docked, and this command makes it float.
    router.Execute(ID_GALLERY_DOCKING);
    EXPECT_TRUE(frame->GetBar(FrameBar::Gallery)->isFloating());
}

TEST_F(MainFrame, TheAnimatorThatIsNotInstalledIsReportedPlainly) {
    const std::filesystem::path top = sandbox.folder() / "suite";
    std::filesystem::create_directories(top / "bin");
    platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
    platform::RegistryKey key;
    key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
    key.set_value("Top", platform::RegistryValue::string(top.string()));

    // The bin folder exists but the program does not, and the message must name the full path that
    // was tried.
    router.Execute(ID_TOOL_ANIMATOR);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString((top / "bin/Animator").string())));

    const std::filesystem::path program = top / "bin/Animator";
    // The temporary stream closes the file at the end of the statement. It has to be closed and
    // made executable before the command starts it, as a file still open for writing may refuse to
    // run.
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    router.Execute(ID_TOOL_ANIMATOR);
    EXPECT_EQ(messages.size(), 1); // started: nothing to say
}

TEST_F(MainFrame, HelpOpensTheFramesContext) {
    platform::HelpService& help = platform::HelpService::instance();
    // The opener shows nothing and reports failure, yet the service still records each request,
    // which is what the test reads.
    help.set_opener([](const std::filesystem::path&) { return false; });
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &f1);
    EXPECT_EQ(help.last_request(), (platform::HelpRequest{platform::HELP_CONTEXT, 0x20080}));
    router.Execute(ID_HELP_FINDER);
    EXPECT_EQ(help.last_request(), (platform::HelpRequest{platform::HELP_FINDER, 0}));
}

TEST_F(MainFrame, HelpSaysWhenThereIsNoneOrItCannotBeShown) {
    platform::HelpService& help = platform::HelpService::instance();
    // The help service is one object for the whole process, so its folder is kept here and put
    // back at the end.
    const std::filesystem::path old_folder = help.folder();
    help.set_folder(sandbox.folder() / "help");
    bool opens = false;
    // Captures opens by reference, so that setting it later turns the same opener from failing to
    // succeeding.
    help.set_opener([&](const std::filesystem::path&) { return opens; });
    router.Execute(ID_HELP_FINDER);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("No help is installed")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("help/contents.md"));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &f1);
    ASSERT_EQ(messages.size(), 2);
    // The page is looked for by the context number in hexadecimal: 0x20080 gives names that start
    // with 20080-.
    EXPECT_TRUE(messages[1].contains("20080-*.md"));

    std::filesystem::create_directories(sandbox.folder() / "help");
    std::ofstream(sandbox.folder() / "help/contents.md") << "# Contents";
    router.Execute(ID_HELP_FINDER);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].contains("could not be shown"));
    opens = true;
    router.Execute(ID_HELP_FINDER);
    EXPECT_EQ(messages.size(), 3); // shown: nothing to say
    help.set_folder(old_folder);
}

} // namespace

namespace {

/// The mnemonic letter of a menu text ("Save &As..." gives 'a'); 0 without one.
QChar mnemonic(const QString& text) {
    // Stopping one short of the end keeps text[i + 1] in range and ignores a trailing ampersand. A
    // doubled one is a literal ampersand and is skipped as a pair: "Cut && &Paste" gives 'p'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&') return text[i + 1].toLower();
            ++i;
        }
    return QChar();
}

// Letters need to differ only within one menu, so each call has its own map and a submenu starts
// with an empty one. The path tells in a failure which menu is meant.
void expect_unique_mnemonics(const QList<QAction*>& actions, const QString& path) {
    QMap<QChar, QString> taken;
    for (const QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QChar letter = mnemonic(action->text());
        EXPECT_FALSE(letter.isNull()) << (path + " > " + action->text()).toStdString();
        // A missing letter has been reported above; storing it would make the next item without
        // one look like a duplicate as well.
        if (letter.isNull()) continue;
        EXPECT_FALSE(taken.contains(letter))
            << (path + ": " + taken.value(letter) + " and " + action->text()).toStdString();
        taken[letter] = action->text();
        if (action->menu())
            expect_unique_mnemonics(action->menu()->actions(), path + " > " + action->text());
    }
}

// Searches all descendants of the frame, so actions within submenus are found too. An action
// without the property reads as 0, so 0 is not a usable id here. The result is null when nothing
// matches.
QAction* action_of(CMainFrame& frame, uint32_t id) {
    for (QAction* action : frame.findChildren<QAction*>())
        if (action->property("commandId").toUInt() == id) return action;
    return nullptr;
}

} // namespace

TEST_F(MainFrame, EveryMenuReachesEachItemByItsOwnLetter) {
    // Puts file entries in the menus, so that their letters are checked against the fixed items as
    // well.
    frame->SetRecentFiles({"/pictures/a.mif", "/pictures/b.mif"});
    expect_unique_mnemonics(frame->menuBar()->actions(), "menu bar");
}

TEST_F(MainFrame, MenusShowTheCommonShortcutsFirst) {
    for (auto [id, key] : {std::pair{ID_EDIT_CUT, "Ctrl+X"}, std::pair{ID_EDIT_COPY, "Ctrl+C"},
                           std::pair{ID_EDIT_PASTE, "Ctrl+V"}, std::pair{ID_EDIT_UNDO, "Ctrl+Z"},
                           std::pair{ID_ZOOM_ACTUAL, "Ctrl+0"}}) {
        QAction* action = action_of(*frame, id);
        ASSERT_NE(action, nullptr) << key;
        // shortcut() returns the first of an action's shortcuts, the one a menu shows; any others
        // are found only through shortcuts().
        EXPECT_EQ(action->shortcut().toString(), key);
    }
    // Shift+Del still cuts.
    EXPECT_TRUE(action_of(*frame, ID_EDIT_CUT)->shortcuts().contains(QKeySequence("Shift+Del")));
}

TEST_F(MainFrame, ZoomLevelsAreOneRadioGroupAndTheStepsHaveKeys) {
    const QActionGroup* group = action_of(*frame, ID_ZOOM_2)->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    for (uint32_t id :
         {ID_ZOOM_3, ID_ZOOM_4, ID_ZOOM_1_2, ID_ZOOM_1_3, ID_ZOOM_1_4, ID_ZOOM_ACTUAL})
        EXPECT_EQ(action_of(*frame, id)->actionGroup(), group);
    QAction* in = action_of(*frame, ID_ZOOM_STEP_IN);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->shortcuts().contains(QKeySequence("Ctrl++")));
    EXPECT_TRUE(in->shortcuts().contains(QKeySequence("Ctrl+=")));
    // A shortcut works only through a widget that holds its action, so the action has to be added
    // to the frame itself.
    EXPECT_TRUE(frame->actions().contains(in)); // works without its menu being open
}

namespace {

TEST(FramePlacement, AStoredWindowIsKeptOnTheScreenWithItsFrame) {
    const QRect screen(0, 0, 1920, 1080);
    // Margins are left, top, right and bottom, and the rectangles are the window without its
    // frame. On this screen its corner can be no further up or left than (2, 30), and its far
    // edges no further than 1918 and 1078: a width of 800 at x 1800 moves back to 1118.
    const QMargins frame(2, 30, 2, 2);
    // Stored without a window manager: the title bar would be above the screen.
    EXPECT_EQ(KeepOnScreen(QRect(0, 0, 800, 600), screen, frame), QRect(2, 30, 800, 600));
    EXPECT_EQ(KeepOnScreen(QRect(300, 200, 800, 600), screen, frame), QRect(300, 200, 800, 600));
    // Off the right and bottom edges, and larger than the screen.
    EXPECT_EQ(KeepOnScreen(QRect(1800, 1000, 800, 600), screen, frame), QRect(1118, 478, 800, 600));
    // Size is cut before position: 1920 - 2 - 2 = 1916 and 1080 - 30 - 2 = 1048 are the most that
    // fit, which leaves (2, 30) as the only corner.
    EXPECT_EQ(KeepOnScreen(QRect(-50, 10, 4000, 3000), screen, frame), QRect(2, 30, 1916, 1048));
    // A screen whose available area starts below a panel.
    EXPECT_EQ(KeepOnScreen(QRect(10, 0, 400, 300), QRect(0, 32, 1920, 1048), frame),
              QRect(10, 62, 400, 300));
}

TEST(FramePlacement, AFirstWindowIsCentredAndFitsTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QMargins frame(2, 30, 2, 2);
    // Centred in the space inside the margins: 2 + (1916 - 1500) / 2 = 210 and 30 + (1048 - 900) /
    // 2 = 104.
    EXPECT_EQ(FirstPlacement(QSize(1500, 900), screen, frame), QRect(210, 104, 1500, 900));
    EXPECT_EQ(FirstPlacement(QSize(3000, 2000), screen, frame), QRect(2, 30, 1916, 1048));
}

// A small canvas still gets a window sized from the screen: the larger screen, the larger
// window, never smaller than on a smaller one.
TEST(FramePlacement, AFirstWindowGrowsWithTheScreen) {
    const QMargins frame(2, 30, 2, 2);
    const QSize wanted(1105, 622);
    const QRect small = FirstPlacement(wanted, QRect(0, 0, 1280, 800), frame);
    const QRect large = FirstPlacement(wanted, QRect(0, 0, 1920, 1080), frame);
    EXPECT_EQ(small.size(), QSize(1105, 622));
    // Three quarters of the space inside the margins, 1916 x 1048, is 1437 x 786, more than the
    // wanted size. On the small screen the same share of 1276 x 768 is 957 x 576, so the wanted
    // size stands.
    EXPECT_EQ(large.size(), QSize(1437, 786));
}

} // namespace
