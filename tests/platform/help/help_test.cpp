/*
 * Checks the help system from page files up to the F1 key: finding a page by its context number,
 * the service that opens pages and remembers requests, word search, the help window, and the
 * choice F1 makes in a dialog. The HelpBook fixture writes a small book into a private folder, so
 * the results do not depend on installed help. HelpService is one shared instance whose folder,
 * opener and last request outlast a test, so a test that uses it sets what it relies on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <fstream>

#include "platform/files/install_prefix.h"
#include "platform/help/help_key.h"
#include "platform/help/help_search.h"
#include "platform/help/help_service.h"
#include "platform/help/help_window.h"
#include "support/busy_machine.h"
#include "support/settings_sandbox.h"

using namespace platform;

namespace {

/// A book of three pages in a private folder.
class HelpBook : public ::testing::Test {
  protected:
    // The last two files are decoys: 2008dx.md begins with a context's digits but has no dash
    // after them, and notes.txt repeats a searched word without being a page.
    void SetUp() override {
        write("contents.md", "# Contents\n\n- [New Canvas](2008d-new-canvas.md)\n");
        write("2008d-new-canvas.md", "# New Canvas\n\nThe canvas width and height. Width "
                                     "again.\n\n[Back to the contents](contents.md)\n");
        write("20080.md", "# Main Window\n\nThe canvas and its menus.\n");
        write("2008dx.md", "# Not a page of 0x2008d\n");
        write("notes.txt", "canvas canvas canvas\n");
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement.
    void write(const char* name, const char* text) { std::ofstream(book() / name) << text; }
    const std::filesystem::path& book() const { return scratch_.folder(); }

  private:
    SettingsSandbox scratch_; // a private temporary folder
};

} // namespace

TEST_F(HelpBook, PagesAreFoundByTheirContextsHexadecimalName) {
    // The name is the context in lower-case hexadecimal, followed by a dash and some words or
    // directly by .md, as in the next check.
    EXPECT_EQ(FindHelpPage(book(), 0x2008D), book() / "2008d-new-canvas.md");
    EXPECT_EQ(FindHelpPage(book(), 0x20080), book() / "20080.md");
    EXPECT_EQ(FindHelpPage(book(), 0x2008E), std::filesystem::path());
    // A missing folder gives an empty path, the same answer as a missing page.
    EXPECT_EQ(FindHelpPage(book() / "missing", 0x20080), std::filesystem::path());
}

TEST_F(HelpBook, ServiceOpensInstalledPagesAndRemembersEachRequest) {
    HelpService& help = HelpService::instance();
    help.UseBook("composer");
    EXPECT_EQ(help.folder(), std::filesystem::path(InstallPrefix()) / "help" / "composer");
    // Replaces the installed folder that UseBook chose, so the requests below look in the test's
    // own book.
    help.set_folder(book());
    std::vector<std::filesystem::path> opened;
    // The opener holds a reference to a local vector. The one set further down captures nothing
    // and replaces it before the vector goes away.
    help.set_opener([&](const std::filesystem::path& page) {
        opened.push_back(page);
        return true;
    });

    EXPECT_TRUE(help.WinHelp(0x2008D));
    EXPECT_EQ(help.last_request(), (HelpRequest{HELP_CONTEXT, 0x2008D}));
    EXPECT_FALSE(help.WinHelp(0x2008E, HELP_CONTEXT)); // no page for it
    EXPECT_EQ(help.last_request(), (HelpRequest{HELP_CONTEXT, 0x2008E}));
    EXPECT_NE(help.FailureText(0x2008E).find("2008e-*.md"), std::string::npos);
    EXPECT_TRUE(help.WinHelp(0, HELP_FINDER));
    // Quitting shows no page and answers false, yet it is remembered like the other requests.
    EXPECT_FALSE(help.WinHelp(0, HELP_QUIT));
    EXPECT_EQ(help.last_request(), (HelpRequest{HELP_QUIT, 0}));
    // Two pages for four requests: the opener was not called for the context without a page, nor
    // for quitting.
    EXPECT_EQ(opened, (std::vector<std::filesystem::path>{book() / "2008d-new-canvas.md",
                                                          book() / "contents.md"}));

    std::filesystem::remove(book() / "contents.md");
    EXPECT_FALSE(help.WinHelp(0, HELP_FINDER));
    EXPECT_NE(help.FailureText(0, HELP_FINDER).find("contents.md is missing"), std::string::npos);
    // The page exists this time but the opener refuses it, which has to give a different
    // explanation from a missing page.
    help.set_opener([](const std::filesystem::path&) { return false; });
    EXPECT_FALSE(help.WinHelp(0x20080));
    EXPECT_NE(help.FailureText(0x20080).find("could not be shown"), std::string::npos);
}

TEST_F(HelpBook, SearchFindsPagesHoldingEveryWordMostHitsFirst) {
    auto titles = [&](const char* query) {
        std::vector<QString> found;
        for (const HelpHit& hit : SearchHelpPages(book(), QString::fromUtf8(query)))
            found.push_back(hit.title);
        return found;
    };
    // Ties go by title; the names of linked pages are not counted.
    EXPECT_EQ(titles("CANVAS"), (std::vector<QString>{"New Canvas", "Contents", "Main Window"}));
    // Each word must occur in the page. Only this one has "width", although all three mention the
    // canvas.
    EXPECT_EQ(titles("canvas width"), (std::vector<QString>{"New Canvas"}));
    EXPECT_EQ(titles("canvas lasso"), (std::vector<QString>{}));
    // A query of blanks finds nothing rather than the whole book.
    EXPECT_EQ(titles("   "), (std::vector<QString>{}));
    EXPECT_EQ(HelpPageTitle(book() / "20080.md"), "Main Window");
}

TEST_F(HelpBook, WindowShowsPagesFollowsLinksGoesBackAndSearches) {
    HelpWindow window;
    window.ShowPage(book() / "2008d-new-canvas.md");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_TRUE(window.Browser()->toPlainText().contains("The canvas width and height"));
    EXPECT_EQ(window.windowTitle(), "Help - New Canvas");

    window.ContentsAction()->trigger();
    EXPECT_EQ(window.Browser()->source().toLocalFile().toStdString(),
              (book() / "contents.md").string());
    // A link of the page, relative to it, opens the page it names.
    window.Browser()->setSource(QUrl("2008d-new-canvas.md"));
    EXPECT_TRUE(window.Browser()->toPlainText().contains("Width again"));
    // The history is now New Canvas, Contents, New Canvas, so going back leads to Contents and
    // leaves a page to go forward to.
    ASSERT_TRUE(window.BackAction()->isEnabled());
    window.BackAction()->trigger();
    EXPECT_TRUE(window.Browser()->toPlainText().startsWith("Contents"));
    EXPECT_TRUE(window.ForwardAction()->isEnabled());

    window.SearchField()->setText("canvas width");
    // Emitting the signal stands in for pressing Enter in the field.
    emit window.SearchField()->returnPressed();
    ASSERT_EQ(window.Results()->count(), 1);
    EXPECT_TRUE(window.Browser()->toPlainText().contains("Width again")); // the best page
    window.Search("lasso");
    ASSERT_EQ(window.Results()->count(), 1);
    // A search without hits still lists one row, but without flags it can be neither selected nor
    // activated.
    EXPECT_EQ(window.Results()->item(0)->flags(), Qt::NoItemFlags);
}

TEST_F(HelpBook, EscapeClosesTheWindowWhereverTheFocusIs) {
    HelpWindow window;
    // The search field and the browser handle keys in their own ways, so Escape is tried from
    // each.
    for (QWidget* focus :
         {static_cast<QWidget*>(window.SearchField()), static_cast<QWidget*>(window.Browser())}) {
        // Shown again on each round, because the Escape of the round before closed it.
        window.ShowPage(book() / "20080.md");
        // Keyboard focus depends on the window being active, which the window system may grant
        // late.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test_support::kBusyMachineWaitMs));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << focus->metaObject()->className();
    }
}

TEST_F(HelpBook, TheWindowIsPlacedWithinTheScreensFreeAreaWithRoomForItsFrame) {
    HelpWindow window;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed by the program, not left where the window manager puts new windows.
    EXPECT_TRUE(window.testAttribute(Qt::WA_Moved));
    // The geometry leaves out the window frame, which is why room for a title bar is checked
    // separately.
    const QRect placed = window.geometry();
    EXPECT_TRUE(area.contains(placed)) << placed.y() << " " << placed.height();
    // A title bar of a twentieth of the height still fits above the window.
    EXPECT_GE(placed.top() - area.top(), area.height() / 20);
}

TEST_F(HelpBook, WindowAskedFromAModalDialogIsModalItself) {
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    HelpWindow window;
    // A modal dialog blocks input to other windows, so a help window opened over it could not be
    // used unless it were modal too.
    window.ShowPage(book() / "20080.md");
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    dialog.hide();
    // Modality is decided anew at each showing, so the same window gives it up once the dialog is
    // hidden.
    window.ShowPage(book() / "20080.md");
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_TRUE(window.isVisible());
}

TEST(HelpKey, F1InADialogPressesItsHelpButtonElseOpensTheContents) {
    int asked = 0;
    QDialog boxed;
    // The dialogs cover the cases in turn: a Help button in a button box, a plain Help button, and
    // no Help button at all. The main window is the case that is not a dialog.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, &boxed);
    QObject::connect(box, &QDialogButtonBox::helpRequested, [&] { ++asked; });
    QDialog pushed;
    auto* help = new QPushButton("&Help", &pushed);
    QObject::connect(help, &QPushButton::clicked, [&] { ++asked; });
    QDialog bare;
    QMainWindow frame;
    for (QWidget* window : std::initializer_list<QWidget*>{&boxed, &pushed, &bare, &frame})
        window->show();

    EXPECT_TRUE(AnswerHelpKey(&boxed));
    EXPECT_TRUE(AnswerHelpKey(&pushed));
    EXPECT_EQ(asked, 2);
    // Replaces whatever opener an earlier test left in the shared service, and reports success
    // without showing anything.
    HelpService::instance().set_opener([](const std::filesystem::path&) { return true; });
    // Makes the last request something other than the contents, so the check below proves that F1
    // made a new one.
    HelpService::instance().WinHelp(0x20080);
    EXPECT_TRUE(AnswerHelpKey(&bare));
    EXPECT_EQ(HelpService::instance().last_request(), (HelpRequest{HELP_FINDER, 0}));
    EXPECT_FALSE(AnswerHelpKey(&frame)); // the main window answers F1 itself

    // A sheet without a Help button names the page it shows.
    QDialog sheet;
    SetHelpContext(&sheet, [] { return uint32_t(0x2009b); });
    EXPECT_TRUE(AnswerHelpKey(&sheet));
    EXPECT_EQ(HelpService::instance().last_request(), (HelpRequest{HELP_CONTEXT, 0x2009b}));

    help->setEnabled(false); // a disabled Help button is not pressed
    AnswerHelpKey(&pushed);
    // Still 2, the count from the two dialogs above.
    EXPECT_EQ(asked, 2);

    // Through the application: F1 pressed in the dialog.
    InstallHelpKey(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget* target = box->button(QDialogButtonBox::Ok);
    boxed.activateWindow();
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Without an active window there may be no focus widget, and the key then goes to the dialog
    // itself.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &boxed,
                            &press);
    // The key reached the Help button of the button box, raising the count from 2.
    EXPECT_EQ(asked, 3);
}
