/*
 * Drives the contents page with a recording list window in place of the real one and canned
 * answers in place of its dialogs. Each page test gets a settings sandbox whose registry names a
 * top folder; it makes the folders it needs there and constructs a page. Folder choices flow from
 * the page to its list, where the fake keeps the last request. The file type table and the
 * widening combo are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>

#include "composer/contents/bookmark_store.h"
#include "composer/contents/contents_combo.h"
#include "composer/contents/contents_page.h"
#include "composer/contents/file_types.h"
#include "composer/contents/folder_tree.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

namespace fs = std::filesystem;

/// Records what the page asks of its list window.
class FakeList : public QWidget, public ComContentsList {
  public:
    using QWidget::QWidget;
    void ShowFolder(const std::string& path, int capacity, int filter, int) override {
        shown = path;
        last_capacity = capacity;
        last_filter = filter;
    }
    void ClearSelection() override { ++cleared; }
    void SyncDisplaySettings(const QWidget*) override {}
    bool ShowsStatus() const override { return status; }
    std::string shown;
    int last_capacity = 0, last_filter = -1, cleared = 0;
    bool status = true;
};

// Replaces the modal prompts, which would block a test, by answers set beforehand, and keeps the
// last message for checking.
class TestPage : public CComContentsPage {
  public:
    using CComContentsPage::CComContentsPage;
    QString folder_name;
    QString message;
    bool editor_ok = false;

  protected:
    bool RunBookmarkEditor(const std::string&, int) override { return editor_ok; }
    bool AskFolderName(QString& name) override {
        // The prompt always counts as accepted, so an empty name also reaches OnNewFolder instead
        // of ending as a cancel.
        name = folder_name;
        return true;
    }
    void ShowMessage(const QString& text) override { message = text; }
};

/// A sandboxed settings store with a top folder holding the chosen sample folders.
struct PageFixture : ::testing::Test {
    // Must stay declared above top, whose initialiser asks it for its folder: members are
    // initialised in declaration order.
    SettingsSandbox sandbox;
    fs::path top = sandbox.folder() / "top";

    void SetUp() override {
        fs::create_directories(top);
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        key.set_value("Top", platform::RegistryValue::string(top.string()));
        // The factory is static, so it is set before a test builds its page and cleared again in
        // TearDown; otherwise later tests in the same process would get a FakeList too.
        CComContentsPage::SetListFactory([](QWidget* parent) { return new FakeList(parent); });
    }
    void TearDown() override { CComContentsPage::SetListFactory({}); }

    static QStringList entries(const CComContentsPage& page) {
        QStringList out;
        for (int i = 0; i < page.LocationCombo()->count(); ++i)
            out << page.LocationCombo()->itemText(i);
        return out;
    }
    static FakeList& list(const CComContentsPage& page) {
        return *dynamic_cast<FakeList*>(page.ListWindow());
    }
};

} // namespace

TEST(FileTypes, KindsAndNamesMapBothWaysWithFallbacks) {
    EXPECT_EQ(FileTypeNameFromKind(15), "PNG Files (*.png)");
    EXPECT_EQ(FileTypeNameFromKind(99), "All Files");
    EXPECT_EQ(FileTypeKindFromName("GIF Files (*.gif)"), 9);
    EXPECT_EQ(FileTypeKindFromName("gif files (*.gif)"), 0); // case counts
    QComboBox combo;
    QStringList names;
    FillFileTypeCombo(combo, names);
    ASSERT_EQ(names.size(), kComFileTypeCount);
    // A kind is not a row number: kind 13 sits in row 10, and kind 5 moves the selection back to
    // row 0.
    SelectFileTypeKind(combo, 13);
    EXPECT_EQ(combo.currentIndex(), 10);
    SelectFileTypeKind(combo, 5);
    EXPECT_EQ(combo.currentIndex(), 0);
}

// A child entry needs both its parent's folder and its own, while the bookmark and history
// headings show without any folder.
TEST_F(PageFixture, FixedEntriesNeedTheirParentFolder) {
    fs::create_directories(top / "sample/image"); // only the image folder, not glyphon
    fs::create_directories(top / "template/image");
    {
        TestPage page;
        EXPECT_EQ(entries(page),
                  (QStringList{"* Sample Materials", "   Image", "* Template Materials", "   Image",
                               "* Bookmarks", "* History"}));
    }
    fs::remove_all(top / "sample");
    fs::create_directories(top / "image"); // no sample root: its children are not tested
    TestPage page;
    EXPECT_EQ(entries(page),
              (QStringList{"* Template Materials", "   Image", "* Bookmarks", "* History"}));
}

TEST_F(PageFixture, HistoryKeepsEightDistinctFoldersAndSkipsSampleAndBookmarks) {
    fs::create_directories(top / "sample");
    for (int i = 0; i < 10; ++i)
        fs::create_directories(top / "v" / std::to_string(i));
    TestPage page;
    page.resize(300, 500);
    page.AddBookmark((top / "v/0").string());
    EXPECT_TRUE(page.SelectFolder((top / "v/0").string()));
    EXPECT_TRUE(page.SelectFolder((top / "sample").string()));
    // Nine folders enter a history of eight, so v/1, the oldest, drops out. v/0 stays out as a
    // bookmark and sample as a sample folder, though selecting them succeeded.
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(page.SelectFolder((top / "v" / std::to_string(i)).string()));
    EXPECT_EQ(list(page).shown, (top / "v/9").string());
    EXPECT_EQ(list(page).last_capacity, 1000);
    EXPECT_TRUE(page.SelectFolder((top / "v/5").string())); // revisited: does not move

    const QStringList all = entries(page);
    const int history = all.indexOf("* History");
    QStringList expected;
    // Newest first, from 9 down to 2, with 5 still in its old place after the second visit.
    for (int i = 9; i >= 2; --i)
        expected << "   " + QString::fromStdString((top / "v" / std::to_string(i)).string());
    EXPECT_EQ(all.mid(history + 1), expected);
    EXPECT_EQ(all[history - 1], "   " + QString::fromStdString((top / "v/0").string()));
}

TEST_F(PageFixture, LocationsSurviveThePageAndBookmarksCarryTheirKind) {
    fs::create_directories(top / "a");
    fs::create_directories(top / "b");
    {
        TestPage page;
        page.SelectFilterKind(15);
        page.AddBookmark((top / "a").string());
        page.SelectFolder((top / "b").string());
    }
    // The first page has been destroyed, so these values come from the store. Only b was selected;
    // bookmarking a did not put it in the history.
    const std::vector<CComBookmark> stored = LoadBookmarkStore();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, 15);
    EXPECT_EQ(LoadHistoryStore(), (std::vector<std::string>{(top / "b").string()}));

    TestPage page;
    const int bookmark = entries(page).indexOf("* Bookmarks") + 1;
    // Leaves the bookmark as the only source of the 15 expected below.
    page.SelectFilterKind(0);
    page.LocationCombo()->setCurrentIndex(bookmark);
    page.OnLocationChange();
    EXPECT_EQ(page.GetFilterKind(), 15);
    EXPECT_EQ(list(page).shown, (top / "a").string());
    EXPECT_TRUE(page.DeleteButton()->isEnabled());
    page.OnDeleteEntry();
    EXPECT_TRUE(page.Bookmarks().empty());
    EXPECT_FALSE(page.DeleteButton()->isEnabled());
    EXPECT_EQ(page.LocationCombo()->currentIndex(), 0);
}

TEST_F(PageFixture, HeadersOnlyDisableDelete) {
    TestPage page;
    for (const char* header : {"* Bookmarks", "* History"}) {
        // Enabled by hand, so that the disabled state checked next can only come from
        // OnLocationChange.
        page.DeleteButton()->setEnabled(true);
        page.LocationCombo()->setCurrentIndex(page.LocationCombo()->findText(header));
        page.OnLocationChange();
        EXPECT_FALSE(page.DeleteButton()->isEnabled());
        const int count = page.LocationCombo()->count();
        page.OnDeleteEntry(); // headers are never deleted
        EXPECT_EQ(page.LocationCombo()->count(), count);
    }
}

TEST_F(PageFixture, NewFolderIsMadeAndSelectedOrRefusedWithTheName) {
    TestPage page;
    ASSERT_TRUE(page.SelectFolder(top.string()));
    page.folder_name = "fresh";
    page.OnNewFolder();
    EXPECT_TRUE(fs::is_directory(top / "fresh"));
    EXPECT_EQ(CComFolderTree::ItemPath(page.Tree()->currentItem()),
              QString::fromStdString((top / "fresh").string()));
    // An empty name, one that exists since the step above, and one that would climb out of the
    // selected folder.
    for (const QString& bad : {QString(), QString("fresh"), QString("../escape")}) {
        // New folders go under the selected one, and the success above moved the selection to
        // fresh.
        ASSERT_TRUE(page.SelectFolder(top.string()));
        page.folder_name = bad;
        page.message.clear();
        page.OnNewFolder();
        EXPECT_EQ(page.message, "Cannot create '" + bad + "'.");
    }
    EXPECT_FALSE(fs::exists(top / "escape"));
}

TEST_F(PageFixture, TreeShowsFoldersOnlyAndDropsTheButtonOfAFileFolder) {
    fs::create_directories(top / "files");
    std::ofstream((top / "files/a.png").string()) << "x";
    fs::create_directories(top / "deep/Inner");
    TestPage page;
    ASSERT_TRUE(page.SelectFolder((top / "files").string()));
    QTreeWidgetItem* files = page.Tree()->currentItem();
    EXPECT_EQ(files->childCount(), 0);
    EXPECT_EQ(files->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_TRUE(page.SelectFolder((top / "deep/inner").string())); // case differs
    EXPECT_FALSE(page.SelectFolder((top / "missing").string()));
    EXPECT_FALSE(page.SelectFolder("relative/path"));
}

TEST_F(PageFixture, SplitterClampsAndReopensTheTreeWhileStatusHidesWithTheFlag) {
    TestPage page;
    page.resize(300, 400);
    page.OnToggleTree();
    EXPECT_FALSE(page.IsTreeOpen());
    EXPECT_EQ(page.SplitterPosition(), 23);
    // The closed splitter sits at 23, so a press at y = 25 grabs it. The move alone reopens the
    // tree, before the release, while the position is clamped at 23 instead of following the
    // pointer to 5.
    QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(100, 25));
    QTest::mouseMove(&page, QPoint(100, 5));
    EXPECT_TRUE(page.IsTreeOpen());
    QTest::mouseRelease(&page, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(page.SplitterPosition(), 23);
    QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(100, 25));
    QTest::mouseRelease(&page, Qt::LeftButton, {}, QPoint(100, 390));
    // 390 is past the lower limit, which keeps 40 pixels of the 400-pixel page below the splitter
    // position.
    EXPECT_EQ(page.SplitterPosition(), 360);

    page.OnToggleTree();
    page.OnToggleTree();
    EXPECT_EQ(page.SplitterPosition(), 360);
    list(page).status = false;
    page.RecalcLayout();
    // The page is never shown here, so isVisible would be false in either case; isHidden tells
    // whether the field itself was hidden.
    EXPECT_TRUE(page.StatusEdit()->isHidden());
    // QRect::bottom() is the last row inside, hence the + 1: without the status line the list ends
    // 4 pixels above the page's lower edge.
    EXPECT_EQ(page.ListWindow()->geometry().bottom() + 1, 400 - 4);
}

TEST_F(PageFixture, HidingThePageDropsTheListSelection) {
    TestPage page;
    // Shown first, since a page that was never visible gets no hide event. The count of one also
    // shows that neither building nor showing the page cleared the selection.
    page.show();
    page.hide();
    EXPECT_EQ(list(page).cleared, 1);
}

TEST(ContentsCombo, WidensItsListOncePerOpening) {
    CComContentsCombo combo;
    combo.addItems({"one", "two"});
    combo.show();
    combo.showPopup();
    QWidget* list = combo.view()->window();
    // Measured while the list is open. Closing must take the added 250 pixels off again, or the
    // list would grow with each opening.
    const int wide = list->width();
    EXPECT_TRUE(combo.IsWidened());
    combo.hidePopup();
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(list->width(), wide - 250);
}
