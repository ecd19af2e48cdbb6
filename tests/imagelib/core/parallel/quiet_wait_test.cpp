#include <gtest/gtest.h>

#include <omp.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "core/parallel/quiet_wait.h"

namespace {

#ifndef KMP_VERSION_MAJOR
/// What GCC's runtime reports of one of its settings (OMP_DISPLAY_ENV) in a fresh process
/// of this program, which links the library and nothing of the programs' start, run with
/// the variables given in an environment that chooses no wait; runs no test.
std::string fresh_process_setting(const std::string& setting, const std::string& variables) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "no program";
    self[length] = '\0';
    const std::string command =
        "env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u KMP_BLOCKTIME -u KMP_LIBRARY "
        "OMP_DISPLAY_ENV=verbose " +
        variables + " '" + self + "' --gtest_filter=-* 2>&1";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return "no process";
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, child))
        output += buffer;
    pclose(child);
    std::smatch found;
    const std::regex line("\\n *" + setting + " = '([^']*)'");
    return std::regex_search(output, found, line) ? found[1].str() : "not reported";
}
#endif

TEST(QuietWait, AProgramOfTheLibrarySleepsWhenIdleUnlessTheUserChose) {
#ifdef KMP_VERSION_MAJOR
    GTEST_SKIP() << "GCC's runtime reports its spin count";
#else
    EXPECT_EQ(fresh_process_setting("GOMP_SPINCOUNT", ""), "0");
    EXPECT_EQ(fresh_process_setting("OMP_WAIT_POLICY", "OMP_WAIT_POLICY=active"), "ACTIVE");
    EXPECT_EQ(fresh_process_setting("GOMP_SPINCOUNT", "GOMP_SPINCOUNT=1234"), "1234");
    if (!dThreadWaitChosen()) {
        EXPECT_STREQ(std::getenv("OMP_WAIT_POLICY"), "passive") << "the library's default";
    }
#endif
}

} // namespace
