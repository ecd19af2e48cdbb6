// Where a program finds the suite: the installation it runs from, wherever that was put.

#include <gtest/gtest.h>

#include "platform/files/install_prefix.h"

using platform::InstallationOfProgram;

TEST(InstallPrefix, AProgramInAnInstallationsBinFindsThatInstallation) {
    struct Case {
        const char* program;
        const char* installation;
    };
    for (const Case& c :
         {Case{"/opt/tramlight4/bin/Composer", "/opt/tramlight4"},
          Case{"/tmp/stage/usr/local/bin/Animator", "/tmp/stage/usr/local"},
          Case{"/src/build/composer/Composer", ""}, Case{"/src/build/tests/platform_tests", ""},
          Case{"/home/me/binaries/Composer", ""}})
        EXPECT_EQ(InstallationOfProgram(c.program), std::filesystem::path(c.installation))
            << c.program;
    // This test runs from the build tree, as the programs and tests there do.
    EXPECT_EQ(platform::InstallPrefix(), platform::ConfiguredInstallPrefix());
}
