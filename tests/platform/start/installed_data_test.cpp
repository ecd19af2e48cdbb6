// What a program reports of its installed data: every piece on request, the missing ones
// once at start, each with where the program looked.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/help/help_service.h"
#include "platform/start/installed_data.h"
#include "support/temp_dir.h"

using platform::InstalledPiece;

TEST(InstalledData, MissingPiecesAreNamedWithWhereTheProgramLooked) {
    // The fields are the piece's name, the place searched, what was found there, and whether it is
    // present.
    std::vector<InstalledPiece> pieces{{"Gallery", "/p/Gallery", "12 templates", true},
                                       {"Samples", "/p/sample", "no sample animations", false}};
    EXPECT_EQ(platform::DescribeInstalledData(pieces),
              "Gallery: 12 templates (/p/Gallery)\n"
              "MISSING Samples: no sample animations (/p/sample)\n");
    // Only missing pieces are listed, so Gallery does not appear. Once Samples is present too, the
    // message is empty, which means there is nothing to tell.
    EXPECT_EQ(platform::MissingDataMessage("the Animator", pieces),
              "Some data installed with the Animator is missing, so what shows it stays empty:\n"
              "- Samples: no sample animations (/p/sample)\n"
              "Installing the suite again puts it back.");
    EXPECT_FALSE(platform::AllPresent(pieces));
    pieces[1].present = true;
    EXPECT_EQ(platform::MissingDataMessage("the Animator", pieces), "");
    EXPECT_TRUE(platform::AllPresent(pieces));
}

TEST(InstalledData, OnlyTheOptionAfterTheProgramsNameAsksForTheCheck) {
    using platform::AsksForInstallationCheck;
    // The option may stand anywhere after the first element, even behind another option and its
    // value.
    EXPECT_TRUE(
        AsksForInstallationCheck({"Composer", "-platform", "offscreen", "--check-installation"}));
    EXPECT_FALSE(AsksForInstallationCheck({"--check-installation"}));
    EXPECT_FALSE(AsksForInstallationCheck({"Composer", "picture.png"}));
    EXPECT_FALSE(AsksForInstallationCheck({}));
}

TEST(InstalledData, TheHelpPieceIsThePageThatF1Opens) {
    platform::HelpService& help = platform::HelpService::instance();
    // The help service is shared by the whole process, so its folder is remembered here and put
    // back at the end. The checks between are EXPECTs, which do not return early and so cannot
    // skip that step.
    const std::filesystem::path kept = help.folder();
    TempDir book;
    std::ofstream(book.path / "20080-main-window.md") << "# The main window\n";
    help.set_folder(book.path);
    // The number's hexadecimal digits form the start of the file name: 0x20080 finds
    // 20080-main-window.md, whatever follows the dash.
    const InstalledPiece found = platform::CheckHelpPage("Help", 0x20080);
    EXPECT_TRUE(found.present);
    EXPECT_EQ(found.place, book.path);
    EXPECT_EQ(found.found, "page 20080-main-window.md");
    const InstalledPiece missing = platform::CheckHelpPage("Help", 0x20081);
    EXPECT_FALSE(missing.present);
    EXPECT_EQ(missing.found, "no page 20081-*.md");
    help.set_folder(kept);
}
