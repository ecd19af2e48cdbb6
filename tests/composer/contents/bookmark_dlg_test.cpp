/*
 * Checks the bookmark dialog from loading the stored rows, through adding, moving and removing
 * them, to saving on accept or dropping the changes on close, and also checks how a path takes its
 * stored case. Each test makes a settings sandbox before it writes the store or builds a dialog.
 * Folder choice and the save question are replaced by functions, so no window waits for an answer.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>

#include <filesystem>

#include "composer/contents/bookmark_dlg.h"
#include "composer/contents/bookmark_store.h"
#include "composer/contents/sel_dir_ex.h"
#include "support/settings_sandbox.h"

namespace {

QStringList column(const CComBookmarkDlg& dialog, int col) {
    QStringList out;
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
        out << dialog.List()->topLevelItem(i)->text(col);
    return out;
}

} // namespace

TEST(BookmarkDlg, EditsRowsAndSavesThemRenumbered) {
    SettingsSandbox sandbox;
    SaveBookmarkStore({{"one", "/a", 9}, {"", "", 0}, {"two", "\\b", 15}});
    CComBookmarkDlg dialog("", 0);
    EXPECT_EQ(column(dialog, 0), (QStringList{"one", "two"})); // the empty path is skipped
    EXPECT_EQ(column(dialog, 2), (QStringList{"GIF Files (*.gif)", "PNG Files (*.png)"}));
    EXPECT_TRUE(dialog.List()->selectedItems().isEmpty());
    EXPECT_FALSE(dialog.Button(810)->isEnabled()); // empty edits
    EXPECT_FALSE(dialog.Button(803)->isEnabled());

    dialog.TitleEdit()->setText("three");
    dialog.PathEdit()->setText("/c");
    EXPECT_TRUE(dialog.Button(810)->isEnabled());
    dialog.OnAdd();
    dialog.OnAdd(); // the edits stay: two equal rows
    EXPECT_EQ(column(dialog, 0), (QStringList{"one", "two", "three", "three"}));
    EXPECT_FALSE(dialog.Button(804)->isEnabled()); // last row selected
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
    EXPECT_FALSE(dialog.Button(803)->isEnabled());
    // Moves the selected row down by one and keeps it selected, so the removal below takes "one"
    // and not the row that took its place.
    dialog.OnMove(1);
    EXPECT_EQ(column(dialog, 0), (QStringList{"two", "one", "three", "three"}));
    EXPECT_EQ(dialog.TitleEdit()->text(), "one"); // the moved row refills the edits
    // Removing leaves no row selected and the edits empty, which is the state the replace below
    // needs.
    dialog.OnRemove();
    EXPECT_TRUE(dialog.TitleEdit()->text().isEmpty());
    dialog.OnReplace(); // nothing selected: nothing happens
    EXPECT_EQ(column(dialog, 0), (QStringList{"two", "three", "three"}));

    dialog.accept();
    // Read back from the store rather than the dialog, so the check covers what was really saved.
    const std::vector<CComBookmark> stored = LoadBookmarkStore();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], (CComBookmark{"two", "\\b", 15})); // typed backslashes are kept
    EXPECT_EQ(stored[2].path, "/c");
}

TEST(BookmarkDlg, BrowseAndCloseFollowTheAnswers) {
    SettingsSandbox sandbox;
    SaveBookmarkStore({{"one", "/a", 0}});
    // The arguments fill the edits for a new bookmark, not a row: type 9 appears as the GIF entry.
    CComBookmarkDlg dialog("/start", 9);
    EXPECT_EQ(dialog.PathEdit()->text(), "/start");
    EXPECT_EQ(dialog.TypeCombo()->currentText(), "GIF Files (*.gif)");
    // An empty result stands for a cancelled choice and must leave the path alone.
    dialog.choose_folder = [](const QString&) { return std::optional<std::string>(); };
    dialog.OnBrowse();
    EXPECT_EQ(dialog.PathEdit()->text(), "/start");
    dialog.choose_folder = [](const QString&) { return std::optional<std::string>("/x/y"); };
    dialog.OnBrowse();
    EXPECT_EQ(dialog.PathEdit()->text(), "/x/y");
    // The title reads the starting path, not the folder just chosen.
    EXPECT_EQ(dialog.TitleEdit()->text(), "/start");

    // The added row is an unsaved change, so closing has something to ask about.
    dialog.OnAdd();
    dialog.ask_save = [] { return false; };
    dialog.show();
    dialog.close();
    EXPECT_EQ(LoadBookmarkStore().size(), 1u); // No leaves the store as it was
}

TEST(CanonicalPathCase, TakesTheStoredCaseAndKeepsWhatIsMissing) {
    SettingsSandbox sandbox;
    const std::filesystem::path root = sandbox.folder();
    std::filesystem::create_directories(root / "Mixed/Inner");
    const std::string base = root.string();
    EXPECT_EQ(CanonicalPathCase(base + "/mixed/INNER/"), base + "/Mixed/Inner/");
    // The part that exists takes its stored case, and the missing last name stays as typed.
    EXPECT_EQ(CanonicalPathCase(base + "/mixed/none"), base + "/Mixed/none");
    // A drive letter is raised to upper case, while a server path comes back unchanged.
    EXPECT_EQ(CanonicalPathCase("c:\\"), "C:\\");
    EXPECT_EQ(CanonicalPathCase("\\\\server\\share"), "\\\\server\\share");
}
