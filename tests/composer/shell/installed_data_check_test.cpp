// The Composer's check of its installed data names the folder where each missing piece was
// looked for: the gallery as a whole, or the one page that has no templates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "composer/shell/installed_data_check.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace fs = std::filesystem;

namespace {

// Creates the key before opening it and writes the folder as its "Top" value, the place under
// which the check then looks for the gallery. The folder itself is not created here.
void set_data_top(const fs::path& top) {
    platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
    platform::RegistryKey key;
    key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
    key.set_value("Top", platform::RegistryValue::string(top.string()));
}

} // namespace

TEST(ComposerData, AMissingGalleryIsOnePieceNamingItsFolder) {
    SettingsSandbox settings;
    // Only a path: the test never creates this folder, so there is no gallery to find under it.
    const fs::path top = settings.folder() / "suite";
    set_data_top(top);
    const auto pieces = CheckComposerData();
    ASSERT_FALSE(pieces.empty());
    EXPECT_FALSE(pieces[0].present);
    EXPECT_EQ(pieces[0].place, top / "Gallery");
    EXPECT_NE(platform::MissingDataMessage("the Composer", pieces).find((top / "Gallery").string()),
              std::string::npos);
}

TEST(ComposerData, AnEmptyPageIsNamedAndTheOthersAreNot) {
    SettingsSandbox settings;
    const fs::path top = settings.folder() / "suite";
    set_data_top(top);
    // Logo gets a folder that holds only an empty one, which does not count as a template, and
    // Frame gets no folder. Button's template lies one folder down and Grade's directly in its
    // page, and either is enough.
    fs::create_directories(top / "Gallery/Logo/Xform");
    fs::create_directories(top / "Gallery/Button/Circle");
    fs::create_directories(top / "Gallery/Grade");
    std::ofstream(top / "Gallery/Button/Circle/round.mif") << "template";
    std::ofstream(top / "Gallery/Grade/sky.mif") << "template";
    std::vector<std::string> missing;
    // Pieces outside the gallery are passed over, whatever their state. Comparing the whole list
    // also fixes the order of the pages and shows that Button and Grade are not in it.
    for (const platform::InstalledPiece& piece : CheckComposerData())
        if (!piece.present && piece.what.starts_with("Template Gallery"))
            missing.push_back(piece.what + " " + piece.place.string());
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "Template Gallery, Logo page " + (top / "Gallery/Logo").string(),
                           "Template Gallery, Frame page " + (top / "Gallery/Frame").string()}));
}
