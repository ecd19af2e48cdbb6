// The samples the build draws: the start-up dialog offers the animations once the suite's
// folder holds them, and each opens as an animation; the check of the installed data counts
// them, or names the folder where it found none; the sample folder itself holds pictures.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <set>

#include "animator/document/anm_doc.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_installed_data.h"
#include "animator/shell/anm_startup_dialog.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace fs = std::filesystem;

namespace {

void set_sample_top(const fs::path& top) {
    platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
    platform::RegistryKey key;
    key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
    key.set_value("Top", platform::RegistryValue::string(top.string()));
}

} // namespace

TEST(SampleFiles, TheStartupChoiceIsOfferedAndOpensEachSample) {
    SettingsSandbox settings;
    // The build's folder is laid out as the installed suite's.
    set_sample_top(TRAMLIGHT_BUILD_FOLDER);
    ASSERT_TRUE(SampleFolderExists());

    std::set<std::string> opened;
    for (const fs::directory_entry& entry : fs::directory_iterator(SampleFolder())) {
        bool offered = false;
        CAnmApp app;
        AnmAppPrompts prompts;
        prompts.message = [&](const QString& text) { ADD_FAILURE() << text.toStdString(); };
        prompts.startup = [&](bool sampleFolderExists) {
            offered = sampleFolderExists;
            return std::optional<std::pair<int, bool>>({CAnmStartupDialog::choiceSample, false});
        };
        prompts.open_sample = [&](const std::string&) {
            return std::optional<fs::path>(entry.path());
        };
        app.SetPrompts(prompts);
        ASSERT_TRUE(app.InitInstance({"Animator"}));
        EXPECT_TRUE(offered);
        const CAnmDoc* doc = app.GetActive().doc;
        ASSERT_NE(doc, nullptr) << entry.path();
        EXPECT_GT(doc->GetFrameCount(), 3) << entry.path();
        opened.insert(entry.path().filename().string());
    }
    EXPECT_EQ(opened, (std::set<std::string>{"ball.gif", "day-and-night.gif", "welcome.gif"}));
}

TEST(SampleFiles, TheCheckCountsTheSamplesOrNamesTheFolderWithout) {
    SettingsSandbox settings;
    set_sample_top(TRAMLIGHT_BUILD_FOLDER);
    platform::InstalledPiece samples = CheckAnimatorData().at(0);
    EXPECT_TRUE(samples.present);
    EXPECT_EQ(samples.found, "3 sample animations");

    const fs::path empty = settings.folder() / "suite";
    fs::create_directories(empty / "sample/image/anim");
    set_sample_top(empty);
    samples = CheckAnimatorData().at(0);
    EXPECT_FALSE(samples.present);
    EXPECT_EQ(samples.place, empty / "sample/image/anim");
}

TEST(SampleFiles, TheSampleFolderItselfHoldsPictures) {
    // The Composer's contents manager opens on this folder ("Sample Materials"), whose list
    // shows files, not folders: the animations' folder alone would leave it empty.
    std::set<std::string> pictures;
    const fs::path folder = fs::path(TRAMLIGHT_BUILD_FOLDER) / "sample";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const QImage picture(QString::fromStdString(entry.path().string()));
        EXPECT_FALSE(picture.isNull()) << entry.path();
        pictures.insert(entry.path().filename().string());
    }
    EXPECT_EQ(pictures, (std::set<std::string>{"day.png", "night.png", "welcome.png"}));
}
