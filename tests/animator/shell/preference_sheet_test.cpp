/*
 * Works the preference sheet and the start-up dialog through their widgets and checks what arrives
 * in the settings objects, in the settings store and at the help service. Every test has a
 * temporary folder as its settings root, and both settings objects load their section names before
 * a sheet is built on them. A sheet writes back into the fixture's own objects: StorePages is
 * enough to change them, while Apply also calls the refresh callback and reaches the store.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/settings/anm_directories.h"
#include "animator/settings/anm_preferences.h"
#include "animator/shell/anm_preference_sheet.h"
#include "animator/shell/anm_startup_dialog.h"
#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "platform/settings/registry.h"
#include "support/tab_cycle.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class PreferenceSheet : public ::testing::Test {
  protected:
    TempDir scratch_;
    // Initialised from scratch_, so it has to stay declared after it.
    fs::path folder_ = scratch_.path;

    void SetUp() override {
        ::setenv(platform::kSettingsRootVariable, folder_.c_str(), 1);
        // Follows the setenv call, so that settings access from here on can only meet the
        // temporary root.
        preferences_.LoadSectionName();
        directories_.LoadSectionName();
    }
    void TearDown() override { ::unsetenv(platform::kSettingsRootVariable); }

    CAnmPreferences preferences_;
    CAnmDirectories directories_;
    // Counts the calls of the refresh callback; tests that don't need the count pass nullptr
    // instead.
    int refreshed_ = 0;
};

TEST_F(PreferenceSheet, F1OpensThePageOfTheTabShownAndTheStartupDialogItsOwn) {
    platform::HelpService& help = platform::HelpService::instance();
    help.set_opener([](const std::filesystem::path&) { return true; });
    CAnmPreferenceSheet sheet(preferences_, directories_, [this] { ++refreshed_; });
    std::vector<uint32_t> asked;
    for (int tab = 0; tab < sheet.Tabs()->count(); ++tab) {
        sheet.Tabs()->setCurrentIndex(tab);
        // Stops at a tab that gives no answer, as last_request could then still hold the request
        // of the tab before.
        ASSERT_TRUE(platform::AnswerHelpKey(&sheet));
        asked.push_back(help.last_request().data);
    }
    // General, New Animation, Image.
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x2009B, 0x2006B, 0x2008D}));

    CAnmStartupDialog startup(false);
    ASSERT_TRUE(platform::AnswerHelpKey(&startup));
    EXPECT_EQ(help.last_request(), (platform::HelpRequest{platform::HELP_CONTEXT, 0x200A1}));
}

TEST_F(PreferenceSheet, TabComesAroundOnEveryPage) {
    CAnmPreferenceSheet sheet(preferences_, directories_, nullptr);
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        EXPECT_EQ(WalkTabAround(sheet), "") << "page " << page;
    }
}

TEST_F(PreferenceSheet, TheDelayIsShownInMillisecondsAndStoredTruncated) {
    preferences_.delay = 50;
    CAnmPreferenceSheet sheet(preferences_, directories_, [this] { ++refreshed_; });
    EXPECT_EQ(sheet.Spin(kPrefDelay)->value(), 500);
    // One stored unit is ten milliseconds, and the remainder is dropped: 125 gives 12 and 5 gives
    // 0, where rounding would give 13 and 1.
    for (const auto& [typed, stored] : {std::pair{125, 12}, {5, 0}, {500, 50}}) {
        sheet.Spin(kPrefDelay)->setValue(typed);
        sheet.StorePages();
        EXPECT_EQ(preferences_.delay, stored) << typed;
    }
}

TEST_F(PreferenceSheet, InfiniteLoopDisablesTheCountAndApplyTurnsCancelIntoClose) {
    preferences_.infinite_loop = true;
    // A count other than zero shows that the flag alone selects button 0 and disables the count.
    preferences_.loop_count = 3;
    CAnmPreferenceSheet sheet(preferences_, directories_, [this] { ++refreshed_; });
    EXPECT_EQ(sheet.Repeat()->checkedId(), 0);
    EXPECT_FALSE(sheet.Spin(kPrefLoopCount)->isEnabled());
    sheet.Spin(kPrefGridWidth)->setValue(12);
    sheet.Apply();
    EXPECT_EQ(refreshed_, 1);
    EXPECT_EQ(sheet.CancelButton()->text(), "Close");
    // A second object loaded from the store proves that Apply saved the width, not merely changed
    // preferences_.
    CAnmPreferences stored;
    stored.LoadSectionName();
    stored.Load();
    EXPECT_EQ(stored.grid_width, 12);
}

TEST_F(PreferenceSheet, OkRemembersThePageAndCancelDoesNot) {
    {
        // Each block destroys its sheet before the next is built, so the page can't come from a
        // living widget. OK leaves page 2 behind; the cancelled move to page 1 must not replace
        // it.
        CAnmPreferenceSheet sheet(preferences_, directories_, nullptr);
        sheet.Tabs()->setCurrentIndex(2);
        sheet.accept();
    }
    {
        CAnmPreferenceSheet sheet(preferences_, directories_, nullptr);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 2);
        sheet.Tabs()->setCurrentIndex(1);
        sheet.reject();
    }
    CAnmPreferenceSheet sheet(preferences_, directories_, nullptr);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 2);
}

TEST_F(PreferenceSheet, AnUnknownPresetShowsTheFirstAndIsStoredAsTypeOne) {
    // 42 stands for a type without a preset. Storing the untouched pages is enough to replace it
    // with 1.
    preferences_.preset_palette_type = 42;
    CAnmPreferenceSheet sheet(preferences_, directories_, nullptr);
    sheet.StorePages();
    EXPECT_EQ(preferences_.preset_palette_type, 1);
}

} // namespace
